// Readers and writers of the track pack's course object, road and terrain
// blocks: round trips against bytes worked out by hand, and the rules at
// their boundaries.
#include "data/le_read.h"
#include "data/track_pack.h"
#include "game/render/render_state.h"
#include "game/track/track_points.h"
#include "game/track/track_world.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// One row of a rules table. mutate edits a freshly built block in place, and valid is the exact
// value the opener must return for it: 1 for accepted, 0 for refused. A table can then pin both a
// rule and the nearest value that must still pass.
struct BlockCase {
    const char *name;
    std::function<void(Bytes &)> mutate;
    int valid;
};

// --- Course object table -------------------------------------------------

TEST(TrackPlacements, TheBuiltTableReadsBack)
{
    // The built table is 44 bytes: a 4-byte count of 2, then two 20-byte entries. The 2 passed to
    // PlacementsOpen is the number of models, and each entry's model field must stay below it.
    Bytes block = TrackBuildPlacements();
    PlacementView view;
    ASSERT_EQ(PlacementsOpen(block.data(), block.size(), 2, &view), 1);
    EXPECT_EQ(view.count, 2u);
    CourseObjectEntry e;
    ASSERT_EQ(PlacementRead(&view, 0, &e), 1);
    EXPECT_EQ(e.model, 1);
    EXPECT_EQ(e.yaw, 1024);
    EXPECT_EQ(e.x, 100);
    EXPECT_EQ(e.y, -20);
    EXPECT_EQ(e.z, 300);
    EXPECT_EQ(e.flags, 1u);
    ASSERT_EQ(PlacementRead(&view, 1, &e), 1);
    // Entry 1 is built with model -1, read back as a signed value, and with 15, the largest flags
    // value accepted.
    EXPECT_EQ(e.model, -1);
    EXPECT_EQ(e.flags, 15u);
    // Index 2 equals the entry count, so the read returns 0.
    EXPECT_EQ(PlacementRead(&view, 2, &e), 0);
}

TEST(TrackPlacements, Rules)
{
    // Entry 0 starts at byte 4, so its model sits at 4 and its flags word at 20..23. Byte 21 is
    // its byte 17, which must stay zero. For the wrap case, 0xCCCCCCCD × 20 wraps to 4 in 32 bits,
    // so a 32-bit check of 4 + count × 20 would see 8 bytes and pass; the case expects a refusal.
    // A count of 0 is legal here, even in a 4-byte block.
    const BlockCase k_Cases[] = {
        {"as built", [](Bytes &) {}, 1},
        {"model -1 with flags 15", [](Bytes &b) { LeWrite16(&b[4], 0xFFFF); LeWrite32(&b[20], 15); }, 1},
        {"flags 16", [](Bytes &b) { LeWrite32(&b[20], 16); }, 0},
        {"reserved byte 17 set", [](Bytes &b) { b[21] = 1; }, 0},
        {"model equal to the count", [](Bytes &b) { LeWrite16(&b[4], 2); }, 0},
        {"model -2", [](Bytes &b) { LeWrite16(&b[4], 0xFFFE); }, 0},
        {"count 3 in room for 2", [](Bytes &b) { LeWrite32(&b[0], 3); }, 0},
        {"count 0", [](Bytes &b) { LeWrite32(&b[0], 0); }, 1},
        {"count whose product wraps 32 bits", [](Bytes &b) { LeWrite32(&b[0], 0xCCCCCCCD); }, 0},
        {"3 bytes", [](Bytes &b) { b.resize(3); }, 0},
        {"4 bytes of count 0", [](Bytes &b) { b.resize(4); LeWrite32(&b[0], 0); }, 1},
    };
    for (const BlockCase &c : k_Cases) {
        // Every case starts from a newly built block, so one case's edit never leaks into the
        // next.
        Bytes block = TrackBuildPlacements();
        c.mutate(block);
        PlacementView view;
        EXPECT_EQ(PlacementsOpen(block.data(), block.size(), 2, &view), c.valid) << c.name;
    }
}

TEST(TrackPlacements, WriteStoresTheEntryAndClearsTheReservedBytes)
{
    Bytes block = TrackBuildPlacements();
    block[21] = 0; // entry 0's flags are 1: bytes 20..23 = 01 00 00 00
    // In order: model, yaw, x, y, z, flags. Model 0 and flags 9 stay inside the limits of a
    // two-model table.
    CourseObjectEntry e = {0, 0x0800, -1, 0x12345678, -300, 9};
    ASSERT_EQ(PlacementWrite(block.data(), block.size(), 2, 1, &e), 1);
    // All fields are little-endian. Model is 00 00 and yaw 0x0800 is 00 08. x = -1 is FF FF FF FF
    // and y is 78 56 34 12. z = -300 = 0xFFFFFED4 is D4 FE FF FF. Flags 9 is 09, followed by three
    // zero bytes.
    const uint8_t k_Entry[20] = {0x00, 0x00, 0x00, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x56,
                                 0x34, 0x12, 0xD4, 0xFE, 0xFF, 0xFF, 0x09, 0x00, 0x00, 0x00};
    // Entry 1 fills bytes 24..43, the last 20 bytes of the block.
    EXPECT_EQ(Bytes(block.begin() + 24, block.begin() + 44), Bytes(k_Entry, k_Entry + 20));
    PlacementView view;
    ASSERT_EQ(PlacementsOpen(block.data(), block.size(), 2, &view), 1);
    CourseObjectEntry back;
    ASSERT_EQ(PlacementRead(&view, 1, &back), 1);
    EXPECT_EQ(back.model, 0);
    EXPECT_EQ(back.yaw, 0x0800);
    EXPECT_EQ(back.y, 0x12345678);
    EXPECT_EQ(back.z, -300);
    EXPECT_EQ(back.flags, 9u);

    // Refused: flags 16, a model past the count, an index past the table,
    // and any write into a table of no entries; none of them writes.
    Bytes before = block;
    CourseObjectEntry badFlags = e;
    badFlags.flags = 16;
    EXPECT_EQ(PlacementWrite(block.data(), block.size(), 2, 0, &badFlags), 0);
    CourseObjectEntry badModel = e;
    badModel.model = 2;
    EXPECT_EQ(PlacementWrite(block.data(), block.size(), 2, 0, &badModel), 0);
    EXPECT_EQ(PlacementWrite(block.data(), block.size(), 2, 2, &e), 0);
    // Each refusal is tried on a block already checked, so equality with the copy shows that no
    // refused write touches a byte.
    EXPECT_EQ(block, before);
    // A zero count makes any index lie past the end, so the write is refused even though such a
    // block opens.
    Bytes empty(4, 0);
    EXPECT_EQ(PlacementWrite(empty.data(), empty.size(), 2, 0, &e), 0);
}

// --- Road ----------------------------------------------------------------

TEST(TrackRoad, TheBuiltRoadReadsBack)
{
    // The built road is 112 bytes: a 4-byte count, four 24-byte points ending at byte 100, then
    // one 12-byte arc centre at 100..111. view.length is the sum of every point's segment length.
    Bytes block = TrackBuildRoad();
    RoadView view;
    ASSERT_EQ(RoadOpen(block.data(), block.size(), &view), 1);
    EXPECT_EQ(view.pointCount, 4u);
    EXPECT_EQ(view.arcCount, 1u); // (112 - 4 - 96) / 12
    EXPECT_EQ(view.length, 5000);
    TrackPoint p;
    ASSERT_EQ(RoadRead(&view, 3, &p), 1);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.z, -1000);
    EXPECT_EQ(p.y, -30);
    EXPECT_EQ(p.heading, 3072);
    EXPECT_EQ(p.grade, 12);
    EXPECT_EQ(p.bank, 3);
    EXPECT_EQ(p.negativeWidth, 400);
    EXPECT_EQ(p.positiveWidth, 420);
    EXPECT_EQ(p.flags, 2);
    EXPECT_EQ(p.segmentLength, 1500);
    // Points run 0..3 and arcs 0..0; one past either end reads nothing.
    EXPECT_EQ(RoadRead(&view, 4, &p), 0);
    TrackArcCenter arc;
    ASSERT_EQ(RoadArcRead(&view, 0, &arc), 1);
    EXPECT_EQ(arc.x, 500);
    EXPECT_EQ(arc.z, -500);
    EXPECT_EQ(RoadArcRead(&view, 1, &arc), 0);
}

// A road of n points of the given lengths, all straight, no arcs.
static Bytes StraightRoad(const std::vector<int16_t> &lengths)
{
    // Only the count and each point's length at offset 22 are written, and every other field stays
    // zero. No bytes follow the points, so RoadOpen finds no arc.
    Bytes block(4 + 24 * lengths.size(), 0);
    LeWrite32(block.data(), (uint32_t)lengths.size());
    for (size_t i = 0; i < lengths.size(); i++) {
        LeWrite16(block.data() + 4 + 24 * i + 22, (uint16_t)lengths[i]);
    }
    return block;
}

TEST(TrackRoad, TheLapMayAddUpTo0x7FFEFF)
{
    // 255 x 32767 + 32766 = 8,388,351 = 0x7FFEFF: accepted; one unit more
    // (the last length 32767) is refused.
    std::vector<int16_t> lengths(256, 32767);
    lengths[255] = 32766;
    Bytes block = StraightRoad(lengths);
    RoadView view;
    ASSERT_EQ(RoadOpen(block.data(), block.size(), &view), 1);
    EXPECT_EQ(view.length, 0x7FFEFF);
    // The total becomes 0x7FFF00, one past the limit, so the whole road is refused at open.
    lengths[255] = 32767;
    Bytes over = StraightRoad(lengths);
    EXPECT_EQ(RoadOpen(over.data(), over.size(), &view), 0);
    // A write that would bring the total one over is refused and writes nothing.
    TrackPoint p;
    // Point 0 decoded from byte 4 is a valid straight point. It differs from point 255 only in
    // segment length, so the writes below change nothing else.
    TrackPointDecode(block.data() + 4, &p);
    p.segmentLength = 32767;
    Bytes before = block;
    EXPECT_EQ(RoadWrite(block.data(), block.size(), 0, &p), 1); // replaces 32767 by 32767
    EXPECT_EQ(block, before);
    Bytes second = block;
    p.segmentLength = 32767;
    // Point 255 holds 32766, so writing 32767 there would bring the total to 0x7FFF00. The write
    // is refused and second stays byte-equal to before.
    EXPECT_EQ(RoadWrite(second.data(), second.size(), 255, &p), 0); // 32766 -> 32767
    EXPECT_EQ(second, before);
}

// Flags are at offset 20 of a point and length at 22. The low four bits give the kind; the bits
// from 4 up name the arc, so 0x0011 is kind 1 naming arc 1 when only arc 0 exists. Bit 15 and the
// arc index are checked only for arc kinds, so a straight point may carry either. 0x0AAAAAAB × 24
// wraps to 8, which would seem to fit. Cutting to 111 bytes leaves 11 bytes, less than one arc,
// while point 1 still names arc 0. A count of 0 is refused here.
TEST(TrackRoad, Rules)
{
    // Point 1 is the outward arc of centre 0 (flags at 4 + 24 + 20 = 48,
    // length at 50).
    const BlockCase k_Cases[] = {
        {"as built", [](Bytes &) {}, 1},
        {"kind 3", [](Bytes &b) { LeWrite16(&b[48], 3); }, 0},
        {"length 0", [](Bytes &b) { LeWrite16(&b[50], 0); }, 0},
        {"length -1", [](Bytes &b) { LeWrite16(&b[50], 0xFFFF); }, 0},
        {"arc index equal to the count", [](Bytes &b) { LeWrite16(&b[48], 0x0011); }, 0},
        {"arc with bit 15 set", [](Bytes &b) { LeWrite16(&b[48], 0x8001); }, 0},
        {"straight with bit 15 set", [](Bytes &b) { LeWrite16(&b[24], 0x8000); }, 1},
        {"straight naming a missing arc", [](Bytes &b) { LeWrite16(&b[24], 0x0050); }, 1},
        {"no arc room left", [](Bytes &b) { b.resize(111); }, 0},
        {"count 0", [](Bytes &b) { LeWrite32(&b[0], 0); }, 0},
        {"count 5 in room for 4", [](Bytes &b) { LeWrite32(&b[0], 5); }, 0},
        {"count whose product wraps 32 bits", [](Bytes &b) { LeWrite32(&b[0], 0x0AAAAAAB); }, 0},
        {"3 bytes", [](Bytes &b) { b.resize(3); }, 0},
    };
    for (const BlockCase &c : k_Cases) {
        Bytes block = TrackBuildRoad();
        c.mutate(block);
        RoadView view;
        EXPECT_EQ(RoadOpen(block.data(), block.size(), &view), c.valid) << c.name;
    }
}

TEST(TrackRoad, WritesRoundTrip)
{
    Bytes block = TrackBuildRoad();
    // Flags 0x0001 make point 2 an arc on centre 0, the only arc. Its length of 900 replaces the
    // built 1000.
    TrackPoint p = {-70000, 123456, -5, 2048, 64, -2, 300, 310, 0x0001, 900};
    ASSERT_EQ(RoadWrite(block.data(), block.size(), 2, &p), 1);
    // Point 2 starts at 4 + 48 = 52: x = -70000 = 0xFFFEEE90.
    EXPECT_EQ(block[52], 0x90);
    EXPECT_EQ(block[53], 0xEE);
    EXPECT_EQ(block[54], 0xFE);
    EXPECT_EQ(block[55], 0xFF);
    RoadView view;
    ASSERT_EQ(RoadOpen(block.data(), block.size(), &view), 1);
    EXPECT_EQ(view.length, 4900); // 5000 - 1000 + 900
    TrackPoint back;
    ASSERT_EQ(RoadRead(&view, 2, &back), 1);
    EXPECT_EQ(back.x, p.x);
    EXPECT_EQ(back.z, p.z);
    EXPECT_EQ(back.heading, p.heading);
    EXPECT_EQ(back.positiveWidth, p.positiveWidth);
    EXPECT_EQ(back.flags, p.flags);
    EXPECT_EQ(back.segmentLength, p.segmentLength);
    // Refused: kind 3, arc 1 of 1, a point past the end.
    Bytes before = block;
    TrackPoint bad = p;
    // Kind 3 is refused as it is at open. 0x0011 names arc 1 of a single arc. Index 4 equals the
    // point count.
    bad.flags = 3;
    EXPECT_EQ(RoadWrite(block.data(), block.size(), 2, &bad), 0);
    bad.flags = 0x0011;
    EXPECT_EQ(RoadWrite(block.data(), block.size(), 2, &bad), 0);
    EXPECT_EQ(RoadWrite(block.data(), block.size(), 4, &p), 0);
    EXPECT_EQ(block, before);

    // The arc write changes its first 8 bytes only.
    TrackArcCenter arc = {-1, 0x01020304};
    // x = -1 and z = 0x01020304 fill bytes 100..107. Bytes 108..111 keep the builder's values,
    // which k_Arc repeats.
    ASSERT_EQ(RoadArcWrite(block.data(), block.size(), 0, &arc), 1);
    const uint8_t k_Arc[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xEF, 0xBE, 0xAD, 0xDE};
    EXPECT_EQ(Bytes(block.begin() + 100, block.end()), Bytes(k_Arc, k_Arc + 12));
    // Arc index 1 equals the arc count of 1.
    EXPECT_EQ(RoadArcWrite(block.data(), block.size(), 1, &arc), 0);
}

// --- Terrain -------------------------------------------------------------

TEST(TrackTerrain, Rules)
{
    // The model table at 6144: count at 6144, offsets at 6148 (vertices),
    // 6152 (model 0), 6156 (model 1); model 1's group header at 6232 and its
    // face's vertex indices at 6236..6243.
    const BlockCase k_Cases[] = {
        {"as built", [](Bytes &) {}, 1},
        {"1024 cell models", [](Bytes &b) { LeWrite32(&b[6144], 1024); }, 0},
        {"cell naming model 2 of 2", [](Bytes &b) { LeWrite16(&b[10], 2); }, 0},
        {"empty cell with high bits", [](Bytes &b) { LeWrite16(&b[10], 0xFC00 | 0x3FF); }, 1},
        {"model 1 with every high bit", [](Bytes &b) { LeWrite16(&b[10], 0xFC01); }, 1},
        {"offset not 4-aligned", [](Bytes &b) { LeWrite32(&b[6152], 50); }, 0},
        {"offset inside the table", [](Bytes &b) { LeWrite32(&b[6148], 12); }, 0},
        {"offset at the end", [](Bytes &b) { LeWrite32(&b[6148], 132); }, 0},
        {"face type 6", [](Bytes &b) { LeWrite16(&b[6232], 6); }, 0},
        {"type 6 ending with count 0", [](Bytes &b) { LeWrite16(&b[6232], 6); LeWrite16(&b[6234], 0); }, 1},
        {"faces past the end", [](Bytes &b) { LeWrite16(&b[6234], 2); }, 0},
        {"last group ends at the end", [](Bytes &b) { b.resize(6272); }, 0},
        {"vertex 13 of 14", [](Bytes &b) { LeWrite16(&b[6242], 13); }, 1},
        {"vertex 14 of 14", [](Bytes &b) { LeWrite16(&b[6242], 14); }, 0},
        {"vertex table moved to 40: 11 vertices", [](Bytes &b) { LeWrite32(&b[6148], 40); }, 0},
        {"6151 bytes", [](Bytes &b) { b.resize(6151); }, 0},
        {"no cell models in 6152 bytes", [](Bytes &b) {
             // Cut to 6152 bytes with a model count of 0 and every cell 0x3FF, no cell names a
             // model, yet the block is still refused.
             b.resize(6152);
             LeWrite32(&b[6144], 0);
             for (int cell = 0; cell < 1024; cell++) {
                 LeWrite16(&b[2 * cell], 0x3FF);
             }
         }, 0},
        {"count 2 in room for 1 offset", [](Bytes &b) { b.resize(6155); }, 0},
    };
    // The cell grid is 1024 two-byte cells at 0, the visibility table starts at 2048, and the
    // model table at 6144. Offsets count from 6144. The table's header is a count, a vertex offset
    // and one offset per model, 16 bytes for two models, so 12 falls inside it. A cell's low ten
    // bits name a model, with 0x3FF meaning empty; the six bits above are not checked, so 0xFC01
    // still names model 1.
    for (const BlockCase &c : k_Cases) {
        Bytes block = TrackBuildTerrain();
        c.mutate(block);
        TerrainView view;
        EXPECT_EQ(TerrainOpen(block.data(), block.size(), &view), c.valid) << c.name;
        // The standalone validator must give the same answer as TerrainOpen for every case.
        EXPECT_EQ(IsValidTerrainCellAsset(block.data(), block.size()), c.valid) << c.name;
    }
}

TEST(TrackTerrain, ReadAndWriteModel)
{
    Bytes block = TrackBuildTerrain();
    TerrainView view;
    ASSERT_EQ(TerrainOpen(block.data(), block.size(), &view), 1);
    EXPECT_EQ(view.modelCount, 2u);
    uint16_t cell;
    // 0x0401 is model 1 in the low ten bits, with 0x0400 above.
    ASSERT_EQ(TerrainRead(&view, 33, &cell), 1);
    EXPECT_EQ(cell, 0x0401);
    ASSERT_EQ(TerrainRead(&view, 1023, &cell), 1);
    EXPECT_EQ(cell, 0xFFFF);
    EXPECT_EQ(TerrainRead(&view, 1024, &cell), 0);
    // Model 0 into cell 33 keeps its visibility group: 0x0400.
    ASSERT_EQ(TerrainWriteModel(block.data(), block.size(), 33, 0), 1);
    // Cell 33 lives at byte 66, little-endian, so 0x0400 is stored as 00 04.
    EXPECT_EQ(block[66], 0x00);
    EXPECT_EQ(block[67], 0x04);
    // Empty into cell 1023 keeps 0xFFFF; model 1 makes it 0xFC01.
    ASSERT_EQ(TerrainWriteModel(block.data(), block.size(), 1023, 0x3FF), 1);
    EXPECT_EQ(LeRead16(&block[2046]), 0xFFFF);
    ASSERT_EQ(TerrainWriteModel(block.data(), block.size(), 1023, 1), 1);
    // The high bits 0xFC00 of 0xFFFF are kept and model 1 is put in the low ten bits: 0xFC01.
    EXPECT_EQ(LeRead16(&block[2046]), 0xFC01);
    Bytes before = block;
    // Model 2 is past the two models, and cell 1024 is past the grid; neither write changes a
    // byte.
    EXPECT_EQ(TerrainWriteModel(block.data(), block.size(), 5, 2), 0);
    EXPECT_EQ(TerrainWriteModel(block.data(), block.size(), 1024, 0), 0);
    EXPECT_EQ(block, before);
}

TEST(TrackTerrain, InstallPublishesTheGridAndTables)
{
    Bytes block = TrackBuildTerrain();
    // Install publishes pointers into the caller's buffer, not copies, so block must outlive the
    // installation. Model 0 sits at 6144 + 48 and model 1 at 6144 + 88.
    ASSERT_EQ(InstallTerrainCellData(block.data(), block.size()), 1);
    EXPECT_EQ(g_TerrainCellGrid, block.data());
    EXPECT_EQ(g_CellVisibilityTable, block.data() + 2048);
    EXPECT_EQ(g_TerrainCellCount, 2);
    EXPECT_EQ(g_NativeTerrainCells[0], block.data() + 6144 + 48);
    EXPECT_EQ(g_NativeTerrainCells[1], block.data() + 6144 + 88);
    // Slots past the model count are null.
    EXPECT_EQ(g_NativeTerrainCells[2], nullptr);
    // Vertices sit at 6144 + 16, the vertex offset of the built table.
    EXPECT_EQ(g_RenderState.terrainVertices, block.data() + 6160);
    // A rejected block leaves the installed one.
    Bytes bad = block;
    LeWrite32(&bad[6144], 1024);
    EXPECT_EQ(InstallTerrainCellData(bad.data(), bad.size()), 0);
    EXPECT_EQ(g_TerrainCellGrid, block.data());
    EXPECT_EQ(g_TerrainCellCount, 2);
}

TEST(TrackBlocks, TheTimingBlocksAreValid)
{
    // 3 points of 100: length 300; 1023 models of 2 faces: every cell used.
    Bytes road = TrackBuildRoadSized(3);
    RoadView view;
    ASSERT_EQ(RoadOpen(road.data(), road.size(), &view), 1);
    EXPECT_EQ(view.length, 300);
    // 1023 models is accepted, while the rules case with 1024 is refused.
    Bytes terrain = TrackBuildTerrainSized(1023, 2);
    TerrainView cells;
    ASSERT_EQ(TerrainOpen(terrain.data(), terrain.size(), &cells), 1);
    EXPECT_EQ(cells.modelCount, 1023u);
}

} // namespace
