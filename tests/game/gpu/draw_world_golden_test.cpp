// A race frame's world drawn end to end on the GPU backend: a track runtime
// pack from the asset builder, installed by the pack installer, with three
// course objects (one ahead, one behind, one ahead in a cell the camera's
// group cannot see), the sky and the terrain of the visible cells, seen
// from a camera above the grid looking along +z; then the same frame with
// the rear-view mirror at panel top 18.
//
// The camera has no rotation, so placements are worked by hand: the
// object ahead sits 2048 units on at view depth 8192 and spans 40 pixels
// each way of (160, 160); the one behind, turned half a turn, shows in the
// mirror around (160, 36). The pack's terrain has no cell models yet, so
// terrain draws nothing; once terrain drawing lands the same checks hold
// (they compare the two frames outside the panel and look at pixels no
// ground reaches).
#include "data/model_assets.h"
#include "data/track_pack.h"
#include "game/camera/game_camera.h"
#include "game/draw/draw_world.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/track/env_script.h"
#include "game/track/environment.h"
#include "game/track/track_model.h"
#include "game/track/track_world.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/gpu/console_reference.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr int16_t kWidth = 320, kHeight = 240;
constexpr int32_t kCentre = 16 * 2048 + 1024; // the camera's cell (16, 16), at its middle
constexpr int32_t kCameraY = -256;
// The sky page (page word 24: x 512, y 256, 4-bit) and CLUT 0x798E (224, 486).
constexpr uint16_t kSkyTexel = Pixel(6, 14, 28);
// Face colours whose 5-bit store rounds as it truncates (8n + 4).
constexpr uint8_t kAhead[3] = {204, 44, 44}, kBehind[3] = {44, 204, 44}, kHidden[3] = {44, 44, 204};

void Put16(std::vector<uint8_t> &out, size_t at, uint32_t value)
{
    out[at] = (uint8_t)value;
    out[at + 1] = (uint8_t)(value >> 8);
}
void Put32(std::vector<uint8_t> &out, size_t at, uint32_t value)
{
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

// A square 2048 units a side facing -z at the model's origin, one flat face.
AssetModel SquareModel(const uint8_t colour[3])
{
    AssetModel model;
    model.vertices = {{-1024, -1024, 0}, {1024, -1024, 0}, {-1024, 1024, 0}, {1024, 1024, 0}};
    AssetBytes face(16, 0);
    for (uint32_t k = 0; k < 4; k++) {
        face[2 * k] = (uint8_t)k;
    }
    face[8] = colour[0], face[9] = colour[1], face[10] = colour[2];
    model.groups = {{0, {face}}};
    return model;
}

// Terrain: every cell empty in group 0, seen by group 0 except cell (16, 18);
// no cell models, one shared vertex.
std::vector<uint8_t> Terrain(void)
{
    std::vector<uint8_t> block(6160, 0);
    for (size_t cell = 0; cell < 1024; cell++) {
        Put16(block, 2 * cell, 0x3FF);
        Put32(block, 2048 + 4 * cell, (cell == 18 * 32 + 16) ? 0u : 1u);
    }
    Put32(block, 6144, 0);
    Put32(block, 6148, 8);
    return block;
}

std::vector<uint8_t> Placements(void)
{
    struct Object {
        int16_t model, yaw;
        int32_t x, y, z;
    };
    const Object objects[3] = {
        {0, 0, kCentre, 0, kCentre + 2048},           // ahead, cell (16, 17)
        {1, 2048, kCentre, kCameraY, kCentre - 2048}, // behind, cell (16, 15), facing back
        {2, 0, kCentre + 1000, 0, kCentre + 4096},    // ahead in cell (16, 18), not seen
    };
    std::vector<uint8_t> block(4 + 3 * 20, 0);
    Put32(block, 0, 3);
    for (size_t i = 0; i < 3; i++) {
        const size_t at = 4 + 20 * i;
        Put16(block, at, (uint16_t)objects[i].model);
        Put16(block, at + 2, (uint16_t)objects[i].yaw);
        Put32(block, at + 4, (uint32_t)objects[i].x);
        Put32(block, at + 8, (uint32_t)objects[i].y);
        Put32(block, at + 12, (uint32_t)objects[i].z);
    }
    return block;
}

void LoadSkyPage(void)
{
    const std::vector<uint16_t> page((size_t)64 * 256, 0x1111);
    RECT pageRect = {512, 256, 64, 256};
    LoadImage(&pageRect, page.data());
    std::vector<uint16_t> clut(16, 0);
    clut[1] = kSkyTexel;
    RECT clutRect = {224, 486, 16, 1};
    LoadImage(&clutRect, clut.data());
    DrawSync(0);
}

std::vector<uint16_t> DrawWorldFrame(bool mirror)
{
    FrameContext &context = BeginFrame(0);
    SetCameraRotMatrix(&g_RenderState, &g_Camera);
    g_RenderState.objectFlags = g_IsEnvironmentMode4;
    DrawSkyBackground(&g_Camera);
    DrawTerrainCells(&g_Camera);
    DrawCourseObjects();
    if (mirror) {
        DrawRearViewMirror(&g_Camera, 400);
    }
    return DrawFrameAndRead(context, kWidth, kHeight);
}

bool Inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t w, int32_t h)
{
    return x >= left && x < left + w && y >= top && y < top + h;
}

TEST_F(GpuTest, TheWorldAndItsRearViewMirrorDrawTheExpectedVideoMemory)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    RECT everything = {0, 0, 1024, 512};
    ClearImage(&everything, 8, 8, 8);
    LoadSkyPage();
    InitGeom();
    ASSERT_EQ(SetupDisplay240(kBackgroundR, kBackgroundG, kBackgroundB), 240);
    InitRenderState(kModelDepthShiftWorld);

    const std::vector<uint8_t> blocks[kTrackBuiltBlocks] = {
        TrackBuildRenderTable(), TrackBuildEnvPalette(),   TrackBuildEnvScript(),
        TrackBuildModelBank(1),  TrackBuildRoad(),
        AssetBuildCourseModels({SquareModel(kAhead), SquareModel(kBehind), SquareModel(kHidden)}),
        TrackBuildModelBank(2),  Terrain(),                Placements(),
        TrackBuildEvents(),      TrackBuildCameras(),
    };
    static TrackPackBuilt pack; // installed tables point into it
    pack = TrackPackAssemble(blocks, 0);
    ASSERT_EQ(InstallTrackRuntimeAssetPack(pack.bytes.data(), pack.bytes.size(), 88, 1), 1);
    g_RenderState.courseModels = g_NativeCourseModels;
    g_SkyRowBase = 0; // one tile row and the shaded bands

    g_Camera = GameCamera{};
    g_Camera.x = kCentre, g_Camera.y = kCameraY, g_Camera.z = kCentre;
    g_Camera.view = 0;
    g_GrandPrixMode = 1;
    g_RacePhase = 2;
    g_PlayerCarIndex = 4;
    g_MirrorMode = 0;
    g_RenderState.mirrorFlag = 0;
    ResetMirrorState();
    g_MirrorPanelY = 18;

    const std::vector<uint16_t> plain = DrawWorldFrame(false);
    const std::vector<uint16_t> mirrored = DrawWorldFrame(true);
    const auto at = [](const std::vector<uint16_t> &pixels, int32_t x, int32_t y) {
        return pixels[(size_t)y * kWidth + (size_t)x];
    };
    const uint16_t ahead = Pixel(25, 5, 5), behind = Pixel(5, 25, 5), hidden = Pixel(5, 5, 25);

    // The object ahead fills (120..199, 120..199); the sky's tile row
    // (rows 8..135) shows at (10, 20), its texel modulated by 128.
    EXPECT_EQ(at(plain, 160, 160), ahead);
    EXPECT_EQ(at(plain, 121, 121), ahead);
    EXPECT_NE(at(plain, 118, 160), ahead);
    BatchVertex tile{};
    tile.tpage = (uint16_t)(24 | kTexWordDither);
    tile.clut = 0x798E;
    tile.r = tile.g = tile.b = 128;
    tile.marker = 0xFF;
    tile.twin[0] = tile.twin[1] = 0xFF;
    EXPECT_EQ(at(plain, 10, 20), (uint16_t)(RefShade(0, tile, kSkyTexel, 10, 20) & 0x7FFF));

    // Outside the panel's frame the mirror changes nothing; the ring of the
    // frame around the panel is black; the object behind shows in the panel
    // and nowhere in the plain frame; the object in the unseen cell shows
    // nowhere.
    int32_t ringWrong = 0, outsideWrong = 0, hiddenSeen = 0, behindInPlain = 0;
    for (int32_t y = 0; y < kHeight; y++) {
        for (int32_t x = 0; x < kWidth; x++) {
            const bool inFrame = Inside(x, y, 84, 16, 152, 40);
            const bool inPanel = Inside(x, y, 86, 18, 148, 36);
            if (!inFrame) {
                outsideWrong += at(plain, x, y) != at(mirrored, x, y);
            } else if (!inPanel) {
                ringWrong += at(mirrored, x, y) != 0;
            }
            hiddenSeen += at(plain, x, y) == hidden || at(mirrored, x, y) == hidden;
            behindInPlain += at(plain, x, y) == behind;
        }
    }
    EXPECT_EQ(outsideWrong, 0);
    EXPECT_EQ(ringWrong, 0);
    EXPECT_EQ(hiddenSeen, 0);
    EXPECT_EQ(behindInPlain, 0);
    // Behind: view depth 8192 at the mirror's distance 192: 24 pixels each
    // way of (160, 36), cut to the panel's rows 18..53.
    EXPECT_EQ(at(mirrored, 160, 36), behind);
    EXPECT_EQ(at(mirrored, 137, 53), behind);
    EXPECT_NE(at(mirrored, 134, 36), behind);
    EXPECT_NE(at(plain, 160, 36), behind);

    EndFrame();
    UninstallTrackData();
    g_CourseObjects = nullptr;
    g_CourseObjectCount = 0;
    g_TerrainCellGrid = nullptr;
    g_CellVisibilityTable = nullptr;
    g_CourseModelCount = 0;
    g_RenderState.courseModels = nullptr;
    ClearModelBank(1);
    ClearModelBank(2);
    g_GrandPrixMode = 0;
    g_RacePhase = 0;
    ResetMirrorState();
}

} // namespace
