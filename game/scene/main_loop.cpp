// The main loop. Each pass is one logic frame: it picks the frame context
// by parity, lets the services step, runs the scene, hands the frame to the
// port, waits for the frame threshold, presents and draws both ordering
// tables, then reads the pads.
#include "game/scene/main_loop.h"

#include "data/asset_loader.h"
#include "game/camera/game_camera.h"
#include "game/math/game_math.h"
#include "game/menu/pad_state.h"
#include "game/race/class_progress.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/save/save_data.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_state.h"
#include "game/cd/cd_audio.h"
#include "game/sound/sound_runtime.h"
#include "game/track/track_texture_swap.h"
#include "modern/modern.h"
#include "port/analog_pad.h"
#include "port/force_feedback.h"
#include "port/frame_hooks.h"
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"

#include <SDL3/SDL_timer.h>

enum {
    kWaitSleepNs = 250000, // between looks at the frame clock
};

void InitSubsystems(void)
{
    InitSoundRuntime();
    ResetGraph(0);
    SetGraphDebug(0);
    SetDispMask(0);
    InitGeom();
    GameInitPad();
    RestartMemoryCard();
    ResetPadState();
    g_MirrorMode = 0;
    LoadPadButtonMapping(0, 0);
    InitRecordTables();
    InitRenderState(kModelDepthShiftWorld);
    InitSaveDefaults();
    InitGameCamera(&g_Camera);
    g_ExtraGrandPrixUnlocked = 0;
    SetCameraRotMatrix(&g_RenderState, &g_Camera);
}

void MainLoopStart(void)
{
    CdInit(); // its result is not needed: the drive model always starts
    InitSubsystems();
    InitAssetSystem();
    ResetGraph(3);
    InitCdAudio();
    g_FrameSyncThreshold = kFrameSyncOnePerFrame;
    SetDispMask(0);
    SetupDisplay240(0, 0, 0);
    g_SceneTimer = 0;
    g_SceneId = kSceneBootLogo;
    RequestBootAssets();
    g_FrameCounter = 0;
}

static void BeginFrameContext(void)
{
    FrameContextBegin(g_FrameCounter & 1);
}

// VSync(1) counts whole display frames, so the wait sleeps a little between
// looks instead of spinning; the pacing stays VSync's.
static void WaitForFrameThreshold(void)
{
    const int32_t threshold = g_FrameSyncThreshold;
    int32_t elapsed = VSync(1);
    while (elapsed < threshold) {
        PortDuringFrameWait(threshold);
        elapsed = VSync(1);
        if (elapsed < threshold) {
            SDL_DelayNS(kWaitSleepNs);
        }
    }
}

int MainLoopPass(void)
{
    PortHoldWhilePaused();
    PortProfileFramePhase("service");
    BeginFrameContext();
    TickCdAudio();
    TickSequenceAudio();
    ServiceAssetLoad();
    AdvanceSaveHeaderCounter();
    PortBeforeSceneHandler();
    PortProfileFramePhase("scene");
    DispatchCurrentScene();
    PortProfileFramePhase("publish");
    PortAfterSceneHandler();
    PortProfileFramePhase("draw_sync");
    DrawSync(0);
    PortProfileFramePhase("texture_swap");
    StepTrackTextureSwap();
    PortProfileFramePhase("presentation_snapshot");
    PortAfterFrameTransfers();
    PortProfileFramePhase("wait");
    WaitForFrameThreshold();
    PortProfileFramePhase("present_ot");
    VSync(0);
    Tesk_GpuTraceContext(g_SceneId, g_SceneTimer);
    FrameContext *context = &g_FrameContexts[g_FrameParity];
    PutDrawEnv(&context->draw);
    PutDispEnv(&context->disp);
    DrawOTag(&context->ot0[kOrderingTableLast]);
    DrawOTag(&context->ot1[kOrderingTableLast]);
    PortSampleAnalogPad();
    PortUpdateForceFeedback();
    UpdatePadState();
    PortProfileFramePhase(nullptr);
    g_FrameCounter++;
    return PortShouldExit() != 0;
}

void MainLoop(void)
{
    MainLoopStart();
    while (!MainLoopPass()) {
    }
}
