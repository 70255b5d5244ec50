// The CPU read cache of video memory: image stores answer from it when
// every pixel of their rectangle is known, without a read-back and its wait
// for the GPU. Loads and read-backs fill it; every change of video memory
// clears its rectangle (MarkVramDirty).
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <stdlib.h>
#include <string.h>

// "TESK_VERIFY_VRAM_READ_CACHE", read at the first hit: -1 not read yet.
static int s_verifyReadCache = -1;

bool VramReadCacheVerifyEnabled(void)
{
    if (s_verifyReadCache < 0) {
        s_verifyReadCache = getenv("TESK_VERIFY_VRAM_READ_CACHE") != nullptr ? 1 : 0;
    }
    return s_verifyReadCache == 1;
}

void VramReadCacheResetSwitchForTests(void)
{
    s_verifyReadCache = -1;
}

static size_t CacheIndex(int32_t x, int32_t y)
{
    return (size_t)y * kVramWidth + (size_t)x;
}

bool VramReadCacheCovers(const VramRect &rect)
{
    for (int32_t row = 0; row < rect.h; row++) {
        if (memchr(&g_vramReadCache.valid[CacheIndex(rect.x, rect.y + row)], 0, (size_t)rect.w) != nullptr) {
            return false;
        }
    }
    return true;
}

void VramReadCacheRead(const VramRect &rect, uint16_t *pixels)
{
    for (int32_t row = 0; row < rect.h; row++) {
        memcpy(pixels + (size_t)row * (size_t)rect.w, &g_vramReadCache.pixels[CacheIndex(rect.x, rect.y + row)],
               (size_t)rect.w * sizeof(uint16_t));
    }
}

void VramReadCacheWrite(const VramRect &rect, const uint16_t *pixels)
{
    for (int32_t row = 0; row < rect.h; row++) {
        size_t at = CacheIndex(rect.x, rect.y + row);
        memcpy(&g_vramReadCache.pixels[at], pixels + (size_t)row * (size_t)rect.w,
               (size_t)rect.w * sizeof(uint16_t));
        memset(&g_vramReadCache.valid[at], 1, (size_t)rect.w);
    }
}
