// Host side of movie playback: the movie's sectors read into memory at the
// start, frames assembled from its video sectors and decoded with the movie
// decoder, paced at the disc's 150 sectors a second and shown through the
// movie-frame upload, the XA soundtrack played by the CD drive.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kFmvSectorBytes = 2352,
    kFmvChunkBytes = 2016,
    kFmvBitstreamBytes = 131072,
    kFmvCodeBytes = 262148,
    kFmvMovieCount = 11,
    kFmvSectorsPerSecond = 150,
    kFmvXaScanSectors = 16,
};

struct FmvAssembledFrame {
    uint64_t size; // bitstream bytes
    uint32_t width;
    uint32_t height;
};

struct FmvCropRect {
    int32_t x, y, width, height;
};

// The movie scene's three steps (the game's phase word drives them).
void StartFmvPlayback(void);
void DecodeFmvFrame(void);
uint32_t EndFmv(void);

// 1 when the next frame was assembled and decoded into the picture.
int ZorvDecodeFmvFrame(void);
// One frame's bitstream from raw sectors[*cursor..count); the cursor moves
// past every sector looked at. 1 with out filled, 0 on running out of
// sectors or capacity.
int HostFmvAssembleStrFrame(const uint8_t *sectors, uint64_t count, uint64_t *cursor, uint8_t *bitstream,
                            uint64_t capacity, FmvAssembledFrame *out);
// Row number of entry inside a table of 8-byte rows; -1 outside it,
// between rows, or for a count above 2^31 - 1.
int32_t HostFmvStreamIndex(const void *table, uint64_t count, const void *entry);
void ReleaseFmvBuffers(void);
int HostFmvFrameSize(int32_t *width, int32_t *height);
// The part of a width × height picture (shown centred in a 240-line
// display from row y) that fills a target of the given size.
int FmvZoomCrop(int32_t width, int32_t height, int32_t y, int32_t targetWidth, int32_t targetHeight,
                FmvCropRect *out);

// The soundtrack.
void HostFmvAudioStart(uint32_t first, uint32_t count);
void HostFmvAudioTick(void);
// Nonzero while a movie soundtrack streams from the disc.
int FmvXaStreaming(void);
void HostFmvAudioAllowTail(void);
void HostFmvAudioEnd(void);
void FinishXaAudio(void);

// The calls playback makes of the outside world, replaceable by tests: the
// picture upload and the CD drive.
struct FmvSeams {
    int (*upload)(const uint8_t *rgb, int width, int height);
    int (*cdControl)(uint8_t command, uint8_t *param, uint8_t *result);
    void (*setXaEndSector)(int32_t sector);
    int (*audioPlaying)(void);
};
// Null restores the real calls.
void HostFmvSetSeamsForTests(const FmvSeams *seams);
