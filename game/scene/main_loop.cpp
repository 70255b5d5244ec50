#include "game/scene/main_loop.h"

#include "game/scene/scene_state.h"
#include "port/analog_pad.h"
#include "port/force_feedback.h"
#include "port/frame_hooks.h"
#include "port/timing_control.h"
#include "tesk/src/tesk/tesk_sys.h"

#include <time.h>

enum { kBootScene = 1, kMenuFrameSyncThreshold = 128 };

// Stand-in until the game's scenes land: the loop stays in the boot scene,
// steps its timer and calls the port's hooks in the order of a real frame,
// sleeping one frame of the timing standard per pass.
static void SleepOneFrame(void)
{
    long nanoseconds = 1000000000L / TimingBaseHz();
    struct timespec pause = {0, nanoseconds};
    nanosleep(&pause, nullptr);
}

void MainLoop(void)
{
    g_FrameCounter = 0;
    g_FrameSyncThreshold = kMenuFrameSyncThreshold;
    g_SceneId = kBootScene;
    g_SceneTimer = 0;
    for (;;) {
        PortHoldWhilePaused();
        PortBeforeSceneHandler();
        g_SceneTimer++;
        PortAfterSceneHandler();
        PortAfterFrameTransfers();
        PortDuringFrameWait(g_FrameSyncThreshold);
        SleepOneFrame();
        VSync(0);
        PortSampleAnalogPad();
        PortUpdateForceFeedback();
        g_FrameCounter++;
        if (PortShouldExit()) {
            return;
        }
    }
}

int InitNativeGameData(void)
{
    return 1;
}
