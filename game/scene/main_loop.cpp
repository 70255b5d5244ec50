#include "game/scene/main_loop.h"

#include "data/asset_loader.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/scene/scene_state.h"
#include "port/analog_pad.h"
#include "port/force_feedback.h"
#include "port/frame_hooks.h"
#include "port/timing_control.h"
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/tesk_sys.h"

#include <stdio.h>

enum { kBootScene = 1, kMenuFrameSyncThreshold = 128 };

// Stand-in until the game's scenes land: the loop starts the pad layer and
// the record tables, stays in the boot scene, runs the asset loader's boot
// transaction one step a frame, steps its timer and calls the port's hooks
// in the order of a real frame; it shows the game's two 320 x 240 display
// buffers in turn, VSync(0) presents and paces each pass, and the pads are
// read after the port's analog step.
static DispEnv s_displayBuffers[2];

static void StartDisplay(void)
{
    ResetGraph(5); // a full reset that prints nothing on standard output
    SetDefDispEnv(&s_displayBuffers[0], 0, 0, 320, 240);
    SetDefDispEnv(&s_displayBuffers[1], 0, 240, 320, 240);
    PutDispEnv(&s_displayBuffers[0]);
    SetDispMask(1);
}

// The boot scene's part of the boot load: asks for its outcome each frame,
// as the scene does, and says once how it ended.
static void BootSceneCollectAssets(int *reported)
{
    if (*reported) {
        return;
    }
    const int outcome = RequestBootAssets();
    if (outcome != 1) {
        fprintf(stderr, "zorv-port: boot assets %s\n", outcome == 0 ? "loaded" : "failed to load");
        *reported = 1;
    }
}

void MainLoop(void)
{
    g_FrameCounter = 0;
    g_FrameSyncThreshold = kMenuFrameSyncThreshold;
    g_SceneId = kBootScene;
    g_SceneTimer = 0;
    GameInitPad();
    ResetPadState();
    LoadPadButtonMapping(0, 0);
    InitRecordTables();
    StartDisplay();
    // After the graphics reset, so the boot logo's upload reaches video
    // memory.
    InitAssetSystem();
    RequestBootAssets();
    int bootReported = 0;
    for (;;) {
        PortHoldWhilePaused();
        ServiceAssetLoad();
        PortBeforeSceneHandler();
        BootSceneCollectAssets(&bootReported);
        g_SceneTimer++;
        PortAfterSceneHandler();
        PortAfterFrameTransfers();
        PortDuringFrameWait(g_FrameSyncThreshold);
        VSync(0);
        PutDispEnv(&s_displayBuffers[g_FrameCounter & 1]);
        PortSampleAnalogPad();
        PortUpdateForceFeedback();
        UpdatePadState();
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
