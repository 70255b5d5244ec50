/*
 * Decides, once per frame, whether the program should stop. The stop settings are read on the
 * first call and cached; the stop fires on the first frame whose scene equals stop.scene with its
 * timer at or past stop.timer, writing a frame capture first when capture.path is given. Otherwise
 * the scenario decides. The test reset clears the cache, so the next call reads the settings
 * again.
 */
#include "port/frame_hooks.h"

#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "port/base/runtime_config.h"
#include "port/port_local.h"
#include "port/scenario.h"

#include <stdio.h>

struct ExitTest {
    const char *capturePath;
    int64_t stopScene;
    int64_t stopTimer;
    int32_t resolved;
};

static ExitTest s_exitTest;

static void ExitTestResolve(void)
{
    s_exitTest.capturePath = RuntimeConfigGet("capture.path");
    // With a default of -1, a test arms only when both stop settings are given.
    s_exitTest.stopScene = RuntimeConfigInt("stop.scene", -1, 0, INT32_MAX);
    s_exitTest.stopTimer = RuntimeConfigInt("stop.timer", -1, 0, INT32_MAX);
    s_exitTest.resolved = 1;
}

int PortShouldExit(void)
{
    if (!s_exitTest.resolved) {
        ExitTestResolve();
    }
    // With stop.scene=3 and stop.timer=120, this fires on the first frame in scene 3 whose timer
    // has reached 120.
    if (s_exitTest.stopScene >= 0 && s_exitTest.stopTimer >= 0 && g_SceneId == s_exitTest.stopScene &&
        g_SceneTimer >= s_exitTest.stopTimer) {
        const char *path = s_exitTest.capturePath;
        if (path != nullptr && path[0] != '\0') {
            // Starting empty keeps the messages printable even if the capture leaves format or
            // reason unset.
            const char *format = "", *why = "";
            if (ModernCaptureFrameSaying(path, &format, &why)) {
                fprintf(stderr, "zorv-port: frame written to %s (%s)\n", path, format);
            } else {
                fprintf(stderr, "zorv-port: cannot capture %s; %s\n", path, why);
            }
        }
        fprintf(stderr, "zorv-port: stopping at scene %d timer %d\n", (int)g_SceneId, (int)g_SceneTimer);
        return 1;
    }
    return PortScenarioShouldExit();
}

// Weak, so a test build can replace it by linking its own definition.
__attribute__((weak)) void PortSmokeBeforeSceneHandler(void)
{
}

void PortExitTestResetForTests(void)
{
    // Clearing resolved makes the next call read the settings again.
    s_exitTest = ExitTest{};
}
