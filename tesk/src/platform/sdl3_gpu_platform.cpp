// The platform's start, reset and quit: SDL's video subsystem, the GPU
// device, the window (hidden until the game first sets up its display) and
// the video-memory resources; the display-change routine that shows the
// window; the hook setters, the title and the window queries.
#include "tesk/src/platform/audio.h"
#include "tesk/src/platform/host_input_local.h"
#include "tesk/src/platform/sdl3_gpu_window.h"
#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_timer.h>

#include <stdlib.h>
#include <string.h>

static const char kTeskModule[] = "tesk/src/platform/sdl3_gpu";

// Tries of the video subsystem on a named display, and the wait before the
// second; each later wait doubles (50 + 100 + 200 + 400 ms at most).
static const int kVideoStartTries = 5;
static const uint32_t kVideoRetryDelayMs = 50;

// Shared by every routine here; QuitPlatform resets it to its defaults, which clears `initialized`
// so that a later InitPlatform starts everything again.
GpuPlatform g_platform;
VideoBackend g_video;

// An X server that was started without -noreset resets itself when its last
// client leaves and drops every connection that arrives meanwhile, so a start
// right after another program (or our own earlier start) let go of the display
// can fail once; the server takes new clients again when its reset is done.
// Without a named display there is nothing to wait for.
static bool StartVideo(void)
{
    // Retries happen only when one of these variables names a display; otherwise the first failure
    // is final and is logged as an error.
    const bool displayNamed = getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr;
    uint32_t delayMs = kVideoRetryDelayMs;
    for (int attempt = 1;; attempt++) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO)) {
            return true;
        }
        // The fifth failure is logged as an error with no further wait, after the four waits the
        // constants above allow.
        if (!displayNamed || attempt == kVideoStartTries) {
            TESK_LOG(kTeskLogError, "SDL_Init: %s", SDL_GetError());
            return false;
        }
        TESK_LOG(kTeskLogWarning, "SDL_Init: %s; trying again in %u ms", SDL_GetError(), (unsigned)delayMs);
        SDL_Delay(delayMs);
        delayMs *= 2;
    }
}

static bool StartPlatform(void)
{
    // Before the device exists, so the driver's first allocations already
    // come from a heap that is kept.
    Video_KeepHeapBetweenFrames();
    // Read through SDL's hint system, so it can be set as a hint or in the environment; the hints
    // below are set before the video subsystem starts and before the window exists.
    g_platform.headless = SDL_GetHintBoolean("TESK_HEADLESS", false);
    if (g_platform.headless) {
        SDL_SetHint("SDL_MAC_BACKGROUND_APP", "1");
        SDL_SetHint(SDL_HINT_WINDOW_ACTIVATE_WHEN_SHOWN, "0");
        SDL_SetHint(SDL_HINT_WINDOW_ACTIVATE_WHEN_RAISED, "0");
    }
    if (!StartVideo()) {
        return false;
    }
    // The device accepts SPIR-V or MSL shaders, with debug mode off.
    g_platform.device = SDL_CreateGPUDevice(SDL_GPU_SHADERFORMAT_SPIRV | SDL_GPU_SHADERFORMAT_MSL, false, nullptr);
    if (g_platform.device == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_CreateGPUDevice: %s", SDL_GetError());
        return false;
    }
    TESK_LOG(kTeskLogInfo, "SDL_GPU with driver %s", SDL_GetGPUDeviceDriver(g_platform.device));
    // SDL_WINDOW_HIDDEN keeps the window off screen until ApplyDisplayPendingChanges shows it.
    const SDL_WindowFlags kFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY | SDL_WINDOW_HIDDEN;
    g_platform.window = SDL_CreateWindow(g_video.title, kWindowStartWidth, kWindowStartHeight, kFlags);
    if (g_platform.window == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_CreateWindow: %s", SDL_GetError());
        return false;
    }
    // The window stays hidden until the game sets up its display; a
    // headless run never shows it and has no swapchain.
    if (!g_platform.headless) {
        // When this is false, PresentFrame skips the swapchain and only submits work, and
        // QuitPlatform does not release the window from the device.
        g_platform.swapchainOk = SDL_ClaimWindowForGPUDevice(g_platform.device, g_platform.window);
        if (!g_platform.swapchainOk) {
            TESK_LOG(kTeskLogWarning, "no swapchain, presentation disabled: %s", SDL_GetError());
        } else if (!SDL_SetGPUAllowedFramesInFlight(g_platform.device, 1)) {
            TESK_LOG(kTeskLogWarning, "could not select low-latency presentation: %s", SDL_GetError());
        }
    }
    // With high pixel density the pixel size can differ from the logical start size.
    Video_ReadPixelSize();
    if (!CreateGpuResources()) {
        return false;
    }
    g_drawState.curTpage = 0;
    return true;
}

bool InitPlatform(void)
{
    // `initialized` is set before the start runs, so a start that fails is not retried on later
    // calls; InitPlatform returns the stored result until QuitPlatform clears g_platform.
    if (!g_platform.initialized) {
        g_platform.initialized = true;
        g_platform.initializedOk = StartPlatform();
        // The failure hook is not called for headless runs; an empty SDL error is replaced by a
        // fixed text.
        if (!g_platform.initializedOk && !g_platform.headless && g_video.startFailed != nullptr) {
            const char *reason = SDL_GetError();
            g_video.startFailed(reason != nullptr && reason[0] != '\0' ? reason : "no reason given");
        }
        if (g_platform.initializedOk) {
            // Pacing is set up either way, so the frame loop can run when the platform failed to
            // start.
            PaceStart();
            if (g_video.overlayInit != nullptr) {
                g_video.overlayInit(g_platform.window, g_platform.device);
            }
        } else {
            PaceStartWithoutPlatform();
        }
    }
    return g_platform.initializedOk;
}

void QuitPlatform(void)
{
    // Order matters: pending work is submitted and the GPU waits until idle before the overlay and
    // resources are released. The window leaves the device before the device is destroyed, and the
    // window is destroyed last.
    g_video.hostDisplaySync = false;
    VramReadCacheForgetAll();
    if (g_platform.device != nullptr) {
        SubmitPendingCmd(false);
        SDL_WaitForGPUIdle(g_platform.device);
        // The overlay is torn down only after a successful start, the only case in which
        // overlayInit was called.
        if (g_platform.initializedOk && g_video.overlayDestroy != nullptr) {
            g_video.overlayDestroy();
        }
        ReleaseGpuResources();
        if (g_platform.swapchainOk) {
            SDL_ReleaseWindowFromGPUDevice(g_platform.device, g_platform.window);
        }
        SDL_DestroyGPUDevice(g_platform.device);
    }
    if (g_platform.window != nullptr) {
        SDL_DestroyWindow(g_platform.window);
    }
    Tesk_AudioDestroy();
    HostInput_CloseGamepads();
    // QuitPlatform can run before any start; SDL_Quit is only called when InitPlatform has run.
    if (g_platform.initialized) {
        SDL_Quit();
    }
    // The title, hooks and aspect settings in g_video survive; only the window state is cleared,
    // so a restarted platform shows its window again.
    g_platform = GpuPlatform{};
    g_video.windowVisible = false;
    g_video.fullscreen = false;
    g_video.pixelWidth = 0;
    g_video.pixelHeight = 0;
}

void ResetPlatform(void)
{
    // Both the current and the requested internal resolution go back to 1 before the platform is
    // torn down.
    g_gpu.internalRes = 1;
    g_gpu.setInternalRes = 1;
    g_drawState.curTpage = 0;
    QuitPlatform();
}

void Video_ReadPixelSize(void)
{
    int w = 0;
    int h = 0;
    // If there is no window or the query fails, the previous pixel size is kept.
    if (g_platform.window != nullptr && SDL_GetWindowSizeInPixels(g_platform.window, &w, &h)) {
        g_video.pixelWidth = w;
        g_video.pixelHeight = h;
    }
}

void ApplyDisplayPendingChanges(void)
{
    // The platform starts lazily here; if it fails, the pending display values stay pending.
    if (!InitPlatform()) {
        return;
    }
    ApplyPendingInternalRes();
    if (!g_video.windowVisible && !g_platform.headless && g_platform.window != nullptr) {
        // Only while the window is hidden, whether at first setup or after a restart, is it set
        // back to the start size before it is shown.
        SDL_SetWindowSize(g_platform.window, kWindowStartWidth, kWindowStartHeight);
        Video_ReadPixelSize();
        if (getenv("ZORV_PORT_WINDOW_DEBUG") != nullptr) {
            TESK_LOG(kTeskLogInfo, "window logical=%dx%d pixels=%dx%d density=%.2f", kWindowStartWidth,
                     kWindowStartHeight, g_video.pixelWidth, g_video.pixelHeight,
                     (double)SDL_GetWindowPixelDensity(g_platform.window));
        }
        // SDL_SyncWindow waits for the window system to apply the show, and the pixel size is read
        // again because showing can change it.
        if (SDL_ShowWindow(g_platform.window)) {
            g_video.windowVisible = true;
            SDL_SyncWindow(g_platform.window);
            Video_ReadPixelSize();
        } else {
            TESK_LOG(kTeskLogError, "SDL_ShowWindow: %s", SDL_GetError());
        }
    }
    // The requested display size and ranges become current only after the platform is up.
    g_displayState.curDisplaySize = g_displayState.displaySize;
    g_displayState.curDispHoriz = g_displayState.setDispHoriz;
    g_displayState.curDispVert = g_displayState.setDispVert;
}

void Video_ToggleFullscreen(void)
{
    SDL_Window *window = g_platform.window;
    if (window == nullptr || g_platform.headless) {
        return;
    }
    if (g_video.fullscreen) {
        g_video.fullscreen = false;
        SDL_SetWindowFullscreen(window, false);
        TESK_LOG(kTeskLogInfo, "returned to windowed mode");
        SDL_SyncWindow(window);
        Video_ReadPixelSize();
        return;
    }
    SDL_DisplayID display = SDL_GetDisplayForWindow(window);
    if (display == 0) {
        display = SDL_GetPrimaryDisplay();
    }
    // Looks for the exclusive mode closest to the desktop's size and refresh rate; if no display
    // or mode is found, the null mode below selects borderless desktop fullscreen.
    const SDL_DisplayMode *desktop = display != 0 ? SDL_GetDesktopDisplayMode(display) : nullptr;
    SDL_DisplayMode exclusive = {};
    const bool found = desktop != nullptr && SDL_GetClosestFullscreenDisplayMode(display, desktop->w, desktop->h,
                                                                                  desktop->refresh_rate, false,
                                                                                  &exclusive);
    // Set before the calls and reset on failure, so the flag matches the window whichever call
    // fails.
    g_video.fullscreen = true;
    if (!SDL_SetWindowFullscreenMode(window, found ? &exclusive : nullptr) || !SDL_SetWindowFullscreen(window, true)) {
        TESK_LOG(kTeskLogWarning, "failed to enter fullscreen: %s", SDL_GetError());
        g_video.fullscreen = false;
        return;
    }
    TESK_LOG(kTeskLogInfo, "entered %s fullscreen", found ? "exclusive" : "borderless desktop");
    SDL_SyncWindow(window);
    Video_ReadPixelSize();
}

PresentSourceHook Tesk_PresentSource_SDL3GPU(PresentSourceHook hook)
{
    // Each hook setter returns the hook it replaced so a caller can restore or chain it; passing
    // null clears the hook.
    PresentSourceHook previous = g_video.presentSource;
    g_video.presentSource = hook;
    return previous;
}

OverlayInitHook Tesk_OverlayInit_SDL3GPU(OverlayInitHook hook)
{
    OverlayInitHook previous = g_video.overlayInit;
    g_video.overlayInit = hook;
    return previous;
}

OverlayFrameHook Tesk_OverlayFrameCB(OverlayFrameHook hook)
{
    OverlayFrameHook previous = g_video.overlayFrame;
    g_video.overlayFrame = hook;
    return previous;
}

OverlayRenderHook Tesk_OverlayRender_SDL3GPU(OverlayRenderHook hook)
{
    OverlayRenderHook previous = g_video.overlayRender;
    g_video.overlayRender = hook;
    return previous;
}

OverlayEventHook Tesk_OverlayEvent_SDL3(OverlayEventHook hook)
{
    OverlayEventHook previous = g_video.overlayEvent;
    g_video.overlayEvent = hook;
    return previous;
}

OverlayDestroyHook Tesk_OverlayDestroyCB(OverlayDestroyHook hook)
{
    OverlayDestroyHook previous = g_video.overlayDestroy;
    g_video.overlayDestroy = hook;
    return previous;
}

VideoStartFailedHook Tesk_VideoStartFailedCB(VideoStartFailedHook hook)
{
    VideoStartFailedHook previous = g_video.startFailed;
    g_video.startFailed = hook;
    return previous;
}

void Tesk_SetTitle(const char *title)
{
    if (title == nullptr) {
        return;
    }
    // At most kWindowTitleSize - 1 bytes are kept, plus the terminator. A title set before the
    // start is used when StartPlatform creates the window.
    const size_t length = strnlen(title, kWindowTitleSize - 1);
    memcpy(g_video.title, title, length);
    g_video.title[length] = '\0';
    if (g_platform.window != nullptr) {
        SDL_SetWindowTitle(g_platform.window, g_video.title);
    }
}

VideoDisplaySize Tesk_VideoGetDisplaySize(void)
{
    int w = 0;
    int h = 0;
    // Logical size, not pixels; {0, 0} when there is no window or the query fails.
    if (g_platform.window == nullptr || !SDL_GetWindowSize(g_platform.window, &w, &h)) {
        return {0, 0};
    }
    return {w, h};
}

int Tesk_VideoGetPresentationDevice_SDL3GPU(SDL_Window **window, SDL_GPUDevice **device)
{
    // After a failed start this gives nulls and 0 even if a window or device was made.
    const bool up = g_platform.initializedOk;
    if (window != nullptr) {
        *window = up ? g_platform.window : nullptr;
    }
    if (device != nullptr) {
        *device = up ? g_platform.device : nullptr;
    }
    return up ? 1 : 0;
}

void Tesk_VideoSetDrawArea(void)
{
}
