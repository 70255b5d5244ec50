// CHD disc images through libchdr: the track layout from the CD metadata,
// raw sector reads, and the virtual disc handed to the CD library.
#pragma once

#include <stddef.h>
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

// Opens the image and installs it as the CD library's virtual disc. An
// image is refused when its metadata claims more frames than its hunks hold.
int ChdOpen(const char *path);
// The same over an image in memory, without messages on standard error; the
// bytes must stay until ChdClose.
int ChdOpenMemory(const uint8_t *data, size_t size);
// Why the last open failed, one line without its end ("" after a success).
const char *ChdOpenCause(void);
void ChdClose(void);
// One raw 2352-byte sector by absolute sector number. Safe from both the
// game thread and the audio thread: reads are serialised per sector. The
// sixteen hunks last used stay decompressed (fewer when they would take
// more than 4 MiB), so streams in two places and a handful of assets read
// by turns each decompress a hunk once.
int ChdReadRawSector(int32_t sector, uint8_t *buffer);
// The same, with why a read failed (a constant text) when why is given.
int ChdReadRawSectorWhy(int32_t sector, uint8_t *buffer, const char **why);
// Hunks read from the image (each one decompressed), successful or not,
// since it was opened: how well the hunk cache serves a pattern of reads.
uint64_t ChdHunkReads(void);
// The CD library's sector callback: 2352, or -1.
int ChdReadCallback(int32_t sector, uint8_t *buffer, void *user);
// The first sector of the first data track, or -1 without one.
int32_t ChdDataTrackStart(void);
// One past its last sector, or -1 without one.
int32_t ChdDataTrackEnd(void);
