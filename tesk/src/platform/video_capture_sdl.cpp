// Video memory for the port: the render texture and its snapshot for the
// modern renderer, captured frames and pages, all of video memory, the
// capture state, and the movie frame upload.
#include "tesk/src/platform/sdl3_gpu_window.h"
#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_error.h>

#include <stdlib.h>
#include <string.h>

static const char kTeskModule[] = "tesk/src/platform/sdl3_gpu";

enum {
    kDisplayBufferLines = 240,
    kRgbBytes = 3,
};

// Clamps the start to 0 and the end to kVramWidth and kVramHeight, with the end computed in 64
// bits so a large x + w cannot overflow int32. Example: x -10 and w 30 give x0 0 and x1 20, so the
// part inside is x 0, w 20. A rect of no size, or one lying wholly outside, yields false.
bool VideoClipToVram(const VramRect &want, VramRect *inside)
{
    const int64_t x0 = want.x < 0 ? 0 : want.x;
    const int64_t y0 = want.y < 0 ? 0 : want.y;
    int64_t x1 = (int64_t)want.x + want.w;
    int64_t y1 = (int64_t)want.y + want.h;
    x1 = x1 > (int64_t)kVramWidth ? (int64_t)kVramWidth : x1;
    y1 = y1 > (int64_t)kVramHeight ? (int64_t)kVramHeight : y1;
    if (want.w <= 0 || want.h <= 0 || x0 >= x1 || y0 >= y1) {
        return false;
    }
    *inside = {(int32_t)x0, (int32_t)y0, (int32_t)(x1 - x0), (int32_t)(y1 - y0)};
    return true;
}

// Centres the frame vertically in a 240-line buffer; an odd leftover rounds down. Example: height
// 224 gives top (240 - 224) / 2 = 8, and height 223 also gives 8. *top is not written on failure.
bool VideoMovieFrameTop(int32_t width, int32_t height, int32_t *top)
{
    if (width < 1 || width > kVramWidth || height < 1 || height > kDisplayBufferLines) {
        return false;
    }
    *top = (kDisplayBufferLines - height) / 2;
    return true;
}

// Sets g_gpu.externalVramHandle only when there is a render texture to hand out; a null answer
// leaves the flag as it was.
SDL_GPUTexture *Tesk_VideoGetVramTexture_SDL3GPU(void)
{
    if (g_gpu.vramRender != nullptr) {
        g_gpu.externalVramHandle = 1;
    }
    // Stores nothing in *inside when it returns false.
    return g_gpu.vramRender;
}

// Copies the whole render texture into the sample texture on a fresh command buffer, after
// SubmitPendingCmd, and answers the sample texture. It answers null without a device or either
// texture, or when no command buffer or copy pass can be had.
SDL_GPUTexture *Tesk_VideoSnapshotVramTexture_SDL3GPU(void)
{
    if (g_platform.device == nullptr || g_gpu.vramRender == nullptr || g_gpu.vramSample == nullptr) {
        return nullptr;
    }
    SubmitPendingCmd(false);
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(g_platform.device);
    if (cmd == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_AcquireGPUCommandBuffer: %s", SDL_GetError());
        return nullptr;
    }
    SDL_GPUCopyPass *pass = SDL_BeginGPUCopyPass(cmd);
    if (pass == nullptr) {
        SDL_CancelGPUCommandBuffer(cmd);
        return nullptr;
    }
    SDL_GPUTextureLocation from = {};
    from.texture = g_gpu.vramRender;
    SDL_GPUTextureLocation to = {};
    to.texture = g_gpu.vramSample;
    SDL_CopyGPUTextureToTexture(pass, &from, &to, kVramWidth, kVramHeight, 1, false);
    SDL_EndGPUCopyPass(pass);
    // The copy covers all of video memory, so no region of the sample texture still differs from
    // the render texture.
    memset(g_gpu.sampleDirty, 0, sizeof(g_gpu.sampleDirty));
    // A failed submit is only logged; the sample texture is still returned.
    if (!SDL_SubmitGPUCommandBuffer(cmd)) {
        TESK_LOG(kTeskLogError, "SDL_SubmitGPUCommandBuffer: %s", SDL_GetError());
    }
    return g_gpu.vramSample;
}

// Either pointer may be null; only the non-null ones are written.
static void SetSize(int *width, int *height, int32_t w, int32_t h)
{
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
}

// A w x h picture of video memory from (x, y) as RGB24; what lies outside
// video memory is black.
static uint8_t *CaptureRgb(int32_t x, int32_t y, int32_t w, int32_t h, int *width, int *height)
{
    // Zeroes the sizes first, so every early null return leaves the caller with 0 x 0.
    SetSize(width, height, 0, 0);
    // Limits the picture to the size of video memory, which also bounds the calloc below.
    if (w <= 0 || h <= 0 || w > kVramWidth || h > kVramHeight) {
        return nullptr;
    }
    // calloc zero-fills the buffer, and that is how the parts outside video memory come out black.
    uint8_t *rgb = (uint8_t *)calloc((size_t)w * (size_t)h, kRgbBytes);
    if (rgb == nullptr) {
        return nullptr;
    }
    VramRect inside;
    // When nothing lies inside, the all-black w x h buffer is still returned.
    if (VideoClipToVram({x, y, w, h}, &inside)) {
        Draw_FlushBuffer();
        uint8_t *rgba = (uint8_t *)malloc((size_t)inside.w * (size_t)inside.h * kVramTexelBytes);
        if (rgba == nullptr || !DownloadVramRegionAsRGBA8888(inside.x, inside.y, inside.w, inside.h, rgba)) {
            free(rgba);
            free(rgb);
            return nullptr;
        }
        for (int32_t row = 0; row < inside.h; row++) {
            const uint8_t *from = rgba + (size_t)row * (size_t)inside.w * kVramTexelBytes;
            // The clipped part lands offset within the picture by how far the clip moved the
            // start. Example: x -10 clipped to inside.x 0 starts each destination row 10 pixels
            // in.
            uint8_t *to = rgb + ((size_t)(inside.y - y + row) * (size_t)w + (size_t)(inside.x - x)) * kRgbBytes;
            for (int32_t col = 0; col < inside.w; col++) {
                // Keeps the first kRgbBytes bytes of each kVramTexelBytes texel and drops the
                // rest.
                memcpy(to + (size_t)col * kRgbBytes, from + (size_t)col * kVramTexelBytes, kRgbBytes);
            }
        }
        free(rgba);
    }
    SetSize(width, height, w, h);
    return rgb;
}

// Captures the display area at its current display size. Unlike the draw-page capture, it logs
// when there is no device.
uint8_t *Tesk_VideoAllocCapturedFrame(int *width, int *height)
{
    if (g_platform.device == nullptr || g_gpu.vramRender == nullptr) {
        SetSize(width, height, 0, 0);
        TESK_LOG(kTeskLogError, "GPU device not initialized");
        return nullptr;
    }
    const DisplayState &d = g_displayState;
    return CaptureRgb(d.displayArea.x, d.displayArea.y, d.curDisplaySize.x, d.curDisplaySize.y, width, height);
}

uint8_t *Tesk_VideoAllocCapturedDrawPage(int *width, int *height)
{
    if (g_platform.device == nullptr || g_gpu.vramRender == nullptr) {
        SetSize(width, height, 0, 0);
        return nullptr;
    }
    const DisplayState &d = g_displayState;
    // Rounds the draw area's top down to a multiple of 240 to pick the display buffer being drawn.
    // Example: y 300 gives 240, and y 100 gives 0. The capture starts at column 0 with the
    // display's size.
    const int32_t top = g_drawState.drawAreaStart.y / kDisplayBufferLines * kDisplayBufferLines;
    return CaptureRgb(0, top, d.curDisplaySize.x, d.curDisplaySize.y, width, height);
}

// Converts every downloaded RGBA texel back to a 16-bit pixel with VramRgba8ToPixel. The sizes
// stay 0 x 0 unless the conversion completes.
uint16_t *Tesk_VideoAllocCapturedVram(int *width, int *height)
{
    SetSize(width, height, 0, 0);
    if (g_platform.device == nullptr || g_gpu.vramRender == nullptr) {
        return nullptr;
    }
    Draw_FlushBuffer();
    uint8_t *rgba = (uint8_t *)malloc(kVramRgbaBytes);
    uint16_t *pixels = (uint16_t *)malloc((size_t)kVramPixels * sizeof(uint16_t));
    // On any failure both buffers are freed; free of a null pointer does nothing.
    if (rgba == nullptr || pixels == nullptr || !DownloadVramRegionAsRGBA8888(0, 0, kVramWidth, kVramHeight, rgba)) {
        free(rgba);
        free(pixels);
        return nullptr;
    }
    for (size_t i = 0; i < (size_t)kVramPixels; i++) {
        pixels[i] = VramRgba8ToPixel(rgba + i * kVramTexelBytes);
    }
    free(rgba);
    SetSize(width, height, kVramWidth, kVramHeight);
    return pixels;
}

int Tesk_VideoGetCaptureState(VideoCaptureState *out)
{
    if (out == nullptr) {
        return -1;
    }
    const DrawState &draw = g_drawState;
    const DisplayState &display = g_displayState;
    out->drawLeft = draw.drawAreaStart.x;
    out->drawTop = draw.drawAreaStart.y;
    // The draw area's end is inclusive, so start 0 and end 319 give 320; the 64-bit sum cannot
    // overflow.
    out->drawWidth = (int32_t)((int64_t)draw.drawAreaEnd.x - draw.drawAreaStart.x + 1);
    out->drawHeight = (int32_t)((int64_t)draw.drawAreaEnd.y - draw.drawAreaStart.y + 1);
    out->displayLeft = display.displayArea.x;
    out->displayTop = display.displayArea.y;
    out->displayWidth = display.curDisplaySize.x;
    out->displayHeight = display.curDisplaySize.y;
    return 0;
}

// The arguments, the device and the render texture are all checked before any GPU work; a failure
// answers 0.
int Tesk_VideoUploadRgb24Frame(const uint8_t *rgb, int width, int height)
{
    int32_t top = 0;
    if (rgb == nullptr || !VideoMovieFrameTop(width, height, &top) || g_platform.device == nullptr ||
        g_gpu.vramRender == nullptr) {
        return 0;
    }
    Draw_FlushBuffer(); // drawing queued before the frame lands first
    SDL_GPUCommandBuffer *cmd = AcquireCmd();
    if (cmd == nullptr) {
        return 0;
    }
    // Four bytes per texel, on the assumption that kVramTexelBytes is 4. Width is at most
    // kVramWidth and height at most 240, so the product stays small enough for 32 bits.
    const uint32_t bytes = (uint32_t)width * (uint32_t)height * kVramTexelBytes;
    uint32_t offset = 0;
    uint8_t *mapped = MapTextureUpload(bytes, &offset, __func__);
    if (mapped == nullptr) {
        return 0;
    }
    const size_t count = (size_t)width * (size_t)height;
    // Widens each RGB24 pixel to a texel with its fourth byte set to 0xFF.
    for (size_t i = 0; i < count; i++) {
        memcpy(mapped + i * kVramTexelBytes, rgb + i * kRgbBytes, kRgbBytes);
        mapped[i * kVramTexelBytes + 3] = 0xFF;
    }
    UnmapTextureUpload();
    SDL_GPUCopyPass *pass = SDL_BeginGPUCopyPass(cmd);
    const SDL_GPUTextureTransferInfo source = {g_gpu.texUpload.buffer, offset, 0, 0};
    // Uploads the same mapped picture twice, at top and at top + 240. Example: height 224 fills
    // rows 8 to 231 and 248 to 471. Each region is marked dirty as it is uploaded.
    for (int32_t buffer = 0; buffer < 2; buffer++) {
        SDL_GPUTextureRegion target = {};
        target.texture = g_gpu.vramRender;
        target.y = (uint32_t)(top + buffer * kDisplayBufferLines);
        target.w = (uint32_t)width;
        target.h = (uint32_t)height;
        target.d = 1;
        SDL_UploadToGPUTexture(pass, &source, &target, false);
        MarkVramDirty(0, top + buffer * kDisplayBufferLines, width, height);
    }
    SDL_EndGPUCopyPass(pass);
    // Calls SyncNativeVramToScaled for both regions only after the copy pass has ended.
    for (int32_t buffer = 0; buffer < 2; buffer++) {
        SyncNativeVramToScaled(0, top + buffer * kDisplayBufferLines, width, height);
    }
    return 1;
}
