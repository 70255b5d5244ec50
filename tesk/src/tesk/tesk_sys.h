// System services of the SDK layer: VSync, pads and console paths.
#pragma once

#include <stdint.h>

typedef int (*TeskAdjustPathCallback)(char *dst, const char *src, int size);

int VSync(int mode);
void PadInit(int mode);
void Tesk_AdjustPathCB(TeskAdjustPathCallback callback);
TeskAdjustPathCallback Tesk_GetAdjustPathCB(void);

// Callbacks and the video-mode word (0 NTSC, 1 PAL) that the GPU library
// reaches.
typedef void (*TeskCallback)(void);

int ResetCallback(void);
TeskCallback DMACallback(int channel, TeskCallback callback);
long GetVideoMode(void);
long SetVideoMode(long mode);
