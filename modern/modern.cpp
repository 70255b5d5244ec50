#include "modern/modern.h"

#include "port/base/port_config.h"
#include "port/graphics_overlay.h"
#include "tesk/src/platform/video.h"

#include <stdio.h>
#include <stdlib.h>

// Stand-in until the modern renderer lands: it checks the record it is given,
// registers its shutdown, releases the settings overlay's GPU objects before
// the backend's device goes, publishes the overlay's video settings as they
// are and keeps the classic presentation, so it never presents, captures or
// needs native assets.
static int s_started;
static OverlayDestroyHook s_previousDestroy;

// Before the backend releases its device: the settings overlay's objects
// were made on it.
static void ModernOverlayDestroy(void)
{
    PortGraphicsOverlayReleaseGpu();
    if (s_previousDestroy != nullptr) {
        s_previousDestroy();
    }
}

int ModernInit(const PortConfig *config)
{
    if (config == nullptr) {
        return 0;
    }
    if (!s_started) {
        if (atexit(ModernShutdown) != 0) {
            return 0;
        }
        s_started = 1;
        s_previousDestroy = Tesk_OverlayDestroyCB(ModernOverlayDestroy);
    }
    return 1;
}

void ModernShutdown(void)
{
    if (s_started) {
        PortGraphicsOverlayReleaseGpu();
        Tesk_OverlayDestroyCB(s_previousDestroy);
        s_previousDestroy = nullptr;
    }
    s_started = 0;
}

// Off until the modern front end lands; tests turn it on to run the
// publications the after-scene hook makes for it.
static int s_enabledForTests = 0;

int ModernIsEnabled(void)
{
    return s_enabledForTests;
}

void ModernSetEnabledForTests(int enabled)
{
    s_enabledForTests = enabled != 0;
}

// While the renderer is off the game culls and limits depth as the console;
// tests put other values in.
static int32_t s_cullMarginX = 0;
static int32_t s_depthLimit = 0;

int32_t ModernCullMarginX(void)
{
    return s_cullMarginX;
}

int32_t ModernDepthLimit(void)
{
    return s_depthLimit;
}

void ModernSetDrawLimitsForTests(int32_t cullMarginX, int32_t depthLimit)
{
    s_cullMarginX = cullMarginX;
    s_depthLimit = depthLimit;
}

int ModernPresentationActive(void)
{
    return 0;
}

void ModernLogicFrameReady(int32_t logicFrame)
{
    (void)logicFrame;
}

void ModernFrameWaitTick(int32_t threshold)
{
    (void)threshold;
}

void ModernFrameTexturesReady(void)
{
}

int ModernCaptureFrame(const char *path)
{
    (void)path;
    return 0;
}

int ModernApplyConfig(const PortConfig *pending)
{
    if (pending == nullptr || !s_started) {
        return 0;
    }
    // Nothing to restart or switch yet: the settings are only published.
    PortConfigSetActive(pending);
    return 1;
}
