#include "game/scene/main_loop.h"

#include "game/scene/scene_state.h"
#include "port/analog_pad.h"
#include "port/force_feedback.h"
#include "port/frame_hooks.h"
#include "port/timing_control.h"
#include "tesk/src/tesk/tesk_sys.h"


enum { kBootScene = 1, kMenuFrameSyncThreshold = 128 };

// Stand-in until the game's scenes land: the loop stays in the boot scene,
// steps its timer and calls the port's hooks in the order of a real frame;
// VSync(0) presents and paces each pass.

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
