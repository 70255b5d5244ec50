// The builder's oval installed for the scenery kinds, with a frame being
// queued (Draw3dTest) and every cell of the visible-cell mask set unless a
// test clears it, and a render world frame open for what the scenery hands
// over. The scenery's globals, the race selection and the render world are
// put back afterwards.
#pragma once

#include "data/model_assets.h"
#include "data/track_pack.h"
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/scenery/scenery.h"
#include "game/sound/sound_state.h"
#include "game/track/environment.h"
#include "game/track/track_model.h"
#include "game/track/visible_cells.h"
#include "render/game_render_world.h"
#include "render/render_view.h"
#include "tests/game/draw_3d_fixture.h"
#include "tools/asset_builder/track_oval_builder.h"
#include "tools/asset_builder/track_oval_scenery.h"

#include <vector>

namespace zvtest {

class SceneryTest : public Draw3dTest {
protected:
    void SetUp() override
    {
        Draw3dTest::SetUp();
        InstallOval(0);
        g_RenderState.courseModels = g_NativeCourseModels;
        g_VisibleCellMask = g_MainVisibleCellMask;
        SetMask(0xFFFFFFFFu);
        g_Camera = GameCamera{};
        g_RenderState.cameraMatrix = GteMatrix{};
        g_RenderState.cameraMatrix.m[0][0] = g_RenderState.cameraMatrix.m[1][1] =
            g_RenderState.cameraMatrix.m[2][2] = 4096;
        ResetScenery();
        for (SoundVoiceRecord &voice : g_EffectVoices) {
            voice = {-1, -1, 0, 0, 0, 0};
        }
    }
    void TearDown() override
    {
        UninstallTrackData();
        ResetScenery();
        GameRenderWorldResetForTests();
        g_RenderState.courseModels = nullptr;
        SetMask(0);
        g_RandomSeed = 0;
        Draw3dTest::TearDown();
    }
    void InstallOval(int32_t series, const std::vector<uint8_t> *events = nullptr)
    {
        g_RaceSeries = series;
        static TrackOvalBuilt s_built = TrackOvalBuild(TrackOvalSpec{});
        static std::vector<uint8_t> s_pack;
        s_pack = s_built.pack.bytes;
        if (events != nullptr) {
            std::copy(events->begin(), events->end(), s_pack.begin() + s_built.pack.offsets[9]);
        }
        ASSERT_EQ(InstallTrackRuntimeAssetPack(s_pack.data(), s_pack.size(), 120, 1), 1);
        m_events = s_built.events;
    }
    static void SetMask(uint32_t bits)
    {
        for (uint32_t &row : g_MainVisibleCellMask) {
            row = bits;
        }
    }
    static void ResetScenery(void)
    {
        g_SceneryAnimation = SceneryAnimation{};
        const int16_t angles[kScenerySpinnerCount] = {0, 64, 128, 256};
        for (int32_t i = 0; i < kScenerySpinnerCount; i++) {
            g_SpinningSceneryAngle[i] = angles[i];
        }
        g_SpinningSceneryRate[0] = 32, g_SpinningSceneryRate[1] = 64;
        for (ShuttleScenery &shuttle : g_ShuttleScenery) {
            shuttle = ShuttleScenery{};
        }
        g_CourseIndex = 0;
        g_GrandPrixClass = 0;
        g_GrandPrixMode = 1;
        g_RaceSeries = 0;
        g_RacePhase = 0;
        g_RacePaused = 0;
        g_LapCount = 0;
        g_IsEnvironmentMode4 = 0;
        g_SceneId = 0;
        g_SceneTimer = 0;
        g_PlayerCar = CarState{};
        GameRenderWorldResetForTests();
        GameRenderWorldBeginFrame(1);
        ClearRecordedCapture();
    }
    // What the render world holds of one moving object, its game position
    // taken back from the window around the camera (at 0: 0..65535).
    struct Moving {
        int32_t n, model;
        int32_t x, y, z;
        uint32_t renderFlags;
        float depthBias;
        float rotation[9]; // render axes
    };
    static std::vector<Moving> MovingObjects(void)
    {
        std::vector<Moving> out;
        const RenderWorld *world = GameRenderWorldBuilding();
        for (uint32_t i = 0; world != nullptr && i < world->instanceCount; i++) {
            const RenderInstance &instance = world->instances[i];
            const RenderVec3 &at = instance.current.position;
            Moving m{(int32_t)(instance.id - kRenderIdMovingObject), (int32_t)instance.subId,
                     (int32_t)(uint16_t)(int32_t)at.x, (int32_t)(uint16_t)(int32_t)-at.y,
                     (int32_t)(uint16_t)(int32_t)-at.z, instance.renderFlags, instance.depthBias, {}};
            RenderQuaternionRows(instance.current.quaternion, m.rotation);
            out.push_back(m);
        }
        return out;
    }
    static bool Fogged(const Moving &m)
    {
        return (m.renderFlags & kRenderFlagFog) != 0;
    }
    // The (n, model) pairs submitted to the render world since the last
    // clear, and the course or bank models drawn.
    static std::vector<std::pair<int32_t, int32_t>> Submitted(void)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const Moving &m : MovingObjects()) {
            out.push_back({m.n, m.model});
        }
        return out;
    }
    static std::vector<int32_t> Drawn(int32_t mode)
    {
        std::vector<int32_t> out;
        for (const RecordedScope &scope : g_RecordedScopes) {
            if (scope.mode == mode) {
                out.push_back(scope.id);
            }
        }
        return out;
    }
    // The next render world frame.
    static void ClearFrame(void)
    {
        const RenderWorld *world = GameRenderWorldBuilding();
        const int64_t next = world != nullptr ? (int64_t)world->frame + 1 : 1;
        GameRenderWorldEndFrame();
        GameRenderWorldBeginFrame(next);
        ClearRecordedCapture();
    }

    std::vector<uint8_t> m_events;
};

} // namespace zvtest
