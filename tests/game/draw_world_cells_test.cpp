// The visible-cell scan on a synthetic grid, the scan table and its
// reflections, the marked-cell test and the terrain drawers' ranges.
// Expected view positions are worked by hand with an identity camera
// matrix: a cell's view offset is its centre minus the camera, times 4.
#include "game/camera/game_camera.h"
#include "game/data/game_data.h"
#include "game/draw/draw_terrain_standin.h"
#include "game/draw/draw_world.h"
#include "game/render/render_state.h"
#include "game/track/track_world.h"
#include "game/track/visible_cells.h"

#include <gtest/gtest.h>

#include <math.h>
#include <set>
#include <stdint.h>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

class VisibleCellsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedState = g_RenderState;
        m_savedCamera = g_Camera;
        m_savedGrid = g_TerrainCellGrid;
        m_savedVisibility = g_CellVisibilityTable;
        m_grid.assign(2048, 0);
        m_visibility.assign(4096, 0);
        // Every cell empty (0x3FF) in group 0 unless a test says otherwise.
        for (int32_t cell = 0; cell < 1024; cell++) {
            SetGrid(cell / 32, cell % 32, 0x3FF);
        }
        g_TerrainCellGrid = m_grid.data();
        g_CellVisibilityTable = m_visibility.data();
        g_VisibleCellMask = g_MainVisibleCellMask;
        g_VisibleCellList = g_MainVisibleCellList;
        GteMatrix identity{};
        identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 4096;
        g_RenderState.cameraMatrix = identity;
        g_RenderState.mirrorFlag = 0;
        g_Camera = GameCamera{};
    }
    void TearDown() override
    {
        g_RenderState = m_savedState;
        g_Camera = m_savedCamera;
        g_TerrainCellGrid = m_savedGrid;
        g_CellVisibilityTable = m_savedVisibility;
        g_VisibleCellMask = nullptr;
        g_VisibleCellList = nullptr;
    }
    // Grid word at row, column (little-endian u16).
    void SetGrid(int32_t row, int32_t column, uint32_t word)
    {
        m_grid[(size_t)(row * 32 + column) * 2] = (uint8_t)word;
        m_grid[(size_t)(row * 32 + column) * 2 + 1] = (uint8_t)(word >> 8);
    }
    void SetVisibility(int32_t z, int32_t x, uint32_t mask)
    {
        for (int32_t b = 0; b < 4; b++) {
            m_visibility[(size_t)(z * 32 + x) * 4 + (size_t)b] = (uint8_t)(mask >> (8 * b));
        }
    }
    void SetAllVisibility(uint32_t mask)
    {
        for (int32_t z = 0; z < 32; z++) {
            for (int32_t x = 0; x < 32; x++) {
                SetVisibility(z, x, mask);
            }
        }
    }
    static void Scramble(void)
    {
        for (uint32_t &row : g_MainVisibleCellMask) {
            row = 0xA5A5A5A5u;
        }
        for (TerrainCellDraw &cell : g_MainVisibleCellList) {
            cell = {1, 2, 3, 4};
        }
    }
    static bool Marked(int32_t x, int32_t z)
    {
        return ((g_MainVisibleCellMask[z] >> x) & 1u) != 0;
    }
    static int32_t MarkedCount(void)
    {
        int32_t count = 0;
        for (uint32_t row : g_MainVisibleCellMask) {
            count += __builtin_popcount(row);
        }
        return count;
    }

    std::vector<uint8_t> m_grid, m_visibility;

private:
    RenderState m_savedState;
    GameCamera m_savedCamera;
    const uint8_t *m_savedGrid = nullptr;
    const uint8_t *m_savedVisibility = nullptr;
};

TEST_F(VisibleCellsTest, HiddenCameraCellSeesNothing)
{
    SetAllVisibility(0xFFFFFFFFu);
    SetGrid(10, 10, 0x8000 | 0x3FF);
    g_Camera.x = 10 * 2048 + 5;
    g_Camera.z = 10 * 2048 + 5;
    Scramble();
    BuildVisibleCells(&g_Camera, -100000, 100000);
    EXPECT_EQ(MarkedCount(), 0);
    for (const TerrainCellDraw &cell : g_MainVisibleCellList) {
        EXPECT_EQ(cell.model, kNone);
    }
}

// The camera in cell (10, 20), heading sector 0 (along +z), group 5.
// Scan entries 0..4 are (0, 0), (0, 1), (0, -1), (0, 2), (0, 3): the cell
// itself has a model, (0, 1) is seen by group 3 only, (0, -1) has none
// (0x3FF), (0, 2) has one in range (its word's high bits are not part of
// the model) and (0, 3) one beyond the far depth.
TEST_F(VisibleCellsTest, GroupsModelsDepthsAndGaps)
{
    const int32_t cx = 10, cz = 20;
    SetGrid(cz, cx, 5u << 10 | 0x3FF); // the camera's own word: group 5, read at row z
    // Models are read at row 31 - z.
    SetGrid(31 - 20, 10, 0x011);
    SetGrid(31 - 21, 10, 0x022);
    SetGrid(31 - 22, 10, 0x073F);
    SetGrid(31 - 23, 10, 0x044);
    SetAllVisibility(1u << 5);
    SetVisibility(21, 10, 1u << 3);
    g_Camera.x = cx * 2048 + 1000;
    g_Camera.y = -50;
    g_Camera.z = cz * 2048 + 24;
    g_Camera.yaw = 100;
    Scramble();
    const int32_t far = (23 * 2048 + 1024 - g_Camera.z) * 4 - 1; // cell (10, 23) lies just beyond
    BuildVisibleCells(&g_Camera, -12288, far);

    EXPECT_TRUE(Marked(10, 20));
    EXPECT_FALSE(Marked(10, 21)); // another group's cell
    EXPECT_TRUE(Marked(10, 19));  // marked although it has no model
    EXPECT_TRUE(Marked(10, 22));
    EXPECT_TRUE(Marked(10, 23));  // marked although beyond the far depth
    const TerrainCellDraw own = g_MainVisibleCellList[0];
    EXPECT_EQ(own.x, 96);  // (1024 - 1000) x 4
    EXPECT_EQ(own.y, 200); // 50 x 4
    EXPECT_EQ(own.z, 4000); // (1024 - 24) x 4
    EXPECT_EQ(own.model, 0x011u);
    EXPECT_EQ(g_MainVisibleCellList[1].model, kNone);
    EXPECT_EQ(g_MainVisibleCellList[2].model, kNone);
    EXPECT_EQ(g_MainVisibleCellList[3].model, 0x33Fu); // the gaps before it stay
    EXPECT_EQ(g_MainVisibleCellList[3].z, 20384);    // (2 x 2048 + 1000) x 4
    EXPECT_EQ(g_MainVisibleCellList[4].model, kNone);
    EXPECT_EQ(g_MainVisibleCellList[5].model, kNone);
}

TEST_F(VisibleCellsTest, NegativeCameraXIsTakenAs16Bits)
{
    SetAllVisibility(1u);
    // -65536 + 5 × 2048 + 100 is 5 × 2048 + 100 as u16: column 5.
    g_Camera.x = -65536 + 5 * 2048 + 100;
    g_Camera.z = 7 * 2048;
    SetGrid(31 - 7, 5, 0x007);
    BuildVisibleCells(&g_Camera, -100000, 100000);
    EXPECT_TRUE(Marked(5, 7));
    EXPECT_EQ(g_MainVisibleCellList[0].model, 0x007u);
    EXPECT_EQ(g_MainVisibleCellList[0].x, (1024 - 100) * 4);
}

TEST_F(VisibleCellsTest, MissingTablesClearAndStop)
{
    Scramble();
    g_CellVisibilityTable = nullptr;
    BuildVisibleCells(&g_Camera, -100000, 100000);
    EXPECT_EQ(MarkedCount(), 0);
    EXPECT_EQ(g_MainVisibleCellList[63].model, kNone);
}

// Entries 1 and 63 of each reflection, from the table's rows for sectors
// 0 ((0, 1), (5, 7)), 1 ((0, 1), (6, 6)), 7 ((1, 0), (6, 6)) and 8
// ((1, 0), (7, -5)).
TEST(CellScan, SectorsReflectTheTable)
{
    struct Row {
        int32_t sector, mirror;
        int32_t dx1, dz1, dx63, dz63;
    };
    const Row rows[] = {
        {0, 0, 0, 1, 5, 7},     {0, 1, 0, 1, 5, 7},     {7, 0, 1, 0, 6, 6},    {7, 1, 1, 0, 6, 6},
        {8, 0, 1, 0, 7, 5},     {8, 1, 1, 0, 7, 5},     {9, 0, 1, 0, 6, -6},   {9, 1, 1, 0, 6, -6},
        {16, 0, 0, -1, -5, -7}, {16, 1, 0, -1, -5, -7}, {24, 0, -1, 0, -7, -5}, {24, 1, 1, 0, 7, 5},
        {31, 0, 0, 1, -6, 6},   {31, 1, 0, -1, 6, -6},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "sector " << row.sector << " mirror " << row.mirror);
        int32_t dx = 99, dz = 99;
        GetVisibleCellScanOffset(row.sector, 1, row.mirror, &dx, &dz);
        EXPECT_EQ(dx, row.dx1);
        EXPECT_EQ(dz, row.dz1);
        GetVisibleCellScanOffset(row.sector, 63, row.mirror, &dx, &dz);
        EXPECT_EQ(dx, row.dx63);
        EXPECT_EQ(dz, row.dz63);
    }
    for (int32_t entry : {64, 1000, -1}) {
        int32_t dx = 99, dz = 99;
        GetVisibleCellScanOffset(5, entry, 0, &dx, &dz);
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dz, 0);
    }
}

TEST(CellScan, TableHoldsDistinctCellsInRangeAndCone)
{
    const int8_t first[13][2] = {{0, 0}, {0, 1}, {0, -1}, {0, 2}, {0, 3}, {0, 4}, {0, 5},
                                 {0, 6}, {0, 7}, {1, 0}, {-1, 0}, {1, 1}, {-1, 1}};
    for (int32_t i = 0; i < 13; i++) {
        EXPECT_EQ(g_CellScanOffsets[0][i][0], first[i][0]) << i;
        EXPECT_EQ(g_CellScanOffsets[0][i][1], first[i][1]) << i;
    }
    for (int32_t k = 0; k < kCellScanSectors; k++) {
        SCOPED_TRACE(k);
        const double heading = k * 128 * 2.0 * M_PI / 4096.0;
        std::set<std::pair<int32_t, int32_t>> seen;
        for (int32_t i = 0; i < kCellScanEntries; i++) {
            const int32_t dx = g_CellScanOffsets[k][i][0], dz = g_CellScanOffsets[k][i][1];
            EXPECT_TRUE(seen.insert({dx, dz}).second) << "entry " << i << " repeats";
            EXPECT_LE(abs(dx), 7);
            EXPECT_LE(abs(dz), 7);
            const double distance = sqrt((double)(dx * dx + dz * dz));
            if (distance <= 1.5) {
                continue;
            }
            const double cosine = (dx * sin(heading) + dz * cos(heading)) / distance;
            EXPECT_GE(cosine, cos(50.0 * M_PI / 180.0) - 1e-9) << "entry " << i << " outside the cone";
        }
        EXPECT_EQ(g_CellScanOffsets[k][0][0], 0);
        EXPECT_EQ(g_CellScanOffsets[k][0][1], 0);
    }
}

TEST(TrackCell, MarkedCellOfAWorldPoint)
{
    uint32_t *saved = g_VisibleCellMask;
    uint32_t mask[32] = {};
    g_VisibleCellMask = mask;
    struct Row {
        int32_t x, z;
        uint32_t row0;
        int32_t visible;
    };
    const Row rows[] = {
        {-1025, 0, 1u, 0},         // x + 1024 below 0
        {-1024, 0, 1u, 1},         // column 0
        {-1024, 0, 1u << 31, 0},
        {64511, 0, 1u << 31, 1},   // x + 1024 = 65535: column 31
        {64511, 0, 1u, 0},
        {64512, 0, 0xFFFFFFFFu, 0}, // x + 1024 = 65536: off the grid
        {1023, -1024, 1u, 1},
        {1024, 0, 1u, 0},          // column 1
        {0, 64512, 0xFFFFFFFFu, 0},
    };
    for (const Row &row : rows) {
        mask[0] = row.row0;
        EXPECT_EQ(TrackCellVisible(row.x, row.z), row.visible) << row.x << ", " << row.z;
    }
    g_VisibleCellMask = saved;
}

// Heading sector 16 scans (0, -2) third: the cell two rows behind the
// camera's lies 16384 view units behind it, inside the wide range only.
TEST_F(VisibleCellsTest, TerrainDrawersHandTheirRangeToTheTerrain)
{
    SetAllVisibility(1u);
    SetGrid(31 - 14, 16, 0x009);
    g_Camera.x = 16 * 2048 + 1024;
    g_Camera.z = 16 * 2048 + 1024;
    g_Camera.yaw = 2048;
    const int32_t before = g_TerrainStandInCalls;
    DrawTerrainCells(&g_Camera);
    ASSERT_EQ(g_TerrainStandInCalls, before + 1);
    EXPECT_EQ(g_TerrainStandInLast.cells, g_MainVisibleCellList);
    EXPECT_EQ(g_TerrainStandInLast.count, 64);
    EXPECT_EQ(g_TerrainStandInLast.list[3].model, kNone);
    DrawTerrainCellsWide(&g_Camera);
    EXPECT_EQ(g_TerrainStandInLast.list[3].model, 0x009u);
    EXPECT_EQ(g_TerrainStandInLast.list[3].z, -16384);
    DrawTerrainCellsInRange(&g_Camera, -16383, 0);
    EXPECT_EQ(g_TerrainStandInLast.list[3].model, kNone);
    DrawTerrainCellsInRange(&g_Camera, -16384, -16384);
    EXPECT_EQ(g_TerrainStandInLast.list[3].model, 0x009u);
}

} // namespace
