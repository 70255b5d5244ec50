// The window and pacing backend without a window: a hermetic test on fresh
// backend, pacing, drawing-state and host-input records, with the platform
// counted as tried and failed so that nothing brings up SDL's video or a
// GPU device. A test that needs SDL's events starts them itself; the
// teardown quits SDL again.
#pragma once

#include "tesk/src/platform/host_input_local.h"
#include "tesk/src/platform/sdl3_gpu_window.h"
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tests/support/test_environment.h"

#include <SDL3/SDL_init.h>

namespace zvtest {

class VideoCpuTest : public HermeticTest {
protected:
    void SetUp() override
    {
        HermeticTest::SetUp();
        tesk_logLevel = kTeskLogDebug;
        Tesk_ResetNoticesForTests();
        Tesk_PadsResetForTests();
        g_platform = GpuPlatform{};
        g_platform.initialized = true;
        g_video = VideoBackend{};
        g_videoPacing = VideoPacing{59.94, 1000000.0 / 59.94, false, 0.0, 0, 0};
        Draw_ResetStateForTests();
        g_gpu.internalRes = 1;
        g_gpu.setInternalRes = 1;
        HostInput_ResetForTests();
        Video_UseSdlClock();
    }
    void TearDown() override
    {
        HostInput_ResetForTests();
        g_hostExit = s_exit;
        ResetPlatform(); // quits SDL, whatever a test started
        g_video = VideoBackend{};
        g_videoPacing = VideoPacing{59.94, 1000000.0 / 59.94, false, 0.0, 0, 0};
        Video_UseSdlClock();
        Tesk_PadsResetForTests();
        HermeticTest::TearDown();
    }
    static bool StartEvents()
    {
        return SDL_InitSubSystem(SDL_INIT_EVENTS);
    }

private:
    HostExitFunction s_exit = g_hostExit;
};

} // namespace zvtest
