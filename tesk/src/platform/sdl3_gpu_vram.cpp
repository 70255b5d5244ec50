// Video memory on the CPU side: pixel conversions, the dirty-tile bitmap of
// the sample copy, the CPU read cache and the drawing and display state.
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <string.h>

#include <bit>

// The texture window starts as "no window": AND masks 0xFF, OR values 0.
static constexpr DrawState kDrawStateStart = {
    {0, 0, kVramWidth, kVramHeight}, {0, 0}, {65536, 65536}, {0, 0}, 0, 0, 0x0000FFFFu, 0, {0, 0},
};
static constexpr DisplayState kDisplayStateStart = {
    {0, 0}, {256, 240}, {-1, -1}, 256, 240, -1, -1, 0, 0,
};

GpuResources g_gpu;
VramReadCache g_vramReadCache;
DrawState g_drawState = kDrawStateStart;
DisplayState g_displayState = kDisplayStateStart;

void Draw_ResetStateForTests(void)
{
    g_drawState = kDrawStateStart;
    g_displayState = kDisplayStateStart;
    g_gpu.setInternalRes = 1;
    g_gpu.textureUploadContext = 0;
}

void VramPixelToRgba8(uint16_t pixel, uint8_t rgba[4])
{
    for (int channel = 0; channel < 3; channel++) {
        uint32_t k = (pixel >> (5 * channel)) & 31u;
        rgba[channel] = (uint8_t)((k * 255u + 15u) / 31u);
    }
    rgba[3] = (pixel & 0x8000u) ? 255 : 0;
}

uint16_t VramRgba8ToPixel(const uint8_t rgba[4])
{
    uint32_t pixel = 0;
    for (int channel = 0; channel < 3; channel++) {
        pixel |= ((rgba[channel] * 31u + 127u) / 255u) << (5 * channel);
    }
    if (rgba[3] >= 128) {
        pixel |= 0x8000u;
    }
    return (uint16_t)pixel;
}

static int32_t ClampInt(int64_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : (int32_t)value;
}

uint32_t VramTileColumnMask(int32_t x0, int32_t x1)
{
    uint32_t first = (uint32_t)x0 / kVramTileSize;
    uint32_t last = (uint32_t)(x1 - 1) / kVramTileSize;
    uint32_t bits = last - first + 1;
    uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
    return mask << first;
}

void VramReadCacheForgetAll(void)
{
    memset(g_vramReadCache.valid, 0, sizeof(g_vramReadCache.valid));
    memset(g_vramReadCache.staleTiles, 0, sizeof(g_vramReadCache.staleTiles));
    memset(g_vramReadCache.knownTiles, 0, sizeof(g_vramReadCache.knownTiles));
}

// Clears the valid bytes of columns x0..x1-1, rows y0..y1-1 of one tile row,
// in the tiles that may hold known pixels and are not stale (a stale tile's
// bytes are cleared when it is next written).
static void ClearValidBytes(int32_t tileRow, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    if (x0 >= x1) {
        return;
    }
    uint32_t tiles = VramTileColumnMask(x0, x1) & g_vramReadCache.knownTiles[tileRow] &
                     ~g_vramReadCache.staleTiles[tileRow];
    while (tiles != 0) {
        // One run of neighbouring tiles at a time.
        const int32_t first = std::countr_zero(tiles);
        const int32_t end = first + std::countr_one(tiles >> first);
        tiles &= end >= 32 ? 0u : ~0u << end;
        const int32_t from = first * kVramTileSize > x0 ? first * kVramTileSize : x0;
        const int32_t to = end * kVramTileSize < x1 ? end * kVramTileSize : x1;
        for (int32_t row = y0; row < y1; row++) {
            memset(&g_vramReadCache.valid[(size_t)row * kVramWidth + from], 0, (size_t)(to - from));
        }
    }
}

// Forgets the cached pixels of columns x0..x1-1, rows y0..y1-1 (inside
// video memory): whole tiles by their stale bits, the rest byte by byte.
static void ForgetCachedPixels(int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    const int32_t fullFirst = (x0 + kVramTileSize - 1) / kVramTileSize;
    const int32_t fullEnd = x1 / kVramTileSize;
    const uint32_t fullMask =
        fullFirst < fullEnd ? VramTileColumnMask(fullFirst * kVramTileSize, fullEnd * kVramTileSize) : 0;
    for (int32_t tileRow = y0 / kVramTileSize; tileRow <= (y1 - 1) / kVramTileSize; tileRow++) {
        const int32_t top = tileRow * kVramTileSize;
        const int32_t from = y0 > top ? y0 : top;
        const int32_t to = y1 < top + kVramTileSize ? y1 : top + kVramTileSize;
        if (fullMask == 0 || from != top || to != top + kVramTileSize) {
            ClearValidBytes(tileRow, x0, x1, from, to);
            continue;
        }
        g_vramReadCache.staleTiles[tileRow] |= fullMask;
        g_vramReadCache.knownTiles[tileRow] &= ~fullMask;
        ClearValidBytes(tileRow, x0, fullFirst * kVramTileSize, from, to);
        ClearValidBytes(tileRow, fullEnd * kVramTileSize, x1, from, to);
    }
}

void MarkVramDirty(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w < 1 || h < 1) {
        return;
    }
    int32_t x0 = ClampInt(x, 0, kVramWidth);
    int32_t x1 = ClampInt((int64_t)x + w, 0, kVramWidth);
    int32_t y0 = ClampInt(y, 0, kVramHeight);
    int32_t y1 = ClampInt((int64_t)y + h, 0, kVramHeight);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    ForgetCachedPixels(x0, x1, y0, y1);
    uint32_t mask = VramTileColumnMask(x0, x1);
    for (int32_t tileRow = y0 / kVramTileSize; tileRow <= (y1 - 1) / kVramTileSize; tileRow++) {
        g_gpu.sampleDirty[tileRow] |= mask;
    }
}

bool VramTilesDirty(const uint32_t dirty[kVramTileRows], int32_t x, int32_t y, int32_t w, int32_t h)
{
    int32_t x0 = ClampInt(x, 0, kVramWidth);
    int32_t x1 = ClampInt((int64_t)x + w, 0, kVramWidth);
    int32_t y0 = ClampInt(y, 0, kVramHeight);
    int32_t y1 = ClampInt((int64_t)y + h, 0, kVramHeight);
    if (x0 >= x1 || y0 >= y1) {
        return false;
    }
    uint32_t mask = VramTileColumnMask(x0, x1);
    for (int32_t tileRow = y0 / kVramTileSize; tileRow <= (y1 - 1) / kVramTileSize; tileRow++) {
        if (dirty[tileRow] & mask) {
            return true;
        }
    }
    return false;
}

// Texel fetches wrap at column 1024 (and a CLUT row at line 512), so the
// tiles a page or CLUT samples wrap the same way: a span running past the
// right edge continues at column 0.
static bool WrappedSpanDirty(const uint32_t dirty[kVramTileRows], int32_t x, int32_t y, int32_t w, int32_t h)
{
    int32_t right = x + w - kVramWidth;
    if (right > 0 && VramTilesDirty(dirty, 0, y, right, h)) {
        return true;
    }
    return VramTilesDirty(dirty, x, y, w, h);
}

// Whether the page or CLUT one textured vertex samples touches a dirty tile.
static bool VertexSamplesDirtyTile(const uint32_t dirty[kVramTileRows], uint16_t clut, uint16_t tpage)
{
    static const int32_t kPageWidths[4] = {64, 128, 256, 256};
    uint32_t depth = (tpage >> kTexWordDepthShift) & 3u;
    int32_t pageX = (tpage & kTexWordPageXMask) * 64;
    int32_t pageY = (tpage & kTexWordPageY) ? 256 : 0;
    if (WrappedSpanDirty(dirty, pageX, pageY, kPageWidths[depth], 256)) {
        return true;
    }
    if (depth >= 2) {
        return false;
    }
    int32_t clutRow = (clut >> 6) & (kVramHeight - 1);
    int32_t clutX = (clut & 63) * 16;
    return WrappedSpanDirty(dirty, clutX, clutRow, depth == 0 ? 16 : 256, 1);
}

bool BatchSamplesDirtyTile(const uint32_t dirty[kVramTileRows], const BatchVertex *vertices, int32_t count)
{
    bool haveKey = false;
    uint32_t lastKey = 0;
    for (int32_t i = 0; i < count; i++) {
        const BatchVertex &vertex = vertices[i];
        if (vertex.tpage & kTexWordUntextured) {
            continue;
        }
        uint32_t key = (uint32_t)vertex.clut | ((uint32_t)vertex.tpage << 16);
        if (haveKey && key == lastKey) {
            continue;
        }
        haveKey = true;
        lastKey = key;
        if (VertexSamplesDirtyTile(dirty, vertex.clut, vertex.tpage)) {
            return true;
        }
    }
    return false;
}

bool ClampScissorToVram(const VramRect &scissor, VramRect *out)
{
    int32_t x0 = ClampInt(scissor.x, 0, kVramWidth);
    int32_t y0 = ClampInt(scissor.y, 0, kVramHeight);
    int32_t x1 = ClampInt((int64_t)scissor.x + (scissor.w > 0 ? scissor.w : 0), 0, kVramWidth);
    int32_t y1 = ClampInt((int64_t)scissor.y + (scissor.h > 0 ? scissor.h : 0), 0, kVramHeight);
    if (x0 >= x1 || y0 >= y1) {
        return false;
    }
    *out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}
