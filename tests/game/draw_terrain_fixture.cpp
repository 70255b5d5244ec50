/*
 * Test fixture for terrain drawing. SetUp gives the 3D fixture's camera an identity rotation (4096
 * on the diagonal) and the world's model depth shift. Install builds a terrain block and passes it
 * to the track-pack installer. Draw submits cells into a cleared capture and returns the packets.
 * Corners and QuadWords build the expected screen positions and GP0 words for tests to compare
 * against. TearDown resets the draw limits, cell count, native cells and geometry state, then the
 * base fixture, in reverse order of SetUp.
 */
#include "tests/game/draw_terrain_fixture.h"

#include "data/track_pack.h"
#include "game/render/render_state.h"
#include "game/track/track_world.h"
#include "modern/modern.h"

#include <gtest/gtest.h>

#include <string.h>

namespace zvtest {

void DrawTerrainTest::SetUp()
{
    Draw3dTest::SetUp();
    // Saved so TearDown can restore it after tests install their own blocks.
    m_savedCellCount = g_TerrainCellCount;
    g_RenderState.modelDepthShift = kModelDepthShiftWorld;
    GteMatrix identity{};
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 4096;
    g_RenderState.cameraMatrix = identity;
    ModernSetDrawLimitsForTests(0, 0);
}

void DrawTerrainTest::TearDown()
{
    ModernSetDrawLimitsForTests(-1, -1);
    g_TerrainCellCount = m_savedCellCount;
    memset(g_NativeTerrainCells, 0, sizeof(g_NativeTerrainCells));
    Tesk_GteResetForTests(); // fog and far colour back as a process starts
    Draw3dTest::TearDown();
}

void DrawTerrainTest::Install(const std::vector<AssetTerrainModel> &models, const std::vector<AssetVertex> &vertices)
{
    m_block = AssetBuildTerrain(models, vertices);
    // The installer must return 1. An ASSERT failure here returns only from Install, so callers
    // should not expect the test to stop.
    ASSERT_EQ(InstallTerrainCellData(m_block.data(), m_block.size()), 1);
}

void DrawTerrainTest::InstallFace(uint16_t type, const AssetTerrainFace &face, const std::vector<AssetVertex> &vertices)
{
    // The nested braces make one model of this type holding only this face.
    Install({{{type, {face}}}}, vertices);
}

std::vector<OtPacket> DrawTerrainTest::Draw(const std::vector<TerrainCellDraw> &cells)
{
    // The context is chosen and the capture cleared first, so Packets returns only what these
    // cells emitted.
    UseContext(1);
    ClearRecordedCapture();
    SubmitTerrainCells(cells.data(), (int32_t)cells.size());
    return Packets();
}

std::vector<uint32_t> DrawTerrainTest::Corners(const TerrainCellDraw &cell, const std::vector<AssetVertex> &vertices)
{
    GteVector t{};
    // With the cell's position as the translation, Project gives each vertex's screen word for
    // that cell.
    t.x = cell.x, t.y = cell.y, t.z = cell.z;
    SetTransVector(&t);
    std::vector<uint32_t> out;
    for (const AssetVertex &v : vertices) {
        out.push_back(Project({v.x, v.y, v.z, 0}));
    }
    return out;
}

std::vector<uint32_t> DrawTerrainTest::QuadWords(const uint8_t colour[3], const std::vector<uint32_t> &xy,
                                                 const uint8_t uv[8], uint16_t clut, uint16_t page)
{
    // The clut rides in the first uv word and the page in the second; the last two carry zero.
    return {Colour(0x2C, colour[0], colour[1], colour[2]),
            xy[0],
            UvClut(uv[0], uv[1], clut),
            xy[1],
            UvClut(uv[2], uv[3], page),
            xy[2],
            UvClut(uv[4], uv[5], 0),
            xy[3],
            UvClut(uv[6], uv[7], 0)};
}

std::vector<RecordedFace> DrawTerrainTest::CapturedFaces(void)
{
    std::vector<RecordedFace> out;
    for (const RecordedScope &scope : g_RecordedScopes) {
        EXPECT_TRUE(scope.closed);
        EXPECT_EQ(scope.mode, 2);
        out.insert(out.end(), scope.faces.begin(), scope.faces.end());
    }
    return out;
}

std::vector<AssetVertex> TerrainSquare(int32_t cx, int32_t cy, int32_t s, bool reversed)
{
    const int32_t xs[4] = {cx - s, cx + s, cx - s, cx + s};
    const int32_t ys[4] = {cy - s, cy - s, cy + s, cy + s};
    std::vector<AssetVertex> out;
    for (int32_t k = 0; k < 4; k++) {
        // k ^ 1 swaps corners 0 and 1, and 2 and 3. With s = 1 at the origin, corner 0 becomes (1,
        // -1) instead of (-1, -1), which reverses the winding.
        const int32_t c = reversed ? k ^ 1 : k;
        out.push_back({(int16_t)xs[c], (int16_t)ys[c], 0});
    }
    return out;
}

std::vector<AssetVertex> GroundQuad(int32_t x0, int32_t x1, int32_t zNear, int32_t zFar)
{
    // The far pair comes first, matching corners 0 and 1.
    return {{(int16_t)x0, 20, (int16_t)zFar},
            {(int16_t)x1, 20, (int16_t)zFar},
            {(int16_t)x0, 20, (int16_t)zNear},
            {(int16_t)x1, 20, (int16_t)zNear}};
}

} // namespace zvtest
