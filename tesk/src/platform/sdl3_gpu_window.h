// Internal header of the window, presentation and pacing backend: its state,
// the pure steps of a present and of pacing (kept apart so they can be
// checked without a window) and the seams the tests replace (the pacing
// clock, the process exit).
#pragma once

#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/platform/video.h"

#include <SDL3/SDL_gpu.h>

#include <stdint.h>

enum {
    kWindowTitleSize = 256,
    kWindowStartWidth = 640,
    kWindowStartHeight = 480,
    kVsyncModeAuto = 0,
    kVsyncModeDriver = 1,
    kVsyncModeLimiter = 2,
    kVsyncModeUnpaced = 3,
    kUnpacedStep = 256,
    kUnpacedMax = 512,
};

// The backend's state beside the device record (g_platform) and the pacing
// record (g_videoPacing).
struct VideoBackend {
    char title[kWindowTitleSize] = "Zorv Vekan";
    int32_t aspectMode;          // 0 display ranges, 1 display size
    bool windowVisible;
    bool fullscreen;
    bool quitRequested;
    bool debugView;              // all of video memory (F6)
    bool driverVsyncRequested;   // the swapchain's present mode follows it
    bool hostDisplaySync;        // last value a present source asked for
    int32_t pixelWidth, pixelHeight;
    uint64_t vsyncCount;
    uint64_t presentedFrames;
    uint64_t presentEnd;         // counter at the end of the last present
    double frameMicroseconds;
    double presentMicroseconds;
    uint32_t displayVsync;
    PresentSourceHook presentSource;
    OverlayInitHook overlayInit;
    OverlayFrameHook overlayFrame;
    OverlayDestroyHook overlayDestroy;
    OverlayEventHook overlayEvent;
    OverlayRenderHook overlayRender;
    VideoStartFailedHook startFailed;
};
extern VideoBackend g_video;

// ---------------------------------------------------------------------------
// Present (sdl3_gpu_present.cpp).

struct PresentView {
    int32_t x, y, w, h;
};
struct PresentUv {
    float x, y, w, h;
};
// The picture a present shows: a texture, the part of it and how.
struct PresentPicture {
    SDL_GPUTexture *texture;
    uint32_t textureWidth, textureHeight;
    VramRect source;
    double aspect;
    bool linear;
};

// The display's aspect ratio; 0 when it cannot be computed (a display
// range of 0), which fits the picture to the whole target.
double PresentDisplayAspect(int32_t aspectMode, const DisplayState &display);
// The viewport of a picture of that aspect in a W x H target.
PresentView PresentFit(int32_t targetWidth, int32_t targetHeight, double aspect);
PresentUv PresentUvRect(const VramRect &source, uint32_t textureWidth, uint32_t textureHeight);
PresentPicture PresentChoosePicture(const PresentSourceRecord &record, bool debugView, int32_t aspectMode,
                                    const DisplayState &display, int32_t internalRes, SDL_GPUTexture *native,
                                    SDL_GPUTexture *scaled);
// Presents one frame; nonBlocking drops it when no swapchain image is free.
void PresentFrame(bool nonBlocking);

// ---------------------------------------------------------------------------
// Pacing (sdl3_gpu_pacing.cpp).

// The clock pacing reads and sleeps on; SDL's unless a test replaces it.
struct PacingClock {
    uint64_t (*counter)(void);
    uint64_t (*frequency)(void);
    void (*sleepNanoseconds)(uint64_t nanoseconds);
};
extern PacingClock g_pacingClock;
void Video_UseSdlClock(void);

enum PacingReason : uint8_t {
    kPacingForcedDriver,
    kPacingForcedLimiter,
    kPacingForcedUnpaced,
    kPacingDetectedDriver,
    kPacingDetectedLimiter,
    kPacingUnknownRefresh,
    kPacingNoDisplay, // no swapchain or headless: nothing to sync to
};
struct PacingChoice {
    bool driverVsync;
    bool limiter;
    PacingReason reason;
};
// refreshHz 0 or less: unknown. canSync: a swapchain exists to present on.
PacingChoice ChoosePacing(int32_t vsyncMode, double refreshHz, double targetFps, bool canSync);
SDL_GPUPresentMode ChoosePresentMode(bool sync, bool immediateSupported, bool mailboxSupported);
// Sets the swapchain's present mode from the driver-vsync request and the
// host display sync.
void ApplyPresentMode(void);
// The limiter's wait for the blank after the last VSync(0)'s, then the
// drift it learns.
void PaceLimitFrame(VideoPacing &pacing);
// What VSync(1) answers (before the cut to 16 bits): whole periods since
// the last VSync(0)'s blank.
int32_t PaceElapsedFrames(VideoPacing &pacing, uint64_t now);
// Starts the pacing clock at platform start; with TESK_TEST_UNPACED=1 (a
// switch of the test kit) it chooses the unpaced mode whatever was asked.
void PaceStart(void);
// A headless run whose platform could not start (no display) keeps the
// limiter's pace; the test switch holds there too.
void PaceStartWithoutPlatform(void);
// Counts a VSync(0), records its statistics and moves the schedule to the
// blank the frame belongs to.
void PaceEndFrame(VideoPacing &pacing);

// ---------------------------------------------------------------------------
// Platform (sdl3_gpu_platform.cpp).

void QuitPlatform(void);
// Re-reads the window's size in pixels.
void Video_ReadPixelSize(void);
void Video_ToggleFullscreen(void);

// ---------------------------------------------------------------------------
// Captures (video_capture_sdl.cpp).

// The part of want inside video memory; false when nothing is.
bool VideoClipToVram(const VramRect &want, VramRect *inside);
// Where a movie frame of that height goes in each display buffer: the top
// row of the first (the second is 240 below); false when it cannot go.
bool VideoMovieFrameTop(int32_t width, int32_t height, int32_t *top);
