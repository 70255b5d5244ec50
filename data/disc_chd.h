// CHD disc images through libchdr: the track layout from the CD metadata,
// raw sector reads, and the virtual disc handed to the CD library.
#pragma once

#include <stdint.h>

enum { kChdMaxTracks = 99 };

// Where the next track goes: its first sector and its first CHD unit.
struct ChdTrackLayout {
    int32_t nextSector;
    uint32_t nextUnit;
};

struct ChdTrack {
    int32_t start;
    int32_t end; // exclusive
    uint32_t firstUnit;
    int32_t audio;
};

void ChdTrackLayoutInit(ChdTrackLayout *cursor);
int ChdTrackLayoutAppend(ChdTrackLayout *cursor, int32_t index, int32_t number, int32_t frames, int32_t pregap,
                         int32_t postgap, int32_t pregapStored, ChdTrack *out);

// Opens the image and installs it as the CD library's virtual disc.
int ChdOpen(const char *path);
void ChdClose(void);
// One raw 2352-byte sector by absolute sector number. Safe from both the
// game thread and the audio thread: reads are serialised per sector. The
// sixteen hunks last used stay decompressed (fewer when they would take
// more than 4 MiB), so streams in two places and a handful of assets read
// by turns each decompress a hunk once.
int ChdReadRawSector(int32_t sector, uint8_t *buffer);
// Hunks read from the image (each one decompressed), successful or not,
// since it was opened: how well the hunk cache serves a pattern of reads.
uint64_t ChdHunkReads(void);
// The CD library's sector callback: 2352, or -1.
int ChdReadCallback(int32_t sector, uint8_t *buffer, void *user);
// The first sector of the first data track, or -1 without one.
int32_t ChdDataTrackStart(void);
