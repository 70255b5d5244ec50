// Stand-in until the present and window backend lands: brings up SDL's
// video subsystem, the GPU device, a hidden window and the video-memory
// resources, once, and takes them down again; the display-change and
// pacing routines keep only the state the display commands set.
#include "tesk/src/platform/sdl3_gpu_local.h"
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

GpuPlatform g_platform;
VideoPacing g_videoPacing = {59.94, 1000000.0 / 59.94, false, 0.0, 0, 0};

// An X server that was started without -noreset resets itself when its last
// client leaves and drops every connection that arrives meanwhile, so a start
// right after another program (or our own earlier start) let go of the display
// can fail once; the server takes new clients again when its reset is done.
// Without a named display there is nothing to wait for.
static bool StartVideo(void)
{
    const bool displayNamed = getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr;
    uint32_t delayMs = kVideoRetryDelayMs;
    for (int attempt = 1;; attempt++) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO)) {
            return true;
        }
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
    g_platform.headless = SDL_GetHintBoolean("TESK_HEADLESS", false);
    if (!StartVideo()) {
        return false;
    }
    g_platform.device = SDL_CreateGPUDevice(SDL_GPU_SHADERFORMAT_SPIRV | SDL_GPU_SHADERFORMAT_MSL, false, nullptr);
    if (g_platform.device == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_CreateGPUDevice: %s", SDL_GetError());
        return false;
    }
    TESK_LOG(kTeskLogInfo, "SDL_GPU with driver %s", SDL_GetGPUDeviceDriver(g_platform.device));
    const SDL_WindowFlags kFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY | SDL_WINDOW_HIDDEN;
    g_platform.window = SDL_CreateWindow("Zorv Vekan", 640, 480, kFlags);
    if (g_platform.window == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_CreateWindow: %s", SDL_GetError());
        return false;
    }
    if (!g_platform.headless) {
        if (!SDL_ShowWindow(g_platform.window)) {
            TESK_LOG(kTeskLogError, "SDL_ShowWindow: %s", SDL_GetError());
            return false;
        }
        g_platform.swapchainOk = SDL_ClaimWindowForGPUDevice(g_platform.device, g_platform.window);
        if (!g_platform.swapchainOk) {
            TESK_LOG(kTeskLogWarning, "no swapchain, presentation disabled: %s", SDL_GetError());
        } else if (!SDL_SetGPUAllowedFramesInFlight(g_platform.device, 1)) {
            TESK_LOG(kTeskLogWarning, "could not select low-latency presentation: %s", SDL_GetError());
        }
    }
    return CreateGpuResources();
}

bool InitPlatform(void)
{
    if (!g_platform.initialized) {
        g_platform.initialized = true;
        g_platform.initializedOk = StartPlatform();
    }
    return g_platform.initializedOk;
}

static void QuitPlatform(void)
{
    memset(g_vramReadCache.valid, 0, sizeof(g_vramReadCache.valid));
    if (g_platform.device != nullptr) {
        SubmitPendingCmd(false);
        SDL_WaitForGPUIdle(g_platform.device);
        ReleaseGpuResources();
        if (g_platform.swapchainOk) {
            SDL_ReleaseWindowFromGPUDevice(g_platform.device, g_platform.window);
        }
        SDL_DestroyGPUDevice(g_platform.device);
    }
    if (g_platform.window != nullptr) {
        SDL_DestroyWindow(g_platform.window);
    }
    if (g_platform.initialized) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    g_platform = GpuPlatform{};
}

void ResetPlatform(void)
{
    g_gpu.internalRes = 1;
    g_drawState.curTpage = 0;
    QuitPlatform();
}

void ApplyDisplayPendingChanges(void)
{
    if (!InitPlatform()) {
        return;
    }
    ApplyPendingInternalRes();
    // Sizing and showing the window land with the window backend.
    g_displayState.curDisplaySize = g_displayState.displaySize;
    g_displayState.curDispHoriz = g_displayState.setDispHoriz;
    g_displayState.curDispVert = g_displayState.setDispVert;
}

void ChooseVideoPacing(void)
{
    // The window backend measures the display here and picks its vsync or
    // the frame limiter.
    g_videoPacing.choices++;
}
