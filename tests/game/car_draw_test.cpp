// Car drawing through the walker and the recording capture: which models a
// car at each distance submits, where the parts land, the CLUT and page
// words, the render world's pass, zone lighting and its restoring, the
// player's car and the custom race's rival bodies. Expected model numbers
// come from the tables (entry e's first model 5 x body), placements from
// the geometry library's projection of hand-placed points.
#include "data/asset_loader_local.h"
#include "data/track_pack.h"
#include "game/car/car_draw.h"
#include "game/draw/draw_3d.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/track/environment.h"
#include "game/track/track_world.h"
#include "render/game_render_world.h"
#include "tests/game/car_draw_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>
#include <vector>

namespace {

using zvtest::CarDrawTest;
using zvtest::g_RecordedScopes;
using zvtest::kTestSceneColour;
using zvtest::kTestSceneLight;

std::vector<int32_t> Assembly(int32_t first)
{
    return {first + 1, first + 1, first, first + 3, first + 2, first + 2};
}

struct CarsSnapshot {
    std::vector<uint8_t> bytes;
    CarsSnapshot()
    {
        const uint8_t *rivals = (const uint8_t *)g_Cars, *player = (const uint8_t *)&g_PlayerCar;
        bytes.assign(rivals, rivals + sizeof(g_Cars));
        bytes.insert(bytes.end(), player, player + sizeof(g_PlayerCar));
    }
};

// Manhattan 3327 is close, 3328 and 9471 middle, 9472 and anything behind
// the camera not drawn (nor handed to the render world).
TEST_F(CarDrawTest, DistanceChoosesAssemblyOneModelOrNothing)
{
    enum { kNone, kClose, kMiddle };
    struct Row {
        int32_t distance;
        bool behind;
        int32_t range;
    } rows[] = {{3327, false, kClose}, {3328, false, kMiddle}, {9471, false, kMiddle},
                {9472, false, kNone},  {100, true, kNone}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.distance);
        UseContext(1);
        zvtest::ClearRecordedCapture();
        NextWorldFrame();
        CarState &car = PlaceRival(2, 3); // entry 3: body at models 15..19
        PlaceCamera(row.distance, row.behind);
        const CarsSnapshot before;
        DrawCar(&car);
        EXPECT_EQ(CarsSnapshot().bytes, before.bytes) << "the records are as they were";
        const std::vector<zvtest::OtPacket> packets = Packets();
        if (row.range == kNone) {
            EXPECT_TRUE(g_RecordedScopes.empty());
            EXPECT_TRUE(packets.empty());
            EXPECT_TRUE(CarInstances().empty());
            continue;
        }
        const std::vector<RenderInstance> instances = CarInstances();
        ASSERT_EQ(instances.size(), row.range == kMiddle ? 1u : 5u) << "far: one model beyond close range";
        const RenderInstance &body = instances[0];
        EXPECT_EQ(body.id, 2u);
        EXPECT_EQ(body.kind, (uint32_t)kAssetKindTrackModel1);
        EXPECT_EQ(body.pass, 0u);
        EXPECT_EQ(body.subId, row.range == kMiddle ? 19u : 15u);
        EXPECT_EQ(-body.current.position.y, (float)(kCarY - 19)) << "entry 3's ride height 19 taken off once";
        if (row.range == kClose) {
            EXPECT_EQ(ScopeModels(), Assembly(15));
            std::vector<std::pair<int32_t, int32_t>> parts = FlatParts(packets);
            std::sort(parts.begin(), parts.end());
            const std::vector<std::pair<int32_t, int32_t>> expected = {{3, 0}, {3, 1}, {3, 1}, {3, 2}, {3, 2}, {3, 3}};
            EXPECT_EQ(parts, expected) << "the upper body twice, both single wheels";
        } else {
            EXPECT_EQ(ScopeModels(), std::vector<int32_t>{19});
            const std::vector<std::pair<int32_t, int32_t>> expected = {{3, 4}};
            EXPECT_EQ(FlatParts(packets), expected);
        }
    }
}

// Heading 2048 and no pitch or roll leave every part unturned: the upper
// body at last frame's height, the lower body at this frame's, both less
// the ride height (16 for entry 0); the +x single wheel at the wheel offset
// (300, 20, 500), the -x one at (-300, 20, 500) turned half a turn, so its
// points are the +x wheel's mirrored in x and z.
TEST_F(CarDrawTest, AssemblyPlacesThePartsAndMirrorsTheSingleWheels)
{
    CarState &car = PlaceRival(0, 0);
    car.previousY = kCarY - 50;
    PlaceCamera(1000);
    DrawCar(&car);
    ASSERT_EQ(ScopeModels(), Assembly(0));
    const int32_t y = kCarY - 16;
    struct Expected {
        size_t scope;
        int32_t model, x, y, z;
        bool mirrored;
    } parts[] = {
        {0, 1, kCarX, kCarY - 50 - 16, kCarZ, false}, {1, 1, kCarX, kCarY - 50 - 16, kCarZ, false},
        {2, 0, kCarX, y, kCarZ, false},               {3, 3, kCarX, y, kCarZ, false},
        {4, 2, kCarX + 300, y + 20, kCarZ + 500, false}, {5, 2, kCarX - 300, y + 20, kCarZ + 500, true},
    };
    for (const Expected &part : parts) {
        SCOPED_TRACE(part.scope);
        const zvtest::RecordedScope &scope = g_RecordedScopes[part.scope];
        ASSERT_EQ(scope.faces.size(), 1u) << "drawn";
        const std::vector<int32_t> expected = Projected(part.model, part.x, part.y, part.z, part.mirrored);
        EXPECT_EQ(std::vector<int32_t>(scope.faces[0].projected, scope.faces[0].projected + 4), expected);
    }
}

// Heading 1024 turns the car a quarter turn: Y(1024) has rows (0, 0, -1),
// (0, 1, 0), (1, 0, 0), so the wheel offset (300, 20, 500) lands at
// (-500, 20, 300) and (-300, 20, 500) at (-500, 20, -300). The front wheels
// turn by twice the wheel angle on top; the -x one's points are the +x
// one's mirrored in x and z.
TEST_F(CarDrawTest, ATurnedCarTurnsItsWheelOffsetsAndSteersItsFrontWheels)
{
    CarState &car = PlaceRival(0, 0);
    car.heading = car.previousHeading = 1024;
    car.wheelAngle = 100;
    PlaceCamera(1000);
    DrawCar(&car);
    ASSERT_EQ(ScopeModels(), Assembly(0));
    GteMatrix quarter{}, steer{}, steered{};
    BuildRotMatrixY(&quarter, 1024);
    BuildRotMatrixY(&steer, 200);
    MulMatrix0(&quarter, &steer, &steered);
    const int32_t y = kCarY - 16;
    struct Expected {
        size_t scope;
        int32_t model, x, y, z;
        bool mirrored;
        const GteMatrix *rotation;
    } parts[] = {
        {0, 1, kCarX, y, kCarZ, false, &quarter},
        {2, 0, kCarX, y, kCarZ, false, &quarter},
        {3, 3, kCarX, y, kCarZ, false, &quarter},
        {4, 2, kCarX - 500, y + 20, kCarZ + 300, false, &steered},
        {5, 2, kCarX - 500, y + 20, kCarZ - 300, true, &steered},
    };
    for (const Expected &part : parts) {
        SCOPED_TRACE(part.scope);
        const zvtest::RecordedScope &scope = g_RecordedScopes[part.scope];
        ASSERT_EQ(scope.faces.size(), 1u) << "drawn";
        const std::vector<int32_t> expected = Projected(part.model, part.x, part.y, part.z, part.mirrored, part.rotation);
        EXPECT_EQ(std::vector<int32_t>(scope.faces[0].projected, scope.faces[0].projected + 4), expected);
    }
}

// The entry's CLUT offset goes on the lower body and the middle model only;
// the page words stay without the auxiliary bit outside the preview.
TEST_F(CarDrawTest, ClutOffsetOnTheLowerBodyAndMiddleModelOnly)
{
    UseBank(true);
    struct Row {
        int32_t model, distance;
        std::vector<uint16_t> cluts; // per scope
    } rows[] = {
        {0, 1000, {0x7802, 0x7802, 0x7800, 0x7806, 0x7804, 0x7804}},
        {5, 1000, {0x7802, 0x7802, 0x7801, 0x7806, 0x7804, 0x7804}}, // entry 5: body 0, next CLUT
        {7, 1000, {0x7802, 0x7802, 0x7801, 0x7806, 0x7804, 0x7804}}, // entry 7: body 1, next CLUT
        {5, 5000, {0x7809}},
        {1, 5000, {0x7808}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.model * 100000 + row.distance);
        UseContext(1);
        zvtest::ClearRecordedCapture();
        CarState &car = PlaceRival(0, row.model);
        PlaceCamera(row.distance);
        DrawCar(&car);
        ASSERT_EQ(g_RecordedScopes.size(), row.cluts.size());
        for (size_t i = 0; i < row.cluts.size(); i++) {
            ASSERT_EQ(g_RecordedScopes[i].faces.size(), 1u) << i;
            EXPECT_EQ(g_RecordedScopes[i].faces[0].input.clut, row.cluts[i]) << i;
            EXPECT_EQ(g_RecordedScopes[i].faces[0].input.page, 10u) << i;
        }
    }
}

TEST_F(CarDrawTest, OnlyPresentActiveRivalsAreDrawnFromBankOne)
{
    PlaceRival(0, 0);
    PlaceRival(1, 1).route = -1;
    PlaceRival(2, 2).rival.placed = 0;
    PlaceRival(3, 3).rival.placed = 2;
    PlaceRival(10, 4);
    SelectModelBank(kModelBankSlotTrackSecondary);
    DrawCars();
    const std::vector<RenderInstance> instances = CarInstances();
    ASSERT_EQ(instances.size(), 10u);
    EXPECT_EQ(instances[0].id, 0u);
    EXPECT_EQ(instances[5].id, 10u);
    std::vector<int32_t> expected = Assembly(0);
    const std::vector<int32_t> tenth = Assembly(20);
    expected.insert(expected.end(), tenth.begin(), tenth.end());
    EXPECT_EQ(ScopeModels(), expected);

    // The replay's rival 0 is drawn whatever its state.
    zvtest::ClearRecordedCapture();
    NextWorldFrame();
    g_Cars[0].route = -1;
    g_Cars[0].rival.placed = 0;
    SelectModelBank(kModelBankSlotTrackSecondary);
    DrawReplayRivalCar();
    EXPECT_EQ(ScopeModels(), Assembly(0));
}

TEST_F(CarDrawTest, NothingWithoutARenderTableOrForAModelOutsideTheTable)
{
    struct Row {
        int32_t model;
        bool table;
    } rows[] = {{11, true}, {-1, true}, {0, false}};
    for (const Row &row : rows) {
        CarState &car = PlaceRival(0, row.model);
        g_TrackRenderTable = row.table ? m_table.data() : nullptr;
        DrawCar(&car);
        EXPECT_TRUE(g_RecordedScopes.empty()) << row.model;
        EXPECT_TRUE(CarInstances().empty()) << row.model;
    }
}

// The render world's pass: 1 only when the picture is mirrored otherwise
// than the course mode says (the rear-view mirror's pass).
TEST_F(CarDrawTest, RenderWorldPassFollowsTheMirrorPass)
{
    struct Row {
        int32_t mirrorMode, mirrorFlag, pass;
    } rows[] = {{0, 0, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    for (const Row &row : rows) {
        NextWorldFrame();
        g_MirrorMode = row.mirrorMode;
        g_RenderState.mirrorFlag = row.mirrorFlag;
        DrawCar(&PlaceRival(0, 0));
        PlaceCamera(5000);
        DrawCar(&PlaceRival(1, 0));
        PlaceCamera(1000);
        const std::vector<RenderInstance> instances = CarInstances();
        ASSERT_EQ(instances.size(), 6u) << "a near car and a far one";
        for (const RenderInstance &instance : instances) {
            EXPECT_EQ(instance.pass, (uint32_t)row.pass) << row.mirrorMode << row.mirrorFlag;
        }
    }
}

// Zone lighting sets the colour matrix for the car and, in mode 0, blends
// its light matrix to the track's (all of it at weight 256); the colour
// matrix is the scene's again after the car, so a later lit object looks
// as it did before. Close cars in menu mode take none.
TEST_F(CarDrawTest, ZoneLightingIsRestoredAfterTheCar)
{
    const GteMatrix track = {{{3072, -6144, 6144}, {7094, -7094, -7094}, {-7094, -7094, -7094}}, {0, 0, 0}};
    const std::vector<int32_t> sceneLight = zvtest::LightWordsOf(kTestSceneLight);
    const std::vector<int32_t> trackLight = zvtest::LightWordsOf(track);
    const std::vector<int32_t> sceneColour = zvtest::ColourWordsOf(kTestSceneColour);

    // A lit scenery model drawn with the scene's matrices, before any car.
    auto litColours = [&]() {
        zvtest::ClearRecordedCapture();
        const GteVector at = {kCarX, kCarY, kCarZ, 0};
        SetGteObjectMatrix(&at, &g_RenderState.cameraMatrix);
        SetLightMatrix(&kTestSceneLight);
        SubmitModel(35);
        EXPECT_EQ(g_RecordedScopes.size(), 1u);
        EXPECT_EQ(g_RecordedScopes[0].faces.size(), 1u);
        std::vector<uint8_t> colours(g_RecordedScopes[0].faces[0].colours, g_RecordedScopes[0].faces[0].colours + 16);
        return colours;
    };
    const std::vector<uint8_t> baseline = litColours();

    struct Row {
        int32_t scene, mode, distance;
        bool trackLit;
    } rows[] = {
        {kSceneRace, 0, 1000, true}, {kSceneRace, 1, 1000, false}, {kSceneRace, 0, 5000, true},
        {kSceneRace, 1, 5000, false}, {kCarDrawMenuScene, 0, 1000, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.scene * 100000 + row.mode * 10000 + row.distance);
        UseContext(1);
        g_SceneId = row.scene;
        zvtest::SetTrackZoneEverywhere((uint16_t)row.mode); // kinds 0 and 1 give modes 0 and 1
        ASSERT_EQ(GetTrackZoneEffect(0).weight, 256);
        SetColorMatrix(&kTestSceneColour);
        PlaceCamera(row.distance);
        DrawCar(&PlaceRival(0, 0));
        EXPECT_EQ(zvtest::ColourRegister(), sceneColour);
        EXPECT_EQ(zvtest::LightRegister(), row.trackLit ? trackLight : sceneLight);
        PlaceCamera(1000);
        EXPECT_EQ(litColours(), baseline);
    }
}

// A write pointer a few bytes short of a quad's room takes nothing more,
// at the end of the counted 8 MiB and at the very end of the buffer.
TEST_F(CarDrawTest, ABufferAFewBytesShortTakesNothing)
{
    for (uint8_t *at : {Start() + kGeometryBufferBytes - 36, End() - 36}) {
        UseContext(1);
        g_RenderState.primWrite = at;
        g_FrameCounter++;
        DrawCar(&PlaceRival(0, 0));
        EXPECT_EQ(g_RenderState.primWrite, at);
        EXPECT_TRUE(Packets().empty());
    }
}

// The player's own car: upper body 1, lower body 0, the axle wheels at
// 2 x tires (mod 5) + 3, 10 more with the fast-wheel bit, the single wheel
// the model before.
TEST_F(CarDrawTest, PlayerCarWheelModelsFollowTheTires)
{
    ASSERT_EQ(RegisterModelBank(m_bank.data(), m_bank.size(), kModelBankSlotOptionScreen, kModelOwnerUnknown), 1);
    SelectModelBank(kModelBankSlotOptionScreen);
    CarModelAsset asset{};
    const int16_t header[4] = {300, 20, 500, 16};
    memcpy(asset.header, header, sizeof(header));
    g_CarModelAsset = &asset;
    struct Row {
        int32_t tires;
        bool fast;
        int32_t axle;
    } rows[] = {{0, false, 3}, {1, false, 5}, {2, false, 7},  {3, false, 9}, {4, false, 11},
                {0, true, 13}, {4, true, 21}, {7, false, 7}, {-1, false, 11}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tires * 10 + row.fast);
        zvtest::ClearRecordedCapture();
        NextWorldFrame();
        CarState &car = g_PlayerCar;
        memset(&car, 0, sizeof(car));
        car.x = kCarX, car.y = car.previousY = kCarY, car.z = kCarZ;
        car.heading = car.previousHeading = 2048;
        car.player.tires = row.tires;
        car.wheelSpin = row.fast ? 0x1000 | 77 : 77;
        const CarsSnapshot before;
        DrawPlayerCarModel(&car);
        EXPECT_EQ(CarsSnapshot().bytes, before.bytes);
        EXPECT_EQ(ScopeModels(), (std::vector<int32_t>{1, 1, 0, row.axle, row.axle - 1, row.axle - 1}));
        const std::vector<RenderInstance> instances = CarInstances();
        ASSERT_EQ(instances.size(), 5u);
        const uint32_t models[5] = {0, 1, (uint32_t)row.axle, (uint32_t)row.axle - 1, (uint32_t)row.axle - 1};
        for (size_t i = 0; i < instances.size(); i++) {
            EXPECT_EQ(instances[i].id, 11u);
            EXPECT_EQ(instances[i].kind, (uint32_t)kAssetKindModel);
            EXPECT_EQ(instances[i].subId, models[i]) << i;
            EXPECT_EQ(instances[i].renderFlags, 6u) << "not hidden";
        }
    }
    // The lower body from the header's height and wheel offset, as a rival's.
    ASSERT_EQ(g_RecordedScopes[2].faces.size(), 1u);
    const std::vector<int32_t> lower = Projected(0, kCarX, kCarY - 16, kCarZ, false);
    EXPECT_EQ(std::vector<int32_t>(g_RecordedScopes[2].faces[0].projected, g_RecordedScopes[2].faces[0].projected + 4),
              lower);

    zvtest::ClearRecordedCapture();
    NextWorldFrame();
    g_CarModelAsset = nullptr;
    DrawPlayerCarModel(&g_PlayerCar);
    EXPECT_TRUE(g_RecordedScopes.empty());
    EXPECT_TRUE(CarInstances().empty());
}

// In a custom race with a rival body the player's car is that body from
// bank 1 (selection 19: body 6, entry 6, models 25..29), and bank 0 is
// selected afterwards; its model number and wheel angle are its own again.
TEST_F(CarDrawTest, RacePlayerCarTakesTheRivalBodyOfACustomRace)
{
    ASSERT_EQ(RegisterModelBank(m_bank.data(), m_bank.size(), kModelBankSlotOptionScreen, kModelOwnerUnknown), 1);
    CarModelAsset asset{};
    g_CarModelAsset = &asset;
    CarState &car = g_PlayerCar;
    memset(&car, 0, sizeof(car));
    car.x = kCarX, car.y = car.previousY = kCarY, car.z = kCarZ;
    car.heading = car.previousHeading = 2048;
    car.model = kPlayerCarModel;
    car.wheelAngle = 1234;
    car.player.steer = 4096;

    g_RaceSession.kind = kRaceKindCustom;
    g_RaceSession.carSelection = 19;
    SelectModelBank(kModelBankSlotTrackSecondary);
    const CarsSnapshot before;
    DrawRacePlayerCarModel(&car);
    EXPECT_EQ(CarsSnapshot().bytes, before.bytes);
    EXPECT_EQ(ScopeModels(), Assembly(25));
    EXPECT_EQ(g_RenderState.modelTable, g_ModelBanks[kModelBankSlotOptionScreen].models);
    const std::vector<RenderInstance> instances = CarInstances();
    ASSERT_EQ(instances.size(), 5u);
    EXPECT_EQ(instances[0].id, 11u);
    EXPECT_EQ(instances[0].kind, (uint32_t)kAssetKindTrackModel1) << "drawn as a rival body";
    EXPECT_EQ(instances[0].subId, 25u);

    // Its own cars (selection 3), or not a custom race: its own model from
    // the current bank.
    for (int32_t kind : {kRaceKindCustom, kRaceKindProgress}) {
        zvtest::ClearRecordedCapture();
        g_RaceSession.kind = kind;
        g_RaceSession.carSelection = kind == kRaceKindCustom ? 3 : 19;
        SelectModelBank(kModelBankSlotTrackPrimary);
        DrawRacePlayerCarModel(&car);
        EXPECT_EQ(ScopeModels(), (std::vector<int32_t>{1, 1, 0, 3, 2, 2})) << kind;
    }
}

// The preview draws selection 16's body (3: models 15..19) from bank 13 with
// the preview pack's render table and the auxiliary textures, and puts back
// the table, the bank and the car's model.
TEST_F(CarDrawTest, CustomRivalPreviewDrawsFromItsOwnBankAndTable)
{
    const AssetBytes textured = TrackBuildCarBank(TrackCarBankDefault(true));
    ASSERT_EQ(RegisterModelBank(textured.data(), textured.size(), kModelBankSlotCustomPreview, kModelOwnerUnknown), 1);
    std::vector<uint8_t> preview = m_table;
    preview[12 + 8 * 3 + 6] = 40; // entry 3's ride height
    AssetSetPreviewRenderTable(preview.data());
    const uint8_t *const trackTable = g_TrackRenderTable;
    SelectModelBank(kModelBankSlotTrackSecondary);
    const ModelBank &secondary = g_ModelBanks[kModelBankSlotTrackSecondary];
    CarState &car = PlaceRival(4, 9);

    const CarsSnapshot before;
    DrawCustomRivalPreview(&car, 16);
    EXPECT_EQ(CarsSnapshot().bytes, before.bytes);
    EXPECT_EQ(ScopeModels(), Assembly(15));
    for (const zvtest::RecordedScope &scope : g_RecordedScopes) {
        ASSERT_EQ(scope.faces.size(), 1u);
        EXPECT_EQ(scope.faces[0].input.page, 10u | 0x200u);
    }
    const std::vector<int32_t> lower = Projected(15, kCarX, kCarY - 40, kCarZ, false);
    EXPECT_EQ(std::vector<int32_t>(g_RecordedScopes[2].faces[0].projected, g_RecordedScopes[2].faces[0].projected + 4),
              lower)
        << "the preview table's ride height";
    EXPECT_EQ(g_TrackRenderTable, trackTable);
    EXPECT_EQ(g_RenderState.modelTable, secondary.models);
    EXPECT_EQ(g_ModelBankCount, secondary.count);
    EXPECT_EQ(AuxiliaryModelTextures(), 0);

    zvtest::ClearRecordedCapture();
    DrawCustomRivalPreview(&car, 5); // one of the player's cars: no body
    AssetSetPreviewRenderTable(nullptr);
    DrawCustomRivalPreview(&car, 16);
    DrawCustomRivalPreview(nullptr, 16);
    EXPECT_TRUE(g_RecordedScopes.empty());
    EXPECT_EQ(g_RenderState.modelTable, secondary.models);
}

} // namespace

namespace {

// The builder's whole track pack through the track installer: its render
// table and primary bank are what the rivals are drawn from, one near and
// one at middle distance, and the player's car from its own model bank.
TEST_F(CarDrawTest, TheBuilderTrackPackDrawsRivalsNearAndFar)
{
    TrackCarRow rows[kTrackCarRenderRows];
    for (int32_t e = 0; e < kTrackCarRenderRows; e++) {
        rows[e] = TrackCarRowDefault(e);
    }
    // Installed tables point into the pack for the rest of the program.
    static const TrackPackBuilt s_pack = TrackPackBuildWithCars(TrackCarBankDefault(false), rows, 3);
    ASSERT_EQ(InstallTrackRuntimeAssetPack(s_pack.bytes.data(), s_pack.bytes.size(), 88, 1), 1);
    ASSERT_EQ(g_TrackRenderTable, s_pack.bytes.data() + s_pack.offsets[0]);
    EXPECT_EQ(g_ModelBanks[kModelBankSlotTrackPrimary].count, kTrackCarBankModels);
    CarRenderRow row{};
    ASSERT_EQ(TrackRenderTableCarRow(g_TrackRenderTable, 10, &row), 1);
    EXPECT_EQ(row.wheelX, 400);
    EXPECT_EQ(row.rideHeight, 26);
    EXPECT_EQ(TrackRenderTableCarRow(g_TrackRenderTable, 11, &row), 0);

    PlaceCamera(2000);
    PlaceRival(0, 1);           // entry 1: models 5..9, close
    PlaceRival(6, 9).z += 1500; // entry 9: body 2's middle model 14, 3,500 away
    SelectModelBank(kModelBankSlotTrackSecondary);
    DrawCars();
    std::vector<int32_t> expected = Assembly(5);
    expected.push_back(14);
    EXPECT_EQ(ScopeModels(), expected);
    std::vector<std::pair<int32_t, int32_t>> parts = FlatParts(Packets());
    std::sort(parts.begin(), parts.end());
    const std::vector<std::pair<int32_t, int32_t>> drawn = {{1, 0}, {1, 1}, {1, 1}, {1, 2}, {1, 2}, {1, 3}, {2, 4}};
    EXPECT_EQ(parts, drawn);
}

} // namespace
