/*
 * Shared fixture for the car drawing tests. SetUp snapshots every global these tests touch, then
 * sets a fixed screen, geometry offset, depth shifts, lighting and scene, zeroes the car table,
 * builds a car render table and model bank, and places the camera above the car spot. TearDown
 * writes each snapshot back before handing over to the base fixture. Helpers place rivals, step
 * the render world a frame, and gather what was drawn: car instances, recorded scopes and flat
 * packets. Free functions read GTE control words and install track zone events from a file-level
 * buffer.
 */
#include "tests/game/car_draw_fixture.h"

#include "data/asset_loader.h"
#include "data/asset_loader_local.h"
#include "game/draw/draw_3d.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "data/le_read.h"
#include "game/track/environment.h"
#include "game/track/track_events.h"
#include "tools/asset_builder/track_oval_builder.h"
#include "game/track/track_world.h"
#include "render/game_render_world.h"

#include <string.h>

namespace zvtest {

const GteMatrix kTestSceneLight = {{{1000, 2000, -3000}, {500, -600, 700}, {0, 100, -200}}, {0, 0, 0}};
const GteMatrix kTestSceneColour = {{{4096, 0, 0}, {0, 3000, 0}, {0, 0, 2000}}, {0, 0, 0}};

void CarDrawTest::SetUp()
{
    // The base fixture runs first, so the snapshots taken below hold the state it left, and
    // TearDown restores them before the base TearDown runs.
    FrameContextTest::SetUp();
    m_camera = g_Camera;
    memcpy(m_cars, g_Cars, sizeof(m_cars));
    m_player = g_PlayerCar;
    m_trackTable = g_TrackRenderTable;
    m_previewTable = CustomRivalPreviewRenderTable();
    m_scene = g_SceneId;
    m_mirrorMode = g_MirrorMode;
    m_course = g_CourseIndex;
    m_bankCount = g_ModelBankCount;
    memcpy(m_banks, g_ModelBanks, sizeof(m_banks));
    m_light = g_SceneLightMatrix;
    m_colour = g_SceneColorMatrix;
    m_asset = g_CarModelAsset;
    m_session = g_RaceSession;

    ClearRecordedCapture();
    ClearTrackZones();
    InitGeom();
    SetGeomOffset(160, 120);
    SetGeomScreen(320);
    g_RenderState.screen = {0, 0, 320, 240};
    g_RenderState.modelDepthShift = kModelDepthShiftWorld;
    g_RenderState.courseDepthShift = kCourseDepthShift;
    g_RenderState.secondDepthShift = kCourseDepthShift;
    g_RenderState.mirrorFlag = 0;
    g_RenderState.objectFlags = 0;
    g_MirrorMode = 0;
    g_SceneId = kSceneRace;
    g_CourseIndex = 0;
    GameRenderWorldResetForTests();
    GameRenderWorldBeginFrame(1);
    g_RaceSession.kind = kRaceKindProgress;
    g_CarModelAsset = nullptr;
    g_SceneLightMatrix = kTestSceneLight;
    g_SceneColorMatrix = kTestSceneColour;
    SetLightMatrix(&g_SceneLightMatrix);
    SetColorMatrix(&g_SceneColorMatrix);
    // Every car is zeroed and given route -1; PlaceRival later gives a placed car route 0.
    memset(g_Cars, 0, sizeof(g_Cars));
    for (CarState &car : g_Cars) {
        car.route = -1;
    }

    TrackCarRow rows[kTrackCarRenderRows];
    for (int32_t e = 0; e < kTrackCarRenderRows; e++) {
        rows[e] = TrackCarRowDefault(e);
    }
    // The member vector owns the table, and g_TrackRenderTable points into its storage, so m_table
    // must not be rebuilt while that pointer is in use.
    m_table = TrackBuildCarRenderTable(rows);
    g_TrackRenderTable = m_table.data();
    UseBank(false);
    PlaceCamera(1000);
}

void CarDrawTest::TearDown()
{
    UseAuxiliaryModelTextures(0);
    ClearTrackZones();
    GameRenderWorldResetForTests();
    ClearRecordedCapture();
    g_Camera = m_camera;
    memcpy(g_Cars, m_cars, sizeof(m_cars));
    g_PlayerCar = m_player;
    g_TrackRenderTable = m_trackTable;
    AssetSetPreviewRenderTable(m_previewTable);
    g_SceneId = m_scene;
    g_MirrorMode = m_mirrorMode;
    g_CourseIndex = m_course;
    memcpy(g_ModelBanks, m_banks, sizeof(m_banks));
    g_ModelBankCount = m_bankCount;
    g_SceneLightMatrix = m_light;
    g_SceneColorMatrix = m_colour;
    g_CarModelAsset = m_asset;
    g_RaceSession = m_session;
    FrameContextTest::TearDown();
}

void CarDrawTest::UseBank(bool textured)
{
    // Also fills m_vertices, which Projected reads four vertices per model; registration must
    // report 1 or the test stops here.
    m_bank = TrackBuildCarBank(TrackCarBankDefault(textured), &m_vertices);
    ASSERT_EQ(RegisterModelBank(m_bank.data(), m_bank.size(), kModelBankSlotTrackPrimary, kModelOwnerUnknown), 1);
    SelectModelBank(kModelBankSlotTrackPrimary);
}

void CarDrawTest::PlaceCamera(int32_t distance, bool behind)
{
    // The camera is reset, then raised by distance and moved along z in front of or behind the car
    // spot; the rotation matrix is rebuilt from it.
    g_Camera = {};
    g_Camera.x = kCarX;
    g_Camera.y = kCarY - distance;
    g_Camera.z = behind ? kCarZ + distance : kCarZ - distance;
    g_Camera.pitch = kPitch;
    SetCameraRotMatrix(&g_RenderState, &g_Camera);
}

CarState &CarDrawTest::PlaceRival(int32_t index, int32_t model)
{
    // The slot is cleared first; previousY and previousHeading are set equal to the current
    // values.
    CarState &car = g_Cars[index];
    memset(&car, 0, sizeof(car));
    car.route = 0;
    car.rival.placed = 1;
    car.model = (int16_t)model;
    car.x = kCarX;
    car.y = car.previousY = kCarY;
    car.z = kCarZ;
    car.heading = car.previousHeading = 2048;
    return car;
}

void CarDrawTest::NextWorldFrame(void)
{
    const RenderWorld *world = GameRenderWorldBuilding();
    // The next frame number is the building world's frame plus one, or 1 when none is being built;
    // a world at frame 3 moves on to frame 4.
    const int64_t next = world != nullptr ? (int64_t)world->frame + 1 : 1;
    GameRenderWorldEndFrame();
    GameRenderWorldBeginFrame(next);
}

std::vector<RenderInstance> CarDrawTest::CarInstances(void)
{
    std::vector<RenderInstance> out;
    const RenderWorld *world = GameRenderWorldBuilding();
    for (uint32_t i = 0; world != nullptr && i < world->instanceCount; i++) {
        // Only instances with ids at or below kRenderIdPlayerCar are collected as cars, in the
        // world's order.
        if (world->instances[i].id <= kRenderIdPlayerCar) {
            out.push_back(world->instances[i]);
        }
    }
    return out;
}

std::vector<int32_t> CarDrawTest::ScopeModels(void)
{
    std::vector<int32_t> ids;
    for (const RecordedScope &scope : g_RecordedScopes) {
        // Each recorded scope must have mode 0 and be closed; the ids come back in recording
        // order.
        EXPECT_EQ(scope.mode, 0);
        EXPECT_TRUE(scope.closed);
        ids.push_back(scope.id);
    }
    return ids;
}

std::vector<std::pair<int32_t, int32_t>> CarDrawTest::FlatParts(const std::vector<OtPacket> &packets)
{
    std::vector<std::pair<int32_t, int32_t>> parts;
    for (const OtPacket &packet : packets) {
        EXPECT_EQ(packet.code, 0x28u);
        // Each packet must carry code 0x28; red and green bytes decode to a pair of part indices,
        // so red 48 and green 72 give (1, 1).
        const uint32_t r = packet.words[0] & 0xFF, g = packet.words[0] >> 8 & 0xFF;
        parts.push_back({((int32_t)r - 16) / 32, ((int32_t)g - 32) / 40});
    }
    return parts;
}

std::vector<int32_t> CarDrawTest::Projected(int32_t model, int32_t x, int32_t y, int32_t z, bool mirrored,
                                            const GteMatrix *rotation) const
{
    // The object matrix is the camera matrix, or the camera matrix times rotation when one is
    // given, placed at (x, y, z).
    GteMatrix placed = g_RenderState.cameraMatrix;
    if (rotation != nullptr) {
        MulMatrix0(&g_RenderState.cameraMatrix, rotation, &placed);
    }
    const GteVector at = {x, y, z, 0};
    SetGteObjectMatrix(&at, &placed);
    std::vector<int32_t> out;
    for (int32_t k = 0; k < 4; k++) {
        const AssetVertex &v = m_vertices[(size_t)(4 * model + k)];
        // Mirroring negates x and z of each of the model's four vertices; the packed screen
        // position of each is returned in order.
        const GteShortVector in = {(int16_t)(mirrored ? -v.x : v.x), v.y, (int16_t)(mirrored ? -v.z : v.z), 0};
        int32_t sxy = 0, p = 0, flag = 0;
        RotTransPers(&in, &sxy, &p, &flag);
        out.push_back(sxy);
    }
    return out;
}

static std::vector<int32_t> Register(int32_t first)
{
    std::vector<int32_t> words;
    // Five consecutive control words starting at first.
    for (int32_t i = 0; i < 5; i++) {
        words.push_back(Tesk_GteCtrlRead(first + i));
    }
    return words;
}

std::vector<int32_t> LightRegister(void)
{
    return Register(kGteCtrlLight);
}
std::vector<int32_t> ColourRegister(void)
{
    return Register(kGteCtrlColor);
}
// Loads m into the slot to read its words, then puts the old words back.
static std::vector<int32_t> WordsOf(int32_t first, void (*set)(const GteMatrix *), const GteMatrix &m)
{
    // The old words are saved, m is loaded through set so its stored form can be read, and the
    // saved words are written back.
    const std::vector<int32_t> saved = Register(first);
    set(&m);
    const std::vector<int32_t> words = Register(first);
    for (int32_t i = 0; i < 5; i++) {
        Tesk_GteCtrlWrite(first + i, saved[(size_t)i]);
    }
    return words;
}
std::vector<int32_t> LightWordsOf(const GteMatrix &m)
{
    return WordsOf(kGteCtrlLight, SetLightMatrix, m);
}
std::vector<int32_t> ColourWordsOf(const GteMatrix &m)
{
    return WordsOf(kGteCtrlColor, SetColorMatrix, m);
}

// The event bytes live here at file scope so that they outlive the install call that receives
// their address.
static std::vector<uint8_t> s_zoneEvents;

void SetTrackZoneEverywhere(uint16_t kind)
{
    // The oval's events are built, then the first zone entry is overwritten to span -1000000 to
    // 1000000 with the given kind, and the next entry's first word is set to all ones.
    s_zoneEvents = TrackOvalBuild(TrackOvalSpec{}).events;
    uint8_t *zone = s_zoneEvents.data() + kTrackZoneTable;
    LeWrite32(zone, (uint32_t)-1000000);
    LeWrite32(zone + 4, 1000000);
    LeWrite16(zone + 8, kind);
    LeWrite16(zone + 10, 0);
    LeWrite32(zone + kTrackZoneSize, 0xFFFFFFFFu);
    InstallTrackEventData(s_zoneEvents.data(), s_zoneEvents.size());
}

void UseOvalTrackZones(void)
{
    s_zoneEvents = TrackOvalBuild(TrackOvalSpec{}).events;
    InstallTrackEventData(s_zoneEvents.data(), s_zoneEvents.size());
}

void ClearTrackZones(void)
{
    // The install is cleared before the buffer is emptied, so the installed pointer never refers
    // to freed bytes.
    InstallTrackEventData(nullptr, 0);
    s_zoneEvents.clear();
}

} // namespace zvtest
