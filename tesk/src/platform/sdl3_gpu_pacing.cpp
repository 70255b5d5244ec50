// Frame pacing: the choice between the display's vsync and the internal
// frame limiter, the swapchain's present mode, the schedule of blanks (one
// every target frame time, like the console's vertical blank) that VSync(1)
// counts from and the limiter waits for, the limiter's drift correction and
// the statistics. With the display's vsync the limiter does not wait: a
// present the display holds back returns past a blank and the schedule
// follows it, while VSync(1) still counts from the schedule so that the
// present's own time is not added to every period.
#include "tesk/src/platform/sdl3_gpu_window.h"
#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_timer.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

static const char kTeskModule[] = "tesk/src/platform/sdl3_common";

static const double kStartFps = 59.94;
static const double kMicrosecondsPerSecond = 1000000.0;
static const double kMinFps = 1.0;
static const double kMaxFps = 1000.0;
static const double kDriftLimitUs = 5000.0;
static const double kDriftLearnRate = 0.1;
static const double kSleepMarginUs = 1000.0; // busy-wait the last millisecond
static const double kWaitThresholdUs = 100.0;
static const double kSyncTolerance = 0.05;    // display period within 5% of the frame's

VideoPacing g_videoPacing = {kStartFps, kMicrosecondsPerSecond / kStartFps, false, 0.0, 0, 0};

static void SdlSleep(uint64_t nanoseconds)
{
    SDL_DelayPrecise(nanoseconds);
}

PacingClock g_pacingClock = {SDL_GetPerformanceCounter, SDL_GetPerformanceFrequency, SdlSleep};

void Video_UseSdlClock(void)
{
    g_pacingClock = {SDL_GetPerformanceCounter, SDL_GetPerformanceFrequency, SdlSleep};
}

static double MicrosecondsBetween(uint64_t from, uint64_t to)
{
    const uint64_t frequency = g_pacingClock.frequency();
    if (frequency == 0) {
        return 0.0;
    }
    // Signed: a frame start set on another clock may lie ahead.
    return (double)(int64_t)(to - from) * kMicrosecondsPerSecond / (double)frequency;
}

PacingChoice ChoosePacing(int32_t vsyncMode, double refreshHz, double targetFps, bool canSync)
{
    switch (vsyncMode) {
    case kVsyncModeDriver:
        // Without a swapchain there is no display to wait for.
        return canSync ? PacingChoice{true, false, kPacingForcedDriver}
                       : PacingChoice{false, true, kPacingNoDisplay};
    case kVsyncModeLimiter:
        return {false, true, kPacingForcedLimiter};
    case kVsyncModeUnpaced:
        return {false, false, kPacingForcedUnpaced};
    default:
        break;
    }
    if (!canSync) {
        return {false, true, kPacingNoDisplay};
    }
    // A display that reports no rate (a virtual X server reports 0 Hz and
    // then presents as fast as it can) cannot be trusted to pace.
    if (!(refreshHz > 0.0) || !isfinite(refreshHz)) {
        return {false, true, kPacingUnknownRefresh};
    }
    if (fabs(1.0 / refreshHz - 1.0 / targetFps) < kSyncTolerance / targetFps) {
        return {true, false, kPacingDetectedDriver};
    }
    return {false, true, kPacingDetectedLimiter};
}

static double DisplayRefreshHz(void)
{
    SDL_DisplayID display = g_platform.window != nullptr ? SDL_GetDisplayForWindow(g_platform.window) : 0;
    if (display == 0) {
        display = SDL_GetPrimaryDisplay();
    }
    const SDL_DisplayMode *mode = display != 0 ? SDL_GetCurrentDisplayMode(display) : nullptr;
    return mode != nullptr ? (double)mode->refresh_rate : 0.0;
}

void ChooseVideoPacing(void)
{
    VideoPacing &pacing = g_videoPacing;
    pacing.choices++;
    if (!g_platform.initializedOk) {
        return; // the platform's start chooses
    }
    const bool canSync = g_platform.initializedOk && g_platform.swapchainOk && !g_platform.headless;
    const double refresh = pacing.vsyncMode == kVsyncModeAuto && canSync ? DisplayRefreshHz() : 0.0;
    const PacingChoice choice = ChoosePacing(pacing.vsyncMode, refresh, pacing.targetFps, canSync);
    pacing.driverVsync = choice.driverVsync;
    pacing.limiter = choice.limiter;
    switch (choice.reason) {
    case kPacingForcedDriver:
        TESK_LOG(kTeskLogInfo, "vsync forced ON (driver VSync)");
        break;
    case kPacingForcedLimiter:
        TESK_LOG(kTeskLogInfo, "vsync forced OFF (frame limiter)");
        break;
    case kPacingForcedUnpaced:
        TESK_LOG(kTeskLogInfo, "vsync forced OFF, internal frame limiter disabled");
        break;
    case kPacingDetectedDriver:
        TESK_LOG(kTeskLogInfo, "detected %.2f Hz monitor, use driver VSync", refresh);
        break;
    case kPacingDetectedLimiter:
        TESK_LOG(kTeskLogInfo, "detected %.2f Hz monitor but targeting %.2f, use frame limiter", refresh,
                 pacing.targetFps);
        break;
    case kPacingUnknownRefresh:
        TESK_LOG(kTeskLogInfo, "monitor refresh rate unknown, use frame limiter");
        break;
    case kPacingNoDisplay:
        TESK_LOG(kTeskLogInfo, "no display to sync to, use frame limiter");
        break;
    }
    if (g_video.driverVsyncRequested != choice.driverVsync) {
        g_video.driverVsyncRequested = choice.driverVsync;
        ApplyPresentMode();
    }
}

SDL_GPUPresentMode ChoosePresentMode(bool sync, bool immediateSupported, bool mailboxSupported)
{
    if (sync) {
        return SDL_GPU_PRESENTMODE_VSYNC;
    }
    if (immediateSupported) {
        return SDL_GPU_PRESENTMODE_IMMEDIATE;
    }
    return mailboxSupported ? SDL_GPU_PRESENTMODE_MAILBOX : SDL_GPU_PRESENTMODE_VSYNC;
}

void ApplyPresentMode(void)
{
    static const char kGpuModule[] = "tesk/src/platform/sdl3_gpu";
    if (g_platform.device == nullptr || !g_platform.swapchainOk) {
        return;
    }
    SDL_GPUDevice *device = g_platform.device;
    SDL_Window *window = g_platform.window;
    const bool sync = g_video.driverVsyncRequested || g_video.hostDisplaySync;
    const SDL_GPUPresentMode mode =
        ChoosePresentMode(sync, SDL_WindowSupportsGPUPresentMode(device, window, SDL_GPU_PRESENTMODE_IMMEDIATE),
                          SDL_WindowSupportsGPUPresentMode(device, window, SDL_GPU_PRESENTMODE_MAILBOX));
    if (!SDL_SetGPUSwapchainParameters(device, window, SDL_GPU_SWAPCHAINCOMPOSITION_SDR, mode)) {
        tesk_log(kTeskLogWarning, kGpuModule, __LINE__, __func__, "could not set presentation synchronization: %s",
                 SDL_GetError());
        return;
    }
    const char *name = mode == SDL_GPU_PRESENTMODE_VSYNC       ? "vsync"
                       : mode == SDL_GPU_PRESENTMODE_IMMEDIATE ? "immediate"
                                                               : "mailbox";
    tesk_log(kTeskLogInfo, kGpuModule, __LINE__, __func__,
             "presentation mode=%s host_display_sync=%d logic_driver_vsync=%d", name, g_video.hostDisplaySync ? 1 : 0,
             g_video.driverVsyncRequested ? 1 : 0);
}

// The schedule's period in counter ticks.
static double PeriodTicks(const VideoPacing &pacing)
{
    return pacing.targetFrameMicroseconds * (double)g_pacingClock.frequency() / kMicrosecondsPerSecond;
}

// The counter value of the schedule's blank number frames, rounded up so
// that a counter value has reached it exactly when WholePeriods counts it.
static uint64_t DueTime(const VideoPacing &pacing, uint64_t frames)
{
    return pacing.scheduleStart + (uint64_t)ceil((double)frames * PeriodTicks(pacing));
}

// Whole periods from the schedule's start to now; 0 before it.
static uint64_t WholePeriods(const VideoPacing &pacing, uint64_t now)
{
    const int64_t ticks = (int64_t)(now - pacing.scheduleStart);
    const double period = PeriodTicks(pacing);
    if (ticks <= 0 || !(period > 0.0)) {
        return 0;
    }
    const double periods = (double)ticks / period;
    return periods < 1e15 ? (uint64_t)periods : 0;
}

void PaceRestartSchedule(VideoPacing &pacing)
{
    const uint64_t now = g_pacingClock.counter();
    pacing.scheduleStart = now;
    pacing.scheduleFrames = 0;
    pacing.lastVsyncReturn = now;
}

void PaceLimitFrame(VideoPacing &pacing)
{
    // Mode 3 never waits, also before the platform's start has chosen the
    // pacing and while the limiter flag still holds its start value.
    if (!pacing.limiter || pacing.vsyncMode == kVsyncModeUnpaced) {
        return;
    }
    // Due at the blank after the last VSync(0)'s: the time the frame spent
    // before this call, its present included, is not added to the period.
    const uint64_t due = DueTime(pacing, pacing.scheduleFrames + 1);
    const double remaining = MicrosecondsBetween(g_pacingClock.counter(), due) + pacing.driftMicroseconds;
    if (!(remaining > kWaitThresholdUs)) {
        // Late or nearly due: nothing to wait for, and nothing learned about
        // the sleep's precision.
        return;
    }
    if (remaining > kSleepMarginUs) {
        g_pacingClock.sleepNanoseconds((uint64_t)(remaining - kSleepMarginUs) * 1000u);
    }
    while (MicrosecondsBetween(g_pacingClock.counter(), due) + pacing.driftMicroseconds > 0.0) {
    }
    const double error = MicrosecondsBetween(due, g_pacingClock.counter());
    double drift = pacing.driftMicroseconds - error * kDriftLearnRate;
    drift = drift < -kDriftLimitUs ? -kDriftLimitUs : drift > kDriftLimitUs ? kDriftLimitUs : drift;
    pacing.driftMicroseconds = drift;
}

int32_t PaceElapsedFrames(VideoPacing &pacing, uint64_t now)
{
    if (pacing.vsyncMode == kVsyncModeUnpaced) {
        if (pacing.unpacedFrames < kUnpacedMax) {
            pacing.unpacedFrames += kUnpacedStep;
        }
        return pacing.unpacedFrames;
    }
    const uint64_t periods = WholePeriods(pacing, now);
    const uint64_t whole = periods > pacing.scheduleFrames ? periods - pacing.scheduleFrames : 0;
    // Only the low 16 bits of frames x 256 survive: the low 8 bits of frames.
    return (int32_t)((whole * kUnpacedStep) & 0xFFFF);
}

// Moves the schedule to the blank this VSync(0) belongs to.
static void PaceAdvanceSchedule(VideoPacing &pacing, uint64_t now)
{
    if (pacing.vsyncMode == kVsyncModeUnpaced) {
        PaceRestartSchedule(pacing);
        return;
    }
    const uint64_t reached = WholePeriods(pacing, now);
    if (reached > pacing.scheduleFrames) {
        // The last blank reached, however late the frame: a present shorter
        // than a period costs nothing, and a frame that missed blanks
        // starts a new schedule on the same grid, never one that rushes to
        // catch up. The grid rather than now: a frame that overran loses
        // whole periods, as on the console, and the periods after it stay
        // whole. (A race frame, two periods long, always ends more than a
        // period after the blank the limiter waits for; restarting at now
        // would add its present to every race period again.)
        pacing.scheduleFrames = reached;
    } else if (pacing.limiter) {
        // The limiter woke up to its drift (or 100 us) before the due time
        // on purpose: the frame is the due blank's.
        pacing.scheduleFrames++;
    } else {
        // Before the due time without a limiter: with the display's vsync
        // pacing, the display took the frame earlier than this clock
        // expected, and its vsync is the truth.
        pacing.scheduleStart = now;
        pacing.scheduleFrames = 0;
    }
}

static bool PaceTestUnpaced(void)
{
    const char *unpaced = getenv("TESK_TEST_UNPACED");
    return unpaced != nullptr && strcmp(unpaced, "1") == 0;
}

// The test kit's switch: frames back to back, so that a test playing
// through minutes of the game is not held to the display's pace.
static void PaceTakeTestSwitch(VideoPacing &pacing)
{
    if (PaceTestUnpaced()) {
        pacing.vsyncMode = kVsyncModeUnpaced;
    }
}

void PaceStart(void)
{
    VideoPacing &pacing = g_videoPacing;
    PaceTakeTestSwitch(pacing);
    if (!pacing.explicitRate) {
        pacing.targetFps = kStartFps;
        pacing.targetFrameMicroseconds = kMicrosecondsPerSecond / kStartFps;
    }
    pacing.driftMicroseconds = 0.0;
    PaceRestartSchedule(pacing);
    // A new swapchain starts in vsync mode: set its mode once either way.
    g_video.driverVsyncRequested = false;
    ChooseVideoPacing();
    if (!g_video.driverVsyncRequested) {
        ApplyPresentMode();
    }
}

void PaceStartWithoutPlatform(void)
{
    PaceTakeTestSwitch(g_videoPacing);
}

void PaceEndFrame(VideoPacing &pacing)
{
    const uint64_t now = g_pacingClock.counter();
    g_video.vsyncCount++;
    g_video.displayVsync = pacing.driverVsync ? 1u : 0u;
    // Measured from the last VSync(0)'s return, not from its due time: what
    // the frame took, waits and overruns included.
    g_video.frameMicroseconds = MicrosecondsBetween(pacing.lastVsyncReturn, now);
    g_video.presentMicroseconds = MicrosecondsBetween(pacing.lastVsyncReturn, g_video.presentEnd);
    PaceAdvanceSchedule(pacing, now);
    pacing.unpacedFrames = 0;
    pacing.lastVsyncReturn = now;
}

int Tesk_VideoSetTargetFramerate(double fps)
{
    if (!(fps >= kMinFps && fps <= kMaxFps)) {
        return -1;
    }
    VideoPacing &pacing = g_videoPacing;
    pacing.targetFps = fps;
    pacing.targetFrameMicroseconds = kMicrosecondsPerSecond / fps;
    pacing.explicitRate = true;
    pacing.driftMicroseconds = 0.0;
    PaceRestartSchedule(pacing);
    ChooseVideoPacing();
    return 0;
}

int Tesk_VideoSetVsyncMode(int mode)
{
    if (mode < kVsyncModeAuto || mode > kVsyncModeUnpaced) {
        return -1;
    }
    g_videoPacing.vsyncMode = mode;
    if (g_platform.initializedOk) {
        ChooseVideoPacing();
    }
    return 0;
}

int Tesk_VideoStats(VideoStats *out)
{
    if (out == nullptr || !g_platform.initializedOk) {
        return -1;
    }
    out->frameMicroseconds = g_video.frameMicroseconds;
    out->presentMicroseconds = g_video.presentMicroseconds;
    out->targetFrameMicroseconds = g_videoPacing.targetFrameMicroseconds;
    out->vsyncCount = g_video.vsyncCount;
    out->displayVsync = g_video.displayVsync;
    out->presentedFrames = g_video.presentedFrames;
    return 0;
}
