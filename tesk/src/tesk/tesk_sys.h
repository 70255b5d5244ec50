// System services of the SDK layer: VSync, pads and console paths.
#pragma once

#include <stdint.h>

typedef int (*TeskAdjustPathCallback)(char *dst, const char *src, int size);

int VSync(int mode);
void PadInit(int mode);
void Tesk_AdjustPathCB(TeskAdjustPathCallback callback);
TeskAdjustPathCallback Tesk_GetAdjustPathCB(void);
