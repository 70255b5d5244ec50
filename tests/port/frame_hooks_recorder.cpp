/*
 * Defines recording versions of the functions the frame hooks call, so the hooks can be linked
 * alone and their calls read back. Each definition appends its name, with its arguments, to
 * g_hookRecorder.calls and answers from the recorder's fields. overlayOpenPasses counts down, and
 * modernEnabled, scenarioExit, captureSucceeds and modGeneration are returned as set.
 * ModAssetExists looks the asset up in existingAssets.
 */
#include "tests/port/frame_hooks_recorder.h"

#include "data/fmv_host.h"
#include "data/mod_assets.h"
#include "game/sound/effect_voices.h"
#include "modern/modern.h"
#include "port/frame_hooks.h"
#include "port/graphics_overlay.h"
#include "port/scenario.h"
#include "port/timing_control.h"
#include "render/frame_capture.h"
#include "render/game_render_world.h"
#include "tesk/src/tesk/tesk_sys.h"

#include <stdio.h>

namespace zvtest {
// The single recorder that every definition below reads and writes.
HookRecorder g_hookRecorder;
}

using zvtest::g_hookRecorder;

static void Record(const std::string &call)
{
    g_hookRecorder.calls.push_back(call);
}

int PortGraphicsOverlayActive(void)
{
    // Reports open once for each remaining pass, then closed, so a test chooses how many checks
    // see the overlay open.
    if (g_hookRecorder.overlayOpenPasses > 0) {
        g_hookRecorder.overlayOpenPasses--;
        return 1;
    }
    return 0;
}

void PortGraphicsOverlayTick(void) { Record("OverlayTick"); }
// Records nothing, so installing never shows in the call lists.
void PortGraphicsOverlayInstall(void) {}
int VSync(int mode) { Record("VSync(" + std::to_string(mode) + ")"); return 0; }
void ForceAllEffectVoicesEnabled(int32_t enabled) { Record("EffectVoices(" + std::to_string(enabled) + ")"); }
int32_t ModAssetsGeneration(void) { return g_hookRecorder.modGeneration; }

int ModAssetExists(int32_t asset)
{
    Record("Exists(" + std::to_string(asset) + ")");
    return g_hookRecorder.existingAssets.count(asset) ? 1 : 0;
}

void ModAssetCourseLabel(int32_t course, char *name, size_t nameSize, char *label, size_t labelSize)
{
    // Fixed text lets tests check which course's name and label reached the race session, such as
    // "course 5 name".
    snprintf(name, nameSize, "course %d name", (int)course);
    snprintf(label, labelSize, "label %d", (int)course);
}

void HostFmvAudioTick(void) { Record("FmvAudioTick"); }
void TimingApply(void) { Record("TimingApply"); }
void PortScenarioBeforeSceneHandler(void) { Record("ScenarioStep"); }
int PortScenarioShouldExit(void) { Record("ScenarioShouldExit"); return g_hookRecorder.scenarioExit; }
void PortSmokeBeforeSceneHandler(void) { Record("Smoke"); }
void GameRenderWorldBeginFrame(int64_t frame) { Record("WorldBegin(" + std::to_string(frame) + ")"); }
void GameRenderWorldPublishCurrentCamera(void) { Record("PublishCamera"); }
void GameRenderWorldPublishCourseObjects(void) { Record("PublishCourse"); }
void GameRenderWorldPublishTerrainGrid(void) { Record("PublishTerrain"); }
void GameRenderWorldPublishRaceCars(void) { Record("PublishCars"); }
void GameRenderWorldDiscardLegacyMirror(void) { Record("DiscardMirror"); }
void GameRenderWorldEndFrame(void) { Record("WorldEnd"); }
void CaptureFrameBegin(void) { Record("CaptureBegin"); }
void CaptureFrameEnd(void) { Record("CaptureEnd"); }
int ModernIsEnabled(void) { return g_hookRecorder.modernEnabled; }
void ModernLogicFrameReady(int32_t frame) { Record("LogicFrameReady(" + std::to_string(frame) + ")"); }
void ModernFrameTexturesReady(void) { Record("TexturesReady"); }
void ModernFrameWaitTick(int32_t threshold) { Record("WaitTick(" + std::to_string(threshold) + ")"); }

int ModernCaptureFrameSaying(const char *path, const char **format, const char **why)
{
    Record(std::string("Capture(") + path + ")");
    *format = "PPM";
    *why = "the modern renderer is not running";
    // Format and reason are set whatever the result, so the caller can name them in either
    // message.
    return g_hookRecorder.captureSucceeds;
}
