// The track runtime pack: the minimal pack installs with the values worked
// out by hand from its builder, each of the twelve checks rejects its own
// mutant with its own trace line, and a rejected pack changes nothing.
#include "data/asset_install.h"
#include "data/le_read.h"
#include "data/track_pack.h"
#include "tests/data/track_pack_fixture.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class TrackPackTest : public testing::Test {
protected:
    void SetUp() override
    {
        RuntimeConfigReset();
        g_GrandPrixSeries = 0;
    }
    void TearDown() override
    {
        RuntimeConfigReset();
        g_GrandPrixSeries = 0;
    }
};

TEST_F(TrackPackTest, TheMinimalPackInstallsInPlace)
{
    // Header 44, then blocks of 100, 240, 152, 80, 112, 120, 116, 6276, 44,
    // 7412 and 228 bytes.
    TrackPackBuilt built = TrackPackBuildMinimal(0);
    const uint32_t k_Offsets[11] = {44, 144, 384, 536, 616, 728, 848, 964, 7240, 7284, 14696};
    for (int i = 0; i < 11; i++) {
        EXPECT_EQ(built.offsets[i], k_Offsets[i]) << i;
    }
    ASSERT_EQ(built.bytes.size(), 14924u);
    const uint8_t *p = built.bytes.data();
    uint64_t revision = TrackAssetIdentityRevision();

    ASSERT_EQ(InstallTrackRuntimeAssetPack(p, built.bytes.size(), 96, 1), 1);

    EXPECT_EQ(TrackAssetIdentityResolve(-1), 96);
    EXPECT_EQ(TrackAssetIdentityRevision(), revision + 1);
    EXPECT_EQ(g_TrackRenderTable, p + 44);
    EXPECT_EQ(g_EnvPaletteTable, p + 144);
    // Environment: sky row 1, 600 frames, cues after the 8-byte header.
    EXPECT_EQ(g_SkyRowBase, 1);
    EXPECT_EQ(g_EnvScriptLength, 600);
    EXPECT_EQ(g_EnvScriptCues, p + 384 + 8);
    // Primary bank in slot 1: one model at 56, vertices at 16, normals at 48.
    EXPECT_EQ(g_ModelBanks[1].count, 1);
    EXPECT_EQ(g_ModelBanks[1].vertices, p + 536 + 16);
    EXPECT_EQ(g_ModelBanks[1].normals, p + 536 + 48);
    EXPECT_EQ(g_ModelBanks[1].models[0], p + 536 + 56);
    // Secondary bank in slot 2: header 20, models at 60 and 84.
    EXPECT_EQ(g_ModelBanks[2].count, 2);
    EXPECT_EQ(g_ModelBanks[2].models[1], p + 848 + 84);
    // Road: 4 points from byte 4, the arc centre after 96 bytes of points;
    // 1000 + 1500 + 1000 + 1500 = 5000 units, 5000 >> 8 = 19, + 1 = 20.
    EXPECT_EQ(g_TrackPoints, p + 616 + 4);
    EXPECT_EQ(g_TrackPointCount, 4);
    EXPECT_EQ(g_TrackArcCenters, p + 616 + 100);
    EXPECT_EQ(g_TrackLength, 5000);
    EXPECT_EQ(g_TrackSectionCount, 20);
    // Course models: two rows, vertices at 28, faces at 60 and 84.
    EXPECT_EQ(g_CourseModelCount, 2);
    EXPECT_EQ(g_NativeCourseModels[1].faces, p + 728 + 84);
    EXPECT_EQ(g_NativeCourseModels[1].vertexCount, 4u);
    EXPECT_EQ(g_RenderState.courseModels, g_NativeCourseModels);
    // Terrain: the model table at 6144, offsets 16, 48 and 88 from it.
    EXPECT_EQ(g_TerrainCellGrid, p + 964);
    EXPECT_EQ(g_CellVisibilityTable, p + 964 + 2048);
    EXPECT_EQ(g_TerrainCellCount, 2);
    EXPECT_EQ(g_NativeTerrainCells[0], p + 964 + 6144 + 48);
    EXPECT_EQ(g_NativeTerrainCells[1], p + 964 + 6144 + 88);
    EXPECT_EQ(g_NativeTerrainCells[2], nullptr);
    EXPECT_EQ(g_RenderState.terrainCells, g_NativeTerrainCells);
    EXPECT_EQ(g_RenderState.terrainVertices, p + 964 + 6144 + 16);
    // Course objects after the count; events with the motion region at 2916.
    EXPECT_EQ(g_CourseObjects, p + 7240 + 4);
    EXPECT_EQ(g_CourseObjectCount, 2);
    EXPECT_EQ(g_TrackEventData, p + 7284);
    EXPECT_EQ(g_FlybySceneryData, p + 7284 + 2916 + 24);
    EXPECT_EQ(g_RouteSceneryData, p + 7284 + 2916 + 128);
    EXPECT_EQ(g_RaceIntroCameraScript, p + 7284 + 2916 + 232);
    EXPECT_EQ(g_PathSceneryPosData, p + 7284 + 2916 + 276);
    EXPECT_EQ(g_PathSceneryRotData, p + 7284 + 2916 + 320);
    // A race in series 0 takes the first list.
    EXPECT_EQ(g_TrackCameras, p + 14696 + 12);
    TrackPoint point;
    ASSERT_EQ(TrackPointGet(1, &point), 1);
    EXPECT_EQ(point.x, 1000);
    EXPECT_EQ(point.grade, -4);
    EXPECT_EQ(point.flags, 1);
    EXPECT_EQ(point.segmentLength, 1500);
    EXPECT_EQ(TrackPointGet(4, &point), 0);
}

TEST_F(TrackPackTest, TheCameraSetPicksTheList)
{
    // Lists at 12 (series 0), 84 (series 1) and 156 (outside races).
    TrackPackBuilt built = TrackPackBuildMinimal(1);
    const uint8_t *cameras = built.bytes.data() + built.offsets[10];
    struct Case {
        int16_t series;
        int32_t cameraSet;
        uint32_t list;
    } const k_Cases[] = {{0, 1, 12}, {1, 1, 84}, {0, 0, 156}, {1, 0, 156}};
    for (const Case &c : k_Cases) {
        g_GrandPrixSeries = c.series;
        ASSERT_EQ(InstallTrackRuntimeAssetPack(built.bytes.data(), built.bytes.size(), 120, c.cameraSet), 1);
        EXPECT_EQ(g_TrackCameras, cameras + c.list) << c.series << " " << c.cameraSet;
    }
}

struct Mutant {
    const char *name;
    int32_t assetNumber;
    std::function<void(TrackPackBuilt &)> mutate;
    const char *reason;
};

static void Set32(TrackPackBuilt &b, uint32_t at, uint32_t v)
{
    LeWrite32(b.bytes.data() + at, v);
}

static void Set16(TrackPackBuilt &b, uint32_t at, uint32_t v)
{
    LeWrite16(b.bytes.data() + at, v);
}

static const Mutant k_Mutants[] = {
    {"odd asset number", 89, [](TrackPackBuilt &) {}, "index or header size"},
    {"odd asset number below the range", 87, [](TrackPackBuilt &) {}, "index or header size"},
    {"asset number below the range", 86, [](TrackPackBuilt &) {}, "index or header size"},
    {"asset number above the range", 200, [](TrackPackBuilt &) {}, "index or header size"},
    {"pack shorter than its header", 88, [](TrackPackBuilt &b) { b.bytes.resize(43); }, "index or header size"},
    {"last offset at the end", 88,
     [](TrackPackBuilt &b) { Set32(b, 40, (uint32_t)b.bytes.size()); }, "block offsets"},
    {"offsets out of order", 88, [](TrackPackBuilt &b) { Set32(b, 8, b.offsets[1]); }, "block offsets"},
    {"first offset inside the header", 88, [](TrackPackBuilt &b) { Set32(b, 0, 43); }, "block offsets"},
    {"render table of 99 bytes", 88, [](TrackPackBuilt &b) { Set32(b, 4, b.offsets[0] + 99); }, "fixed block sizes"},
    {"palette of 239 bytes", 88, [](TrackPackBuilt &b) { Set32(b, 8, b.offsets[1] + 239); }, "fixed block sizes"},
    {"placements of 3 bytes", 88, [](TrackPackBuilt &b) { Set32(b, 36, b.offsets[8] + 3); }, "fixed block sizes"},
    {"primary bank of 257 models", 88, [](TrackPackBuilt &b) { Set32(b, b.offsets[3], 257); }, "primary model bank"},
    {"course face vertex equal to the count", 88,
     [](TrackPackBuilt &b) { Set16(b, b.offsets[5] + 64 + 6, 4); }, "course models"},
    {"course object flags 16", 88, [](TrackPackBuilt &b) { Set32(b, b.offsets[8] + 4 + 16, 16); },
     "course object table"},
    {"course object model equal to the count", 88, [](TrackPackBuilt &b) { Set16(b, b.offsets[8] + 4, 2); },
     "course object table"},
    {"secondary face type 4", 88, [](TrackPackBuilt &b) { Set16(b, b.offsets[6] + 84, 4); },
     "secondary model bank"},
    {"terrain of 1024 cell models", 88, [](TrackPackBuilt &b) { Set32(b, b.offsets[7] + 6144, 1024); },
     "terrain cells"},
    {"terrain face vertex past the table", 88, [](TrackPackBuilt &b) { Set16(b, b.offsets[7] + 6236, 14); },
     "terrain cells"},
    {"first cue not at frame 0", 88, [](TrackPackBuilt &b) { Set32(b, b.offsets[2] + 8, 1); },
     "environment script"},
    {"road point of kind 3", 88, [](TrackPackBuilt &b) { Set16(b, b.offsets[4] + 4 + 20, 3); }, "track points"},
    {"flyby offset not 4-aligned", 88, [](TrackPackBuilt &b) { Set32(b, b.offsets[9] + 2916 + 20, 26); },
     "track events"},
    {"camera mode 6", 88, [](TrackPackBuilt &b) { Set16(b, b.offsets[10] + 12 + 32, 6); }, "track cameras"},
};

// Every mutant is rejected with the line of its own check, after a valid
// pack was installed, and leaves that installation as it was.
TEST_F(TrackPackTest, EachCheckRejectsItsMutantAndKeepsThePreviousTrack)
{
    ASSERT_EQ(Store("diagnostics.asset_trace", "1"), 1);
    TrackPackBuilt previous = TrackPackBuildMinimal(0);
    ASSERT_EQ(InstallTrackRuntimeAssetPack(previous.bytes.data(), previous.bytes.size(), 104, 1), 1);
    TrackInstallSnapshot before = TakeTrackInstallSnapshot();
    for (const Mutant &m : k_Mutants) {
        TrackPackBuilt built = TrackPackBuildMinimal(3);
        m.mutate(built);
        EXPECT_EQ(IsValidTrackRuntimeAssetPack(built.bytes.data(), built.bytes.size(), m.assetNumber, 1), 0) << m.name;
        testing::internal::CaptureStderr();
        int installed = InstallTrackRuntimeAssetPack(built.bytes.data(), built.bytes.size(), m.assetNumber, 1);
        std::string line = testing::internal::GetCapturedStderr();
        EXPECT_EQ(installed, 0) << m.name;
        EXPECT_EQ(line, "zorv-port: track runtime asset " + std::to_string(m.assetNumber) + " rejected: " + m.reason + "\n")
            << m.name;
        EXPECT_TRUE(TakeTrackInstallSnapshot().bytes == before.bytes) << m.name;
    }
    // Every one of the twelve reasons has its mutant.
    const char *const k_Reasons[] = {"index or header size", "block offsets", "fixed block sizes",
                                     "primary model bank", "course models", "course object table",
                                     "secondary model bank", "terrain cells", "environment script",
                                     "track points", "track events", "track cameras"};
    for (const char *reason : k_Reasons) {
        bool found = false;
        for (const Mutant &m : k_Mutants) {
            found = found || std::string(m.reason) == reason;
        }
        EXPECT_TRUE(found) << reason;
    }
}

TEST_F(TrackPackTest, WithoutTheTraceSettingARejectionPrintsNothing)
{
    TrackPackBuilt built = TrackPackBuildMinimal(0);
    Set16(built, built.offsets[10] + 12 + 32, 6);
    testing::internal::CaptureStderr();
    EXPECT_EQ(InstallTrackRuntimeAssetPack(built.bytes.data(), built.bytes.size(), 88, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(InstallTrackRuntimeAssetPack(nullptr, 0, 88, 1), 0);
}

TEST_F(TrackPackTest, BlocksMayStartAtAnyByte)
{
    // Offsets 44, 45, ..., 54 in a pack of 56 bytes: blocks 0..9 of one
    // byte, block 10 of two.
    std::vector<uint8_t> pack(56, 0);
    for (uint32_t i = 0; i < 11; i++) {
        LeWrite32(pack.data() + 4 * i, 44 + i);
    }
    TrackPackBlock blocks[kTrackPackBlockCount];
    ASSERT_EQ(TrackPackOpen(pack.data(), pack.size(), blocks), 1);
    EXPECT_EQ(blocks[3].data, pack.data() + 47);
    EXPECT_EQ(blocks[3].size, 1u);
    EXPECT_EQ(blocks[10].size, 2u);
    // The same pack fails the fixed sizes when installed.
    ASSERT_EQ(Store("diagnostics.asset_trace", "1"), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(InstallTrackRuntimeAssetPack(pack.data(), pack.size(), 198, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zorv-port: track runtime asset 198 rejected: fixed block sizes\n");
    // Odd offsets throughout a whole valid pack.
    TrackPackBuilt odd = TrackPackBuildMinimal(1);
    EXPECT_EQ(odd.offsets[1] % 2, 1u);
    EXPECT_EQ(InstallTrackRuntimeAssetPack(odd.bytes.data(), odd.bytes.size(), 198, 0), 1);
}

TEST_F(TrackPackTest, BlockNames)
{
    EXPECT_STREQ(TrackBlockName(0), "render-table");
    EXPECT_STREQ(TrackBlockName(4), "road");
    EXPECT_STREQ(TrackBlockName(8), "object-placements");
    EXPECT_STREQ(TrackBlockName(10), "cameras");
    EXPECT_EQ(TrackBlockName(11), nullptr);
    EXPECT_EQ(TrackBlockName(-1), nullptr);
}

TEST_F(TrackPackTest, ThePreviewReadsOnlyACheckedRenderTableAndBank)
{
    TrackPackBuilt built = TrackPackBuildMinimal(0);
    TrackPackBlock table;
    TrackPackBlock bank;
    ASSERT_EQ(TrackPackPreviewBlocks(built.bytes.data(), built.bytes.size(), &table, &bank), 1);
    EXPECT_EQ(table.data, built.bytes.data() + 44);
    EXPECT_EQ(table.size, 100u);
    EXPECT_EQ(bank.data, built.bytes.data() + 536);
    EXPECT_EQ(bank.size, 80u);
    // A render table of 99 bytes, a bank of 257 models, an offset past the
    // end: each refused.
    TrackPackBuilt shortTable = built;
    Set32(shortTable, 4, 44 + 99);
    EXPECT_EQ(TrackPackPreviewBlocks(shortTable.bytes.data(), shortTable.bytes.size(), &table, &bank), 0);
    TrackPackBuilt badBank = built;
    Set32(badBank, 536, 257);
    EXPECT_EQ(TrackPackPreviewBlocks(badBank.bytes.data(), badBank.bytes.size(), &table, &bank), 0);
    TrackPackBuilt pastEnd = built;
    Set32(pastEnd, 40, 20000);
    EXPECT_EQ(TrackPackPreviewBlocks(pastEnd.bytes.data(), pastEnd.bytes.size(), &table, &bank), 0);
}

} // namespace

namespace {

// A load that writes over the installed pack takes the track with it: road,
// events, cameras and script are read in place and would point at the new
// bytes. A load elsewhere leaves the track alone.
TEST_F(TrackPackTest, ALoadOverThePackUninstallsTheTrack)
{
    TrackPackBuilt built = TrackPackBuildMinimal(0);
    const uint8_t *p = built.bytes.data();
    ASSERT_EQ(InstallTrackRuntimeAssetPack(p, built.bytes.size(), 96, 1), 1);
    ASSERT_NE(g_TrackPoints, nullptr);

    uint8_t elsewhere[64] = {};
    ClearInstallationsIn(elsewhere, sizeof(elsewhere));
    EXPECT_NE(g_TrackPoints, nullptr);
    EXPECT_NE(g_TrackEventData, nullptr);

    // Only the event block (offset 7284) is written over.
    ClearInstallationsIn(p + 7284, 16);
    EXPECT_EQ(g_TrackPoints, nullptr);
    EXPECT_EQ(g_TrackPointCount, 0);
    EXPECT_EQ(g_TrackEventData, nullptr);
    EXPECT_EQ(g_TrackCameras, nullptr);
    EXPECT_EQ(g_EnvScriptCues, nullptr);
    EXPECT_EQ(g_EnvScriptEnabled, 0);
}

} // namespace
