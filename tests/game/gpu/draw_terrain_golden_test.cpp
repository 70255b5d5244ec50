// A 2 × 2 grid of terrain cells from the asset builder, installed by the
// track pack's terrain installer and drawn end to end on the GPU backend,
// seen from a camera 16 units above the ground looking along +z (no
// rotation; the 240-line set-up's screen distance 320 and centre (160,
// 120)). The near row passes under the camera and is rescued; the far row is
// projected by the geometry unit, its left cell cut 2 × 2 (level 1, the
// cell corners exact midpoints). Expected pixels: projected corners from
// RotTransPers, rescued corners worked by hand from the clip at depth 8 and
// the software projection, each quad filled by the console reference in
// drawing order. No crack may open along the rescued faces' shared edge.
#include "data/track_pack.h"
#include "game/draw/draw_3d.h"
#include "game/draw/draw_terrain.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/track/track_world.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"
#include "tests/game/gpu/draw_3d_reference.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/gpu/console_reference.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tools/asset_builder/terrain_builder.h"

#include <string.h>
#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr int16_t kWidth = 320, kHeight = 240;
const std::vector<uint16_t> kColours = {Pixel(31, 20, 4), Pixel(3, 12, 30), Pixel(6, 28, 9), Pixel(25, 5, 27)};

// One face over vertices first .. first + 3 on CLUT n + k, type 2 (not
// windowed, depth-cued, and with the geometry unit's fog as InitGeom leaves
// it the depth-cue factor is 0): drawn in neutral grey, the texels as they
// are, dithered as the drawing environment asks.
AssetTerrainModel OneFace(uint16_t first, uint16_t clutStep, uint8_t levelBase)
{
    AssetTerrainFace face;
    for (uint16_t k = 0; k < 4; k++) {
        face.vertices[k] = (uint16_t)(first + k);
    }
    const uint8_t uv[8] = {0, 0, 15, 0, 0, 15, 15, 15};
    memcpy(face.uv, uv, sizeof(uv));
    face.clut = (uint16_t)(kClutN + clutStep);
    face.page = kPageWord;
    face.columnBase = levelBase;
    face.rowBase = levelBase;
    return {{2, {face}}};
}

Quad Projected(const std::vector<GteShortVector> &corners, const GteVector &at)
{
    SetTransVector(&at);
    return ProjectCorners(corners.data());
}

uint32_t Word(int32_t x, int32_t y)
{
    return (uint32_t)(uint16_t)y << 16 | (uint16_t)x;
}

TEST_F(GpuTest, ATerrainGridUnderTheCameraDrawsTheExpectedVideoMemory)
{
    RefVram ref;
    ResetGoldenVram(ref, kColours);
    ASSERT_EQ(SetupDisplay240(kBackgroundR, kBackgroundG, kBackgroundB), 240);
    g_RenderState.screen = {0, 0, 319, 240};
    g_RenderState.modelDepthShift = kModelDepthShiftWorld;
    g_RenderState.courseDepthShift = kCourseDepthShift;
    g_RenderState.secondDepthShift = kCourseDepthShift;
    g_RenderState.mirrorFlag = 0;
    g_RenderState.objectFlags = 0;
    UseAuxiliaryModelTextures(0);
    GteMatrix identity{};
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 4096;
    g_RenderState.cameraMatrix = identity;
    SetRotMatrix(&identity); // the cells are placed under the loaded rotation

    // Near cells: 16 wide, z 0 .. 224 of the cell (placed at z -32); far
    // cells: 16 wide, z 0 .. 192 (placed at z 192).
    const std::vector<AssetVertex> vertices = {{0, 0, 224}, {16, 0, 224}, {0, 0, 0},  {16, 0, 0},
                                               {0, 0, 192}, {16, 0, 192}, {0, 0, 0}, {16, 0, 0}};
    const AssetBytes block =
        AssetBuildTerrain({OneFace(0, 0, 0), OneFace(0, 1, 0), OneFace(4, 2, 1), OneFace(4, 3, 0)}, vertices);
    ASSERT_EQ(InstallTerrainCellData(block.data(), block.size()), 1);
    const TerrainCellDraw cells[4] = {{-16, 16, -32, 0}, {0, 16, -32, 1}, {-16, 16, 192, 2}, {0, 16, 192, 3}};

    FrameContext &context = BeginFrame(0);
    SubmitTerrainCells(cells, 4);
    const std::vector<uint16_t> vram = DrawFrameAndRead(context, kWidth, kHeight);

    for (int32_t y = 0; y < 240; y++) {
        for (int32_t x = 0; x < 320; x++) {
            ref.put(x, y, kBackground);
        }
    }
    // Drawing order: entry 130 (the far row, mean depth (384 + 384 + 192 +
    // 192) / 16 = 72, index 2) before entry 129 (the near row, mean depth
    // (192 + 192 + 0 + 0) / 16 = 24, index 0, rescued and clamped to 1); in
    // an entry the face queued last first.
    const std::vector<GteShortVector> far = {{0, 0, 192, 0}, {16, 0, 192, 0}, {0, 0, 0, 0}, {16, 0, 0, 0}};
    RefQuad(ref, Projected(far, {0, 16, 192, 0}), Textured((uint16_t)(kClutN + 3), 128, 128, 128, true), kHeight);
    // The cut cell: columns at x 0, 8, 16 and rows at z 192, 96, 0 of the
    // cell; the cells queued row by row, drawn the other way round.
    for (int32_t n = 3; n >= 0; n--) {
        const int16_t i = (int16_t)(n & 1), j = (int16_t)(n >> 1);
        const std::vector<GteShortVector> cell = {{(int16_t)(8 * i), 0, (int16_t)(192 - 96 * j), 0},
                                                  {(int16_t)(8 * i + 8), 0, (int16_t)(192 - 96 * j), 0},
                                                  {(int16_t)(8 * i), 0, (int16_t)(96 - 96 * j), 0},
                                                  {(int16_t)(8 * i + 8), 0, (int16_t)(96 - 96 * j), 0}};
        RefQuad(ref, Projected(cell, {-16, 16, 192, 0}), Textured((uint16_t)(kClutN + 2), 128, 128, 128, true),
                kHeight);
    }
    // The near row, each face clipped at depth 8 round its perimeter: corner
    // 1, the crossing of edge 1-3, the crossing of edge 2-0, corner 0, as the
    // console quad (p0, p1, p3, p2). 320 × 16 / 192 = 26.67 and 320 × 16 /
    // 8 = 640 put corner 1 of the right face at (186, 146), its crossings at
    // (800, 760) and (160, 760), its corner 0 at (160, 146); the left face
    // has (160, 146), (160, 760), (-480, 760) and (134, 146).
    const uint32_t right[4] = {Word(186, 146), Word(800, 760), Word(160, 146), Word(160, 760)};
    const uint32_t left[4] = {Word(160, 146), Word(160, 760), Word(134, 146), Word(-480, 760)};
    RefQuad(ref, QuadFromWords(right), Textured((uint16_t)(kClutN + 1), 128, 128, 128, true), kHeight);
    RefQuad(ref, QuadFromWords(left), Textured(kClutN, 128, 128, 128, true), kHeight);
    EXPECT_TRUE(PixelsEqual(ref.rect(0, 0, kWidth, kHeight), vram, kWidth, kHeight));

    EndFrame();
    g_TerrainCellCount = 0;
    memset(g_NativeTerrainCells, 0, sizeof(g_NativeTerrainCells));
    g_RenderState.terrainCells = nullptr;
    g_RenderState.terrainVertices = nullptr;
}

} // namespace
