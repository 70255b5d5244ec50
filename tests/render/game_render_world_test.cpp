// The game publisher over scripted logic frames: the worlds it publishes,
// its cameras against the console's own projection, the mirror camera's
// visibility, the track identity, zone lighting, the native region test,
// the lamp levels it carries and the publication check.
#include "render/game_render_world.h"
#include "render/render_view.h"

#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/track/environment.h"
#include "port/timing_control.h"
#include "tesk/src/tesk/libgte.h"

#include <gtest/gtest.h>

#include <math.h>
#include <set>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Scene ids the fixture switches between. The race scene publishes cameras and instances; the menu
// scene publishes neither but keeps the camera record.
constexpr int32_t kRaceScene = 12;
constexpr int32_t kMenuScene = 5;

class PublisherTest : public ::testing::Test {
protected:
    // SetUp clears any track id override (-1), so ids come from class and course. It sets race
    // phase 2 in grand prix mode with camera view 1, which keeps cockpitView at 0 unless a test
    // picks view 0. It also clears the mirror switches, the environment colours and the player
    // car.
    void SetUp() override
    {
        GameRenderWorldResetForTests();
        TrackAssetIdentitySet(-1);
        g_SceneId = kRaceScene;
        g_SceneTimer = 0;
        g_FrameSyncThreshold = kFrameSyncOnePerFrame;
        g_RacePaused = 0;
        g_RacePhase = 2;
        g_GrandPrixMode = 1;
        g_GrandPrixClass = 0;
        g_CourseIndex = 0;
        g_Camera = GameCamera{};
        g_Camera.view = 1;
        g_MirrorUnlocked = 0;
        g_RenderState.mirrorVisible = 0;
        g_FogNear = 4000;
        memset(&g_EnvironmentColors, 0, sizeof(g_EnvironmentColors));
        g_PlayerCar = CarState{};
        TimingResetForTests();
    }

    // One logic frame as the hooks run it, the scene's camera set in it.
    void Frame(int64_t frame, const RenderInstance *bodies = nullptr, int32_t bodyCount = 0)
    {
        GameRenderWorldBeginFrame(frame);
        GameRenderWorldSetCamera(g_Camera.x, g_Camera.y, g_Camera.z, g_Camera.pitch, g_Camera.yaw, g_Camera.roll);
        for (int32_t i = 0; i < bodyCount; i++) {
            RenderWorldSubmitMesh(GameRenderWorldBuilding(), &bodies[i]);
        }
        GameRenderWorldPublishCurrentCamera();
        GameRenderWorldEndFrame();
    }
};

TEST_F(PublisherTest, WorldsRotateThroughPublishedAndPrevious)
{
    // A camera before the first frame (as at start-up) is dropped.
    GameRenderWorldSetCamera(100, 0, 0, 0, 0, 0);
    EXPECT_EQ(GameRenderWorldCurrent(), nullptr);
    EXPECT_EQ(GameRenderWorldPrevious(), nullptr);
    EXPECT_EQ(GameRenderWorldBuilding(), nullptr);

    GameRenderWorldBeginFrame(1);
    ASSERT_NE(GameRenderWorldBuilding(), nullptr);
    EXPECT_EQ(GameRenderWorldBuilding()->hasCamera, 0) << "the start-up camera changed nothing";
    RenderInstance instance = {};
    instance.id = 0x10005;
    RenderWorldSubmitMesh(GameRenderWorldBuilding(), &instance);
    g_Camera.x = 500;
    GameRenderWorldPublishCurrentCamera();
    // The building array's address is kept so the check below can show that publishing hands over
    // this same array instead of copying it.
    RenderInstance *firstArray = GameRenderWorldBuilding()->instances;
    GameRenderWorldEndFrame();
    EXPECT_EQ(GameRenderWorldBuilding(), nullptr) << "no frame open";
    const RenderWorld *first = GameRenderWorldCurrent();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GameRenderWorldPrevious(), nullptr);
    EXPECT_EQ(first->frame, 1u);
    EXPECT_EQ(first->hasCamera, 1);
    EXPECT_EQ(first->camera.transform.position.x, 500.0f);
    ASSERT_EQ(first->instanceCount, 1u);
    EXPECT_EQ(first->instances, firstArray) << "published without a copy";

    // A second frame turns the first world into the previous one, still holding its instance,
    // while the new world starts empty.
    Frame(2);
    ASSERT_NE(GameRenderWorldPrevious(), nullptr);
    EXPECT_EQ(GameRenderWorldPrevious(), first);
    EXPECT_EQ(GameRenderWorldPrevious()->instanceCount, 1u) << "the previous world keeps its instances";
    EXPECT_EQ(GameRenderWorldCurrent()->frame, 2u);
    EXPECT_EQ(GameRenderWorldCurrent()->instanceCount, 0u) << "each frame starts with no instances";

    // A menu publishes no camera and no instances, but keeps the records.
    g_SceneId = kMenuScene;
    GameRenderWorldBeginFrame(3);
    // In the menu scene the camera and the mesh are given as in a race. The published world must
    // still report no camera, no mirror camera and no instances, while its camera record keeps the
    // 9999.
    GameRenderWorldSetCamera(9999, 0, 0, 0, 0, 0);
    RenderWorldSubmitMesh(GameRenderWorldBuilding(), &instance);
    GameRenderWorldPublishCurrentCamera();
    GameRenderWorldEndFrame();
    const RenderWorld *menu = GameRenderWorldCurrent();
    EXPECT_EQ(menu->hasCamera, 0);
    EXPECT_EQ(menu->hasMirrorCamera, 0);
    EXPECT_EQ(menu->instanceCount, 0u);
    EXPECT_EQ(menu->camera.transform.position.x, 9999.0f) << "the camera record stays";

    // Three arrays take turns.
    std::set<const RenderInstance *> arrays;
    // Over six frames the worlds use exactly three instance arrays in turn, the published, the
    // previous and the building one, and the current world is never the previous one.
    for (int64_t frame = 4; frame < 10; frame++) {
        Frame(frame);
        arrays.insert(GameRenderWorldCurrent()->instances);
        EXPECT_NE(GameRenderWorldCurrent(), GameRenderWorldPrevious());
    }
    EXPECT_EQ(arrays.size(), 3u);
}

TEST_F(PublisherTest, TrackAssetIds)
{
    // Each case is class, course and expected id. Cases with an out-of-range class (-1, 6) or
    // course (-1, 40) get the same id as class 0 course 0.
    const struct {
        int32_t classIndex, course, id;
    } cases[] = {{3, 2, 116}, {0, 0, 88}, {5, 3, 134}, {0, 9, 138}, {2, 8, 136}, {0, 39, 198},
                 {1, 5, 88},  {6, 2, 88}, {-1, 1, 88}, {0, 40, 88}, {0, -1, 88}};
    for (const auto &c : cases) {
        EXPECT_EQ(TrackAssetDefaultId(c.classIndex, c.course), c.id) << c.classIndex << " " << c.course;
        g_GrandPrixClass = c.classIndex;
        g_CourseIndex = c.course;
        EXPECT_EQ(GameRenderWorldTrackAssetId(), c.id);
    }
    const uint64_t revision = TrackAssetIdentityRevision();
    // An override of 200 wins for every class and course and raises the revision by one.
    TrackAssetIdentitySet(200);
    EXPECT_EQ(TrackAssetIdentityRevision(), revision + 1);
    for (const auto &c : cases) {
        g_GrandPrixClass = c.classIndex;
        g_CourseIndex = c.course;
        EXPECT_EQ(GameRenderWorldTrackAssetId(), 200);
    }
    // Invalidating raises the revision again but keeps the override, so Resolve still returns 200.
    // After Set(-1), Resolve hands back its argument unchanged.
    TrackAssetIdentityInvalidate();
    EXPECT_EQ(TrackAssetIdentityRevision(), revision + 2);
    EXPECT_EQ(TrackAssetIdentityResolve(7), 200);
    TrackAssetIdentitySet(-1);
    EXPECT_EQ(TrackAssetIdentityResolve(7), 7);
}

// The console projects a world point with the camera matrix of
// SetCameraRotMatrix through the geometry library (H 320, 320 x 240); the
// render camera must put it on the same pixel.
TEST_F(PublisherTest, CameraProjectsLikeTheConsole)
{
    // The console side: projection distance H 320 with the screen centre at the origin, so
    // RotTransPers gives pixels relative to the centre of a 320 by 240 picture.
    InitGeom();
    SetGeomScreen(320);
    SetGeomOffset(0, 0);
    GameRenderWorldBeginFrame(1);
    const int32_t yaws[] = {0, 1024, 3000}, pitches[] = {-300, 0, 300}, rolls[] = {0, 200};
    const GameCamera base = [] {
        GameCamera c{};
        c.x = 1200;
        c.y = -700;
        c.z = -2500;
        return c;
    }();
    int32_t compared = 0;
    for (int32_t yaw : yaws) {
        for (int32_t pitch : pitches) {
            for (int32_t roll : rolls) {
                GameCamera camera = base;
                camera.yaw = yaw, camera.pitch = pitch, camera.roll = roll;
                RenderState state{};
                SetCameraRotMatrix(&state, &camera);
                GteMatrix m = state.cameraMatrix;
                // The translation is M applied to the negated camera position, so RotTransPers
                // computes M(p - c), the same view offset the check below builds by hand.
                const GteVector back = {-camera.x, -camera.y, -camera.z, 0};
                GteVector t;
                ApplyMatrixLV(&m, &back, &t);
                m.t[0] = t.x, m.t[1] = t.y, m.t[2] = t.z;
                SetRotMatrix(&m);
                SetTransMatrix(&m);

                RenderCamera render;
                // 41.112 degrees is 2 * atan(120 / 320), the vertical angle of a 240-line picture
                // at distance 320.
                GameRenderWorldBuildCamera(&render, camera.x, camera.y, camera.z, pitch, yaw, 41.112f, roll, 0);
                for (int32_t px = -6000; px <= 8000; px += 1750) {
                    for (int32_t py = -3000; py <= 1500; py += 1500) {
                        for (int32_t pz = -8000; pz <= 4000; pz += 1500) {
                            const GteShortVector p = {(int16_t)px, (int16_t)py, (int16_t)pz, 0};
                            int32_t sxy = 0, depth = 0, flag = 0;
                            RotTransPers(&p, &sxy, &depth, &flag);
                            const GteVector offset = {px - camera.x, py - camera.y, pz - camera.z, 0};
                            GteVector v;
                            ApplyMatrixLV(&state.cameraMatrix, &offset, &v);
                            // In front, well inside the picture and clear of the limits.
                            if (v.z < 300 || abs(v.x) * 320 > 150 * v.z || abs(v.y) * 320 > 110 * v.z) {
                                continue;
                            }
                            // RotTransPers packs the screen x in the low 16 bits and y in the high
                            // 16 bits, both signed.
                            const float sx = (float)(int16_t)(sxy & 0xFFFF), sy = (float)(int16_t)(sxy >> 16);
                            // Game space to render space negates y and z. The same conversion
                            // appears in the hand-worked camera cases.
                            const RenderVec3 world = {(float)px, -(float)py, -(float)pz};
                            RenderVec3 view, ndc;
                            RenderWorldToView(&render, &world, &view);
                            ASSERT_EQ(RenderProject(&render, &view, &ndc, 4.0f / 3.0f), 1);
                            // The console's pixel sx covers sx..sx + 1 (its division truncates).
                            EXPECT_NEAR(ndc.x * 160.0f, sx + 0.5f, 1.0f) << yaw << " " << pitch << " " << roll;
                            EXPECT_NEAR(-ndc.y * 120.0f, sy + 0.5f, 1.0f) << yaw << " " << pitch << " " << roll;
                            compared++;
                        }
                    }
                }
            }
        }
    }
    // At least 200 compared points shows the filter did not skip nearly everything.
    EXPECT_GT(compared, 200);

    RenderCamera up;
    // Pitch 1024 is a quarter turn; it must come out as -90 degrees and also be carried as a
    // quaternion.
    GameRenderWorldBuildCamera(&up, 0, 0, 0, 1024, 0, 41.112f, 0, 0);
    EXPECT_FLOAT_EQ(up.transform.eulerDegrees.x, -90.0f);
    EXPECT_EQ(up.transform.hasQuaternion, 1);
    GameRenderWorldEndFrame();
}

// The console's matrices by hand: at yaw 90 degrees M = Ry = [[0, 0, -1],
// [0, 1, 0], [1, 0, 0]] looks along game +x, and the mirror's Ry(pi) M along
// -x; view x is to the right, and the half turn mirrors it.
TEST_F(PublisherTest, CamerasLookWhereTheConsoleLooks)
{
    GameRenderWorldBeginFrame(1);
    // View 0 looks ahead and view 1 is the mirror. The expected view points have z -1000, in front
    // of a camera that looks along -z. For example, at yaw 0 the mirror sees the point 1000 behind
    // with x flipped from 100 to -100.
    const struct {
        const char *name;
        int32_t yaw, view;
        RenderVec3 game, expected; // game point, render view point
    } cases[] = {
        {"yaw 0 ahead", 0, 0, {100, 0, 1000}, {100, 0, -1000}},
        {"yaw 0 mirror", 0, 1, {100, 0, -1000}, {-100, 0, -1000}},
        {"yaw 90 ahead", 1024, 0, {1000, 0, 100}, {-100, 0, -1000}},
        {"yaw 90 mirror", 1024, 1, {-1000, 0, 100}, {100, 0, -1000}},
        {"yaw 90 above", 1024, 0, {1000, -300, 0}, {0, 300, -1000}},
    };
    for (const auto &c : cases) {
        RenderCamera camera;
        GameRenderWorldBuildCamera(&camera, 0, 0, 0, 0, c.yaw, 41.112f, 0, c.view);
        const RenderVec3 world = {c.game.x, -c.game.y, -c.game.z};
        RenderVec3 v;
        RenderWorldToView(&camera, &world, &v);
        EXPECT_NEAR(v.x, c.expected.x, 0.05f) << c.name;
        EXPECT_NEAR(v.y, c.expected.y, 0.05f) << c.name;
        EXPECT_NEAR(v.z, c.expected.z, 0.05f) << c.name;
    }
    GameRenderWorldEndFrame();
}

TEST_F(PublisherTest, MirrorVisibility)
{
    // Each case turns off one condition of "all on". A custom race shows the mirror without grand
    // prix mode. The countdown (phase 1) and finished (phase 4) hide it.
    const struct {
        const char *name;
        int32_t unlocked, switchOn, view, grandPrix, custom, phase, visible;
    } cases[] = {
        {"all on", 1, 1, 0, 1, 0, 2, 1},
        {"locked", 0, 1, 0, 1, 0, 2, 0},
        {"switch off", 1, 0, 0, 1, 0, 2, 0},
        {"chase view", 1, 1, 1, 1, 0, 2, 0},
        {"time attack", 1, 1, 0, 0, 0, 2, 0},
        {"custom race", 1, 1, 0, 0, 1, 2, 1},
        {"countdown", 1, 1, 0, 1, 0, 1, 0},
        {"finished", 1, 1, 0, 1, 0, 4, 0},
    };
    int64_t frame = 1;
    for (const auto &c : cases) {
        g_MirrorUnlocked = c.unlocked;
        g_RenderState.mirrorVisible = (int16_t)c.switchOn;
        g_Camera.view = c.view;
        g_GrandPrixMode = (int16_t)c.grandPrix;
        g_RaceSession.kind = c.custom ? kRaceKindCustom : kRaceKindProgress;
        g_RacePhase = (int16_t)c.phase;
        g_MirrorPanelY = 12;
        Frame(frame++);
        const RenderWorld *world = GameRenderWorldCurrent();
        // The mirror camera is published in every case, even when hidden. It has its own 20-degree
        // field of view and twice the main fog start.
        EXPECT_EQ(world->hasMirrorCamera, 1) << c.name;
        EXPECT_EQ(world->mirrorVisible, c.visible) << c.name;
        EXPECT_EQ(world->mirrorPanelY, 12.0f) << c.name;
        EXPECT_EQ(world->mirrorCamera.fovDegrees, 20.0f) << c.name;
        EXPECT_EQ(world->mirrorCamera.fogNear, 2 * world->camera.fogNear) << c.name;
        // Cockpit view holds only in racing phase 2 with camera view 0.
        EXPECT_EQ(world->camera.cockpitView, c.phase == 2 && c.view == 0 ? 1 : 0) << c.name;
    }
}

TEST_F(PublisherTest, CameraSkyFogAndCutAgainstTheFrameStart)
{
    // A channel of 51 out of 255 comes out as 0.2 and 255 as 1.0 in the camera's colours.
    g_EnvironmentColors.slot[kEnvSlotFar].current = {255, 0, 51, 0};
    g_EnvironmentColors.slot[kEnvSlotSkyTop].current = {0, 255, 0, 0};
    g_EnvironmentColors.slot[kEnvSlotGround].current = {0, 0, 255, 0};
    g_FogNear = 6000;
    Frame(1);
    const RenderWorld *world = GameRenderWorldCurrent();
    EXPECT_FLOAT_EQ(world->camera.fogColor.z, 0.2f);
    EXPECT_EQ(world->camera.skyTop.y, 1.0f);
    EXPECT_EQ(world->camera.skyBottom.z, 1.0f);
    // With g_FogNear 6000 the camera carries fog from 1500 to 7500 and clip planes at 1 and 16384.
    EXPECT_EQ(world->camera.fogNear, 1500.0f);
    EXPECT_EQ(world->camera.fogFar, 7500.0f);
    EXPECT_EQ(world->camera.near, 1.0f);
    EXPECT_EQ(world->camera.far, 16384.0f);
    // With no override, class 0 course 0 resolves to 88, the default track id in the id table.
    EXPECT_EQ(world->camera.skyAssetId, 88u);
    EXPECT_EQ(world->camera.hasPanorama, 1);

    // A sky grid handed over by the sky drawing is what the camera carries.
    GameRenderWorldBeginFrame(2);
    // The nine values the camera carries come from this grid in the order and scale listed in
    // expected.
    const SkyGrid grid = {256, 512, 768, 1024, 1280, 1536, 1792, 2048, 7};
    GameRenderWorldSetSkyGrid(&grid, 0);
    GameRenderWorldPublishCurrentCamera();
    GameRenderWorldEndFrame();
    const float expected[9] = {1, 2, 3, 5, 6, 7, 7, 8, 4};
    for (int32_t i = 0; i < 9; i++) {
        EXPECT_EQ(GameRenderWorldCurrent()->camera.skyGrid[i], expected[i]) << i;
    }

    // Within a frame: a camera far away and then one back near the start is
    // no cut; the blend starts from last frame's camera.
    g_Camera.x = 0;
    Frame(3);
    GameRenderWorldBeginFrame(4);
    GameRenderWorldSetCamera(50000, 0, 0, 0, 0, 0);
    // A camera set alone, 50000 units from the last frame's, is taken as a cut, so the blend start
    // snaps to it.
    EXPECT_EQ(GameRenderWorldBuilding()->previousCamera.transform.position.x, 50000.0f) << "a cut on its own";
    g_Camera.x = 10;
    // Publishing a camera back near the start (10 against last frame's 0) undoes the cut, so the
    // blend again starts from 0.
    GameRenderWorldPublishCurrentCamera();
    EXPECT_EQ(GameRenderWorldBuilding()->previousCamera.transform.position.x, 0.0f);
    EXPECT_EQ(GameRenderWorldBuilding()->camera.transform.position.x, 10.0f);
    GameRenderWorldEndFrame();
}

TEST(PublisherZones, DaylightAndTint)
{
    // Daylight falls from 1 at effect 0 to 0.25 at 256; for example 128 gives 1 - 0.75 * 128 / 256
    // = 0.625. Effects below 0 or above 256 clamp. The warm tint keeps red at 1, drops green half
    // as fast and gives blue the daylight value.
    const struct {
        int32_t effect;
        float daylight;
        RenderVec3 warm;
    } cases[] = {{0, 1.0f, {1, 1, 1}},         {128, 0.625f, {1, 0.75f, 0.625f}}, {256, 0.25f, {1, 0.5f, 0.25f}},
                 {-40, 1.0f, {1, 1, 1}},       {900, 0.25f, {1, 0.5f, 0.25f}}};
    for (const auto &c : cases) {
        EXPECT_FLOAT_EQ(TrackZoneDaylight(c.effect), c.daylight) << c.effect;
        RenderVec3 warm, grey;
        TrackZoneLightColor(c.effect, 0, &warm);
        TrackZoneLightColor(c.effect, 1, &grey);
        EXPECT_FLOAT_EQ(warm.x, c.warm.x);
        EXPECT_FLOAT_EQ(warm.y, c.warm.y);
        EXPECT_FLOAT_EQ(warm.z, c.warm.z);
        // The grey variant puts the daylight level in all three channels.
        EXPECT_FLOAT_EQ(grey.x, c.daylight);
        EXPECT_FLOAT_EQ(grey.y, c.daylight);
        EXPECT_FLOAT_EQ(grey.z, c.daylight);
    }
    // A null output must be tolerated without a write.
    TrackZoneLightColor(128, 0, nullptr);
}

TEST(PublisherRegion, VisibilityFromTheCameraCell)
{
    // Tables at an odd offset: they sit in the pack at any byte.
    std::vector<uint8_t> gridBytes(1 + 32 * 32 * 2), maskBytes(3 + 32 * 32 * 4);
    uint8_t *grid = gridBytes.data() + 1, *mask = maskBytes.data() + 3;
    auto setWord = [&](int32_t x, int32_t z, uint16_t word) {
        grid[(z * 32 + x) * 2] = (uint8_t)word;
        grid[(z * 32 + x) * 2 + 1] = (uint8_t)(word >> 8);
    };
    auto setMask = [&](int32_t x, int32_t z, uint32_t bits) {
        for (int32_t k = 0; k < 4; k++) {
            mask[(z * 32 + x) * 4 + k] = (uint8_t)(bits >> (8 * k));
        }
    };
    // The word's bits from 10 up pick which mask bit decides visibility: 7 << 10 selects bit 7.
    setWord(2, 3, (uint16_t)(7 << 10));   // camera cell (2, 3) picks bit 7
    // A word with 0x8000 hides every cell, even one whose mask is all ones.
    setWord(5, 5, 0x8000);                // camera cell (5, 5) hides all
    setMask(10, 12, 1u << 7);
    setMask(11, 12, 1u << 6);
    setMask(31, 31, 0xFFFFFFFFu);
    // Camera at x 2.5 cells, z 3.5 cells; at (5.5, 5.5); off the grid.
    const float inX = 2.5f * 2048, inZ = 3.5f * 2048, hideX = 5.5f * 2048, hideZ = 5.5f * 2048;
    const struct {
        const char *name;
        int32_t x, z;
        float cx, cz;
        int32_t allowed;
    } cases[] = {
        {"bit 7 set", 10, 12, inX, inZ, 1},
        {"bit 7 clear", 11, 12, inX, inZ, 0},
        {"word 0x8000", 31, 31, hideX, hideZ, 0},
        {"cell outside", 32, 0, inX, inZ, 0},
        {"cell negative", 0, -1, inX, inZ, 0},
        {"camera x 70000", 11, 12, 70000, inZ, 1},
        {"camera z negative", 11, 12, inX, -1, 1},
        {"camera nan", 11, 12, NAN, inZ, 1},
    };
    for (const auto &c : cases) {
        // A target cell outside 0..31 is refused, while a camera off the grid or a missing table
        // allows everything.
        EXPECT_EQ(NativeVisibilityAllowsCell(grid, mask, c.x, c.z, c.cx, c.cz), c.allowed) << c.name;
    }
    EXPECT_EQ(NativeVisibilityAllowsCell(nullptr, mask, 11, 12, inX, inZ), 1);
    EXPECT_EQ(NativeVisibilityAllowsCell(grid, nullptr, 11, 12, inX, inZ), 1);
}

// The lamp levels of a car body live in its instance and go from one
// published world to the next; a logic frame lasts one display frame at
// threshold 128 and two at 384, 0.02 and 0.04 s at 50 Hz.
TEST_F(PublisherTest, LampsCarriedAcrossFramesAtTheLogicRate)
{
    RenderInstance body = {};
    body.id = kRenderIdPlayerCar;
    body.kind = kAssetKindModel;
    body.assetId = 10;
    // Each case runs from a fresh SetUp. A paused race adds no time, so darkTime stays 0.
    const struct {
        int32_t threshold;
        float dt;
        int32_t paused;
    } cases[] = {{kFrameSyncOnePerFrame, 0.02f, 0}, {kFrameSyncOnePerTwo, 0.04f, 0}, {kFrameSyncOnePerTwo, 0.0f, 1}};
    for (const auto &c : cases) {
        SetUp();
        g_FrameSyncThreshold = c.threshold;
        g_RacePaused = c.paused;
        // Black sky, no zone: dark from the first frame.
        Frame(1, &body, 1);
        const RenderWorld *world = GameRenderWorldCurrent();
        ASSERT_EQ(world->instanceCount, 1u);
        EXPECT_FLOAT_EQ(world->instances[0].lights.darkTime, c.dt) << c.threshold;
        Frame(2, &body, 1);
        EXPECT_FLOAT_EQ(GameRenderWorldCurrent()->instances[0].lights.darkTime, 2 * c.dt) << "carried";
        if (c.paused) {
            continue;
        }
        int64_t frame = 3;
        // Frames run until the lamps light, capped at 99 so a lamp that never lights ends the
        // loop.
        while (!GameRenderWorldCurrent()->instances[0].lights.lit && frame < 100) {
            Frame(frame++, &body, 1);
        }
        // 0.6 s in the dark: 30 frames at 0.02 s, 15 at 0.04 s (one either
        // way for the sums' rounding).
        const int64_t frames = frame - 1;
        // Lighting comes after about 0.6 s of darkness, counted as frames times the logic frame
        // length, within one frame either way.
        EXPECT_NEAR((double)frames * c.dt, 0.6, c.dt * 1.01) << c.threshold;
        const float head = GameRenderWorldCurrent()->instances[0].lights.headLevel;
        Frame(frame++, &body, 1);
        // Once lit, the head lamp level rises by 5 per second: 0.1 per frame at 0.02 s, 0.2 at
        // 0.04 s.
        EXPECT_NEAR(GameRenderWorldCurrent()->instances[0].lights.headLevel - head, 5 * c.dt, 1e-5f);

        // Another car body (another asset) starts from nothing.
        RenderInstance other = body;
        other.assetId = 12;
        Frame(frame++, &other, 1);
        EXPECT_FLOAT_EQ(GameRenderWorldCurrent()->instances[0].lights.darkTime, c.dt);
        EXPECT_EQ(GameRenderWorldCurrent()->instances[0].lights.lit, 0u);
    }
}

TEST_F(PublisherTest, PublicationCheckPrintsMatchesAndAbortsOnAWrite)
{
    // The check is read from the environment, so the reset after setenv is what turns it on.
    setenv("ZORV_VERIFY_WORLD_PUBLICATION", "1", 1);
    GameRenderWorldResetForTests();
    testing::internal::CaptureStderr();
    for (int64_t frame = 126; frame <= 130; frame++) {
        Frame(frame);
    }
    const std::string lines = testing::internal::GetCapturedStderr();
    // Of frames 126 to 130, frame 128 alone prints a match line.
    EXPECT_EQ(lines, "world-publication verify=match frame=128\n");

    // A write to the published world, or to the previous one, between frames makes the next
    // EndFrame abort with a mismatch. EXPECT_DEATH runs each block in a child, so this process's
    // worlds are untouched.
    EXPECT_DEATH(
        {
            GameRenderWorldBeginFrame(131);
            RenderWorld *published = const_cast<RenderWorld *>(GameRenderWorldCurrent());
            published->camera.fovDegrees += 1.0f;
            GameRenderWorldEndFrame();
        },
        "world-publication verify=MISMATCH");
    EXPECT_DEATH(
        {
            GameRenderWorldBeginFrame(131);
            RenderWorld *previous = const_cast<RenderWorld *>(GameRenderWorldPrevious());
            previous->frame++;
            GameRenderWorldEndFrame();
        },
        "world-publication verify=MISMATCH");
    unsetenv("ZORV_VERIFY_WORLD_PUBLICATION");
}

} // namespace
