// CUE sheets: the one reader shared by the drive (audio tracks) and the
// port's disc layer (the data track).
#pragma once

#include "tesk/src/tesk/libcd.h"

#include <stdint.h>
#include <stdio.h>

enum {
    kCdPathSize = 512,       // a track file's path, at most 511 characters
    kCdCueLineSize = 4160,   // the longest CUE line read, line end included
    kCdMaxSector = 0x7FFFFFFF,
};

enum {
    kCdTrackAudio = 0,
    kCdTrackMode1 = 1,
    kCdTrackMode2 = 2,
    kCdTrackOther = 3,
};

struct CdTrackRecord {
    char path[kCdPathSize]; // image file (CUE discs only)
    int32_t fileSector;     // INDEX 01 inside the file
    int32_t start;          // absolute INDEX 01
    int32_t number;
    int32_t type;
    int32_t valid;
    int32_t end;            // absolute, exclusive
    int32_t swapAudio;      // virtual discs only
    int32_t hasIndexOne;    // CUE discs: an INDEX 01 line was read
    int32_t fileSectors;    // CUE discs: size of the file in sectors
};

struct CdCueSheet {
    CdTrackRecord tracks[kCdMaxTracks];
    int32_t trackCount; // the highest track number seen
};

// Reads a CUE sheet: 0 with at least one track, -1 otherwise. Relative file
// names resolve against the sheet's folder. Track ends and file sizes are
// filled in for the lead-out and for stopping audio at a track's end.
int Tesk_CdParseCue(const char *path, CdCueSheet *sheet);
// The same over an open text stream (a sheet in memory, say); path is where
// the sheet stands, for resolving its file names. The stream stays open.
int Tesk_CdParseCueText(FILE *text, const char *path, CdCueSheet *sheet);

// Opens a file for reading only when it is a regular file (a FIFO or a
// device would block the reader). A descriptor, or -1.
int Tesk_CdOpenRegularFile(const char *path);
