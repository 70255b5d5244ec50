// Image operations on emulated video memory: rectangle fills, loads of
// 16-bit pixels, stores back to the CPU (through the read cache) and copies
// within video memory. Rectangles come from the game and from mod texture
// patches, so they are checked and clipped to video memory here.
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_error.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kTeskModule[] = "tesk/src/platform/sdl3_gpu";

bool ClipImageRect(const RECT *rect, ImageClip *clip)
{
    if (rect == nullptr || rect->w <= 0 || rect->h <= 0) {
        return false;
    }
    int64_t x0 = rect->x < 0 ? 0 : rect->x;
    int64_t y0 = rect->y < 0 ? 0 : rect->y;
    int64_t x1 = (int64_t)rect->x + rect->w;
    int64_t y1 = (int64_t)rect->y + rect->h;
    x1 = x1 > (int64_t)kVramWidth ? (int64_t)kVramWidth : x1;
    y1 = y1 > (int64_t)kVramHeight ? (int64_t)kVramHeight : y1;
    if (x0 >= x1 || y0 >= y1) {
        return false;
    }
    clip->vram = {(int32_t)x0, (int32_t)y0, (int32_t)(x1 - x0), (int32_t)(y1 - y0)};
    clip->pitch = (size_t)rect->w;
    clip->first = (size_t)(y0 - rect->y) * clip->pitch + (size_t)(x0 - rect->x);
    clip->whole = x0 == rect->x && y0 == rect->y && x1 - x0 == rect->w && y1 - y0 == rect->h;
    return true;
}

static void LogClipped(const char *function, const RECT *rect, const ImageClip &clip)
{
    TESK_LOG_AS(function, kTeskLogWarning, "rectangle (%d,%d,%d,%d) outside video memory, clipped to (%d,%d,%d,%d)",
                rect->x, rect->y, rect->w, rect->h, clip.vram.x, clip.vram.y, clip.vram.w, clip.vram.h);
}

static SDL_GPUTextureRegion TextureRegion(SDL_GPUTexture *texture, const VramRect &rect)
{
    SDL_GPUTextureRegion region = {};
    region.texture = texture;
    region.x = (uint32_t)rect.x;
    region.y = (uint32_t)rect.y;
    region.w = (uint32_t)rect.w;
    region.h = (uint32_t)rect.h;
    region.d = 1;
    return region;
}

// Fills ignore the drawing area, the offset and the mask setting; their
// texels take the 8-bit colour as given, alpha 0.
void Draw_ClearImage(const RECT *rect, uint8_t r, uint8_t g, uint8_t b)
{
    ImageClip clip;
    if (!ClipImageRect(rect, &clip) || !InitPlatform()) {
        return;
    }
    // A fill lands after the primitives queued before it.
    Draw_FlushBuffer();
    SDL_GPUCommandBuffer *cmd = AcquireCmd();
    if (cmd == nullptr) {
        return;
    }
    const VramRect &area = clip.vram;
    const int32_t corners[4][2] = {
        {area.x, area.y}, {area.x + area.w, area.y}, {area.x, area.y + area.h}, {area.x + area.w, area.y + area.h}};
    BatchVertex vertices[4] = {};
    for (int i = 0; i < 4; i++) {
        vertices[i].x = (int16_t)corners[i][0];
        vertices[i].y = (int16_t)corners[i][1];
        vertices[i].r = r;
        vertices[i].g = g;
        vertices[i].b = b;
    }
    // The flushed batches are recorded (AcquireCmd), so the ring has nothing
    // left to upload if it must cycle for the fill's vertices.
    uint32_t offset = 0;
    if (!UploadRingWrite(&g_gpu.vertexRing, vertices, sizeof(vertices), &offset, __func__)) {
        return;
    }
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
    UploadRingToBuffer(copy, &g_gpu.vertexRing, g_gpu.vbuf);
    SDL_EndGPUCopyPass(copy);

    SDL_GPUColorTargetInfo color = {};
    color.texture = g_gpu.vramRender;
    color.load_op = SDL_GPU_LOADOP_LOAD;
    color.store_op = SDL_GPU_STOREOP_STORE;
    SDL_GPURenderPass *pass = SDL_BeginGPURenderPass(cmd, &color, 1, nullptr);
    if (pass == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_BeginGPURenderPass: %s", SDL_GetError());
        return;
    }
    SDL_BindGPUGraphicsPipeline(pass, g_gpu.pipeClear);
    SDL_GPUBufferBinding binding = {g_gpu.vbuf, offset};
    SDL_BindGPUVertexBuffers(pass, 0, &binding, 1);
    SDL_DrawGPUPrimitives(pass, 4, 1, 0, 0);
    SDL_EndGPURenderPass(pass);
    MarkVramDirty(area.x, area.y, area.w, area.h);
    SyncNativeVramToScaled(area.x, area.y, area.w, area.h);
}

void Draw_LoadImage(const RECT *rect, const uint16_t *pixels)
{
    ImageClip clip;
    if (pixels == nullptr || !ClipImageRect(rect, &clip) || !InitPlatform()) {
        return;
    }
    if (!clip.whole) {
        LogClipped(__func__, rect, clip);
    }
    SDL_GPUCommandBuffer *cmd = AcquireCmd();
    if (cmd == nullptr) {
        return;
    }
    const VramRect &area = clip.vram;
    uint32_t offset = 0;
    uint8_t *mapped = MapTextureUpload((uint32_t)area.w * (uint32_t)area.h * kVramTexelBytes, &offset, __func__);
    if (mapped == nullptr) {
        return;
    }
    for (int32_t row = 0; row < area.h; row++) {
        const uint16_t *from = pixels + clip.first + (size_t)row * clip.pitch;
        uint8_t *to = mapped + (size_t)row * (size_t)area.w * kVramTexelBytes;
        for (int32_t column = 0; column < area.w; column++) {
            VramPixelToRgba8(from[column], to + (size_t)column * kVramTexelBytes);
        }
    }
    UnmapTextureUpload();
    bool context = g_gpu.textureUploadContext != 0;
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
    SDL_GPUTextureTransferInfo source = {g_gpu.texUpload.buffer, offset, 0, 0};
    SDL_GPUTextureRegion target = TextureRegion(context ? g_gpu.auxiliaryVram : g_gpu.vramRender, area);
    SDL_UploadToGPUTexture(copy, &source, &target, false);
    SDL_EndGPUCopyPass(copy);
    // Loads in an upload context feed only the auxiliary copy.
    if (context) {
        return;
    }
    MarkVramDirty(area.x, area.y, area.w, area.h);
    if (clip.whole) {
        VramReadCacheWrite(area, pixels);
    }
    SyncNativeVramToScaled(area.x, area.y, area.w, area.h);
}

// Reads the clipped rectangle back into the caller's array; with verify, the
// array holds the cached pixels and is compared with what the GPU holds.
static bool StoreFromGpu(const ImageClip &clip, uint16_t *pixels, bool verify)
{
    const VramRect &area = clip.vram;
    size_t count = (size_t)area.w * (size_t)area.h;
    uint8_t *texels = (uint8_t *)malloc(count * kVramTexelBytes);
    if (texels == nullptr) {
        TESK_LOG_AS("Draw_StoreImage", kTeskLogError, "cannot allocate %zu bytes for a read-back",
                    count * kVramTexelBytes);
        return false;
    }
    if (!DownloadVramRegionAsRGBA8888(area.x, area.y, area.w, area.h, texels)) {
        free(texels);
        return false;
    }
    if (verify) {
        // Converted in place: pixel i overwrites bytes of texels 0..i only.
        uint16_t *readBack = (uint16_t *)texels;
        for (size_t i = 0; i < count; i++) {
            readBack[i] = VramRgba8ToPixel(texels + i * kVramTexelBytes);
        }
        bool match = memcmp(readBack, pixels, count * sizeof(uint16_t)) == 0;
        fprintf(stderr, "vram-read-cache verify=%s rect=%d,%d,%d,%d\n", match ? "match" : "MISMATCH", area.x, area.y,
                area.w, area.h);
        memcpy(pixels, readBack, count * sizeof(uint16_t));
    } else {
        for (int32_t row = 0; row < area.h; row++) {
            uint16_t *to = pixels + clip.first + (size_t)row * clip.pitch;
            const uint8_t *from = texels + (size_t)row * (size_t)area.w * kVramTexelBytes;
            for (int32_t column = 0; column < area.w; column++) {
                to[column] = VramRgba8ToPixel(from + (size_t)column * kVramTexelBytes);
            }
        }
    }
    free(texels);
    return true;
}

void Draw_StoreImage(const RECT *rect, uint16_t *pixels)
{
    ImageClip clip;
    if (pixels == nullptr || !ClipImageRect(rect, &clip) || g_platform.device == nullptr ||
        g_gpu.vramRender == nullptr) {
        return;
    }
    if (!clip.whole) {
        LogClipped(__func__, rect, clip);
    }
    // The flush marks what it drew changed, which clears the cache there.
    Draw_FlushBuffer();
    // Only rectangles inside video memory as given use the cache, and their
    // rows are the caller's rows.
    bool hit = clip.whole && VramReadCacheCovers(clip.vram);
    if (hit) {
        VramReadCacheRead(clip.vram, pixels);
        if (!VramReadCacheVerifyEnabled()) {
            return;
        }
    }
    if (!StoreFromGpu(clip, pixels, hit) || !clip.whole) {
        return;
    }
    VramReadCacheWrite(clip.vram, pixels);
}

// A copy goes through the sample copy: the source rectangle into it at the
// same place, then from there to the destination. Overlapping rectangles
// thus move as with memmove, and no copy reads and writes one texture. The
// sample copy only takes pixels it already holds or whose tiles are dirty.
void Draw_MoveImage(const RECT *rect, int x, int y)
{
    if (rect == nullptr || (x == rect->x && y == rect->y)) {
        return;
    }
    Draw_FlushBuffer();
    auto clamp = [](int64_t value, int64_t low, int64_t high) {
        return (int32_t)(value < low ? low : value > high ? high : value);
    };
    int32_t sx = clamp(rect->x, 0, kVramWidth - 1);
    int32_t sy = clamp(rect->y, 0, kVramHeight - 1);
    int32_t w1 = clamp(rect->w, 0, kVramWidth - sx);
    int32_t h1 = clamp(rect->h, 0, kVramHeight - sy);
    int32_t tx = clamp(x, 0, kVramWidth - 1);
    int32_t ty = clamp(y, 0, kVramHeight - 1);
    int32_t w2 = w1 < kVramWidth - tx ? w1 : kVramWidth - tx;
    int32_t h2 = h1 < kVramHeight - ty ? h1 : kVramHeight - ty;
    if (sx != rect->x || sy != rect->y || w1 != rect->w || h1 != rect->h || tx != x || ty != y || w2 < w1 ||
        h2 < h1) {
        TESK_LOG(kTeskLogWarning, "params out of bounds: src=(%d,%d,%d,%d)->(%d,%d,%d,%d) dst=(%d,%d)->(%d,%d)",
                 rect->x, rect->y, rect->w, rect->h, sx, sy, w1, h1, x, y, tx, ty);
    }
    if (w2 <= 0 || h2 <= 0) {
        TESK_LOG(kTeskLogWarning, "nothing to copy");
        return;
    }
    if (!g_platform.initializedOk) {
        return;
    }
    SDL_GPUCommandBuffer *cmd = AcquireCmd();
    if (cmd == nullptr) {
        return;
    }
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
    SDL_GPUTextureLocation from = {g_gpu.vramRender, 0, 0, (uint32_t)sx, (uint32_t)sy, 0};
    SDL_GPUTextureLocation staged = {g_gpu.vramSample, 0, 0, (uint32_t)sx, (uint32_t)sy, 0};
    SDL_GPUTextureLocation to = {g_gpu.vramRender, 0, 0, (uint32_t)tx, (uint32_t)ty, 0};
    SDL_CopyGPUTextureToTexture(copy, &from, &staged, (uint32_t)w2, (uint32_t)h2, 1, false);
    SDL_CopyGPUTextureToTexture(copy, &staged, &to, (uint32_t)w2, (uint32_t)h2, 1, false);
    SDL_EndGPUCopyPass(copy);
    MarkVramDirty(tx, ty, w2, h2);
    MarkVramDirty(sx, sy, w2, h2);
    SyncNativeVramToScaled(tx, ty, w2, h2);
}
