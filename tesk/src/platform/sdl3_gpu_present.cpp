// Presentation: the picture (video memory's display area, all of video
// memory in the debug view, or a present source's texture), its aspect and
// fit into the window, the present passes and hooks, and VSync.
#include "tesk/src/platform/gpu_shader.h"
#include "tesk/src/platform/host_events.h"
#include "tesk/src/platform/sdl3_gpu_window.h"
#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_error.h>

#include <math.h>

static const char kTeskModule[] = "tesk/src/platform/sdl3_gpu";

static const double kFourThirds = 4.0 / 3.0;
static const double kFullHorizontalRange = 256.0;
static const double kPalLines = 288.0;
static const double kNtscLines = 240.0;
static const int32_t kTallestSingleField = 288;
static const double kDebugViewAspect = 2.0;

double PresentDisplayAspect(int32_t aspectMode, const DisplayState &display)
{
    double aspect;
    if (aspectMode == 1) {
        int32_t height = display.curDisplaySize.y;
        if (height > kTallestSingleField) {
            height >>= 1; // an interlaced picture has square-ish pixels at half height
        }
        aspect = height > 0 ? (double)display.curDisplaySize.x / (double)height : kFourThirds;
    } else {
        const double lines = display.isPal ? kPalLines : kNtscLines;
        aspect = ((double)display.curDispHoriz / kFullHorizontalRange * kFourThirds) /
                 ((double)display.curDispVert / lines);
    }
    // A range of 0 gives no usable ratio: fit to the whole target instead.
    return isfinite(aspect) && aspect > 0.0 ? aspect : 0.0;
}

PresentView PresentFit(int32_t targetWidth, int32_t targetHeight, double aspect)
{
    const PresentView whole = {0, 0, targetWidth, targetHeight};
    if (targetWidth < 1 || targetHeight < 1 || !(aspect > 0.0) || !isfinite(aspect)) {
        return whole;
    }
    if ((double)targetWidth / (double)targetHeight > aspect) {
        // Narrower than the target: bars left and right. The width stays
        // below targetWidth, so the conversion cannot overflow.
        const int32_t w = (int32_t)trunc((double)targetHeight * aspect + 0.5);
        return {(targetWidth - w) / 2, 0, w, targetHeight};
    }
    const int32_t h = (int32_t)trunc((double)targetWidth / aspect + 0.5);
    return {0, (targetHeight - h) / 2, targetWidth, h < targetHeight ? h : targetHeight};
}

PresentUv PresentUvRect(const VramRect &source, uint32_t textureWidth, uint32_t textureHeight)
{
    if (textureWidth == 0 || textureHeight == 0) {
        return {0.0f, 0.0f, 1.0f, 1.0f};
    }
    const float w = (float)textureWidth;
    const float h = (float)textureHeight;
    return {(float)source.x / w, (float)source.y / h, (float)source.w / w, (float)source.h / h};
}

PresentPicture PresentChoosePicture(const PresentSourceRecord &record, bool debugView, int32_t aspectMode,
                                    const DisplayState &display, int32_t internalRes, SDL_GPUTexture *native,
                                    SDL_GPUTexture *scaled)
{
    const int32_t r = internalRes >= 2 && scaled != nullptr ? internalRes : 1;
    PresentPicture picture = {};
    picture.texture = r >= 2 ? scaled : native;
    picture.textureWidth = (uint32_t)(kVramWidth * r);
    picture.textureHeight = (uint32_t)(kVramHeight * r);
    picture.source = {display.displayArea.x * r, display.displayArea.y * r, display.curDisplaySize.x * r,
                      display.curDisplaySize.y * r};
    picture.aspect = PresentDisplayAspect(aspectMode, display);
    picture.linear = false;
    if (debugView) {
        picture.source = {0, 0, (int32_t)picture.textureWidth, (int32_t)picture.textureHeight};
        picture.aspect = kDebugViewAspect;
        return picture;
    }
    if (record.texture != nullptr && record.width != 0 && record.height != 0) {
        picture.texture = record.texture;
        picture.textureWidth = record.width;
        picture.textureHeight = record.height;
        picture.source = {0, 0, (int32_t)record.width, (int32_t)record.height};
        picture.aspect = record.aspect > 0.0f && isfinite(record.aspect) ? (double)record.aspect
                                                                          : (double)record.width / record.height;
        picture.linear = record.filter == 1;
    }
    return picture;
}

// Submits the frame's work and notes when the present ended.
static void FinishPresent(bool counted)
{
    g_video.presentEnd = g_pacingClock.counter();
    if (SubmitFrameCmd() && counted) {
        g_video.presentedFrames++;
    }
}

// A render pass over the texture, cleared to opaque black; null on failure.
static SDL_GPURenderPass *BeginBlackPass(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *texture)
{
    SDL_GPUColorTargetInfo target = {};
    target.texture = texture;
    target.clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
    target.load_op = SDL_GPU_LOADOP_CLEAR;
    target.store_op = SDL_GPU_STOREOP_STORE;
    SDL_GPURenderPass *pass = SDL_BeginGPURenderPass(cmd, &target, 1, nullptr);
    if (pass == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_BeginGPURenderPass: %s", SDL_GetError());
    }
    return pass;
}

static void DrawPicture(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *swapchain, uint32_t width, uint32_t height,
                        const PresentPicture &picture)
{
    SDL_GPURenderPass *pass = BeginBlackPass(cmd, swapchain);
    if (pass == nullptr) {
        return;
    }
    if (g_displayState.dispOn && g_gpu.pipePresent != nullptr && picture.texture != nullptr) {
        const PresentView view = PresentFit((int32_t)width, (int32_t)height, picture.aspect);
        const SDL_GPUViewport viewport = {(float)view.x, (float)view.y, (float)view.w, (float)view.h, 0.0f, 1.0f};
        SDL_BindGPUGraphicsPipeline(pass, g_gpu.pipePresent);
        SDL_SetGPUViewport(pass, &viewport);
        SDL_GPUTextureSamplerBinding binding = {
            picture.texture, picture.linear ? g_gpu.presentLinearSampler : g_gpu.presentNearestSampler};
        SDL_BindGPUFragmentSamplers(pass, 0, &binding, 1);
        const PresentUv uv = PresentUvRect(picture.source, picture.textureWidth, picture.textureHeight);
        SDL_PushGPUFragmentUniformData(cmd, 0, &uv, sizeof(uv));
        SDL_DrawGPUPrimitives(pass, 3, 1, 0, 0);
    }
    SDL_EndGPURenderPass(pass);
}

static void RunOverlayRender(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *swapchain)
{
    if (g_video.overlayRender == nullptr) {
        return;
    }
    SDL_GPUColorTargetInfo target = {};
    target.texture = swapchain;
    target.load_op = SDL_GPU_LOADOP_LOAD;
    target.store_op = SDL_GPU_STOREOP_STORE;
    SDL_GPURenderPass *pass = SDL_BeginGPURenderPass(cmd, &target, 1, nullptr);
    if (pass == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_BeginGPURenderPass: %s", SDL_GetError());
        return;
    }
    g_video.overlayRender(cmd, pass);
    SDL_EndGPURenderPass(pass);
}

// The texture the plain picture is kept in, made again at a new size.
static SDL_GPUTexture *KeptPictureTexture(uint32_t width, uint32_t height)
{
    if (g_gpu.keptPicture != nullptr && (g_gpu.keptWidth != width || g_gpu.keptHeight != height)) {
        SDL_ReleaseGPUTexture(g_platform.device, g_gpu.keptPicture);
        g_gpu.keptPicture = nullptr;
    }
    if (g_gpu.keptPicture == nullptr) {
        g_gpu.keptPicture = Tesk_CreateTexture2D_SDL3GPU(
            g_platform.device, width, height, SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET,
            SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
        g_gpu.keptWidth = g_gpu.keptPicture != nullptr ? width : 0;
        g_gpu.keptHeight = g_gpu.keptPicture != nullptr ? height : 0;
    }
    return g_gpu.keptPicture;
}

// While asked, the plain picture (video memory's, no present source's
// texture) is copied as it is shown: the game draws into video memory right
// after the present, so a capture of the frame shown needs this copy.
static void KeepPlainPicture(SDL_GPUCommandBuffer *cmd, const PresentSourceRecord &record,
                             const PresentPicture &picture)
{
    g_gpu.lastPresentKept = 0;
    if (!g_gpu.keepPlainPictures || record.texture != nullptr || picture.texture == nullptr) {
        return;
    }
    // The display area may run past video memory's edge: the part inside.
    const int64_t right = (int64_t)picture.source.x + picture.source.w;
    const int64_t bottom = (int64_t)picture.source.y + picture.source.h;
    if (picture.source.x < 0 || picture.source.y < 0 || picture.source.w <= 0 || picture.source.h <= 0 ||
        picture.source.x >= (int32_t)picture.textureWidth || picture.source.y >= (int32_t)picture.textureHeight) {
        return;
    }
    const uint32_t w = (uint32_t)((right < picture.textureWidth ? right : picture.textureWidth) - picture.source.x);
    const uint32_t h = (uint32_t)((bottom < picture.textureHeight ? bottom : picture.textureHeight) - picture.source.y);
    SDL_GPUTexture *kept = KeptPictureTexture(w, h);
    if (kept == nullptr) {
        return;
    }
    if (g_displayState.dispOn) {
        SDL_GPUBlitInfo blit = {};
        blit.source = {picture.texture, 0, 0, (uint32_t)picture.source.x, (uint32_t)picture.source.y, w, h};
        blit.destination = {kept, 0, 0, 0, 0, w, h};
        blit.load_op = SDL_GPU_LOADOP_DONT_CARE;
        blit.filter = SDL_GPU_FILTER_NEAREST;
        SDL_BlitGPUTexture(cmd, &blit);
    } else {
        // A display switched off is shown black (DrawPicture).
        SDL_GPURenderPass *pass = BeginBlackPass(cmd, kept);
        if (pass == nullptr) {
            return;
        }
        SDL_EndGPURenderPass(pass);
    }
    g_gpu.lastPresentKept = 1;
}

void Tesk_VideoKeepPlainPictures_SDL3GPU(int on)
{
    g_gpu.keepPlainPictures = on != 0 ? 1 : 0;
    g_gpu.lastPresentKept = 0;
    if (!on && g_gpu.keptPicture != nullptr && g_platform.device != nullptr) {
        SDL_ReleaseGPUTexture(g_platform.device, g_gpu.keptPicture); // freed once work using it is done
        g_gpu.keptPicture = nullptr;
        g_gpu.keptWidth = g_gpu.keptHeight = 0;
    }
}

SDL_GPUTexture *Tesk_VideoKeptPlainPicture_SDL3GPU(uint32_t *width, uint32_t *height)
{
    const bool shown = g_gpu.lastPresentKept && g_gpu.keptPicture != nullptr;
    *width = shown ? g_gpu.keptWidth : 0;
    *height = shown ? g_gpu.keptHeight : 0;
    return shown ? g_gpu.keptPicture : nullptr;
}

void PresentFrame(bool nonBlocking)
{
    PresentSourceRecord record = {};
    if (g_platform.window == nullptr) {
        InitPlatform();
    }
    if (!g_platform.initializedOk) {
        return;
    }
    ApplyPendingInternalRes();
    // Drawing still queued belongs to this frame.
    Draw_FlushBuffer();
    if (g_video.presentSource != nullptr) {
        SubmitPendingCmd(false);
        record.filter = 0;
        g_video.presentSource(&record);
        if ((record.displaySync != 0) != g_video.hostDisplaySync) {
            g_video.hostDisplaySync = record.displaySync != 0;
            ApplyPresentMode();
        }
        if (record.skip != 0 && !g_video.debugView) {
            return;
        }
    } else if (g_video.hostDisplaySync) {
        g_video.hostDisplaySync = false;
        ApplyPresentMode();
    }
    SDL_GPUCommandBuffer *cmd = AcquireCmd();
    if (cmd == nullptr) {
        return;
    }
    const PresentPicture picture = PresentChoosePicture(record, g_video.debugView, g_video.aspectMode,
                                                        g_displayState, g_gpu.internalRes, g_gpu.vramRender,
                                                        g_gpu.scaledVramRender);
    KeepPlainPicture(cmd, record, picture);
    if (!g_platform.swapchainOk) {
        if (g_video.overlayFrame != nullptr) {
            g_video.overlayFrame();
        }
        FinishPresent(false);
        return;
    }
    SDL_GPUTexture *swapchain = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    if (nonBlocking) {
        if (!SDL_AcquireGPUSwapchainTexture(cmd, g_platform.window, &swapchain, &width, &height)) {
            swapchain = nullptr;
        }
    } else if (!SDL_WaitAndAcquireGPUSwapchainTexture(cmd, g_platform.window, &swapchain, &width, &height)) {
        TESK_LOG(kTeskLogWarning, "SDL_WaitAndAcquireGPUSwapchainTexture: %s", SDL_GetError());
        swapchain = nullptr;
    }
    if (swapchain == nullptr) {
        // Minimised, occluded or no image free: drop the frame, keep the work.
        FinishPresent(false);
        return;
    }
    DrawPicture(cmd, swapchain, width, height, picture);
    if (g_video.overlayFrame != nullptr) {
        g_video.overlayFrame();
    }
    RunOverlayRender(cmd, swapchain);
    FinishPresent(true);
}

// The game asks how far the frame is while it waits for the blank, its
// drawing done: the GPU starts on that drawing now instead of at the
// present. A software driver renders on the processor and its present
// waits until the frame is rendered: work held back until the present ran
// after the wait instead of during it, and frames the processor could
// render in time still missed their blank.
static void SubmitDrawingBeforeTheBlank(void)
{
    if (!g_platform.initializedOk) {
        return;
    }
    Draw_FlushBuffer();
    SubmitPendingCmd(false);
}

int Tesk_VideoVSync(int mode)
{
    VideoPacing &pacing = g_videoPacing;
    if (mode > 0) {
        SubmitDrawingBeforeTheBlank();
        return PaceElapsedFrames(pacing, g_pacingClock.counter()) & 0xFFFF;
    }
    if (mode < 0) {
        return (int)(g_video.vsyncCount & 0xFFFF);
    }
    PresentFrame(false);
    PollEvents();
    if (pacing.scheduleStart == 0) {
        // No platform start has set the clock yet.
        PaceRestartSchedule(pacing);
    }
    PaceLimitFrame(pacing);
    PaceEndFrame(pacing);
    return 0;
}

int Tesk_VideoPresentIntermediate(void)
{
    PresentFrame(true);
    PollEvents();
    return 0;
}

int Tesk_VideoSetAspectMode(int mode)
{
    if (mode != 0 && mode != 1) {
        return -1;
    }
    g_video.aspectMode = mode;
    return 0;
}

int Tesk_VideoSetDitheringMode(int mode)
{
    if (mode < 0 || mode > 1) {
        return -1;
    }
    if (mode != g_drawState.ditherMode && g_drawState.dither != 0) {
        Draw_FlushBuffer(); // primitives queued so far keep the old rule
    }
    g_drawState.ditherMode = mode;
    return 0;
}

int Tesk_VideoSetInternalResolution(int factor)
{
    if (factor <= 0) {
        return -1;
    }
    if (factor > kMaxInternalRes) {
        TESK_LOG(kTeskLogWarning, "internal resolution %dx exceeds maximum value of %dx", factor, kMaxInternalRes);
        return -1;
    }
    g_gpu.setInternalRes = factor;
    if (g_platform.initializedOk) {
        ApplyPendingInternalRes();
    }
    return 0;
}

int Tesk_VideoGetInternalResolution(void)
{
    return g_gpu.internalRes;
}
