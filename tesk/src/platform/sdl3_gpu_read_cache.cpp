// The CPU read cache of video memory: image stores answer from it when
// every pixel of their rectangle is known, without a read-back and its wait
// for the GPU. Loads and read-backs fill it; every change of video memory
// forgets its rectangle (MarkVramDirty: whole tiles go stale, the edges'
// valid bytes are cleared).
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <stdlib.h>
#include <string.h>

#include <bit>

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
    const uint32_t columns = VramTileColumnMask(rect.x, rect.x + rect.w);
    for (int32_t tileRow = rect.y / kVramTileSize; tileRow <= (rect.y + rect.h - 1) / kVramTileSize; tileRow++) {
        if (g_vramReadCache.staleTiles[tileRow] & columns) {
            return false;
        }
    }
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

// A stale tile's valid bytes still say what was known before it changed:
// clear them before a write makes part of the tile known again. Every tile
// written may then hold known pixels.
static void PrepareTilesForWrite(const VramRect &rect)
{
    const uint32_t columns = VramTileColumnMask(rect.x, rect.x + rect.w);
    for (int32_t tileRow = rect.y / kVramTileSize; tileRow <= (rect.y + rect.h - 1) / kVramTileSize; tileRow++) {
        uint32_t stale = g_vramReadCache.staleTiles[tileRow] & columns;
        g_vramReadCache.staleTiles[tileRow] &= ~columns;
        g_vramReadCache.knownTiles[tileRow] |= columns;
        while (stale != 0) {
            const int32_t left = std::countr_zero(stale) * kVramTileSize;
            stale &= stale - 1;
            for (int32_t row = tileRow * kVramTileSize; row < (tileRow + 1) * kVramTileSize; row++) {
                memset(&g_vramReadCache.valid[CacheIndex(left, row)], 0, kVramTileSize);
            }
        }
    }
}

void VramReadCacheWrite(const VramRect &rect, const uint16_t *pixels)
{
    PrepareTilesForWrite(rect);
    for (int32_t row = 0; row < rect.h; row++) {
        size_t at = CacheIndex(rect.x, rect.y + row);
        memcpy(&g_vramReadCache.pixels[at], pixels + (size_t)row * (size_t)rect.w,
               (size_t)rect.w * sizeof(uint16_t));
        memset(&g_vramReadCache.valid[at], 1, (size_t)rect.w);
    }
}
