/*
 * Runs the frame hooks around the game's scene handler. Before a scene, it republishes custom
 * courses when the mod generation moves, ticks movie audio, timing and the scenario hooks, and
 * opens the render-world frame and the capture. After a scene, it publishes the camera (and, in
 * the modern renderer, the course, terrain and cars), closes the capture and the frame, and tells
 * the modern renderer that the logic frame is done. PortHoldWhilePaused keeps the game still while
 * the graphics overlay is open.
 */
#include "port/frame_hooks.h"

#include "data/fmv_host.h"
#include "data/mod_assets.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/effect_voices.h"
#include "modern/modern.h"
#include "port/graphics_overlay.h"
#include "port/scenario.h"
#include "port/timing_control.h"
#include "render/frame_capture.h"
#include "render/game_render_world.h"
#include "port/port_local.h"
#include "tesk/src/tesk/tesk_sys.h"

// Course i uses assets 135+2i and 136+2i, so course 1 needs assets 137 and 138.
enum { kFirstCustomCourseAsset = 135 };

// The last mod generation published; the test reset sets it back to 0.
static int32_t s_extraCourseGeneration;

void PortFrameHooksResetForTests(void)
{
    s_extraCourseGeneration = 0;
    PortExitTestResetForTests();
}

int SpuTransferStatus(void)
{
    return 0;
}

void PortHoldWhilePaused(void)
{
    if (!PortGraphicsOverlayActive()) {
        return;
    }
    // Effects are silenced only when the race is not already paused, and only what was silenced
    // here is turned back on afterwards.
    int silenced = 0;
    if (g_RacePaused == 0) {
        ForceAllEffectVoicesEnabled(0);
        silenced = 1;
    }
    // Each pass ticks the overlay and waits one vertical sync, so the loop runs at frame rate
    // until the overlay closes.
    while (PortGraphicsOverlayActive()) {
        PortGraphicsOverlayTick();
        VSync(0);
    }
    PortGraphicsOverlayTick();
    if (silenced) {
        ForceAllEffectVoicesEnabled(1);
    }
    // The keys and buttons of the overlay, the ones that closed it too, are
    // no presses for the game: the event pump took them (host_presses.h).
    VSync(0);
}

// Custom courses come in pairs of assets that only mods provide; republished
// whenever the mods change.
static void PublishCustomCourses(void)
{
    int32_t generation = ModAssetsGeneration();
    if (generation == s_extraCourseGeneration) {
        return;
    }
    s_extraCourseGeneration = generation;
    uint32_t mask = 0;
    for (int32_t i = 0; i < kCustomCourseCount; i++) {
        int32_t first = kFirstCustomCourseAsset + 2 * i;
        if (ModAssetExists(first) && ModAssetExists(first + 1)) {
            // A course counts only when both of its assets exist, but the name and label are
            // refreshed for every slot.
            mask |= 1u << i;
        }
        ModAssetCourseLabel(i, g_RaceSession.customCourseNames[i], kCustomCourseNameSize,
                            g_RaceSession.customCourseLabels[i], kCustomCourseLabelSize);
    }
    g_RaceSession.customCourseMask = mask;
}

void PortBeforeSceneHandler(void)
{
    PublishCustomCourses();
    HostFmvAudioTick();
    TimingApply();
    PortScenarioBeforeSceneHandler();
    PortSmokeBeforeSceneHandler();
    // The frame is opened with the current frame counter before capture begins, and both open only
    // after the scenario hooks have run.
    GameRenderWorldBeginFrame(g_FrameCounter);
    CaptureFrameBegin();
}

void PortAfterSceneHandler(void)
{
    GameRenderWorldPublishCurrentCamera();
    if (ModernIsEnabled()) {
        GameRenderWorldPublishCourseObjects();
        GameRenderWorldPublishTerrainGrid();
        GameRenderWorldPublishRaceCars();
        // The legacy mirror is dropped only in the modern renderer, after the modern data has been
        // published.
        GameRenderWorldDiscardLegacyMirror();
    }
    // Capture ends before the render-world frame is closed, the reverse of the opening order.
    CaptureFrameEnd();
    GameRenderWorldEndFrame();
    ModernLogicFrameReady(g_FrameCounter);
}

void PortAfterFrameTransfers(void)
{
    ModernFrameTexturesReady();
}

void PortDuringFrameWait(int32_t threshold)
{
    ModernFrameWaitTick(threshold);
}
