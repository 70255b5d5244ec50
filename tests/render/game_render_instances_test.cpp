// The publisher's instances: course objects, terrain cells, moving objects
// and overlays, and the cars with their part memory, over a race frame with
// hand-built track data. Flags, ids and placements are worked by hand from
// the console's integer rules.
#include "render/game_render_world.h"
#include "render/render_view.h"

#include "data/car_model.h"
#include "data/le_read.h"
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/car/car_tables.h"
#include "game/data/game_data.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/track/environment.h"
#include "game/track/track_texture_swap.h"
#include "game/track/track_world.h"
#include "port/base/runtime_config.h"
#include "port/timing_control.h"
#include "tests/support/race_frame_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <math.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

constexpr int32_t kGrid = 32;

// Side of the square hand-built cell grid: m_grid holds 32 x 32 little-endian 16-bit cell words,
// and m_masks holds one 32-bit word per cell, one bit for each column of a row.
class InstancesTest : public ::testing::Test {
public:
    // Runs before every test, and again at the start of each row of the table-driven tests, so
    // that every row starts from the same globals. The world and config resets come first, then
    // the race is entered, and only then are the game globals and track pointers overwritten.
    void SetUp() override
    {
        GameRenderWorldResetForTests();
        RuntimeConfigReset();
        TrackAssetIdentitySet(-1);
        GameRenderWorldSetTrackCarAsset(-1);
        zvtest::EnterRunningRace();
        g_FrameSyncThreshold = 384;
        g_IsEnvironmentMode4 = 0;
        g_TrackTexturePageWanted = 0;
        g_AnimTimer = 0;
        g_Camera = GameCamera{};
        g_Camera.view = 1;
        g_RenderState.objectFlags = 0;
        memset(&g_EnvironmentColors, 0, sizeof(g_EnvironmentColors));
        g_PlayerCar = CarState{};
        memset(g_Cars, 0, sizeof(g_Cars));
        // Every car starts off any route; only PlaceRival sets route 0, and the republish test
        // relies on a route of -1 dropping a car.
        for (CarState &car : g_Cars) {
            car.route = -1;
        }
        m_grid.assign((size_t)kGrid * kGrid * 2, 0xFF); // every cell empty
        PutCameraCell(0, 0);
        m_masks.assign((size_t)kGrid * kGrid * 4, 0xFF); // every cell seen
        m_objects.clear();
        // A 12-byte header followed by one 8-byte row per car model entry, each row holding the
        // same four 16-bit values, so no result here depends on which entry a car uses.
        m_renderTable.assign(12 + 8 * kCarModelEntryCount, 0);
        for (int32_t e = 0; e < kCarModelEntryCount; e++) {
            uint8_t *row = &m_renderTable[12 + 8 * (size_t)e];
            LeWrite16(row, 300), LeWrite16(row + 2, 20), LeWrite16(row + 4, 500), LeWrite16(row + 6, 16);
        }
        // These globals point into the member vectors, so the vectors must not be resized while a
        // frame reads them. AddObject clears g_CourseObjects for this reason, and TearDown nulls
        // them all.
        g_TerrainCellGrid = m_grid.data();
        g_CellVisibilityTable = m_masks.data();
        g_CourseObjects = nullptr;
        g_CourseObjectCount = 0;
        g_TrackRenderTable = m_renderTable.data();
        TimingResetForTests();
    }
    // Nulls every pointer into the fixture's vectors and the car asset, which some tests point at
    // a stack local, so later tests never read freed storage.
    void TearDown() override
    {
        GameRenderWorldResetForTests();
        RuntimeConfigReset();
        g_TerrainCellGrid = nullptr;
        g_CellVisibilityTable = nullptr;
        g_CourseObjects = nullptr;
        g_CourseObjectCount = 0;
        g_TrackRenderTable = nullptr;
        g_CarModelAsset = nullptr;
    }

    // Each frame needs both calls, with the camera published before any instance is submitted or
    // published.
    void Begin(int64_t frame)
    {
        GameRenderWorldBeginFrame(frame);
        GameRenderWorldPublishCurrentCamera();
    }
    // This is the world still being built for the current frame; once GameRenderWorldEndFrame has
    // run, the lamp test reads GameRenderWorldCurrent instead.
    static const RenderWorld &World(void)
    {
        return *GameRenderWorldBuilding();
    }
    // Copies the instances out, so a vector taken in one frame can still be compared after the
    // next frame rebuilds the world.
    static std::vector<RenderInstance> Instances(void)
    {
        const RenderWorld &w = World();
        return std::vector<RenderInstance>(w.instances, w.instances + w.instanceCount);
    }
    // Rows are stored mirrored. For example, SetCell(3, 5) writes grid row 31 - 5 = 26, at byte
    // (26 * 32 + 3) * 2 = 1670, while PutCameraCell and HideCell index row z directly.
    void SetCell(int32_t x, int32_t z, uint16_t word)
    {
        LeWrite16(&m_grid[((size_t)(kGrid - 1 - z) * kGrid + (size_t)x) * 2], word);
    }
    // The grid word the region test reads for the camera's cell (x, z) (the
    // grid's own row z, not mirrored): empty, seeing mask bit 0.
    void PutCameraCell(int32_t x, int32_t z)
    {
        LeWrite16(&m_grid[((size_t)z * kGrid + (size_t)x) * 2], 0x03FF);
    }
    // Cells the camera's cell (word 0: mask bit 0) does not see.
    void HideCell(int32_t x, int32_t z)
    {
        // Only bit 0 is cleared, so the cell stays seen from any cell word that selects another
        // mask bit.
        LeWrite32(&m_masks[((size_t)z * kGrid + (size_t)x) * 4], 0xFFFFFFFEu);
    }
    // Builds one 20-byte little-endian entry: 16-bit mesh and yaw, 32-bit x, y and z, then 32-bit
    // flags. A mesh of -1 is stored as 0xFFFF. Because appending can reallocate m_objects,
    // g_CourseObjects is cleared, and InstallObjects must run before the objects are published.
    void AddObject(int32_t mesh, int32_t yaw, int32_t x, int32_t y, int32_t z, uint32_t flags)
    {
        uint8_t entry[20];
        LeWrite16(entry, (uint16_t)mesh), LeWrite16(entry + 2, (uint16_t)yaw);
        LeWrite32(entry + 4, (uint32_t)x), LeWrite32(entry + 8, (uint32_t)y), LeWrite32(entry + 12, (uint32_t)z);
        LeWrite32(entry + 16, flags);
        m_objects.insert(m_objects.end(), entry, entry + 20);
        m_objects.push_back(0); // the next entry one byte further on: no alignment
        g_CourseObjects = nullptr;
    }
    // The entries as the pack holds them: at an odd offset.
    void InstallObjects(void)
    {
        // One leading byte makes data() + 1 an odd address. The loop then drops each padding byte,
        // so the entries sit 20 bytes apart, and the count is the 21-byte stride divided out.
        m_packed.assign(1, 0);
        for (size_t i = 0; i < m_objects.size(); i += 21) {
            m_packed.insert(m_packed.end(), m_objects.begin() + (long)i, m_objects.begin() + (long)i + 20);
        }
        g_CourseObjects = m_packed.data() + 1;
        g_CourseObjectCount = (int32_t)(m_objects.size() / 21);
    }

    std::vector<uint8_t> m_grid, m_masks, m_objects, m_packed, m_renderTable;
};

// Only the three diagonal entries are set, to 4096; every other entry stays zero from the
// value-initialisation.
GteMatrix Identity(void)
{
    GteMatrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
    return m;
}

// A rival near and in front of the camera, placed and on a route.
CarState &PlaceRival(int32_t index)
{
    // The car is wholly zeroed first, so a fresh placement keeps nothing from earlier rows.
    // Setting y equal to previousY and heading equal to previousHeading (2048) leaves no change
    // between frames until a test makes one.
    CarState &car = g_Cars[index];
    memset(&car, 0, sizeof(car));
    car.route = 0;
    car.rival.placed = 1;
    car.x = 1000, car.y = car.previousY = 0, car.z = 3000;
    car.heading = car.previousHeading = 2048;
    return car;
}

// Each row publishes exactly one source and checks the first instance against flags worked by
// hand. The rows show these patterns: a hidden cell adds 1024 (85 becomes 1109, 71 becomes 1095);
// fog bit 0, or bit 1 in mode 4, turns 85 into 87; mode 4 terrain adds 8 (71 becomes 79). Ids are
// a per-source base plus an index.
TEST_F(InstancesTest, IdsFlagsAndTextureModesOfEverySource)
{
    CarModelAsset asset{};
    struct Row {
        const char *what;
        std::function<void(InstancesTest &)> publish;
        uint32_t id, kind, flags, textureMode;
        float environmentLight;
    } rows[] = {
        {"course object", [](InstancesTest &t) { t.AddObject(7, 0, 100, 0, 300, 0); t.InstallObjects();
             // The course object id is 0x10000 plus its entry index, and the flags word 0 gives no
             // fog.
             GameRenderWorldPublishCourseObjects(); }, 0x10000, 1, 85, 0, 0.65f},
        {"course object with fog", [](InstancesTest &t) { t.AddObject(-1, 0, 0, 0, 0, 15); t.AddObject(7, 0, 100, 0, 300, 1);
             // The mesh -1 entry is skipped but still counts, so the real object becomes entry 1,
             // with id 0x10001.
             t.InstallObjects(); GameRenderWorldPublishCourseObjects(); }, 0x10001, 1, 87, 0, 0.65f},
        {"course object, mode 4 takes bit 1", [](InstancesTest &t) { g_IsEnvironmentMode4 = 1; t.AddObject(7, 0, 100, 0, 300, 2);
             t.InstallObjects(); GameRenderWorldPublishCourseObjects(); }, 0x10000, 1, 87, 0, 0.65f},
        {"course object outside the region", [](InstancesTest &t) { t.HideCell(2, 3); t.AddObject(7, 0, 4096, 0, 6144, 0);
             // The object at (4096, 6144) lies in cell (4096 / 2048, 6144 / 2048) = (2, 3), which
             // HideCell removed from the camera's view.
             t.InstallObjects(); GameRenderWorldPublishCourseObjects(); }, 0x10000, 1, 1109, 0, 0.65f},
        {"course object, alternate page", [](InstancesTest &t) { g_TrackTexturePageWanted = 1; t.AddObject(7, 0, 100, 0, 300, 0);
             t.InstallObjects(); GameRenderWorldPublishCourseObjects(); }, 0x10000, 1, 85, 4, 0.65f},
        {"terrain", [](InstancesTest &t) { t.SetCell(4, 2, 9); GameRenderWorldPublishTerrainGrid(); },
         0x20000 + 4 + 64, 2, 71, 0, 0.65f},
        {"terrain, mode 4", [](InstancesTest &t) { g_IsEnvironmentMode4 = 1; t.SetCell(4, 2, 9); GameRenderWorldPublishTerrainGrid(); },
         0x20000 + 4 + 64, 2, 79, 1, 0.65f},
        {"terrain outside", [](InstancesTest &t) { t.HideCell(4, 2); t.SetCell(4, 2, 9); GameRenderWorldPublishTerrainGrid(); },
         0x20000 + 4 + 64, 2, 1095, 0, 0.65f},
        {"terrain outside, mode 4, alternate page", [](InstancesTest &t) { g_IsEnvironmentMode4 = 1; g_TrackTexturePageWanted = 1;
             // The terrain id is 0x20000 + x + 32 * z, so cell (4, 2) gives 0x20000 + 4 + 64.
             t.HideCell(4, 2); t.SetCell(4, 2, 9); GameRenderWorldPublishTerrainGrid(); }, 0x20000 + 4 + 64, 2, 1103, 3, 0.65f},
        {"moving object", [](InstancesTest &) { const GteMatrix m = Identity(); g_RenderState.objectFlags = 0x20000;
             // The moving object id is 0x30000 plus the index, so 256 gives 0x30100. The overlay
             // below uses the same base, so 32 gives 0x30020.
             GameRenderWorldSubmitDynamicCourseObject(256, 5, 0, 0, 0, &m, 0, 0); }, 0x30100, 1, 85, 2, 0.65f},
        {"moving object with fog, alternate page", [](InstancesTest &) { const GteMatrix m = Identity();
             g_TrackTexturePageWanted = 1; g_RenderState.objectFlags = 0x3FFFF;
             GameRenderWorldSubmitDynamicCourseObject(256, 5, 0, 0, 0, &m, 1, 0); }, 0x30100, 1, 87, 7, 0.65f},
        {"overlay", [](InstancesTest &) { const GteMatrix m = Identity();
             GameRenderWorldSubmitDynamicCourseOverlay(32, 5, 0, 0, 0, &m, 0, 0); }, 0x30020, 1, 97, 0, 0.0f},
        {"overlay with fog", [](InstancesTest &) { const GteMatrix m = Identity();
             GameRenderWorldSubmitDynamicCourseOverlay(32, 5, 0, 0, 0, &m, 1, 0); }, 0x30020, 1, 99, 0, 0.0f},
        // Entry 3 of the first course row: variant (CLUT offset) from the
        // bank table, the race's car asset 7: 3 x 7 + variant.
        {"rival car", [](InstancesTest &) { GameRenderWorldSetTrackCarAsset(7); CarState &car = PlaceRival(4);
             // The rival's id is its car index, 4, and its texture mode is worked out from the
             // course table in the expression that follows.
             car.model = 3; GameRenderWorldSubmitCar(&car, 0, 0); }, 4, 3, 6,
         (uint32_t)(21 + (g_CarModelBankTable[g_CarModelByCourse[0][3]].clutOffset < 3
                              ? g_CarModelBankTable[g_CarModelByCourse[0][3]].clutOffset : 0)), 0.0f},
        {"player car hidden", [&asset](InstancesTest &) { g_CarModelAsset = &asset;
             GameRenderWorldSubmitPlayerCar(&g_PlayerCar, 0, 1); }, 11, 0, 518, 0, 0.0f},
    };
    int64_t frame = 1;
    for (Row &row : rows) {
        SCOPED_TRACE(row.what);
        // SetUp is called again so no global changes made by one row's lambda leak into the next.
        // The frame number rises on every row.
        SetUp();
        Begin(frame++);
        row.publish(*this);
        const std::vector<RenderInstance> instances = Instances();
        ASSERT_GE(instances.size(), 1u);
        const RenderInstance &first = instances[0];
        EXPECT_EQ(first.id, row.id);
        EXPECT_EQ(first.kind, row.kind);
        EXPECT_EQ(first.renderFlags, row.flags);
        EXPECT_EQ(first.textureMode, row.textureMode);
        EXPECT_EQ(first.environmentLight, row.environmentLight);
        EXPECT_EQ(first.pass, 0u);
        // Every source in these rows is expected to publish an x scale of 0.25.
        EXPECT_EQ(first.current.scale.x, 0.25f);
        GameRenderWorldEndFrame();
    }
}

// Rotates v by the quaternion (x, y, z, w).
RenderVec3 Rotate(const float q[4], RenderVec3 v)
{
    float rows[9];
    // A return of 1 means the quaternion gave usable rows, which the rotation below depends on.
    EXPECT_EQ(RenderQuaternionRows(q, rows), 1);
    return RenderMultiplyRows(rows, v);
}

TEST_F(InstancesTest, PlacementsWorkedByHand)
{
    // x = -1 lies in cell 0 (-1 / 2048 truncates to 0), which is seen; the
    // cell left of it would be off the grid.
    HideCell(1, 0);
    AddObject(3, 1024, -1, 0, 10, 0);
    // 40000 past the camera lands 25536 before it; y and z flip.
    AddObject(4, 0, 1000 + 40000, -20, 300, 0);
    InstallObjects();
    // Low byte 2 is the model, which becomes subId 2. The position is the cell centre: x = 3 *
    // 2048 + 1024 = 7168, and z = -(5 * 2048 + 1024) = -11264.
    SetCell(3, 5, 0x0402); // model 2 in row 31 - 5
    SetCell(5, 3, 0xFFFF); // the mirror row's cell is empty
    // x = 1000 still lies in cell 0, so the camera cell word written by SetUp stays the one the
    // region test reads.
    g_Camera.x = 1000;
    Begin(1);
    GameRenderWorldPublishCourseObjects();
    GameRenderWorldPublishTerrainGrid();
    const std::vector<RenderInstance> instances = Instances();
    // There are two course objects and one terrain cell; cells whose word is 0xFFFF, or like the
    // camera's 0x03FF, produce no instance.
    ASSERT_EQ(instances.size(), 3u);
    EXPECT_EQ(instances[0].renderFlags, 85u) << "cell 0, seen";
    EXPECT_EQ(instances[0].current.position.x, -1.0f);
    EXPECT_EQ(instances[0].current.position.z, -10.0f);
    EXPECT_EQ(instances[1].current.position.x, 1000.0f - 25536.0f);
    EXPECT_EQ(instances[1].current.position.y, 20.0f);
    EXPECT_EQ(instances[1].current.position.z, -300.0f);
    EXPECT_EQ(instances[2].id, 0x20000u + 3 + 32 * 5);
    EXPECT_EQ(instances[2].subId, 2u);
    EXPECT_EQ(instances[2].current.position.x, 7168.0f);
    EXPECT_EQ(instances[2].current.position.y, 0.0f);
    EXPECT_EQ(instances[2].current.position.z, -11264.0f);
    EXPECT_EQ(instances[2].current.hasQuaternion, 0);
    // Y(1024) takes game +z (render -z) to game -x (render -x): render +z
    // goes to render +x.
    ASSERT_EQ(instances[0].current.hasQuaternion, 1);
    const RenderVec3 turned = Rotate(instances[0].current.quaternion, RenderVec3{0, 0, 1});
    EXPECT_NEAR(turned.x, 1.0f, 1e-5f);
    EXPECT_NEAR(turned.y, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-5f);
    // In the first frame of each instance, previous is a byte-for-byte copy of current.
    for (const RenderInstance &instance : instances) {
        EXPECT_EQ(memcmp(&instance.previous, &instance.current, sizeof(RenderTransform)), 0);
    }
}

// Only the first valid submission for an index counts in a frame, whichever call made it, so the
// object, overlay and start-grid calls share one set of ids.
TEST_F(InstancesTest, FirstSubmissionOfAFrameWinsAcrossPasses)
{
    const GteMatrix m = Identity();
    Begin(1);
    // 0x30000 + 70000 would pass the top of the range, so nothing is submitted, and the first
    // accepted call is therefore the third.
    GameRenderWorldSubmitDynamicCourseObject(70000, 1, 0, 0, 0, &m, 0, 0); // beyond the id range
    GameRenderWorldSubmitDynamicCourseObject(9, -1, 0, 0, 0, &m, 0, 0);    // no mesh
    // This call wins: pass 1, with fog flag 1 turning 85 into 87, and x = 10.
    GameRenderWorldSubmitDynamicCourseObject(9, 3, 10, 0, 0, &m, 1, 1);
    GameRenderWorldSubmitDynamicCourseObject(9, 4, 20, 0, 0, &m, 0, 0);
    GameRenderWorldSubmitDynamicCourseOverlay(9, 5, 30, 0, 0, &m, 0, 0);
    GameRenderWorldSubmitStartGridScenery(9, 6, 40, 0, 0, &m, 0, 0);
    std::vector<RenderInstance> instances = Instances();
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(instances[0].subId, 3u);
    EXPECT_EQ(instances[0].pass, 1u);
    EXPECT_EQ(instances[0].renderFlags, 87u);
    EXPECT_EQ(instances[0].current.position.x, 10.0f);
    GameRenderWorldEndFrame();
    // The claim on index 9 lasts one frame only, so frame 2 accepts the subId 4 submission that
    // frame 1 ignored.
    Begin(2);
    GameRenderWorldSubmitDynamicCourseObject(9, 4, 20, 0, 0, &m, 0, 0);
    instances = Instances();
    ASSERT_EQ(instances.size(), 1u) << "a new frame takes it again";
    EXPECT_EQ(instances[0].subId, 4u);
}

// A car is published as five parts. Part memory is keyed by car and part, not by pass, so both
// passes and the near republish in frame 2 take frame 1's current transform as their previous one.
TEST_F(InstancesTest, PartMemoryGivesLastFramesTransform)
{
    CarState &car = PlaceRival(2);
    Begin(1);
    GameRenderWorldSubmitCar(&car, 0, 0);
    const std::vector<RenderInstance> first = Instances();
    ASSERT_EQ(first.size(), 5u);
    for (const RenderInstance &part : first) {
        EXPECT_EQ(memcmp(&part.previous, &part.current, sizeof(RenderTransform)), 0) << "first seen: previous = current";
    }
    GameRenderWorldEndFrame();
    // The car moves, turns and spins its wheels, so every part's current transform must differ
    // from its previous one.
    car.x += 64, car.heading = car.previousHeading = 2100, car.wheelSpin = 300;
    Begin(2);
    GameRenderWorldSubmitCar(&car, 0, 0);
    GameRenderWorldSubmitCar(&car, 1, 0); // the mirror pass draws it again
    GameRenderWorldPublishRaceCars();     // and it is published again near
    const std::vector<RenderInstance> second = Instances();
    ASSERT_EQ(second.size(), 10u);
    for (const RenderInstance &part : second) {
        SCOPED_TRACE(part.part * 10 + part.pass);
        const RenderInstance *before = nullptr;
        // This keeps the last frame 1 part with a matching part number; each part number appears
        // once there.
        for (const RenderInstance &old : first) {
            before = old.part == part.part ? &old : before;
        }
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(memcmp(&part.previous, &before->current, sizeof(RenderTransform)), 0);
        EXPECT_NE(memcmp(&part.previous, &part.current, sizeof(RenderTransform)), 0);
    }
}

// Under the race scene with grand prix on, or under scene 17, GameRenderWorldPublishRaceCars
// rebuilds the car instances: the far rival submission is dropped, rivals on a route are published
// near with five parts each, and the mirror's pass-1 entry stays until the discard. With grand
// prix off in the race scene, the list stays byte-identical.
TEST_F(InstancesTest, RaceCarsAreRepublishedNearAndTheMirrorDiscarded)
{
    CarModelAsset asset{};
    g_CarModelAsset = &asset;
    PlaceRival(0);
    PlaceRival(3).route = -1;
    PlaceRival(5);
    const GteMatrix m = Identity();
    struct Row {
        int32_t scene, grandPrix;
        bool replaced;
    } rows[] = {{kSceneRace, 1, true}, {kSceneRace, 0, false}, {17, 0, true}};
    int64_t frame = 1;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.scene * 10 + row.grandPrix);
        g_SceneId = row.scene;
        g_GrandPrixMode = (int16_t)row.grandPrix;
        Begin(frame++);
        GameRenderWorldSubmitDynamicCourseObject(1, 2, 0, 0, 0, &m, 0, 0);
        GameRenderWorldSubmitCar(&g_Cars[0], 0, 1); // far
        GameRenderWorldSubmitPlayerCar(&g_PlayerCar, 0, 1);
        GameRenderWorldSubmitCar(&g_Cars[3], 0, 1);
        GameRenderWorldSubmitCar(&g_Cars[5], 1, 1); // the mirror's
        const std::vector<RenderInstance> drawn = Instances();
        GameRenderWorldPublishRaceCars();
        std::vector<RenderInstance> after = Instances();
        if (!row.replaced) {
            ASSERT_EQ(after.size(), drawn.size());
            // memcmp compares raw bytes, so the unchanged list must match every field as well as
            // the order.
            EXPECT_EQ(memcmp(after.data(), drawn.data(), drawn.size() * sizeof(RenderInstance)), 0);
        } else {
            // Course object, player (5 parts), the mirror's far rival 5, then
            // rivals 0 and 5 near; rival 3 (route -1) is gone.
            std::vector<std::pair<uint32_t, uint32_t>> ids;
            for (const RenderInstance &instance : after) {
                ids.push_back({instance.id, instance.pass});
            }
            // There are 17 entries: 1 course object (index 1), 5 player parts, 1 mirror entry,
            // then 5 parts each for rivals 0 and 5.
            const std::vector<std::pair<uint32_t, uint32_t>> expected = {
                {0x30001, 0}, {11, 0}, {11, 0}, {11, 0}, {11, 0}, {11, 0}, {5, 1}, {0, 0}, {0, 0},
                {0, 0},       {0, 0},  {0, 0},  {5, 0},  {5, 0},  {5, 0},  {5, 0}, {5, 0}};
            EXPECT_EQ(ids, expected);
        }
        // After the discard, only pass 0 instances remain, whichever row ran.
        GameRenderWorldDiscardLegacyMirror();
        for (const RenderInstance &instance : Instances()) {
            EXPECT_EQ(instance.pass, 0u);
        }
        GameRenderWorldEndFrame();
    }
}

// The trace switch is set through config before the first frame. The camera at (1000, 3000) is in
// cell (0, 1), so its cell word is placed in grid row 1.
TEST_F(InstancesTest, VisibilityTracePrintsTheChangedRows)
{
    Store("diagnostics.native_visibility_trace", "1");
    g_CourseIndex = 2;
    g_Camera.x = 1000, g_Camera.z = 3000;
    PutCameraCell(0, 1);
    SetCell(7, 4, 0x0005);
    testing::internal::CaptureStderr();
    Begin(5);
    GameRenderWorldPublishTerrainGrid();
    GameRenderWorldEndFrame();
    // Frame 6: cell (7, 4) and the empty (9, 4) no longer seen, (2, 31) still.
    HideCell(7, 4);
    HideCell(9, 4);
    HideCell(2, 20);
    Begin(6);
    GameRenderWorldPublishTerrainGrid();
    const std::string printed = testing::internal::GetCapturedStderr();
    // The far distance is printed truncated to an integer, so the expected text is built from the
    // same value.
    const std::string far = std::to_string((int)World().camera.far);
    const std::string expected =
        "zorv-port: visibility-change frame=5 course=2 camera=1000,3000 far=" + far + "\n" +
        [] {
            std::string rows;
            char line[96];
            for (int z = 0; z < 32; z++) {
                snprintf(line, sizeof(line), "zorv-port: visibility-row z=%d added=ffffffff removed=00000000\n", z);
                rows += line;
            }
            return rows;
        }() +
        "zorv-port: visibility-change frame=6 course=2 camera=1000,3000 far=" + far + "\n" +
        "zorv-port: visibility-row z=4 added=00000000 removed=00000280\n"
        "zorv-port: visibility-row z=20 added=00000000 removed=00000004\n";
    EXPECT_EQ(printed, expected);
    // Only the cell with a model is submitted.
    ASSERT_EQ(Instances().size(), 1u);
    // The cell word 5 at (7, 4) is the only cell with a model. Being hidden adds 1024 to 71,
    // giving 1095.
    EXPECT_EQ(Instances()[0].renderFlags, 1095u) << "(7, 4) now outside";
}

// The player's own model (asset 2 x slot asset + 10, painted from its
// car row when the car takes body colours), or with race.rival_body a
// multiple of 5 the rival body of entry kRivalModelIndex[value / 5].
TEST_F(InstancesTest, PlayerCarOwnModelPaintOrRivalBody)
{
    CarModelAsset asset{};
    CarSlotTable table{};
    // SetUp does not reset these slot and table globals, so they are saved here and restored after
    // the loop.
    const int32_t savedSlot = g_CarModelSlot, savedIndex = g_CarModelSlotAssetIndex[0];
    CarSlotTable *const savedTable = g_CarTable;
    const int32_t savedCar = g_PlayerCarIndex;
    struct Row {
        const char *setting;
        int32_t car, body, second;
        uint32_t kind, assetId, subId;
        uint8_t hasPaint;
    } rows[] = {
        {nullptr, 4, 3, 17, 0, 18, 0, 1},
        {nullptr, 9, 17, 12, 0, 18, 0, 1},
        {nullptr, 10, 3, 17, 0, 18, 0, 0}, // cars above 9 take no colours
        {nullptr, 4, 18, 0, 0, 18, 0, 0},
        {nullptr, 4, 0, 18, 0, 18, 0, 0},
        {"7", 4, 3, 17, 0, 18, 0, 1}, // not a multiple of 5: its own car
        {"30", 4, 3, 17, 3, 88, (uint32_t)g_CarModelBankTable[8].firstModel, 0},
        {"0", 4, 3, 17, 3, 88, (uint32_t)g_CarModelBankTable[0].firstModel, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.setting ? row.setting : "-") + " car " + std::to_string(row.car));
        SetUp();
        // The setting is stored after SetUp, because SetUp's RuntimeConfigReset would clear it.
        if (row.setting) {
            Store("race.rival_body", row.setting);
        }
        g_CarModelAsset = &asset;
        g_CarModelSlot = 0;
        g_CarModelSlotAssetIndex[0] = 4;
        g_CarTable = &table;
        g_PlayerCarIndex = row.car;
        // The slot table is reused across rows without being cleared, so each row writes the
        // colours of the car it uses.
        table.cars[row.car].bodyColour = (uint8_t)row.body;
        table.cars[row.car].secondColour = (uint8_t)row.second;
        Begin(1);
        GameRenderWorldSubmitPlayerCar(&g_PlayerCar, 0, 0);
        const std::vector<RenderInstance> parts = Instances();
        ASSERT_EQ(parts.size(), 5u);
        EXPECT_EQ(parts[0].id, 11u);
        EXPECT_EQ(parts[0].kind, row.kind);
        EXPECT_EQ(parts[0].assetId, row.assetId);
        EXPECT_EQ(parts[0].subId, row.subId);
        EXPECT_EQ(parts[0].hasPaint, row.hasPaint);
        EXPECT_EQ(parts[1].part, 1u);
        // Part 1 takes the model after part 0, whether that is the player's own model or a rival
        // body.
        EXPECT_EQ(parts[1].subId, row.subId + 1) << "the upper body, the next model";
        if (row.hasPaint) {
            EXPECT_EQ(parts[0].paint0, row.body);
            EXPECT_EQ(parts[0].paint1, row.second);
        }
        GameRenderWorldEndFrame();
    }
    g_CarModelSlot = savedSlot;
    g_CarModelSlotAssetIndex[0] = savedIndex;
    g_CarTable = savedTable;
    g_PlayerCarIndex = savedCar;
}

// A dark sky: the time in darkness counts on from the body's level of the
// frame before (one logic frame of two display frames each time).
TEST_F(InstancesTest, LampLevelsCarryIntoTheNextFrame)
{
    // Each frame's level is read from the published world after GameRenderWorldEndFrame. The
    // checks expect the dark time after frames 2 and 3 to be two and three times the first
    // frame's.
    CarState &car = PlaceRival(1);
    float dark[3] = {};
    for (int64_t frame = 1; frame <= 3; frame++) {
        Begin(frame);
        GameRenderWorldSubmitCar(&car, 0, 0);
        GameRenderWorldEndFrame();
        const RenderWorld *published = GameRenderWorldCurrent();
        ASSERT_EQ(published->instanceCount, 5u);
        dark[frame - 1] = published->instances[0].lights.darkTime;
    }
    EXPECT_GT(dark[0], 0.0f);
    EXPECT_FLOAT_EQ(dark[1], 2 * dark[0]);
    EXPECT_FLOAT_EQ(dark[2], 3 * dark[0]);
}

} // namespace
