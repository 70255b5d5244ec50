// The game's checks of the track data blocks a track pack hands over: the
// environment script, the track events and the camera table, each at the
// boundaries of its rules, from the asset builder's blocks.
#include "data/le_read.h"
#include "game/race/race_state.h"
#include "game/track/env_script.h"
#include "game/track/track_cameras.h"
#include "game/track/track_events.h"
#include "game/track/track_points.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// mutate edits a freshly built block. valid is the result expected from both the validity check
// and the install.
struct DataCase {
    const char *name;
    std::function<void(Bytes &)> mutate;
    int valid;
};

// Writes little-endian through operator[], which does no bounds check, so b must already hold the
// bytes being written.
static void W16(Bytes &b, size_t at, uint32_t v)
{
    LeWrite16(&b[at], v);
}

static void W32(Bytes &b, size_t at, uint32_t v)
{
    LeWrite32(&b[at], v);
}

// The cases show that row base 3 passes but 4 fails, and that every cue frame must be below the
// length: a cue at 300 fails with length 300 and passes with 301. The first cue must be at frame
// 0, each later cue must come after the one before, and writing -1 as the second cue's frame ends
// the list after one cue.
TEST(EnvironmentScript, Rules)
{
    // Built: sky row 1, 600 frames; cues at 8 (frame 0, mode at 52 = 2), 56
    // (frame 300, mode at 100 = 4) and the terminator at 104.
    const DataCase k_Cases[] = {
        {"as built", [](Bytes &) {}, 1},
        {"row base 3", [](Bytes &b) { W32(b, 0, 3); }, 1},
        {"row base 4", [](Bytes &b) { W32(b, 0, 4); }, 0},
        {"row base -1", [](Bytes &b) { W32(b, 0, 0xFFFFFFFF); }, 0},
        {"length 0", [](Bytes &b) { W32(b, 4, 0); }, 0},
        {"length 300, a cue at 300", [](Bytes &b) { W32(b, 4, 300); }, 0},
        {"length 301", [](Bytes &b) { W32(b, 4, 301); }, 1},
        {"first cue at frame 1", [](Bytes &b) { W32(b, 8, 1); }, 0},
        {"second cue not later", [](Bytes &b) { W32(b, 56, 0); }, 0},
        {"second cue at -2", [](Bytes &b) { W32(b, 56, 0xFFFFFFFE); }, 0},
        {"mode 5", [](Bytes &b) { W16(b, 100, 5); }, 0},
        {"ends after one cue", [](Bytes &b) { W32(b, 56, 0xFFFFFFFF); }, 1},
        {"no terminator in the slots", [](Bytes &b) { W32(b, 104, 400); }, 0},
        {"103 bytes", [](Bytes &b) { b.resize(103); }, 0},
    };
    // Each case starts from a freshly built block, so mutations never add up across cases.
    for (const DataCase &c : k_Cases) {
        Bytes block = TrackBuildEnvScript();
        c.mutate(block);
        // The check and the install must agree. On success the cue pointer points into the
        // caller's block at offset 8, so that block must outlive its use.
        EXPECT_EQ(IsValidEnvironmentScript(block.data(), block.size()), c.valid) << c.name;
        EXPECT_EQ(SetEnvironmentScript(block.data(), block.size()), c.valid) << c.name;
        EXPECT_EQ(g_EnvScriptCues, c.valid ? block.data() + 8 : nullptr) << c.name;
    }
}

// A successful install sets the sky row base and length, rewinds the cursor to the first cue and
// clears the enabled flag, but leaves the clock as it was. A failed install zeroes all of these,
// including the clock.
TEST(EnvironmentScript, InstallRewindsTheCursorKeepsTheClockAndAFailureClearsIt)
{
    Bytes block = TrackBuildEnvScript();
    g_EnvScriptClock = 77;
    g_EnvScriptEnabled = 1;
    ASSERT_EQ(SetEnvironmentScript(block.data(), block.size()), 1);
    EXPECT_EQ(g_SkyRowBase, 1);
    EXPECT_EQ(g_EnvScriptLength, 600);
    EXPECT_EQ(g_EnvScriptClock, 77);
    EXPECT_EQ(g_EnvScriptCursor, block.data() + 8);
    EXPECT_EQ(g_EnvScriptEnabled, 0);
    g_EnvScriptEnabled = 1;
    ASSERT_EQ(SetEnvironmentScript(block.data(), 103), 0);
    EXPECT_EQ(g_SkyRowBase, 0);
    EXPECT_EQ(g_EnvScriptLength, 0);
    EXPECT_EQ(g_EnvScriptClock, 0);
    EXPECT_EQ(g_EnvScriptCursor, nullptr);
    EXPECT_EQ(g_EnvScriptEnabled, 0);
}

TEST(TrackEvents, Rules)
{
    // The motion region R starts at 2916: flyby block at R + 24, route
    // R + 128 (records from +80), camera script R + 232, positions R + 276,
    // rotations R + 320 (records from +4).
    const size_t R = 2916;
    // Camera records are 20 bytes apart, position records 20 and rotation records 12. A kind-0
    // camera record is valid only when another record follows it. Rotation keys must rise
    // strictly: 5, 5 fails, while 5, 6 followed by the 0xFFFF end passes.
    const DataCase k_Cases[] = {
        {"as built", [](Bytes &) {}, 1},
        {"7411 bytes", [](Bytes &b) { b.resize(7411); }, 0},
        {"flyby at 26", [&](Bytes &b) { W32(b, R + 20, 26); }, 0},
        {"flyby at 20", [&](Bytes &b) { W32(b, R + 20, 20); }, 0},
        {"route at the region's end", [&](Bytes &b) { W32(b, R + 0, 4496); }, 0},
        {"rotations at 4120", [&](Bytes &b) { W32(b, R + 12, 4120); }, 0},
        {"scenery record of 0 frames", [&](Bytes &b) { W16(b, R + 24 + 80 + 6, 0); }, 0},
        {"scenery start 1 of 2 records", [&](Bytes &b) { W16(b, R + 128 + 12, 1); }, 0},
        {"scenery ending at once", [&](Bytes &b) { W16(b, R + 24 + 80 + 6, 0xFFFF); }, 0},
        {"camera kind 2", [&](Bytes &b) { W32(b, R + 232 + 4 + 12, 2); }, 0},
        {"camera end with -1", [&](Bytes &b) { W16(b, R + 232 + 4 + 18, 0xFFFF); }, 0},
        {"camera kind 0 then an end",
         [&](Bytes &b) {
             W32(b, R + 232 + 4 + 12, 0);
             W16(b, R + 232 + 4 + 18, 1);
             W32(b, R + 232 + 24 + 12, 1);
         },
         1},
        {"camera kind 0 as the last record",
         [&](Bytes &b) {
             W32(b, R + 232 + 4 + 12, 0);
             W16(b, R + 232 + 4 + 18, 1);
         },
         0},
        {"position key -1 at the start", [&](Bytes &b) { W16(b, R + 276 + 4 + 16, 0xFFFF); }, 0},
        {"position loop index 1 of 1", [&](Bytes &b) { W16(b, R + 276 + 24 + 12, 1); }, 0},
        {"rotation loop index 1 of 1", [&](Bytes &b) { W16(b, R + 320 + 16 + 6, 1); }, 0},
        {"rotation key not rising",
         [&](Bytes &b) {
             W16(b, R + 320 + 4 + 8, 5);
             W16(b, R + 320 + 16 + 8, 5);
             W16(b, R + 320 + 28 + 8, 0xFFFF);
         },
         0},
        {"rotation keys 5, 6, end",
         [&](Bytes &b) {
             W16(b, R + 320 + 4 + 8, 5);
             W16(b, R + 320 + 16 + 8, 6);
             W16(b, R + 320 + 28 + 8, 0xFFFF);
         },
         1},
    };
    for (const DataCase &c : k_Cases) {
        Bytes block = TrackBuildEvents();
        c.mutate(block);
        EXPECT_EQ(IsValidTrackEventAsset(block.data(), block.size()), c.valid) << c.name;
        EXPECT_EQ(InstallTrackEventData(block.data(), block.size()), c.valid) << c.name;
        // On success the intro camera script points into the block at R + 232 and the event data
        // at its start; on failure both are null.
        EXPECT_EQ(g_RaceIntroCameraScript, c.valid ? block.data() + R + 232 : nullptr) << c.name;
        EXPECT_EQ(g_TrackEventData, c.valid ? block.data() : nullptr) << c.name;
    }
}

TEST(TrackCameras, Rules)
{
    // Lists at 12 (race, series 0), 84 (race, series 1), 156 (outside
    // races), each one camera and a terminator; 228 bytes.
    struct Case {
        const char *name;
        std::function<void(Bytes &)> mutate;
        int16_t series;
        int32_t inRace;
        // This is an offset into the block where the selected list is expected to start.
        int64_t list; // -1: invalid
    };
    // In a race the series picks the list; outside races the list at 156 is used. A mode of 6 in
    // the series-0 list fails only when that list is the one selected. The cases also show that
    // offsets 13, 8 and any offset at or past the 228-byte end fail, that 192 (156 + 36, the
    // terminator) is a valid empty list, and that zeroing 192 + 34 removes that terminator.
    const Case k_Cases[] = {
        {"race, series 0", [](Bytes &) {}, 0, 1, 12},
        {"race, series 1", [](Bytes &) {}, 1, 1, 84},
        {"outside races", [](Bytes &) {}, 1, 0, 156},
        {"mode 6 in the series-0 list", [](Bytes &b) { W16(b, 12 + 32, 6); }, 0, 1, -1},
        {"mode 6 there, outside races", [](Bytes &b) { W16(b, 12 + 32, 6); }, 0, 0, 156},
        {"offset 13", [](Bytes &b) { W32(b, 0, 13); }, 0, 1, -1},
        {"offset 8", [](Bytes &b) { W32(b, 0, 8); }, 0, 1, -1},
        {"offset at the end", [](Bytes &b) { W32(b, 8, 228); }, 0, 0, -1},
        {"offset past the end", [](Bytes &b) { W32(b, 8, 232); }, 0, 0, -1},
        {"a list that is only a terminator", [](Bytes &b) { W32(b, 8, 192); }, 0, 0, 192},
        {"no terminator", [](Bytes &b) { W16(b, 192 + 34, 0); }, 0, 0, -1},
        {"11 bytes", [](Bytes &b) { b.resize(11); }, 0, 0, -1},
    };
    for (const Case &c : k_Cases) {
        Bytes block = TrackBuildCameras();
        c.mutate(block);
        // The series is a global read by selection; it is set for each case and reset to 0
        // afterwards.
        g_GrandPrixSeries = c.series;
        EXPECT_EQ(IsValidTrackCameraTable(block.data(), block.size(), c.inRace), c.list >= 0) << c.name;
        EXPECT_EQ(SelectTrackCameraTable(block.data(), block.size(), c.inRace), c.list >= 0) << c.name;
        EXPECT_EQ(g_TrackCameras, c.list >= 0 ? block.data() + c.list : nullptr) << c.name;
    }
    g_GrandPrixSeries = 0;
}

TEST(TrackPoints, InstallAndClear)
{
    Bytes road = TrackBuildRoad();
    ASSERT_EQ(InstallTrackPoints(road.data(), road.size()), 1);
    // The points start 4 bytes into the road block and the arc centres at offset 100, both as
    // pointers into the caller's buffer.
    EXPECT_EQ(g_TrackPoints, road.data() + 4);
    EXPECT_EQ(g_TrackPointCount, 4);
    EXPECT_EQ(g_TrackArcCenters, road.data() + 100);
    EXPECT_EQ(g_TrackLength, 5000);
    EXPECT_EQ(g_TrackSectionCount, 20);
    TrackPoint p;
    ASSERT_EQ(TrackPointGet(0, &p), 1);
    EXPECT_EQ(p.negativeWidth, 400);
    // A negative index is rejected.
    EXPECT_EQ(TrackPointGet(-1, &p), 0);
    // A 3-byte block fails, and the failure clears every track-point global, so even index 0 is
    // rejected afterwards.
    EXPECT_EQ(InstallTrackPoints(road.data(), 3), 0);
    EXPECT_EQ(g_TrackPoints, nullptr);
    EXPECT_EQ(g_TrackPointCount, 0);
    EXPECT_EQ(g_TrackArcCenters, nullptr);
    EXPECT_EQ(g_TrackLength, 0);
    EXPECT_EQ(g_TrackSectionCount, 0);
    EXPECT_EQ(TrackPointGet(0, &p), 0);
}

} // namespace
