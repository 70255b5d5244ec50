/*
 * Sets up and runs a grand-prix race on the built rival oval for benchmarks: install the pack,
 * start and advance the race, publish single frames to the render world, then uninstall.
 */
#include "bench/oval_bench_kit.h"

#include "data/model_assets.h"
#include "data/track_pack.h"
#include "game/car/car_spec.h"
#include "game/race/race_records.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/track/track_model.h"
#include "render/game_render_world.h"
#include "tesk/src/tesk/libgte.h"
#include "tools/asset_builder/car_spec_builder.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <string.h>

#include <vector>

enum { kRaceEntryScene = 11 };

int BenchInstallRivalOval(void)
{
    // The oval is built once per process; the bytes are copied into the static s_pack, which
    // outlives the call.
    static const TrackOvalBuilt s_built = TrackOvalBuild(TrackOvalRivalRaceSpec());
    static std::vector<uint8_t> s_pack;
    s_pack = s_built.pack.bytes;
    if (InstallTrackRuntimeAssetPack(s_pack.data(), s_pack.size(), 88, 1) != 1) {
        return 0;
    }
    InitGeom();
    // The geometry offset 160, 120 is the centre of a 320 x 240 screen.
    SetGeomOffset(160, 120);
    SetGeomScreen(320);
    return 1;
}

int BenchStartOvalRace(int32_t frames)
{
    if (!BenchInstallRivalOval()) {
        return 0;
    }
    const std::vector<uint8_t> spec = BuildCarSpec(CarSpecBuilderSpec{});
    // The car specification is copied into the runtime buffer, and g_CarSpec points there.
    memcpy(g_CarSpecRuntime, spec.data(), kCarSpecBytes);
    g_CarSpec = g_CarSpecRuntime;
    g_GrandPrixMode = 1;
    g_GrandPrixClass = 1;
    g_RaceSession.kind = kRaceKindProgress;
    g_CourseIndex = 0;
    g_RaceSeries = 0;
    g_CourseProgress = nullptr;
    g_SceneId = kRaceEntryScene;
    SceneRuntimeReset();
    // EnterRaceScene runs in the context of frame 0, so the logic frames then alternate contexts
    // 1, 0, 1 by parity.
    FrameContextBegin(0);
    EnterRaceScene();
    for (int32_t frame = 1; frame <= frames; frame++) {
        FrameContextBegin(frame & 1);
        UpdateRaceScene();
    }
    return 1;
}

void BenchEndOvalRace(void)
{
    UninstallTrackData();
    g_GrandPrixMode = 0;
}

void BenchPublishOvalRaceFrame(int64_t frame)
{
    // The mirror is forced shown before the update, so the mirror pass runs on every published
    // frame.
    enum { kMirrorShownY = 18 };
    g_MirrorUnlocked = 1;
    g_MirrorPanelY = kMirrorShownY;
    g_RenderState.mirrorVisible = 1;
    GameRenderWorldBeginFrame(frame);
    FrameContextBegin((int32_t)(frame & 1));
    UpdateRaceScene();
    GameRenderWorldPublishCurrentCamera();
    GameRenderWorldPublishCourseObjects();
    GameRenderWorldPublishTerrainGrid();
    GameRenderWorldPublishRaceCars();
    GameRenderWorldDiscardLegacyMirror();
    GameRenderWorldEndFrame();
}
