// The four track images at each side of their rules, mutated from the oval
// builder's images: the validator and the installer agree, validating
// changes nothing, and a failed install clears its own globals. Then the
// same mutants inside a whole pack give the pack installer's reasons and
// leave the track installed before.
#include "data/le_read.h"
#include "data/track_pack.h"
#include "game/race/race_state.h"
#include "game/track/env_script.h"
#include "game/track/track_cameras.h"
#include "game/track/track_events.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "tests/data/track_pack_fixture.h"
#include "tools/asset_builder/track_oval_builder.h"
#include "tools/asset_builder/track_oval_cameras.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

typedef std::vector<uint8_t> Bytes;

// Selects which validator, installer and set of globals a row is checked against.
enum Image { kRoad, kEvents, kCameras, kScript };

// One mutant of a built image, applied to a fresh copy so rows never see each other's edits.
struct Row {
    const char *name;
    Image image;
    std::function<void(Bytes &)> mutate;
    // The result both Validate and Install must return for the mutant, 1 for accept and 0 for
    // reject; a 0 also makes the test check that the installer's globals were cleared.
    int valid;
};

// The offset is in bytes from the start of the image, and operator[] does no bounds check, so a
// mutation must only write inside the image as built or resized.
void W16(Bytes &b, size_t at, int32_t v)
{
    LeWrite16(&b[at], (uint32_t)v);
}

void W32(Bytes &b, size_t at, int32_t v)
{
    LeWrite32(&b[at], (uint32_t)v);
}

// A road of 256 straights of 32,767: 8,388,352 in all, one over the limit.
void LongRoad(Bytes &b)
{
    // Replaces the whole image with a 256-point road, so rows using LongRoad discard the oval's
    // road.
    b = TrackBuildRoadSized(256);
    // Each point record is 24 bytes after the 4-byte count, with the length word at byte 22; 256 x
    // 32,767 gives the 8,388,352 total, and the next row lowers point 0 to 32,766 for 8,388,351.
    for (size_t i = 0; i < 256; i++) {
        W16(b, 4 + 24 * i + 22, 32767);
    }
}

const size_t R = 2916; // the motion region; blocks at 24, 128, 232, 276, 320
// Byte 100 of the road. The rows write its word at +20 as the kind in the low bits and the arc
// index from bit 4 up, so 2 | (1 << 4) is an arc of kind 2 using arc centre 1.
const size_t kArcPoint = 4 + 24 * 4; // point 4 opens the first arc

// Rows come in pairs on either side of one rule, such as arc index 1 accepted and 2 rejected, or
// rotation offset 4092 accepted and 4096 rejected. Offsets past R name a block of the motion
// region plus a field within it.
const Row k_Rows[] = {
    {"road as built", kRoad, [](Bytes &) {}, 1},
    {"lengths of 8,388,351", kRoad, [](Bytes &b) { LongRoad(b); W16(b, 4 + 22, 32766); }, 1},
    {"lengths of 8,388,352", kRoad, [](Bytes &b) { LongRoad(b); }, 0},
    {"kind 3 on a straight", kRoad, [](Bytes &b) { W16(b, 4 + 20, 3); }, 0},
    {"arc index equal to the count", kRoad, [](Bytes &b) { W16(b, kArcPoint + 20, 2 | (2 << 4)); }, 0},
    {"arc index one below the count", kRoad, [](Bytes &b) { W16(b, kArcPoint + 20, 2 | (1 << 4)); }, 1},
    {"bit 15 on an arc", kRoad, [](Bytes &b) { W16(b, kArcPoint + 20, 0x8002); }, 0},
    {"bit 15 on a straight", kRoad, [](Bytes &b) { W16(b, 4 + 20, 0x8000); }, 1},
    {"length 0", kRoad, [](Bytes &b) { W16(b, 4 + 22, 0); }, 0},
    {"length -1", kRoad, [](Bytes &b) { W16(b, 4 + 22, -1); }, 0},
    {"no points", kRoad, [](Bytes &b) { W32(b, 0, 0); }, 0},
    {"more points than fit", kRoad, [](Bytes &b) { W32(b, 0, 26); }, 0},
    {"3 bytes", kRoad, [](Bytes &b) { b.resize(3); }, 0},

    {"events as built", kEvents, [](Bytes &) {}, 1},
    {"7411 bytes", kEvents, [](Bytes &b) { b.resize(7411); }, 0},
    {"flyby offset 20", kEvents, [](Bytes &b) { W32(b, R + 20, 20); }, 0},
    {"flyby offset 26", kEvents, [](Bytes &b) { W32(b, R + 20, 26); }, 0},
    {"rotation offset 4092",
     kEvents,
     [](Bytes &b) {
         // Two records of 12 bytes: key 0, then key -1 with loop index 0.
         W32(b, R + 12, 4092);
         // Sets the key of the second 12-byte record, past the list's 4-byte head, to -1, so the
         // moved list ends after two records.
         W16(b, R + 4092 + 4 + 12 + 8, -1);
     },
     1},
    {"rotation offset 4096", kEvents, [](Bytes &b) { W32(b, R + 12, 4096); }, 0},
    {"flyby start -1", kEvents, [](Bytes &b) { W16(b, R + 24 + 8, -1); }, 0},
    {"flyby start at the last record", kEvents, [](Bytes &b) { W16(b, R + 24 + 8, 1); }, 0},
    {"route second start at the last record", kEvents, [](Bytes &b) { W16(b, R + 128 + 12, 1); }, 0},
    {"scenery without a terminator", kEvents, [](Bytes &b) { W16(b, R + 24 + 80 + 12 + 6, 5); }, 0},
    {"scenery ending at its start", kEvents, [](Bytes &b) { W16(b, R + 128 + 80 + 6, -1); }, 0},
    {"scenery frame count 0", kEvents, [](Bytes &b) { W16(b, R + 24 + 80 + 6, 0); }, 0},
    {"scenery frame count 1", kEvents, [](Bytes &b) { W16(b, R + 24 + 80 + 6, 1); }, 1},
    {"camera start at the last record", kEvents, [](Bytes &b) { W16(b, R + 232 + 2, 1); }, 0},
    {"camera start -1", kEvents, [](Bytes &b) { W16(b, R + 232, -1); }, 0},
    {"camera end with -1", kEvents, [](Bytes &b) { W16(b, R + 232 + 4 + 18, -1); }, 0},
    {"camera kind 2", kEvents, [](Bytes &b) { W32(b, R + 232 + 4 + 12, 2); }, 0},
    {"camera kind 0 then an end",
     kEvents,
     [](Bytes &b) {
         // Turns the first camera record, at 4 past the block's start with records 20 bytes apart,
         // into kind 0.
         W32(b, R + 232 + 4 + 12, 0);
         // Sets the first record's word at +18 to 1; the row without this write fails as a kind 0
         // of 0 frames.
         W16(b, R + 232 + 4 + 18, 1);
         // Makes the second record kind 1 so the kind 0 record is not the last; the row without
         // this write is rejected.
         W32(b, R + 232 + 24 + 12, 1);
     },
     1},
    {"camera kind 0 of 0 frames",
     kEvents,
     [](Bytes &b) {
         W32(b, R + 232 + 4 + 12, 0);
         W32(b, R + 232 + 24 + 12, 1);
     },
     0},
    {"camera kind 0 as the last record",
     kEvents,
     [](Bytes &b) {
         W32(b, R + 232 + 4 + 12, 0);
         W16(b, R + 232 + 4 + 18, 1);
     },
     0},
    {"position start at the last record", kEvents, [](Bytes &b) { W16(b, R + 276, 1); }, 0},
    {"position key -1 at the start", kEvents, [](Bytes &b) { W16(b, R + 276 + 4 + 16, -1); }, 0},
    {"position first key -2", kEvents, [](Bytes &b) { W16(b, R + 276 + 4 + 16, -2); }, 0},
    {"position loop index 1 of 1", kEvents, [](Bytes &b) { W16(b, R + 276 + 24 + 12, 1); }, 0},
    {"rotation start at the last record", kEvents, [](Bytes &b) { W16(b, R + 320, 315); }, 0},
    {"rotation start one before the last",
     kEvents,
     [](Bytes &b) {
         // Starts the list at record 314 of records 0 to 315, one before the last, which the
         // previous row rejects as a start.
         W16(b, R + 320, 314);
         // Record 315 sits at 4 + 12 x 315 past the block; its key at +8 becomes -1 so the list
         // from 314 ends there.
         W16(b, R + 320 + 4 + 12 * 315 + 8, -1);
     },
     1},
    {"rotation loop index 1 of 1", kEvents, [](Bytes &b) { W16(b, R + 320 + 16 + 6, 1); }, 0},
    {"rotation keys not rising",
     kEvents,
     [](Bytes &b) {
         // Keys 5, 5 then -1 on the first three records: equal keys count as not rising and are
         // rejected.
         W16(b, R + 320 + 4 + 8, 5);
         W16(b, R + 320 + 16 + 8, 5);
         W16(b, R + 320 + 28 + 8, -1);
     },
     0},

    {"cameras as built", kCameras, [](Bytes &) {}, 1},
    {"camera list at the size", kCameras, [](Bytes &b) { W32(b, 8, (int32_t)b.size()); }, 0},
    {"camera list at the last record", kCameras, [](Bytes &b) { W32(b, 8, (int32_t)b.size() - 36); }, 1},
    {"camera list at 13", kCameras, [](Bytes &b) { W32(b, 8, 13); }, 0},
    {"camera list at 8", kCameras, [](Bytes &b) { W32(b, 8, 8); }, 0},
    {"camera mode 6", kCameras, [](Bytes &b) { W16(b, (size_t)LeReadS32(b.data() + 8) + 32, 6); }, 0},
    {"camera list without an end", kCameras,
     [](Bytes &b) { W16(b, (size_t)LeReadS32(b.data() + 8) + kOvalCameraListBytes - 2, 0); }, 0},

    {"script as built", kScript, [](Bytes &) {}, 1},
    {"first cue at frame 1", kScript, [](Bytes &b) { W32(b, 8, 1); }, 0},
    {"sky row base 4", kScript, [](Bytes &b) { W32(b, 0, 4); }, 0},
    {"a cue at the length", kScript, [](Bytes &b) { W32(b, 8 + 96, 600); }, 0},
    {"a cue in mode 5", kScript, [](Bytes &b) { W16(b, 8 + 48 + 44, 5); }, 0},
    {"cues not rising", kScript, [](Bytes &b) { W32(b, 8 + 96, 200); }, 0},
    {"no terminator", kScript, [](Bytes &b) { b.resize(8 + 3 * 48); }, 0},
};

// Returns what the image's validator returns for the bytes; the camera table is checked as table
// 0.
int Validate(Image image, const Bytes &b)
{
    switch (image) {
    case kRoad:
        return IsValidTrackPointAsset(b.data(), b.size());
    case kEvents:
        return IsValidTrackEventAsset(b.data(), b.size());
    case kCameras:
        return IsValidTrackCameraTable(b.data(), b.size(), 0);
    case kScript:
        return IsValidEnvironmentScript(b.data(), b.size());
    }
    // Reached only for a value outside the enum; -1 matches no row's expectation, so such a row
    // would fail.
    return -1;
}

// Runs the installer matching Validate's choice, which sets the globals that Cleared inspects;
// cameras select table 0 as the validator checks.
int Install(Image image, const Bytes &b)
{
    switch (image) {
    case kRoad:
        return InstallTrackPoints(b.data(), b.size());
    case kEvents:
        return InstallTrackEventData(b.data(), b.size());
    case kCameras:
        return SelectTrackCameraTable(b.data(), b.size(), 0);
    case kScript:
        return SetEnvironmentScript(b.data(), b.size());
    }
    return -1;
}

// The globals of one installer are all cleared.
bool Cleared(Image image)
{
    // Lists, per image, every global its installer sets, so a failed install must leave each at
    // null or 0.
    switch (image) {
    case kRoad:
        return g_TrackPoints == nullptr && g_TrackPointCount == 0 && g_TrackArcCenters == nullptr &&
               g_TrackLength == 0 && g_TrackSectionCount == 0;
    case kEvents:
        return g_TrackEventData == nullptr && g_FlybySceneryData == nullptr && g_RouteSceneryData == nullptr &&
               g_RaceIntroCameraScript == nullptr && g_PathSceneryPosData == nullptr &&
               g_PathSceneryRotData == nullptr;
    case kCameras:
        return g_TrackCameras == nullptr;
    case kScript:
        return g_SkyRowBase == 0 && g_EnvScriptLength == 0 && g_EnvScriptClock == 0 && g_EnvScriptCues == nullptr &&
               g_EnvScriptCursor == nullptr && g_EnvScriptEnabled == 0;
    }
    return false;
}

// Returns a copy each call, so mutating the result leaves built untouched for the next row.
Bytes BuiltImage(const TrackOvalBuilt &built, Image image)
{
    switch (image) {
    case kRoad:
        return built.road;
    case kEvents: {
        // The oval's events with the minimal pack's motion region, whose
        // block layout the rows name.
        Bytes events = built.events;
        const Bytes minimal = TrackBuildEvents();
        // Overwrites the oval's events from R on, which needs the oval image to reach at least R +
        // kTrackEventMotionSize bytes.
        std::copy(minimal.begin() + R, minimal.begin() + R + kTrackEventMotionSize, events.begin() + R);
        return events;
    }
    case kCameras:
        return built.cameras;
    case kScript:
        return built.envScript;
    }
    return {};
}

class TrackImagesTest : public testing::Test {
protected:
    // Resets configuration, installed track and series before and after every test, so the trace
    // setting stored by the pack test and any installed track never leak into another test.
    void SetUp() override
    {
        RuntimeConfigReset();
        UninstallTrackData();
        g_GrandPrixSeries = 0;
    }
    void TearDown() override
    {
        RuntimeConfigReset();
        UninstallTrackData();
        g_GrandPrixSeries = 0;
    }
};

TEST_F(TrackImagesTest, ValidatorsAndInstallersAgreeAtEveryRuleBoundary)
{
    // Built once; every row takes its own copies through BuiltImage.
    const TrackOvalBuilt built = TrackOvalBuild(TrackOvalSpec{});
    for (const Row &row : k_Rows) {
        // A valid image installed first, so a failure has something to clear.
        Bytes before = BuiltImage(built, row.image);
        ASSERT_EQ(Install(row.image, before), 1) << row.name;
        Bytes image = BuiltImage(built, row.image);
        row.mutate(image);
        // Taken after the valid install, so the comparison shows the validator wrote nothing even
        // while a track is installed.
        TrackInstallSnapshot snapshot = TakeTrackInstallSnapshot();
        EXPECT_EQ(Validate(row.image, image), row.valid) << row.name;
        EXPECT_TRUE(TakeTrackInstallSnapshot().bytes == snapshot.bytes) << row.name << ": validating changed state";
        // The installer must reach the same verdict as the validator on the same bytes.
        EXPECT_EQ(Install(row.image, image), row.valid) << row.name;
        if (!row.valid) {
            // Only a rejected install is checked; an accepted one rightly leaves its globals set.
            EXPECT_TRUE(Cleared(row.image)) << row.name;
        }
        // Empties the globals so the next row's first install starts from nothing.
        UninstallTrackData();
    }
}

TEST_F(TrackImagesTest, ThePackInstallerNamesTheImageAndKeepsThePreviousTrack)
{
    // Turns on the trace so each rejection prints its reason to stderr; TearDown resets it.
    ASSERT_EQ(Store("diagnostics.asset_trace", "1"), 1);
    TrackOvalBuilt previous = TrackOvalBuild(TrackOvalSpec{});
    // The pack whose state must survive every rejected pack below.
    ASSERT_EQ(InstallTrackRuntimeAssetPack(previous.pack.bytes.data(), previous.pack.bytes.size(), 96, 1), 1);
    TrackInstallSnapshot before = TakeTrackInstallSnapshot();
    // A block index into the pack's offsets, a byte offset within that block, a 32-bit value to
    // write there, and the reason expected in the message.
    struct Mutant {
        int block;
        size_t at;
        int32_t value;
        const char *reason;
    };
    const Mutant k_Mutants[] = {
        {kTrackBlockEnvTimeline, 8, 1, "environment script"},
        {kTrackBlockRoad, 4 + 20, 3, "track points"},
        {kTrackBlockRaceEvents, R + 12, 4096, "track events"},
        {kTrackBlockCameras, 0, 13, "track cameras"},
    };
    for (const Mutant &m : k_Mutants) {
        TrackOvalSpec spec;
        spec.turn = 1;
        TrackOvalBuilt built = TrackOvalBuild(spec);
        // Writes into the pack's bytes, so the image is altered in place within the pack the
        // installer reads.
        LeWrite32(built.pack.bytes.data() + built.pack.offsets[m.block] + m.at, (uint32_t)m.value);
        // Captures stderr only around the install so the comparison sees just its message.
        testing::internal::CaptureStderr();
        EXPECT_EQ(InstallTrackRuntimeAssetPack(built.pack.bytes.data(), built.pack.bytes.size(), 98, 1), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("zorv-port: track runtime asset 98 rejected: ") + m.reason + "\n");
        // A rejected pack must leave every installed global as the valid pack left it.
        EXPECT_TRUE(TakeTrackInstallSnapshot().bytes == before.bytes) << m.reason;
    }
    // After four rejections the first pack's lap length is still the installed one.
    EXPECT_EQ(g_TrackLength, previous.lapLength);
}

} // namespace
