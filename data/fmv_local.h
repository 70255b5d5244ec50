// Movie playback's own state, shared by its files and nothing else. Main
// thread only.
#pragma once

#include "data/fmv_host.h"

#include <stdint.h>

struct FmvHost {
    uint8_t *sectors;
    uint64_t sectorCount;
    uint64_t sectorCursor;
    uint8_t *bitstream;
    uint16_t *codes;
    uint8_t *pixels;
    int32_t width, height;
    uint32_t frame;      // frames decoded
    int64_t startNs;
    int wallClock;       // pace by the clock, not by calls
    uint64_t tickSectors;
    int trace;           // "diagnostics.fmv_trace"
};

struct FmvAudio {
    int xaPlaying;
    int xaTailAllowed;
    uint64_t mixEnergyAtStart;
};

extern FmvHost g_fmvHost;
extern FmvAudio g_fmvAudio;
extern FmvSeams g_fmvSeams;
