// The race tests' start on the GPU backend: the builder's rival oval and
// car specification installed and a time-attack race on course 1 entered,
// as the round screen leaves it (scene 11 set up, scene 12 next).
#pragma once

#include "data/track_pack.h"
#include "game/car/car_spec.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/game/gpu/frame_draw.h"
#include "tools/asset_builder/car_spec_builder.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace zvgame {

// A time-attack race on the course entered with the car specification
// given, from scene 11 as the round screen leaves it: scene 12 next.
inline ::testing::AssertionResult EnterTimeAttackRace(const uint8_t *specification, int32_t course)
{
    memcpy(g_CarSpecRuntime, specification, kCarSpecBytes);
    g_CarSpec = g_CarSpecRuntime;
    g_GrandPrixMode = 0;
    g_RaceSession.kind = kRaceKindProgress;
    g_CourseIndex = course;
    g_RaceSeries = 0;
    g_SceneId = 11;
    SceneRuntimeReset();
    BeginFrame(0);
    EnterRaceScene();
    if (g_SceneId != 12) {
        return ::testing::AssertionFailure() << "the race set-up went to scene " << g_SceneId;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult EnterBuilderOvalRace(void)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    // The installed pack is used in place, so it outlives this call: it is
    // the program's one oval, built afresh by each race that enters.
    static TrackOvalBuilt s_built;
    s_built = TrackOvalBuild(TrackOvalRivalRaceSpec());
    if (InstallTrackRuntimeAssetPack(s_built.pack.bytes.data(), s_built.pack.bytes.size(), 88, 1) != 1) {
        return ::testing::AssertionFailure() << "the oval's track pack was refused";
    }
    const std::vector<uint8_t> spec = BuildCarSpec(CarSpecBuilderSpec{});
    return EnterTimeAttackRace(spec.data(), 1);
}

} // namespace zvgame
