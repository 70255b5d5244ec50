// The main loop's hooks into the renderer: a logic frame published, the
// frame's video memory complete, and the wait for VSync, during which
// display-rate frames are presented on the presentation clock.
#include "modern/modern.h"

#include "game/car/car_state.h"
#include "game/scene/scene_state.h"
#include "modern/modern_assets.h"
#include "modern/modern_local.h"
#include "render/frame_capture.h"
#include "render/game_render_world.h"
#include "tesk/src/platform/video.h"

#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <stdio.h>

enum {
    // Each wait tick sleeps 0.1 ms, and a present taking longer than 20 ms is reported as a stall.
    kModernWaitSleepNs = 100000,
    kModernStallNs = 20000000,
};
static const uint64_t kNsPerSecond = 1000000000ull;
// Without a display rate: 60 Hz.
static const uint64_t kModernFallbackIntervalNs = 16666667ull;

static int32_t RendererRunning(void)
{
    return ModernRendererActive() && g_Modern.device != nullptr;
}

void ModernLogicFrameReady(int32_t logicFrame)
{
    if (!g_Modern.initialised) {
        return;
    }
    // The clock sees every logic frame once the renderer is initialised, even when it is not
    // enabled.
    ModernPresentationClockObserveFrame(&g_Modern.clock, logicFrame, SDL_GetTicksNS());
    if (g_Modern.enabled) {
        if (const RenderWorld *previous = GameRenderWorldPrevious()) {
            ModernAssetsPrepareWorld(previous);
        }
        if (const RenderWorld *current = GameRenderWorldCurrent()) {
            ModernAssetsPrepareWorld(current);
        }
    }
}

void ModernFrameTexturesReady(void)
{
    ModernRenderer &m = g_Modern;
    if (!RendererRunning() || !m.resourcesReady) {
        return;
    }
    const CaptureSnapshot *previous = CapturePrevious();
    int32_t ready = 0;
    // The snapshot is taken only for frames that have faces and a display height of 0 or 240.
    // Other frames leave the recorded snapshot as it was.
    if (previous->faceCount > 0 && (previous->displayHeight == 0 || previous->displayHeight == 240)) {
        // The snapshot is keyed by frame, asset revision and generation, so repeated calls within
        // one frame reuse the recorded texture.
        ready = ModernVramSnapshotForFrame(&m.sampledVram, (int32_t)previous->frame, TrackAssetIdentityRevision(),
                                           ModernAssetsGeneration(), ModernCaptureVramSnapshot, nullptr) != nullptr;
    }
    if (m.profileTrace) {
        fprintf(stderr, "presentation-snapshot frame=%u ready=%d\n", previous->frame, ready);
    }
}

uint64_t ModernPresentInterval(int32_t fps, SDL_Window *window, const char **source)
{
    *source = "display";
    if (fps > 0) {
        // A positive fps wins with integer division; for example, 144 gives 6944444 ns.
        return kNsPerSecond / (uint64_t)fps;
    }
    const SDL_DisplayMode *mode =
        window != nullptr ? SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(window)) : nullptr;
    if (mode == nullptr) {
        *source = "fallback";
        return kModernFallbackIntervalNs;
    }
    // Xvfb reports a rate of 0.
    return mode->refresh_rate > 1.0f ? (uint64_t)(1e9 / mode->refresh_rate) : kModernFallbackIntervalNs;
}

uint64_t ModernCurrentPresentInterval(void)
{
    const char *source = "";
    const uint64_t interval = ModernPresentInterval(g_Modern.config.fps, g_Modern.window, &source);
    // The pacing line is printed only when the interval changes from the last one reported.
    if (interval != g_Modern.reportedInterval) {
        const char *driver = SDL_GetCurrentVideoDriver();
        fprintf(stderr, "zorv-port: modern display pacing driver=%s refresh_hz=%.3f source=%s\n",
                driver != nullptr ? driver : "unavailable", 1e9 / (double)interval, source);
        g_Modern.reportedInterval = interval;
    }
    return interval;
}

static uint64_t WindowFlags(void)
{
    // Without a window the flags are 0, so the occlusion check sees a visible window.
    return g_Modern.window != nullptr ? (uint64_t)SDL_GetWindowFlags(g_Modern.window) : 0;
}

static void ReportStall(const CaptureSnapshot *current, uint64_t elapsed, uint64_t flagsBefore)
{
    VideoStats stats = {};
    Tesk_VideoStats(&stats);
    fprintf(stderr,
            "presentation-stall frame=%u point=%d total_ms=%.3f platform_frame_ms=%.3f platform_draw_ms=%.3f "
            "window_before=%llx window_after=%llx\n",
            current->frame, (int)g_PlayerCar.trackPoint, (double)elapsed / 1e6, stats.frameMicroseconds / 1000.0,
            stats.presentMicroseconds / 1000.0, (unsigned long long)flagsBefore,
            (unsigned long long)WindowFlags());
}

// Only scenes that wait two display frames per logic frame present between
// logic frames, and only when the clock says a frame is due.
void ModernFrameWaitTick(int32_t threshold)
{
    ModernRenderer &m = g_Modern;
    if (!RendererRunning()) {
        return;
    }
    // The sleep runs on every tick while the renderer runs, before any check can return.
    SDL_DelayNS(kModernWaitSleepNs);
    const CaptureSnapshot *current = CaptureCurrent();
    // An fps of 0 turns off presents between logic frames.
    if (m.config.fps == 0 || !GameRenderWorldSceneCanInterpolate(current->scene, current->timer)) {
        return;
    }
    const uint64_t flags = WindowFlags();
    // An occluded or minimised window skips the present, unless a dump is configured, so dumps
    // still get frames.
    if ((flags & (SDL_WINDOW_OCCLUDED | SDL_WINDOW_MINIMIZED)) != 0 && !m.modernDump) {
        return;
    }
    if (threshold < kFrameSyncOnePerTwo || current->faceCount <= 0) {
        return;
    }
    const uint64_t interval = ModernCurrentPresentInterval();
    const uint64_t now = SDL_GetTicksNS();
    if (!ModernPresentationClockDue(&m.clock, now, interval)) {
        return;
    }
    // The present source renders the frame and tells the clock.
    Tesk_VideoPresentIntermediate();
    // The elapsed time covers the whole intermediate present, measured from just before it.
    const uint64_t elapsed = SDL_GetTicksNS() - now;
    if (m.profileTiming && elapsed > kModernStallNs) {
        ReportStall(current, elapsed, flags);
    }
}

int ModernCaptureFrame(const char *path)
{
    const char *format = nullptr, *why = nullptr;
    // The format and reason are discarded; only success or failure comes back.
    return ModernCaptureFrameFile(path, 0, &format, &why);
}

int ModernCaptureFrameSaying(const char *path, const char **format, const char **why)
{
    return ModernCaptureFrameFile(path, 0, format, why);
}

// The picture the last present showed, and its size; null with why not.
static SDL_GPUTexture *ShownPicture(int32_t *width, int32_t *height, const char **why)
{
    const ModernRenderer &m = g_Modern;
    uint32_t w = 0, h = 0;
    SDL_GPUTexture *shown = nullptr;
    switch (m.shown) {
    case kModernShownTarget:
        // Rebuilt resources hold no frame until one is rendered.
        *why = "the renderer's frame shown is gone";
        // After a rebuild, no texture is returned until frameRendered is set again.
        return m.frameRendered ? ModernPresentedTexture(width, height) : nullptr;
    case kModernShownZoom:
        *why = "the movie picture shown is gone";
        *width = (int32_t)m.fmvZoomWidth;
        *height = (int32_t)m.fmvZoomHeight;
        return m.fmvZoomTexture;
    case kModernShownPlain:
        // Video memory moves on after the present: the backend's copy.
        *why = "video memory's picture shown was not kept";
        shown = Tesk_VideoKeptPlainPicture_SDL3GPU(&w, &h);
        *width = (int32_t)w;
        *height = (int32_t)h;
        return shown;
    case kModernShownOther:
        *why = "the frame shown is another source's";
        return nullptr;
    default:
        *why = "no frame has been presented yet";
        return nullptr;
    }
}

int ModernCaptureFrameFile(const char *path, int32_t exclusive, const char **format, const char **why)
{
    const ModernRenderer &m = g_Modern;
    if (!m.initialised || !ModernRendererActive() || m.device == nullptr) {
        *why = "the modern renderer is not running";
        return 0;
    }
    if (path == nullptr || path[0] == '\0') {
        *why = "no file is named";
        return 0;
    }
    int32_t width = 0, height = 0;
    SDL_GPUTexture *shown = ShownPicture(&width, &height, why);
    if (shown == nullptr) {
        return 0;
    }
    // The name says the format: a file called .png holds a PNG.
    const int32_t image = ModernImageFormatForName(path);
    // The exclusive flag is passed on unchanged; on failure, format is left unset.
    if (!ModernWriteTextureFile(m.device, shown, width, height, path, image, exclusive)) {
        *why = "the picture cannot be read back or written";
        return 0;
    }
    *format = ModernImageFormatName(image);
    return 1;
}
