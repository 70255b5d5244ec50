// The race's loads on the asset builder's disc, after car select and the
// relocation of the car model as the scenes run them: round screen, race,
// track data, course textures and the custom rival preview.
#include "tests/data/asset_loader_fixture.h"
#include "game/track/track_points.h"
#include "tools/asset_builder/car_spec_builder.h"
#include "tools/asset_builder/sound_bank_builder.h"
#include "tools/asset_builder/track_oval_scenery.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

using assettest::AssetLoaderTest;
using assettest::GpuLogText;

// Car select, then the round screen and the race as the scenes run them.
class AssetRaceTest : public AssetLoaderTest {
protected:
    // Each test starts after the select BGM and the car select loads have both completed and the
    // car model has been relocated. The car select load runs with player car 3, which the owner
    // check in RoundScreenThenRace relies on. Any request that fails here stops the test before
    // its body runs.
    void SetUp() override
    {
        AssetLoaderTest::SetUp();
        Boot();
        ASSERT_EQ(RequestSelectBgmAssets(), 1);
        Run();
        ASSERT_EQ(AssetLoadCompletedSuccessfully(), 1);
        // The player car index has to be set before RequestCarSelectAssets, because the car select
        // load is the one that reads it.
        g_PlayerCarIndex = 3;
        ASSERT_EQ(RequestCarSelectAssets(), 1);
        Run();
        ASSERT_EQ(AssetLoadCompletedSuccessfully(), 1);
        ASSERT_TRUE(RelocateCarModel());
        // The GPU log is cleared so that later find() checks, and the empty-log check for course
        // textures, see only the uploads of the test's own loads.
        assettest::GpuLog().clear();
    }
};

// Covers grand-prix series 1, class 2: the round screen, then the race on that series' course 1,
// then the track data. Each later load runs on top of the earlier ones.
TEST_F(AssetRaceTest, RoundScreenThenRace)
{
    g_GrandPrixMode = 1;
    g_GrandPrixSeries = 1;
    g_GrandPrixClass = 2;
    ASSERT_EQ(RequestRoundAssets(), 1);
    // Run's result is compared with a fixed count for each request: 2 here, 7 for the race and 2
    // for the track data.
    EXPECT_EQ(Run(), 2);
    ASSERT_EQ(AssetLoadCompletedSuccessfully(), 1);
    const AssetLoadTransaction *round =
        AssetLoadTransactionResult(kAssetRequestRoundScreen, AssetLoadTransactionGeneration());
    ASSERT_NE(round, nullptr);
    // The first published block must have the Size4 size of archive entry 82, which is 74 + 2 + 6.
    EXPECT_EQ(round->published[0].size, Size4(AssetBuildArchiveEntry(74 + 2 + 6)));
    EXPECT_EQ(g_RaceVoiceHeaderSize, (int32_t)AssetBuildRaceVoiceSoundBank().header.size());

    g_CourseIndex = AssetCourseValue(1, 1); // the second series' course 1
    uint8_t *cursor = g_AssetLoadCursor;
    ASSERT_EQ(RequestRaceAssets(), 1);
    EXPECT_EQ(Run(), 7);
    ASSERT_EQ(g_AssetLoadFailed, 0);
    EXPECT_EQ(memcmp(cursor, AssetBuildRaceVoiceSoundBank().header.data(), (size_t)g_RaceVoiceHeaderSize), 0);
    // 0xC tests bits 2 and 3 together. Both must be set.
    EXPECT_EQ(g_Audio.loadedSlots & 0xC, 0xC) << "race voice and engine banks";
    EXPECT_EQ(g_Audio.cueTable, kSoundCueTableRace);
    // g_CarSpec must point at the runtime copy, not at data inside the loaded asset.
    EXPECT_EQ(g_CarSpec, g_CarSpecRuntime);
    EXPECT_EQ(memcmp(g_CarSpecRuntime, BuildCarSpec(CarSpecBuilderDiscCar()).data(), sizeof g_CarSpecRuntime), 0)
        << "the builder's car specification";
    // 106 matches the course test's formula 88 + 8 × class + 2 × course, which gives 88 + 16 + 2 =
    // 106 for class 2, course 1. Both track banks and the course models must carry that same
    // identity.
    EXPECT_EQ(TrackAssetIdentityResolve(-1), 87 + 16 + 2 + 1);
    EXPECT_EQ(g_ModelBanks[kModelBankSlotTrackPrimary].owner, 87 + 16 + 2 + 1);
    EXPECT_EQ(g_ModelBanks[kModelBankSlotTrackSecondary].owner, 87 + 16 + 2 + 1);
    EXPECT_EQ(g_CourseModelOwner, 87 + 16 + 2 + 1);
    ASSERT_NE(g_TrackTextureShadow, nullptr);
    // The load cursor must stop exactly at the end of the track texture shadow area.
    EXPECT_EQ(g_AssetLoadCursor, g_TrackTextureShadow + kTrackTextureAreaBytes);
    EXPECT_NE(GpuLogText().find("L 768 256 4 2\nD\n"), std::string::npos) << "the runtime pack's image";
    EXPECT_NE(GpuLogText().find("S 576 256 448 256\n"), std::string::npos) << "the track texture read-back";
    EXPECT_EQ(g_CarModelSlots[0]->modelBank, g_AssetBase + 40) << "the relocated car survives";
    EXPECT_EQ(g_ModelBanks[0].owner, 28) << "and keeps its owner: car 3's first model, asset 10 + 2 × 9";
    // A second race request after the completed load is refused with 0.
    EXPECT_EQ(RequestRaceAssets(), 0);

    // Track data is accepted once, runs in 2, and is then refused.
    ASSERT_EQ(RequestTrackDataAssets(), 1);
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(RequestTrackDataAssets(), 0);
}

// The road a race load installs for a disc course, in grand-prix mode of
// the first series: every class's runtime pack of a course is the rivals'
// oval, 2 x (8 + 64) = 144 points and a lap of 2 x 4000 plus 128 arc
// segments of 2048 sin 2.8125 degrees = 100.49, rounded to 100: 20,800. Even
// courses turn left (every arc point of kind 2), odd ones right (kind 1).
struct RaceCourseCase {
    int32_t course;
    int32_t classIndex;
    // The value of flags & 3 expected on every arc point. The opposite turn is 3 - arcKind.
    uint32_t arcKind;
};

// Reuses AssetRaceTest's car select setup for every parameter set.
class AssetRaceCourseTest : public AssetRaceTest, public ::testing::WithParamInterface<RaceCourseCase> {};

TEST_P(AssetRaceCourseTest, InstallsTheCourseOvalTheManifestLists)
{
    const RaceCourseCase c = GetParam();
    g_GrandPrixMode = 1;
    // Series 0 is the first series that the struct comment refers to.
    g_GrandPrixSeries = 0;
    g_GrandPrixClass = c.classIndex;
    ASSERT_EQ(RequestRoundAssets(), 1);
    Run();
    ASSERT_EQ(AssetLoadCompletedSuccessfully(), 1);
    // Only the course changes between the cases of one class. The round screen load above used the
    // class.
    g_CourseIndex = AssetCourseValue(0, c.course);
    ASSERT_EQ(RequestRaceAssets(), 1);
    EXPECT_EQ(Run(), 7);
    ASSERT_EQ(g_AssetLoadFailed, 0) << "the pack fits behind the texture area and installs";
    // For example, course 3 in class 5 gives 88 + 40 + 6 = 134.
    EXPECT_EQ(TrackAssetIdentityResolve(-1), 88 + 8 * c.classIndex + 2 * c.course);

    EXPECT_EQ(g_TrackPointCount, 144);
    EXPECT_EQ(g_TrackLength, 20800);
    // Reads the disc manifest's "course.N" line. Its point count and lap length must match what
    // the race load installed, so the manifest and the pack cannot drift apart.
    const std::string line = zvtest::ManifestValue(zvtest::ReadFile(assettest::AssetDisc().manifestPath),
                                                   "course." + std::to_string(c.course));
    int32_t points = 0;
    int32_t lap = 0;
    ASSERT_EQ(sscanf(line.c_str(), "points %d lap_length %d", &points, &lap), 2) << line;
    EXPECT_EQ(g_TrackPointCount, points);
    EXPECT_EQ(g_TrackLength, lap);
    // Counts points by flags & 3 (0 to 3). Of the 144 points, 128 are arc points and 16 are kind
    // 0.
    int32_t arcs[4] = {};
    for (int32_t i = 0; i < g_TrackPointCount; i++) {
        arcs[TrackPointAt(i).flags & 3]++;
    }
    EXPECT_EQ(arcs[c.arcKind], 2 * 64) << "both half circles turn one way";
    EXPECT_EQ(arcs[3 - c.arcKind], 0);
    EXPECT_EQ(arcs[0], 2 * 8);
}

// Five cases: both course parities in classes 0 and 4, plus course 3 in class 5.
INSTANTIATE_TEST_SUITE_P(EvenAndOddCourses, AssetRaceCourseTest,
                         ::testing::Values(RaceCourseCase{0, 0, 2}, RaceCourseCase{1, 0, 1}, RaceCourseCase{0, 4, 2},
                                           RaceCourseCase{1, 4, 1}, RaceCourseCase{3, 5, 1}),
                         [](const ::testing::TestParamInfo<RaceCourseCase> &info) {
                             // Builds names such as "Course3Class5". Test names must not contain
                             // other characters.
                             return "Course" + std::to_string(info.param.course) + "Class" +
                                    std::to_string(info.param.classIndex);
                         });

// Outside grand-prix mode the round request draws a class itself. With a maximum class of 5 and
// course 3, every one of 50 draws must fall in 2 to 5.
TEST_F(AssetRaceTest, RoundScreenOutsideGrandPrixDrawsAClass)
{
    g_MaxClassReached[0] = 5;
    g_CourseIndex = 3;
    for (int i = 0; i < 50; i++) {
        ASSERT_EQ(RequestRoundAssets(), 1);
        EXPECT_GE(g_GrandPrixClass, 2) << "course 3 never in class 0 or 1";
        EXPECT_LE(g_GrandPrixClass, 5);
        // Resets the loader so that the next draw's request is accepted again.
        ResetAssetLoader();
    }
    ASSERT_EQ(RequestRoundAssets(), 1);
    Run();
    ASSERT_EQ(AssetLoadCompletedSuccessfully(), 1);
    // Whichever class was drawn last, the image block has the Size4 size of archive entry 85.
    EXPECT_EQ(g_ImageBlockSize, Size4(AssetBuildArchiveEntry(85)));
    // The maximum class is a global, so it is set back to 0 for the tests that follow.
    g_MaxClassReached[0] = 0;
}

// Class 0, course 2. The raw pack is published at the asset base with the archive entry's exact
// size, and nothing is uploaded.
TEST_F(AssetRaceTest, CourseTexturesPublishTheRawPack)
{
    g_GrandPrixClass = 0;
    g_CourseIndex = 2;
    ASSERT_EQ(RequestCourseTextureAssets(), 1);
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(AssetLoadCompletedSuccessfully(), 1);
    const AssetLoadTransaction *result =
        AssetLoadTransactionResult(kAssetRequestCourseTextures, AssetLoadTransactionGeneration());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->published[0].pointer, g_AssetBase);
    EXPECT_EQ(result->published[0].size, AssetBuildArchiveEntry(AssetCourseTexturePack(2, 0)).size());
    EXPECT_EQ(GpuLogText(), "") << "not installed";
    EXPECT_EQ(g_CarModelSlots[0], nullptr) << "the load wrote over the relocated car model";

    // Course value 72 is not rejected when requested. The failure only shows once the load runs.
    g_CourseIndex = 72;
    EXPECT_EQ(RequestCourseTextureAssets(), 0);
    ASSERT_EQ(RequestCourseTextureAssets(), 1);
    Run();
    EXPECT_EQ(AssetLoadHasFailed(), 1) << "72 is no course value";
}

// Checks that an out-of-range course value fails and leaves no render table, then that a valid
// preview loads with its table inside the preview area.
TEST_F(AssetRaceTest, CustomRivalPreview)
{
    size_t areaSize = 0;
    // areaSize is filled by the call but is not used further. The area's start is the base for the
    // offsets below.
    uint8_t *area = CustomPreviewAssetBuffer(&areaSize);
    g_RaceSession.courseValue = 72;
    ASSERT_EQ(RequestCustomRivalPreviewAssets(), 1);
    Run();
    EXPECT_EQ(AssetLoadHasFailed(), 1) << "values above 71 do not wrap";
    EXPECT_EQ(CustomRivalPreviewRenderTable(), nullptr);

    g_RaceSession.courseValue = AssetCourseValue(1, 2);
    g_RaceSession.classIndex = 1;
    ASSERT_EQ(RequestCustomRivalPreviewAssets(), 1);
    EXPECT_EQ(Run(), 2);
    ASSERT_EQ(g_AssetLoadFailed, 0);
    const uint64_t texture = AssetBuildArchiveEntry(AssetCourseTexturePack(g_RaceSession.courseValue, 1)).size();
    // The pack starts at the next 16-byte boundary after the course texture. For example, a
    // 1000-byte texture gives (1000 + 15) & ~15 = 1008.
    uint8_t *pack = area + ((texture + 15) & ~(uint64_t)15);
    // The render table sits 44 bytes into the pack.
    EXPECT_EQ(CustomRivalPreviewRenderTable(), pack + 44);
    EXPECT_EQ(g_ModelBanks[kModelBankSlotCustomPreview].count, kOvalPrimaryBankModels) << "the oval's primary bank";
    EXPECT_EQ(GpuLogText().find("S "), std::string::npos) << "no read-back for a preview";
    // Zeroes the texture plus 4096 bytes of the preview area, so the next test does not find this
    // preview's bytes there.
    memset(area, 0, (size_t)(texture + 4096));
}

} // namespace
