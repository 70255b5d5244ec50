// A race frame's world drawn end to end on the GPU backend: a track runtime
// pack from the asset builder, installed by the pack installer, with ground
// in every cell, three course objects (one ahead, one behind, one ahead in
// cell (16, 18), which the camera's group cannot see), the sky and the
// terrain of the visible cells, seen from a camera 256 units above the
// ground looking along +z; then the same frame with the rear-view mirror at
// panel top 18.
//
// The camera has no rotation, so placements are worked by hand in view
// units (world units × 4): the ground lies 1024 below the camera, each cell
// a flat square 8192 a side in two halves across depth, a checkerboard of
// two colours. The object ahead sits at view depth 8192, centred on the
// ground, and spans 40 pixels each way of (160, 160); the near half of its
// cell, nearer in the ordering table, covers its lower half, and the far
// half lies behind it. The one behind, turned half a turn and standing on
// the ground, shows in the mirror around (160, 36). Checked: outside the
// panel and its frame the two frames are equal, the frame's ring is black,
// the object behind shows only in the panel and the hidden one nowhere;
// ground pixels of known cells, in the main view and the panel, hold their
// cell's colour, and cell (16, 18)'s ground is not drawn.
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
#include "tools/asset_builder/terrain_builder.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <string.h>
#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr int16_t kWidth = 320, kHeight = 240;
constexpr int32_t kCentre = 16 * 2048 + 1024; // the camera's cell (16, 16), at its middle
constexpr int32_t kCameraY = -256;
// The sky page (page word 24: x 512, y 256, 4-bit) and CLUT 0x798E (224, 486).
constexpr uint16_t kSkyPage = 24, kSkyTexel = Pixel(6, 14, 28);
// The ground's CLUTs (240, 486) and (256, 486) on the same page, one colour
// each: (x + z) even cells, then odd.
constexpr uint16_t kGroundCluts[2] = {0x798F, 0x7990};
constexpr uint16_t kGroundTexels[2] = {Pixel(22, 17, 8), Pixel(9, 21, 7)};
// Face colours whose 5-bit store rounds as it truncates (8n + 4).
constexpr uint8_t kAhead[3] = {204, 44, 44}, kBehind[3] = {44, 204, 44}, kHidden[3] = {44, 44, 204};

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

// Terrain: every cell holds ground at y 0 in two flat halves, the far one
// (model z 0..4096, view units) and the near one (-4096..0), so a course
// object standing in the middle of a cell lies between them in the ordering
// table; ground in a checkerboard of two colours, (x + z) even taking the
// first. Type 3: not depth-cued, the face's CLUT + 1. Every cell is in group
// 0 and seen by group 0 except cell (16, 18). Cell (x, z)'s model is read at
// grid row 31 - z, the camera's group at row z.
std::vector<uint8_t> Terrain(void)
{
    const std::vector<AssetVertex> vertices = {{-4096, 0, 4096}, {4096, 0, 4096}, {-4096, 0, 0},
                                               {4096, 0, 0},     {-4096, 0, -4096}, {4096, 0, -4096}};
    std::vector<AssetTerrainModel> models;
    for (uint16_t clut : kGroundCluts) {
        AssetTerrainFace farHalf;
        const uint8_t uv[8] = {0, 0, 15, 0, 0, 15, 15, 15};
        memcpy(farHalf.uv, uv, sizeof(uv));
        farHalf.clut = (uint16_t)(clut - 1);
        farHalf.page = kSkyPage;
        AssetTerrainFace nearHalf = farHalf;
        const uint16_t nearCorners[4] = {2, 3, 4, 5};
        memcpy(nearHalf.vertices, nearCorners, sizeof(nearCorners));
        models.push_back({{3, {farHalf, nearHalf}}});
    }
    std::vector<uint16_t> grid(1024);
    for (size_t z = 0; z < 32; z++) {
        for (size_t x = 0; x < 32; x++) {
            grid[(31 - z) * 32 + x] = (uint16_t)((x + z) & 1);
        }
    }
    std::vector<uint8_t> block = AssetBuildTerrain(models, vertices, grid);
    for (size_t cell = 0; cell < 1024; cell++) {
        AssetPut32(block, 2048 + 4 * cell, (cell == 18 * 32 + 16) ? 0u : 1u);
    }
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
    AssetPut32(block, 0, 3);
    for (size_t i = 0; i < 3; i++) {
        const size_t at = 4 + 20 * i;
        AssetPut16(block, at, (uint16_t)objects[i].model);
        AssetPut16(block, at + 2, (uint16_t)objects[i].yaw);
        AssetPut32(block, at + 4, (uint32_t)objects[i].x);
        AssetPut32(block, at + 8, (uint32_t)objects[i].y);
        AssetPut32(block, at + 12, (uint32_t)objects[i].z);
    }
    return block;
}

// The page and the sky's and the ground's CLUTs; the uploads read their
// pixels when the queue runs, so every buffer lives until the sync.
void LoadSkyPage(void)
{
    const std::vector<uint16_t> page((size_t)64 * 256, 0x1111);
    RECT pageRect = {512, 256, 64, 256};
    LoadImage(&pageRect, page.data());
    std::vector<uint16_t> cluts[3];
    const uint16_t texels[3] = {kSkyTexel, kGroundTexels[0], kGroundTexels[1]};
    for (size_t k = 0; k < 3; k++) {
        cluts[k].assign(16, 0);
        cluts[k][1] = texels[k];
        RECT clutRect = {(int16_t)(224 + 16 * k), 486, 16, 1};
        LoadImage(&clutRect, cluts[k].data());
    }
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

    // The object ahead stands half in the ground, columns 120..199 and rows
    // 120..159 above it; the ground in front of it (its cell's near half,
    // view depth 4096..8192, rows 160..199, ordering entry 128 + 48 against
    // its 128 + 64) covers its lower half. The sky's tile row (rows
    // 8..135) shows at (10, 20), its texel modulated by 128.
    EXPECT_EQ(at(plain, 160, 150), ahead);
    EXPECT_EQ(at(plain, 121, 121), ahead);
    EXPECT_NE(at(plain, 118, 140), ahead);
    BatchVertex tile{};
    tile.tpage = (uint16_t)(kSkyPage | kTexWordDither);
    tile.clut = 0x798E;
    tile.r = tile.g = tile.b = 128;
    tile.marker = 0xFF;
    tile.twin[0] = tile.twin[1] = 0xFF;
    EXPECT_EQ(at(plain, 10, 20), (uint16_t)(RefShade(0, tile, kSkyTexel, 10, 20) & 0x7FFF));

    // The ground at y 0, 1024 view units below the camera: row y shows view
    // depth 320 × 1024 / (y - 120), column x view x (x - 160) × depth / 320;
    // in the mirror (distance 192, centre (160, 36)) 192 × 1024 / (y - 36)
    // behind. Cells run 8192 view units, cell (16, 16) centred on the
    // camera. A ground pixel is its colour modulated by 128. The mirror
    // scans the camera's own heading, so behind it lists only the cells
    // within one and a half cells, row 15, whose far halves (depth 8192..
    // 12288) reach the panel's rows 52..53.
    const auto ground = [&tile](int32_t parity, int32_t x, int32_t y) {
        BatchVertex face = tile;
        face.clut = kGroundCluts[parity];
        return (uint16_t)(RefShade(0, face, kGroundTexels[parity], x, y) & 0x7FFF);
    };
    const struct {
        int32_t x, y, parity;
        bool mirror;
    } groundPixels[] = {
        {160, 180, 1, false}, // depth 5461, x 0: cell (16, 17), over the object's lower half
        {100, 150, 1, false}, // depth 10923, x -2048: cell (16, 17)
        {10, 150, 0, false},  // depth 10923, x -5120: cell (15, 17)
        {40, 141, 1, false},  // depth 15604, x -5851: cell (15, 18)
        {110, 53, 1, true},   // depth 11565 behind, x ±3012: cell (16, 15) beside the object behind
        {88, 53, 0, true},    // depth 11565 behind, x ±4337: cell (15, 15) or (17, 15)
    };
    for (const auto &p : groundPixels) {
        EXPECT_EQ(at(p.mirror ? mirrored : plain, p.x, p.y), ground(p.parity, p.x, p.y)) << p.x << ", " << p.y;
    }
    // Depth 15604, x -2926: cell (16, 18), which the camera's group does not
    // see, between the ground of (16, 17) below and (15, 18) beside it.
    EXPECT_NE(at(plain, 100, 141), ground(0, 100, 141));
    EXPECT_NE(at(plain, 100, 141), ground(1, 100, 141));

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
