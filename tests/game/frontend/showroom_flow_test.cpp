// Car select and the two shops through real main-loop passes on a builder
// disc: menu mode entered from the main menu, the car-select assets loaded
// and screen 3 set up as course select's "go on" leaves it. Prices come
// from the price list (car 0 at stage 0 costs 2,600; car 3's next stage
// 1,600); the builder's car 3 models offer a further stage.
#include "data/asset_loader.h"
#include "data/car_model.h"
#include "game/car/car_tables.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/car_select_local.h"
#include "game/menu/course_select.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/pad_state.h"
#include "game/menu/shop_screens.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "tests/data/disc_fixture.h"
#include "tests/game/frontend/frontend_harness.h"
#include "tests/game/frontend/option_cue_log.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/showroom_builder.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

using zvtest::FrontendHarness;
using zvtest::PadStep;

enum {
    kWaitLimit = 600,
    kCar0Price = 2600,
    kCar3TuneUpPrice = 1600,
    kCar3NextStageEntry = kAssetShowroomCarModelFirst + 2 * 10, // variant 10
    kCar0Entry = kAssetShowroomCarModelFirst,                    // variant 0
};

// The builder disc with car 3's next-stage model cut short, so it cannot
// load.
const DiscBuilderManifest &DamagedUpgradeDisc(void)
{
    return zvtest::EditedArchiveDisc("damaged-upgrade", [](DiscBuilderOptions *options) {
        options->archiveAssets[kCar3NextStageEntry].bytes.resize(16);
    });
}

// The builder disc with car 0's model cut short.
const DiscBuilderManifest &DamagedCar0Disc(void)
{
    return zvtest::EditedArchiveDisc("damaged-car-0", [](DiscBuilderOptions *options) {
        options->archiveAssets[kCar0Entry].bytes.resize(16);
    });
}

class ShowroomFlowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        g_PadHeld = 0;
    }
    // Into menu mode by the main menu's entry (GRAND PRIX with its series
    // begun, or TIME ATTACK), then screen 3 as course select leaves it,
    // and on until car select takes input.
    void EnterCarSelect(bool grandPrix, const std::string &cue = zvtest::FrontendDisc().cuePath)
    {
        m_harness.Start(cue);
        // The program converts the draw scripts at start; the harness does not.
        ASSERT_EQ(InitNativeGameData(), 1);
        g_GrandPrixSave.classReached = 3;
        std::vector<PadStep> script = {{20, 0}, {1, kPadStart}, {70, 0}};
        if (!grandPrix) {
            script.push_back({1, kPadDown});
            script.push_back({1, 0});
        }
        script.push_back({1, kPadCross});
        m_harness.Run(script);
        m_harness.RunUntil([] { return g_SceneId == kSceneMenuMode; }, kWaitLimit);
        ASSERT_EQ(g_SceneId, kSceneMenuMode);
        ASSERT_NE(g_CarTable, nullptr);
        g_PlayerCarIndex = 3;
        m_harness.RunUntil([] { return RequestCarSelectAssets() == 0; }, kWaitLimit);
        ASSERT_EQ(g_AssetLoadState, 0);
        MenuActivateEnteringScreen(kMenuScreenCarSelectEnter, kMenuScreenCarSelect);
        g_CarSwapToIndex = -1;
        g_MenuViewAngle = g_MenuViewAngleTarget = 0;
        g_MenuViewOffset = 250000;
        g_MenuViewOffsetTarget = 0;
        g_CarSwapFromIndex = g_PlayerCarIndex;
        WaitForInput();
    }
    void WaitForInput(void)
    {
        m_harness.RunUntil([] { return g_MenuOverlayPattern == -1; }, kWaitLimit);
        ASSERT_EQ(g_MenuOverlayPattern, -1) << "car select takes input";
    }
    // One new press, then a frame released; the pad is read at the end of
    // a pass, so the second pass is the one that sees the press.
    void Press(uint16_t buttons)
    {
        m_harness.Pass(buttons);
        m_harness.Pass(0);
    }
    // Car select's row by presses from row 0.
    void ChooseRow(int32_t downs)
    {
        for (int32_t i = 0; i < downs; i++) {
            Press(kPadDown);
        }
        Press(kPadCross);
    }
    void RunUntil(const std::function<bool()> &until)
    {
        m_harness.RunUntil(until, kWaitLimit);
    }
    // The shop's screen is current and idle, its scripts run and the view
    // settled on its car.
    void WaitInShop(int32_t screen)
    {
        RunUntil([screen] {
            return MenuRuntimeCurrent()->currentScreen == screen && GameMenuBusy == 0 && g_UiScriptProgress > 0 &&
                   g_CarSwapToIndex < 0 && MenuCarViewSettled() != 0;
        });
        ASSERT_EQ(MenuRuntimeCurrent()->currentScreen, screen);
        m_harness.Run({{120, 0}});
    }
    // Buy (or tune up) the car on show: row 0, then yes.
    void SayYes(void)
    {
        Press(kPadCross);
        ASSERT_EQ(GameMenuBusy, -1) << "the prompt opens";
        m_harness.Run({{120, 0}});
        Press(kPadLeft);
        Press(kPadCross);
    }

    FrontendHarness m_harness;
};

TEST_F(ShowroomFlowTest, TimeAttackHasThreeRows)
{
    EnterCarSelect(false);
    EXPECT_EQ(MenuRuntimeCurrent()->currentScreen, kMenuScreenCarSelect);
    EXPECT_EQ(MenuCarSelect()->row, 0);
    for (int32_t expected : {1, 2, 0}) {
        Press(kPadDown);
        EXPECT_EQ(MenuCarSelect()->row, expected) << "DOWN from back wraps to race";
    }
    Press(kPadUp);
    EXPECT_EQ(MenuCarSelect()->row, 2) << "UP from race wraps to back";
}

TEST_F(ShowroomFlowTest, GrandPrixHasFiveRows)
{
    EnterCarSelect(true);
    for (int32_t expected : {1, 2, 3, 4, 0}) {
        Press(kPadDown);
        EXPECT_EQ(MenuCarSelect()->row, expected);
    }
}

// Exactly the price in money buys car 0 (the first in reach): owned in the
// mode's table and in time attack's, the car that races, money 0. Back in
// car select, the race row is taken with it on show.
TEST_F(ShowroomFlowTest, BuyingWithExactlyThePrice)
{
    EnterCarSelect(true);
    ASSERT_EQ(g_CarTable, &g_GrandPrixCars);
    ASSERT_EQ(g_CarTable->cars[0].owned, 0);
    g_PlayerMoney = kCar0Price;
    ChooseRow(2);
    WaitInShop(kMenuScreenCarShop);
    EXPECT_EQ(MenuCarBrowse()->carShown, 0);
    EXPECT_EQ(g_CarSwapFromIndex, 0) << "the shop's car is on show";
    SayYes();
    EXPECT_EQ(GameMenuBusy, -3);
    EXPECT_EQ(g_PlayerMoney, kCar0Price) << "nothing charged before the prompt closes";
    RunUntil([] { return GameMenuBusy != -3; });
    EXPECT_EQ(GameMenuBusy, 2);
    EXPECT_EQ(g_PlayerMoney, 0);
    EXPECT_EQ(g_GrandPrixCars.cars[0].owned, 1);
    EXPECT_EQ(g_TimeAttackCars.cars[0].owned, 1);
    EXPECT_EQ(g_PlayerCarIndex, 0);
    RunUntil([] { return MenuRuntimeCurrent()->currentScreen == kMenuScreenCarSelect; });
    WaitForInput();
    EXPECT_EQ(g_CarSwapFromIndex, 0);
    Press(kPadCross);
    EXPECT_EQ(MenuRuntimeScreenState(kMenuScreenCarSelect), kCarSelectToRound);
}

// A purchase reaches the mode's saved record on the way out of the menus:
// car 0 bought for 2,600 with 3,000 leaves 400, and the record holds that
// and car 0, whether the race row is taken (the round screen, scene 9) or
// car select and course select are left for the title (the save prompt
// answered No). The car is owned in the time-attack table too. One harness
// a way out: each starts the game.
class PurchaseWayOutTest : public ShowroomFlowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PurchaseWayOutTest, APurchaseReachesTheSavedRecordOnTheWayOut)
{
    const bool toTitle = GetParam();
    const int32_t scene = toTitle ? (int32_t)kSceneFrontend : (int32_t)kCarSelectRoundScene;
    EnterCarSelect(true);
    g_PlayerMoney = 3000;
    ASSERT_EQ(g_GrandPrixSave.moneyOrDirection, 0);
    ChooseRow(2);
    WaitInShop(kMenuScreenCarShop);
    SayYes();
    RunUntil([] { return MenuRuntimeCurrent()->currentScreen == kMenuScreenCarSelect; });
    WaitForInput();
    ASSERT_EQ(g_PlayerMoney, 400);
    ASSERT_EQ(g_PlayerCarIndex, 0);
    if (toTitle) {
        ChooseRow(4);
        RunUntil([] {
            return MenuRuntimeCurrent()->currentScreen == kMenuScreenCourseSelect && GameMenuBusy == kCourseBrowse &&
                   g_MenuOverlayPattern == -1;
        });
        Press(kPadUp);
        Press(kPadCross);
        ASSERT_EQ(GameMenuBusy, kCourseSavePrompt);
        m_harness.Run({{60, 0}});
        Press(kPadRight);
        Press(kPadCross);
    } else {
        Press(kPadCross);
    }
    RunUntil([scene] { return g_SceneId == scene; });
    ASSERT_EQ(g_SceneId, scene);
    EXPECT_EQ(g_GrandPrixSave.moneyOrDirection, 400);
    EXPECT_EQ(g_GrandPrixSave.car, 0);
    EXPECT_EQ(g_GrandPrixCars.cars[0].owned, 1);
    EXPECT_EQ(g_TimeAttackCars.cars[0].owned, 1);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, PurchaseWayOutTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "ToTheTitle" : "RaceRow");
                         });

// The two shop rows refuse with cue 5 and their message when nothing can
// be bought: the car shop when no car is in reach (class reached -1: reach
// 0, and car 3, the only car of unlock class 0, is owned), the engineer
// shop when the player's car 3 (unlock class 0) is above the class
// reached. One class more opens both (cue 2). Any of the message buttons,
// once the message has run, gives the menu back with nothing changed.
struct ShopReach {
    const char *name;
    int32_t reached, row, state;
    const DrawScriptEntry *message; // null: the shop opens
};
void PrintTo(const ShopReach &reach, std::ostream *os)
{
    *os << reach.name;
}
class ShopReachTest : public ShowroomFlowTest, public ::testing::WithParamInterface<ShopReach> {};

TEST_P(ShopReachTest, ShopsOutOfReachShowTheirMessages)
{
    const ShopReach &c = GetParam();
    EnterCarSelect(true);
    g_GrandPrixSave.classReached = c.reached;
    g_PlayerMoney = 100000;
    const CarSlotTable cars = g_GrandPrixCars;
    zvtest::PlayedCues().clear();
    ChooseRow(c.row);
    EXPECT_EQ(MenuRuntimeScreenState(kMenuScreenCarSelect), c.state);
    ASSERT_FALSE(zvtest::PlayedCues().empty());
    if (c.message == nullptr) {
        EXPECT_EQ(zvtest::PlayedCues().back(), 2);
        return;
    }
    EXPECT_EQ(zvtest::PlayedCues().back(), 5);
    EXPECT_EQ(MenuCarSelect()->dialogScript.entries, c.message);
    m_harness.Run({{120, 0}});
    EXPECT_EQ(MenuRuntimeScreenState(kMenuScreenCarSelect), c.state) << "the message waits for a button";
    Press(kPadTriangle);
    EXPECT_EQ(MenuRuntimeScreenState(kMenuScreenCarSelect), kCarSelectIdle);
    EXPECT_EQ(MenuRuntimeCurrent()->currentScreen, kMenuScreenCarSelect);
    EXPECT_EQ(g_PlayerMoney, 100000);
    EXPECT_EQ(memcmp(&g_GrandPrixCars, &cars, sizeof cars), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ShopReachTest,
    ::testing::Values(ShopReach{"NoCarInReach", -1, 2, kCarSelectShopUnavailable, g_NativeCarShopUnavailableScript},
                      ShopReach{"Car0InReach", 0, 2, kCarSelectToCarShop, nullptr},
                      ShopReach{"Car3AboveTheClassReached", -1, 3, kCarSelectEngineerUnavailable,
                                g_NativeEngineerShopUnavailableScript},
                      ShopReach{"Car3AtTheClassReached", 0, 3, kCarSelectToEngineerShop, nullptr}),
    [](const ::testing::TestParamInfo<ShopReach> &info) { return std::string(info.param.name); });

// Too little money: cue 5's message and nothing changes; the buy row on a
// car already owned does nothing at all.
TEST_F(ShowroomFlowTest, TooLittleMoneyAndAnOwnedCarBuyNothing)
{
    EnterCarSelect(true);
    g_PlayerMoney = kCar0Price - 1;
    ChooseRow(2);
    WaitInShop(kMenuScreenCarShop);
    SayYes();
    EXPECT_EQ(GameMenuBusy, -2) << "the no-funds message";
    EXPECT_EQ(g_PlayerMoney, kCar0Price - 1);
    EXPECT_EQ(g_GrandPrixCars.cars[0].owned, 0);
    EXPECT_EQ(g_PlayerCarIndex, 3);
    m_harness.Run({{120, 0}});
    Press(kPadCross);
    EXPECT_EQ(GameMenuBusy, 0);
    m_harness.Run({{120, 0}});
    g_GrandPrixCars.cars[0].owned = 1;
    Press(kPadCross);
    m_harness.Run({{10, 0}});
    EXPECT_EQ(GameMenuBusy, 0) << "no prompt for an owned car";
    EXPECT_EQ(g_PlayerMoney, kCar0Price - 1);
    // Back: the turntable spins back to the player's car before leaving.
    Press(kPadTriangle);
    EXPECT_EQ(GameMenuBusy, 1);
    EXPECT_EQ(g_CarSwapToIndex, 3);
    RunUntil([] { return MenuRuntimeCurrent()->currentScreen == kMenuScreenCarSelect; });
    WaitForInput();
    EXPECT_EQ(g_CarSwapFromIndex, 3);
    EXPECT_EQ(g_PlayerCarIndex, 3);
}

// The shop's car whose model cannot load never comes on show: the shop
// names the car that stayed (the player's own), whose buy row does nothing.
TEST_F(ShowroomFlowTest, ShopSellsOnlyTheCarOnShow)
{
    EnterCarSelect(true, DamagedCar0Disc().cuePath);
    g_PlayerMoney = 100000;
    ChooseRow(2);
    WaitInShop(kMenuScreenCarShop);
    EXPECT_EQ(g_CarSwapFromIndex, 3);
    EXPECT_EQ(MenuCarBrowse()->carShown, 3);
    Press(kPadCross);
    m_harness.Run({{10, 0}});
    EXPECT_EQ(GameMenuBusy, 0) << "no prompt";
    EXPECT_EQ(g_GrandPrixCars.cars[0].owned, 0);
    EXPECT_EQ(g_PlayerMoney, 100000);
}

// A loader busy with another transaction refuses the shop's car: car
// select stays idle and takes the row again once the loader is free.
TEST_F(ShowroomFlowTest, RefusedModelRequestLeavesTheScreenIdle)
{
    EnterCarSelect(true);
    Press(kPadDown);
    Press(kPadDown);
    m_harness.Pass(kPadCross);
    // Three steps: still running when the screen sees the press.
    ASSERT_EQ(RequestCarSelectAssets(), 1);
    m_harness.Pass(0);
    EXPECT_NE(g_AssetLoadState, 0);
    EXPECT_EQ(MenuRuntimeScreenState(kMenuScreenCarSelect), kCarSelectIdle);
    EXPECT_EQ(MenuCarBrowse()->carShown, 0) << "untouched";
    RunUntil([] { return g_AssetLoadState == 0; });
    Press(kPadCross);
    EXPECT_EQ(MenuRuntimeScreenState(kMenuScreenCarSelect), kCarSelectToCarShop);
}

// With cars 3 and 7 owned, RIGHT spins to car 7; cancel while the view is
// half-way is ignored.
TEST_F(ShowroomFlowTest, CancelHalfWayThroughASpinIsIgnored)
{
    EnterCarSelect(false);
    g_CarTable->cars[7].owned = 1;
    m_harness.Pass(kPadRight);
    m_harness.Pass(0);
    EXPECT_EQ(g_CarSwapToIndex, 7);
    EXPECT_EQ(g_PlayerCarIndex, 7);
    m_harness.Pass(0);
    ASSERT_GT(g_MenuViewAngle, 10000);
    ASSERT_LT(g_MenuViewAngle, 1190000);
    Press(kPadTriangle);
    EXPECT_EQ(MenuRuntimeScreenState(kMenuScreenCarSelect), kCarSelectIdle);
    RunUntil([] { return g_CarSwapToIndex < 0 && MenuCarViewSettled() != 0; });
    EXPECT_EQ(g_CarSwapFromIndex, 7);
    // LEFT back to car 3; at rest, cancel goes back to course select.
    m_harness.Pass(kPadLeft);
    m_harness.Pass(0);
    EXPECT_EQ(g_CarSwapToIndex, 3);
    RunUntil([] { return g_CarSwapToIndex < 0 && MenuCarViewSettled() != 0 && g_MenuViewAngle == 0; });
    Press(kPadTriangle);
    EXPECT_EQ(MenuRuntimeScreenState(kMenuScreenCarSelect), kCarSelectBack);
}

// A tune-up charges the price of the stage left, latched at yes, and
// raises the stage in both tables as the shop is left.
TEST_F(ShowroomFlowTest, TuneUpChargesTheOldStagesPrice)
{
    EnterCarSelect(true);
    g_PlayerMoney = 5000;
    ChooseRow(3);
    WaitInShop(kMenuScreenEngineerShop);
    SayYes();
    EXPECT_EQ(GameMenuBusy, -2) << "upgrading";
    RunUntil([] { return MenuRuntimeCurrent()->currentScreen == kMenuScreenCarSelect; });
    EXPECT_EQ(g_GrandPrixCars.cars[3].tuneUpStage, 1);
    EXPECT_GE(g_TimeAttackCars.cars[3].tuneUpStage, 1);
    EXPECT_EQ(g_PlayerMoney, 5000 - kCar3TuneUpPrice);
    EXPECT_EQ(g_CarModelSlotAssetIndex[g_CarModelSlot], 10) << "the upgraded model on show";
}

TEST_F(ShowroomFlowTest, DamagedUpgradeChargesNothing)
{
    EnterCarSelect(true, DamagedUpgradeDisc().cuePath);
    g_PlayerMoney = 5000;
    ChooseRow(3);
    WaitInShop(kMenuScreenEngineerShop);
    SayYes();
    EXPECT_EQ(GameMenuBusy, -2);
    RunUntil([] { return GameMenuBusy != -2; });
    EXPECT_EQ(GameMenuBusy, 0) << "back to idle";
    EXPECT_EQ(g_GrandPrixCars.cars[3].tuneUpStage, 0);
    EXPECT_EQ(g_PlayerMoney, 5000);
    const std::string errors = m_harness.errors();
    EXPECT_NE(errors.find("zorv menu: upgraded model of car 3 failed to load; nothing bought"), std::string::npos);
    // Back to car select with nothing changed.
    m_harness.Run({{60, 0}});
    Press(kPadTriangle);
    RunUntil([] { return MenuRuntimeCurrent()->currentScreen == kMenuScreenCarSelect; });
    EXPECT_EQ(g_GrandPrixCars.cars[3].tuneUpStage, 0);
    EXPECT_EQ(g_PlayerMoney, 5000);
}

// The race row: the normalised course, the series and the record stored,
// then scene 9.
TEST_F(ShowroomFlowTest, RaceRowStoresTheSelectionAndGoesToTheRoundScreen)
{
    EnterCarSelect(false);
    g_CourseIndex = 6;
    Press(kPadCross);
    EXPECT_EQ(MenuRuntimeScreenState(kMenuScreenCarSelect), kCarSelectToRound);
    EXPECT_EQ(g_GrandPrixSeries, 1) << "course 6 runs reversed";
    EXPECT_EQ(MenuWidgetState()->hintBarStep, -1);
    RunUntil([] { return g_SceneId != kSceneMenuMode; });
    EXPECT_EQ(g_SceneId, 9);
    EXPECT_EQ(g_CourseIndex, 2);
    EXPECT_EQ(g_TimeAttackSave.course, 2);
    EXPECT_EQ(g_TimeAttackSave.car, 3);
    EXPECT_EQ(g_TimeAttackSave.classIndex, g_GrandPrixClass);
    EXPECT_EQ(g_TimeAttackSave.moneyOrDirection, 1);
}

// A selection the record refuses (a class above 5) logs once, plays cue 5
// and returns to the idle menu with the hint bar.
TEST_F(ShowroomFlowTest, RefusedStoreReturnsToIdle)
{
    EnterCarSelect(true);
    g_GrandPrixClass = 7;
    const ProgressRecord before = g_GrandPrixSave;
    Press(kPadCross);
    RunUntil([] { return MenuRuntimeScreenState(kMenuScreenCarSelect) != kCarSelectToRound; });
    EXPECT_EQ(MenuRuntimeScreenState(kMenuScreenCarSelect), kCarSelectIdle);
    EXPECT_EQ(g_SceneId, kSceneMenuMode);
    EXPECT_EQ(MenuWidgetState()->hintBarStep, 1);
    EXPECT_EQ(g_GrandPrixSave.classIndex, before.classIndex);
    m_harness.Run({{30, 0}});
    const std::string errors = m_harness.errors();
    const std::string line = "zorv menu: race selection refused";
    ASSERT_NE(errors.find(line), std::string::npos);
    EXPECT_EQ(errors.find(line, errors.find(line) + 1), std::string::npos) << "logged once";
    WaitForInput();
}

TEST(ShowroomRaceRow, CourseAndSeries)
{
    EXPECT_EQ(CarSelectNormalisedCourse(6), 2);
    EXPECT_EQ(CarSelectNormalisedCourse(45), 13);
    EXPECT_EQ(CarSelectNormalisedCourse(3), 3);
    struct Case {
        int32_t classIndex, selection, kept, series;
    };
    // Column 11 (grand prix) is 0 for every class, column 12 (extra) 1 for
    // classes 0..4 and 0 for class 5.
    const Case cases[] = {
        {0, 0, 1, 0}, {0, 1, 0, 1}, {4, 0, 1, 0}, {4, 1, 0, 1}, {5, 1, 1, 0},
        {-1, 0, 1, 1}, {-1, 1, 0, 0}, {7, 0, 1, 0}, {2, 2, 1, 1}, {5, 2, 1, 0},
    };
    const int16_t selection = g_SeriesSelection;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.classIndex) + " / " + std::to_string(c.selection));
        g_SeriesSelection = (int16_t)c.selection;
        EXPECT_EQ(CarSelectRaceSeries(0, c.classIndex, c.kept, 1), c.series);
    }
    g_SeriesSelection = selection;
    EXPECT_EQ(CarSelectRaceSeries(6, 0, 0, 0), 1) << "outside the grand prix: the course's reverse bit";
    EXPECT_EQ(CarSelectRaceSeries(8 + 33, 0, 0, 0), 1);
    EXPECT_EQ(CarSelectRaceSeries(8 + 31, 0, 1, 0), 0);
}

} // namespace
