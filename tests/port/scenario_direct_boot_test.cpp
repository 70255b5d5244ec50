// The direct boot on a builder disc with the real asset loader: after the
// boot assets, one loader step and one direct-boot step a frame, as the
// main loop and the scenario run them, from the selection to the race
// entry. The loader tests' fixture records what reaches the GPU library,
// so the display mask and the final clear are seen in order. One car model
// of the disc does not offer the automatic transmission (its availability
// byte 8 is cleared).
#include "data/asset_loader.h"
#include "data/car_model.h"
#include "data/host_disc.h"
#include "data/host_state_asset.h"
#include "game/camera/game_camera.h"
#include "game/car/car_identity.h"
#include "game/car/car_state.h"
#include "game/car/car_tables.h"
#include "game/data/game_data.h"
#include "game/math/game_math.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/team_logo.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/race/round_screen.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_state.h"
#include "game/sound/bgm_order.h"
#include "modern/modern.h"
#include "port/base/runtime_config.h"
#include "port/frame_hooks.h"
#include "render/frame_capture.h"
#include "render/game_render_world.h"
#include "tesk/src/tesk/libgpu_local.h"
#include "port/scenario_local.h"
#include "tests/data/asset_loader_fixture.h"
#include "tests/support/test_environment.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kAutomaticCar = 3;
constexpr int32_t kManualOnlyCar = 5;
constexpr int32_t kTires = 2;
constexpr int kFrameLimit = 200;

// The builder's disc with the manual-only car's model (tune-up stage 0)
// cleared of the automatic transmission.
const DiscBuilderManifest &DirectBootDisc(void)
{
    return zvtest::EditedArchiveDisc("manual-only", [](DiscBuilderOptions *options) {
        const int32_t model = 10 + 2 * GetCarAssetIndex(kManualOnlyCar, 0);
        options->archiveAssets[(size_t)model].bytes[kCarModelHeaderAvailability] = 0;
    });
}

// The lines of the text that the port wrote (the SDK's own log lines left
// out).
std::vector<std::string> PortLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("zorv-port: ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

int IndexOf(const std::vector<std::string> &lines, const std::string &line)
{
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i] == line) {
            return (int)i;
        }
    }
    return -1;
}

// The GPU log of the loader tests, one entry a line.
std::vector<std::string> GpuLines(void)
{
    std::vector<std::string> lines;
    std::istringstream in(assettest::GpuLogText());
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

class DirectBootTest : public assettest::AssetLoaderTest {
protected:
    void SetUp() override
    {
        AssetLoaderTest::SetUp();
        // Race frames clear their ordering tables as the program's GPU
        // library does; the recorder leaves that slot empty, and a table
        // never cleared keeps the links of a frame two frames old.
        _gpucb.otc = tesk_otc;
        ResetGame();
        ScenarioResetForTests();
    }
    void TearDown() override
    {
        ResetGame();
        ScenarioResetForTests();
        AssetLoaderTest::TearDown();
    }

    static void ResetGame(void)
    {
        g_CourseProgress = nullptr;
        g_RaceProgress = nullptr;
        g_GrandPrixRound = 0;
        g_MirrorMode = 0;
        g_SceneId = kSceneBootLogo;
        g_SceneTimer = 0;
        g_FrameSyncThreshold = kFrameSyncOnePerFrame;
        g_BgmSelection = 0;
        g_BgmTrack = 0;
        g_BgmTrackCount = kBgmTrackCountStart;
        g_PlayerCar = CarState{};
        for (ClassRecord &record : g_ClassRecords) {
            record = ClassRecord{0, 0};
        }
        // A canvas no sample gives: one the direct boot composed shows.
        for (uint32_t &word : g_TeamLogoCanvas) {
            word = 0x11111111u;
        }
        // Every car automatic on tires 2 at stage 0, in every mode.
        for (CarSlotTable *table : {&g_GrandPrixCars, &g_ExtraGrandPrixCars, &g_TimeAttackCars}) {
            for (CarSlot &row : table->cars) {
                row = CarSlot{0, kTires, 0, 0, 0, 1, {0, 0}};
            }
        }
    }

    // The disc opened and the boot assets loaded, as the boot logo leaves
    // them for the direct boot.
    void Boot(void)
    {
        OpenDisc(DirectBootDisc().cuePath);
        ASSERT_EQ(RequestBootAssets(), 1);
        Run();
        ASSERT_EQ(AssetLoadCompletedSuccessfully(), 1);
        assettest::GpuLog().clear();
    }

    // Everything back to the start, and the boot again.
    void Reboot(void)
    {
        ResetLoader();
        assettest::ResetInstallations();
        ResetGame();
        ScenarioResetForTests();
        Boot();
    }

    // Frames of the main loop's loader step and the scenario's direct-boot
    // step until the race is entered or the scenario stops; every step the
    // boot passed through, and the port's lines.
    struct Frames {
        std::vector<int32_t> steps;
        std::vector<std::string> lines;
    };
    static Frames Drive(void)
    {
        Frames run;
        zvtest::StderrCapture capture;
        run.steps.push_back(g_ScenarioState.directBootStep);
        for (int frame = 0; frame < kFrameLimit; frame++) {
            ServiceAssetLoad();
            ScenarioDirectBoot();
            if (g_ScenarioState.directBootStep != run.steps.back()) {
                run.steps.push_back(g_ScenarioState.directBootStep);
            }
            if (!g_ScenarioState.enabled || g_ScenarioState.directBootStep == kScenarioDirectBootInRace) {
                break;
            }
        }
        run.lines = PortLines(capture.take());
        return run;
    }

    static void Select(int32_t mode, int32_t series, int32_t classIndex, int32_t course, int32_t car,
                       int32_t transmission)
    {
        ScenarioState *s = &g_ScenarioState;
        s->initialised = 1;
        s->enabled = 1;
        s->directBoot = 1;
        s->directBootStep = 0;
        s->mode = mode;
        s->series = series;
        s->classIndex = classIndex;
        // A negative course: the scenario names none.
        s->courseSet = course >= 0;
        s->course = course >= 0 ? course : 0;
        s->car = car;
        s->transmission = transmission;
        s->variant = -1;
    }
};

// Seed 2 of the game's generator (seed' = seed x 1103515245 + 12345, bits
// 16..27 of each seed' modulo the places left) fills a bag of 9 as
// 8, 1, 4, 3, 2, 7, 6, 5, 0 and a bag of 10 as 6, 4, 8, 3, 7, 9, 1, 5, 0, 2.
// Entries 0..8 play CD tracks 3..11, entry 9 track 17: the first entries
// play tracks 11 and 9.
constexpr uint32_t kBagSeed = 2;

TEST_F(DirectBootTest, GrandPrixAndTimeAttackEnterTheRace)
{
    const struct {
        const char *name;
        int32_t mode, series, classIndex, course, car, transmission;
        int32_t classWins;
        CourseProgress *progress;
        uint8_t places[kGrandPrixRoundSlots];
        const char *logoSample;
        // Expected.
        int32_t courseIndex, grandPrixSeries, round, bgmTrack;
        CarSlotTable *table;
        ProgressRecord *record;
        int16_t playerTransmission;
        std::vector<std::string> lines;
        int32_t noted; // the sample composed, -1 none
    } cases[] = {
        {"grand prix, automatic", 1, 0, 2, 1, kAutomaticCar, -1, 0, &g_GrandPrixCourseProgress, {1, 0, 0, 0},
         "3", 1, 0, 2, 8, &g_GrandPrixCars, &g_GrandPrixSave, 0,
         {"zorv-port: scenario launch selection applied mode=1 series=0 class=2 course=1 car=3",
          "zorv-port: direct boot music bgm=8 cd_track=11",
          "zorv-port: direct boot car setup tires=2 transmission=automatic",
          "zorv-port: scenario direct boot entered the race"},
         3},
        {"extra grand prix, no automatic on offer", 1, 1, 1, 2, kManualOnlyCar, -1, 5,
         &g_ExtraGrandPrixCourseProgress, {3, 0, 0, 255}, "20", 6, 1, 2, 6, &g_ExtraGrandPrixCars,
         &g_ExtraGrandPrixSave, 1,
         {"zorv-port: scenario launch selection applied mode=1 series=1 class=1 course=6 car=5",
          "zorv-port: ignoring invalid race.logo_sample=20 (expected -1..19)",
          "zorv-port: direct boot music bgm=6 cd_track=9",
          "zorv-port: car 5 does not offer automatic transmission; using manual",
          "zorv-port: direct boot car setup tires=2 transmission=manual",
          "zorv-port: scenario direct boot entered the race"},
         -1},
        {"grand prix without a course: the class's next round", 1, 0, 0, -1, kAutomaticCar, -1, 0,
         &g_GrandPrixCourseProgress, {2, 0, 0, 255}, "", 1, 0, 2, 8, &g_GrandPrixCars, &g_GrandPrixSave, 0,
         {"zorv-port: scenario launch selection applied mode=1 series=0 class=0 course=1 car=3",
          "zorv-port: direct boot music bgm=8 cd_track=11",
          "zorv-port: direct boot car setup tires=2 transmission=automatic",
          "zorv-port: scenario direct boot entered the race"},
         -1},
        {"time attack, manual asked for", 0, 0, 4, 3, kManualOnlyCar, 1, 0, nullptr, {0, 0, 0, 0}, "", 3, 0, 0,
         8, &g_TimeAttackCars, &g_TimeAttackSave, 1,
         {"zorv-port: scenario launch selection applied mode=0 series=0 class=4 course=3 car=5",
          "zorv-port: direct boot music bgm=8 cd_track=11",
          "zorv-port: direct boot car setup tires=2 transmission=manual",
          "zorv-port: scenario direct boot entered the race"},
         -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ResetGame();
        ScenarioResetForTests();
        ResetLoader();
        assettest::ResetInstallations();
        Store("race.logo_sample", c.logoSample);
        for (int32_t i = 0; i < c.classWins; i++) {
            g_ClassRecords[2 * i].grade = 1;
        }
        if (c.progress != nullptr) {
            memcpy(c.progress->place, c.places, sizeof(c.places));
        }
        Boot();
        Select(c.mode, c.series, c.classIndex, c.course, c.car, c.transmission);
        g_RandomSeed = kBagSeed;
        const Frames run = Drive();

        EXPECT_EQ(run.steps, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(run.lines, c.lines);
        EXPECT_EQ(g_ScenarioState.enabled, 1);
        EXPECT_EQ(g_SceneId, 11);
        EXPECT_EQ(g_SceneTimer, 0);
        EXPECT_EQ(g_FrameSyncThreshold, 384);
        EXPECT_EQ(g_RaceSession.kind, 0);
        EXPECT_EQ(g_GrandPrixMode, c.mode);
        EXPECT_EQ(g_GrandPrixSeries, c.grandPrixSeries);
        EXPECT_EQ(g_GrandPrixClass, c.classIndex) << "the round load's own draw does not hold";
        EXPECT_EQ(g_PlayerCarIndex, c.car);
        EXPECT_EQ(g_CourseIndex, c.courseIndex);
        EXPECT_EQ(g_CarTable, c.table);
        EXPECT_EQ(g_CourseProgress, c.progress);
        EXPECT_EQ(g_RaceProgress, c.record);
        EXPECT_EQ(g_GrandPrixRound, c.round);
        EXPECT_EQ(g_BgmTrack, c.bgmTrack) << "the first entry of the bag";
        EXPECT_EQ(g_BgmShuffleIndex, 1);
        EXPECT_EQ(g_BgmTrackCount, c.classWins >= 5 ? 10 : 9);
        EXPECT_EQ(g_PlayerCar.player.tires, kTires);
        EXPECT_EQ(g_PlayerCar.player.transmission, c.playerTransmission);
        EXPECT_EQ(c.table->cars[c.car].transmission, c.playerTransmission) << "the row agrees";
        // The builder's emblem 3 is a square of colour 5 around (30, 30),
        // over background 0, which is empty.
        EXPECT_EQ(TeamLogoPixel(g_TeamLogoCanvas, 30, 30), c.noted == 3 ? 5 : c.noted >= 0 ? 0 : 1);
        EXPECT_EQ(TeamLogoPixel(g_TeamLogoCanvas, 2, 2), c.noted >= 0 ? 0 : 1);
        ASSERT_NE(g_CarModelAsset, nullptr);
        EXPECT_EQ(g_CarModelAsset->modelBank, g_AssetBase + 40) << "moved to the asset base for the race";
        EXPECT_EQ(g_AssetLoadFailed, 0);

        // The display goes off first, and on only after the cleared
        // display area is drawn.
        const std::vector<std::string> gpu = GpuLines();
        ASSERT_GE(gpu.size(), 4u);
        EXPECT_EQ(gpu.front(), "display off");
        EXPECT_EQ(std::vector<std::string>(gpu.end() - 3, gpu.end()),
                  (std::vector<std::string>{"C 0 0 320 480 0", "D", "display on"}));
        EXPECT_EQ(std::count(gpu.begin(), gpu.end(), "display on"), 1);
        // The team logo and its palette, after the car's image.
        const int car = IndexOf(gpu, "L 704 0 64 256");
        const int logo = IndexOf(gpu, "L 656 48 16 64");
        EXPECT_GE(car, 0);
        EXPECT_GT(logo, car);
        EXPECT_EQ(IndexOf(gpu, "L 16 480 16 1"), logo + 1);
        HostCloseDiscImage();
    }
}

TEST_F(DirectBootTest, TheCustomGridGoesIntoTheRace)
{
    Boot();
    Select(1, 0, 0, 0, kAutomaticCar, -1);
    ScenarioState *s = &g_ScenarioState;
    const int32_t grid[kScenarioRivalCount] = {4, -1, 12, 0, 1, 2, -1, 3, 5, 6, 7};
    memcpy(s->grid, grid, sizeof(grid));
    s->gridSet = 1;
    for (int32_t &slot : g_RaceGridSlots) {
        slot = 9;
    }
    const Frames run = Drive();
    ASSERT_EQ(run.steps.back(), 6);
    EXPECT_NE(IndexOf(run.lines, "zorv-port: custom rival grid applied"), -1);
    for (int32_t i = 0; i < kScenarioRivalCount; i++) {
        EXPECT_EQ(g_RaceGridSlots[i], grid[i]) << i;
    }
    EXPECT_EQ(g_RaceGridSlots[kScenarioRivalCount], 9) << "the player's slot stays";
}

// A failed load stops the scenario where the game is, with the display on
// and the last load step seen named: custom course 20 has no mod here, so
// the race load fails at its track texture pack (its fifth step); a
// tune-up stage of 40 has no car variant, so the car select fails at the
// player's car (its third step).
TEST_F(DirectBootTest, AFailedLoadStopsWithTheDisplayOn)
{
    const struct {
        const char *name;
        int32_t course, stage;
        std::vector<int32_t> steps;
        const char *line;
    } cases[] = {
        {"custom course without its mod", 20, 0, {0, 1, 2, 3, 4, 5},
         "zorv-port: direct boot race asset load failed in state 5"},
        {"car without a variant", 1, 40, {0, 1, 2}, "zorv-port: direct boot car-select asset load failed in state 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Reboot();
        Select(1, 0, 3, c.course, kAutomaticCar, -1);
        g_GrandPrixCars.cars[kAutomaticCar].tuneUpStage = (uint8_t)c.stage;
        g_MirrorMode = 1;
        const Frames run = Drive();
        EXPECT_EQ(run.steps, c.steps);
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(run.lines.back(), c.line);
        EXPECT_EQ(g_ScenarioState.enabled, 0);
        EXPECT_EQ(g_ScenarioState.directBootStep, c.steps.back()) << "no further step";
        EXPECT_EQ(g_SceneId, kSceneBootLogo) << "left where it was";
        EXPECT_EQ(g_MirrorMode, 1);
        const std::vector<std::string> gpu = GpuLines();
        ASSERT_FALSE(gpu.empty());
        EXPECT_EQ(gpu.front(), "display off");
        EXPECT_EQ(gpu.back(), "display on");
        EXPECT_EQ(IndexOf(gpu, "C 0 0 320 480 0"), -1);
        HostCloseDiscImage();
    }
    EXPECT_EQ(g_CourseIndex, 1);
}

TEST_F(DirectBootTest, ACustomCourseKeepsItsNumber)
{
    Boot();
    Select(1, 1, 3, 20, kAutomaticCar, -1);
    ScenarioDirectBoot();
    EXPECT_EQ(g_CourseIndex, 20) << "the menus would make it 52";
    EXPECT_EQ(g_ScenarioState.directBootStep, 1);
}

// The race with the modern renderer's publications after the scene: 300
// logic frames of a grand prix (rivals, the rear-view mirror in the in-car
// view) and of time attack, each run as the main loop runs its hooks around
// the scene. Every published world keeps all its instances, one per (id,
// part) and pass, and none of the mirror's pass.
TEST_F(DirectBootTest, TheRaceIsPublishedAsInstances)
{
    constexpr int kRaceFrames = 300;
    const struct {
        const char *name;
        int32_t mode;
    } cases[] = {{"grand prix", 1}, {"time attack", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Reboot();
        Select(c.mode, 0, 0, 1, kAutomaticCar, -1);
        ASSERT_EQ(Drive().steps.back(), kScenarioDirectBootInRace);
        GameRenderWorldResetForTests();
        // The publications, with the frame capture walking every frame.
        ModernSetPresentationForTests(1, 1);
        int raceFrames = 0, mirrorFrames = 0, rivalFrames = 0, trackFrames = 0;
        zvtest::StderrCapture quiet;
        for (int frame = 0; frame < kRaceFrames; frame++) {
            FrameContextBegin(g_FrameCounter & 1);
            ServiceAssetLoad();
            PortBeforeSceneHandler();
            g_Camera.view = 0; // the in-car view, where the mirror shows
            g_MirrorUnlocked = 1;
            DispatchCurrentScene();
            const RenderWorld *building = GameRenderWorldBuilding();
            ASSERT_NE(building, nullptr);
            bool mirror = false;
            for (uint32_t i = 0; i < building->instanceCount; i++) {
                mirror = mirror || building->instances[i].pass == kRenderPassMirror;
            }
            mirrorFrames += mirror ? 1 : 0;
            PortAfterSceneHandler();
            g_FrameCounter++;
            const RenderWorld *world = GameRenderWorldCurrent();
            ASSERT_NE(world, nullptr);
            raceFrames += g_SceneId == kSceneRace ? 1 : 0;
            EXPECT_EQ(world->droppedCount, 0u) << frame;
            std::set<std::tuple<uint32_t, uint32_t, uint32_t>> seen;
            bool rival = false, track = false;
            for (uint32_t i = 0; i < world->instanceCount; i++) {
                const RenderInstance &instance = world->instances[i];
                EXPECT_EQ(instance.pass, kRenderPassMain) << frame;
                EXPECT_TRUE(seen.insert({instance.pass, instance.id, instance.part}).second)
                    << "frame " << frame << " id " << instance.id << " part " << (int)instance.part;
                rival = rival || instance.id < kRenderIdPlayerCar;
                track = track || instance.id >= kRenderIdTerrainCell;
            }
            rivalFrames += rival ? 1 : 0;
            trackFrames += track ? 1 : 0;
        }
        quiet.take();
        // The last frame's 2D layer reached the capture (its 3D went to the
        // render world, as the modern presentation draws it).
        EXPECT_GT(CaptureCurrent()->packetCount, 0);
        EXPECT_GT(CaptureCurrent()->overflow[kCaptureSkipped3d], 0);
        ModernSetPresentationForTests(-1, -1);
        GameRenderWorldResetForTests();
        EXPECT_GT(raceFrames, kRaceFrames / 2);
        EXPECT_GT(trackFrames, kRaceFrames / 2);
        if (c.mode == 1) {
            EXPECT_GT(rivalFrames, 0);
            EXPECT_GT(mirrorFrames, 0);
        } else {
            EXPECT_EQ(rivalFrames, 0) << "time attack has no rivals";
        }
        HostCloseDiscImage();
    }
}

} // namespace
