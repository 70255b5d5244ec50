// The customise and paint screens through the menu runtime: each frame is
// a real menu-mode frame (UpdateMenuMode) into a cleared frame context with
// the pad record written before it. The car rows are the test's own table
// (the time-attack table separate from it), the model a header the test
// fills; the paint calls are recorded through a wrap of the two setters.
#include "data/car_model.h"
#include "game/car/car_tables.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/menu_mode.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_state.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/game/frontend/menu_frame.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Cross is the confirm button and triangle the cancel button throughout; a confirm that opens
// something plays cue 2 and a cancel or back plays cue 3, as the tests below expect.
constexpr uint16_t kConfirm = kPadCross;
constexpr uint16_t kCancel = kPadTriangle;

// (0 body / 1 second, colour) of each paint call since the last clear.
std::vector<std::pair<int32_t, int32_t>> &PaintCalls(void)
{
    // A function-local static, so the wraps below (which sit outside the fixture) and the tests
    // append to and read the same vector; SetUp clears it, and tests clear it again just before
    // the frames whose calls they compare.
    static std::vector<std::pair<int32_t, int32_t>> s_calls;
    return s_calls;
}

} // namespace

// Under the linker's symbol wrapping, every call to the two setters lands in the __wrap_ functions
// below. These __real_ names reach the setters themselves, so recording never stops the paint from
// being applied.
extern "C" void __real__Z19SetPrimaryBodyColori(int32_t paint);
extern "C" void __real__Z21SetSecondaryBodyColori(int32_t paint);

// Logs the call as row 0 before forwarding, so the log keeps the call order across both setters.
extern "C" void __wrap__Z19SetPrimaryBodyColori(int32_t paint)
{
    PaintCalls().push_back({0, paint});
    __real__Z19SetPrimaryBodyColori(paint);
}

extern "C" void __wrap__Z21SetSecondaryBodyColori(int32_t paint)
{
    PaintCalls().push_back({1, paint});
    __real__Z21SetSecondaryBodyColori(paint);
}

namespace {

// Every test runs real menu frames against the test's own car table and model. SetUp points the
// globals at them after saving the values it overwrites, and TearDown puts those back so later
// suites see the state they had.
class GarageFlowTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        // Fails the setup at once unless game data init reports 1, before any menu frame runs.
        ASSERT_EQ(InitNativeGameData(), 1);
        m_savedTable = g_CarTable;
        m_savedModel = g_CarModelAsset;
        m_savedCar = g_PlayerCarIndex;
        m_savedTimeAttack = g_TimeAttackCars;
        m_savedMode = g_GrandPrixMode;
        m_savedKind = g_RaceSession.kind;
        // Zeroed so every field of every row starts at 0. Tests set only what they check, and
        // checks such as row 2's compound staying 0, or the time-attack row staying 0 after a
        // cancel, rely on this.
        memset(&m_table, 0, sizeof m_table);
        memset(&m_model, 0, sizeof m_model);
        memset(&g_TimeAttackCars, 0, sizeof g_TimeAttackCars);
        // Availability 1 lets the gearbox dialog open; the test that sets it to 0 gets cue 5 and
        // the message state (-3) instead.
        m_model.header[kCarModelHeaderAvailability] = 1;
        g_CarTable = &m_table;
        g_CarModelAsset = &m_model;
        // Row 3 is the player's car unless a test says otherwise; the customise tests read and
        // write m_table.cars[3].
        g_PlayerCarIndex = 3;
        g_GrandPrixMode = 0;
        g_RaceSession.kind = 0;
        // Menu runtime, busy state, script progress and view offset start from zero, so each test
        // begins with no dialog open and the view offset at 0.
        MenuRuntimeReset();
        GameMenuBusy = 0;
        g_UiScriptProgress = g_UiScriptProgress2 = 0;
        g_MenuViewOffset = g_MenuViewOffsetTarget = 0;
        g_CarSwapFromIndex = -1; // no turntable car: the screens' own drawing only
        g_CarSwapToIndex = -1;
        PaintCalls().clear();
    }
    void TearDown() override
    {
        g_CarTable = m_savedTable;
        g_CarModelAsset = m_savedModel;
        g_PlayerCarIndex = m_savedCar;
        g_TimeAttackCars = m_savedTimeAttack;
        g_GrandPrixMode = m_savedMode;
        g_RaceSession.kind = m_savedKind;
        // Clears the pad record so no held, pressed or repeated button reaches the next test's
        // first frame.
        g_PadHeld = g_PadPressed = g_PadPressedRepeat = 0;
        MenuRuntimeReset();
        GameMenuBusy = 0;
        FrameContextTest::TearDown();
    }
    // One menu frame with these buttons newly pressed (and repeated); the
    // cues it played.
    static std::vector<int32_t> Frame(uint16_t pressed = 0, uint16_t repeat = 0)
    {
        // Cues are taken between the log's count before and after the frame. The log is a ring of
        // kSoundCueLogSize entries, so index k is wrapped, and only the cues this frame added are
        // returned, in order.
        const int32_t before = g_SoundCueLog.count;
        zvtest::RunMenuFrame(pressed, pressed, repeat);
        std::vector<int32_t> cues;
        for (int32_t k = before; k < g_SoundCueLog.count; k++) {
            cues.push_back(g_SoundCueLog.cues[k % kSoundCueLogSize]);
        }
        return cues;
    }
    static void Idle(int32_t frames)
    {
        for (int32_t i = 0; i < frames; i++) {
            Frame();
        }
    }
    static void Enter(int32_t screen)
    {
        MenuActivateScreen(screen);
        Idle(60); // the screen's scripts run to their end
    }
    // Customise: the cursor to row, confirm, and the dialog's script run in.
    static std::vector<int32_t> Open(int32_t row)
    {
        // The row is set directly instead of stepped to with the pad, so Open returns only the
        // confirm frame's cues. The 30 idle frames after it let the dialog's script run in, and
        // their cues are dropped.
        MenuCustomize()->row = row;
        const std::vector<int32_t> cues = Frame(kConfirm);
        Idle(30);
        return cues;
    }
    // Protected so tests edit rows and header bytes directly; g_CarTable and g_CarModelAsset point
    // at these two during each test.
    CarSlotTable m_table;
    CarModelAsset m_model;

private:
    CarSlotTable *m_savedTable = nullptr;
    CarModelAsset *m_savedModel = nullptr;
    int32_t m_savedCar = 0;
    // Kept by value: g_TimeAttackCars is a table, not a pointer, and SetUp zeroes it in place.
    CarSlotTable m_savedTimeAttack{};
    int16_t m_savedMode = 0;
    int32_t m_savedKind = 0;
};

using Cues = std::vector<int32_t>;

// ---- Customise ----

TEST_F(GarageFlowTest, TireDialogStepsTheCompoundAndStoresItAfterTheLock)
{
    // Compound 1 makes the dialog open at 1. In the steps, each left raises the value by one up to
    // 4 and each right lowers it down to 0, with cue 1 per move; a press at either end neither
    // moves the value nor plays a cue.
    m_table.cars[3].tireCompound = 1;
    Enter(kMenuScreenCustomize);
    EXPECT_EQ(Open(0), Cues{2});
    // Busy -1 is the tire dialog being open; the gearbox dialog is -2 and the not-offered message
    // -3, as the tests below show.
    ASSERT_EQ(GameMenuBusy, -1);
    EXPECT_EQ(MenuCustomize()->dialogValue, 1);
    const struct {
        uint16_t button;
        int32_t value;
        Cues cues;
    } steps[] = {
        {kPadLeft, 2, {1}},  {kPadLeft, 3, {1}},  {kPadLeft, 4, {1}}, {kPadLeft, 4, {}},  {kPadRight, 3, {1}},
        {kPadRight, 2, {1}}, {kPadRight, 1, {1}}, {kPadRight, 0, {1}}, {kPadRight, 0, {}}, {kPadLeft, 1, {1}},
        {kPadLeft, 2, {1}},
    };
    for (const auto &s : steps) {
        EXPECT_EQ(Frame(s.button), s.cues) << s.value;
        EXPECT_EQ(MenuCustomize()->dialogValue, s.value);
    }
    // Confirm plays cue 2 and moves busy to -5, and the store waits out a lock. Lock frames 1 to
    // 34 still read 1, and the 35th frame after the confirm writes 2 into the player's row of both
    // tables.
    EXPECT_EQ(Frame(kConfirm), Cues{2});
    EXPECT_EQ(GameMenuBusy, -5);
    for (int32_t f = 1; f < 35; f++) {
        Frame();
        ASSERT_EQ(m_table.cars[3].tireCompound, 1) << "stored early, at lock frame " << f;
    }
    Frame();
    EXPECT_EQ(m_table.cars[3].tireCompound, 2);
    EXPECT_EQ(g_TimeAttackCars.cars[3].tireCompound, 2);
    EXPECT_EQ(m_table.cars[2].tireCompound, 0) << "only the player's row";
    // Forty more idle frames bring busy back to 0.
    Idle(40);
    EXPECT_EQ(GameMenuBusy, 0);
}

TEST_F(GarageFlowTest, TireDialogCancelStoresNothing)
{
    m_table.cars[3].tireCompound = 7; // a row no load clamped opens at 4
    Enter(kMenuScreenCustomize);
    Open(0);
    EXPECT_EQ(MenuCustomize()->dialogValue, 4);
    // Moving the value before the cancel shows that the cancel drops a changed choice, not only an
    // untouched one.
    Frame(kPadRight);
    EXPECT_EQ(Frame(kCancel), Cues{3});
    EXPECT_EQ(GameMenuBusy, 0);
    Idle(60);
    // Neither table is written: the player's row keeps 7 and the time-attack row keeps SetUp's 0.
    EXPECT_EQ(m_table.cars[3].tireCompound, 7);
    EXPECT_EQ(g_TimeAttackCars.cars[3].tireCompound, 0);
}

TEST_F(GarageFlowTest, GearboxStoredAtConfirmIntoBothTables)
{
    Enter(kMenuScreenCustomize);
    // With both tables zeroed, the gearbox dialog opens at 0. Left at 0 is ignored without a cue,
    // right moves to 1 with cue 1, and a second right at 1 is ignored, so the choice has two
    // values.
    EXPECT_EQ(Open(1), Cues{2});
    ASSERT_EQ(GameMenuBusy, -2);
    EXPECT_EQ(MenuCustomize()->dialogValue, 0);
    EXPECT_EQ(Frame(kPadLeft), Cues{});
    EXPECT_EQ(Frame(kPadRight), Cues{1});
    EXPECT_EQ(Frame(kPadRight), Cues{});
    // Unlike the tire dialog, the gearbox is stored on the confirm frame itself; busy -6 then
    // clears to 0 within 80 idle frames.
    EXPECT_EQ(Frame(kConfirm), Cues{2});
    EXPECT_EQ(m_table.cars[3].transmission, 1);
    EXPECT_EQ(g_TimeAttackCars.cars[3].transmission, 1);
    EXPECT_EQ(GameMenuBusy, -6);
    Idle(80);
    EXPECT_EQ(GameMenuBusy, 0);
}

TEST_F(GarageFlowTest, GearboxNotOfferedShowsTheMessageUntilAButton)
{
    // Availability 0 makes row 1 play cue 5 and show the message (busy -3) instead of the dialog.
    // Circle moves it to -4, and 30 frames later busy is 0 with the transmission untouched.
    m_model.header[kCarModelHeaderAvailability] = 0;
    Enter(kMenuScreenCustomize);
    EXPECT_EQ(Open(1), Cues{5});
    EXPECT_EQ(GameMenuBusy, -3);
    Idle(30);
    EXPECT_EQ(GameMenuBusy, -3) << "the message stays until a button";
    Frame(kPadCircle);
    EXPECT_EQ(GameMenuBusy, -4);
    Idle(30);
    EXPECT_EQ(GameMenuBusy, 0);
    EXPECT_EQ(m_table.cars[3].transmission, 0);
}

TEST_F(GarageFlowTest, InvalidCarOpensNothingAndAnOpenDialogCloses)
{
    // Car 13, car -1 and a missing table each refuse both rows: cue 5, with busy left at 0. Each
    // case resets the runtime and re-enters the screen, so one refusal cannot carry into the next.
    const struct {
        int32_t car;
        bool table;
        int32_t row;
    } cases[] = {{13, true, 0}, {-1, true, 1}, {3, false, 0}, {3, false, 1}};
    for (const auto &c : cases) {
        MenuRuntimeReset();
        GameMenuBusy = 0;
        g_UiScriptProgress = g_UiScriptProgress2 = 0;
        g_PlayerCarIndex = c.car;
        g_CarTable = c.table ? &m_table : nullptr;
        Enter(kMenuScreenCustomize);
        EXPECT_EQ(Open(c.row), Cues{5}) << c.car << " row " << c.row;
        EXPECT_EQ(GameMenuBusy, 0) << c.car << " row " << c.row;
    }
    g_PlayerCarIndex = 3;
    g_CarTable = &m_table;
    Open(0);
    ASSERT_EQ(GameMenuBusy, -1);
    // Changing the player's car to 40 while the tire dialog is open closes it on the next frame,
    // with busy back to 0.
    g_PlayerCarIndex = 40;
    Frame();
    EXPECT_EQ(GameMenuBusy, 0);
}

TEST_F(GarageFlowTest, TimeAttackMenuHasThreeRowsAndNoDesignMode)
{
    Enter(kMenuScreenCustomize);
    // From row 0, three downs visit 1, 2 and back to 0 with cue 1 each, and up from 0 wraps to 2.
    // With grand prix mode and race kind both 0, there are three rows.
    const uint16_t presses[] = {kPadDown, kPadDown, kPadDown};
    const int32_t rows[] = {1, 2, 0};
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_EQ(Frame(presses[i]), Cues{1});
        EXPECT_EQ(MenuCustomize()->row, rows[i]);
    }
    Frame(kPadUp);
    ASSERT_EQ(MenuCustomize()->row, 2);
    // Row 2 is the back row here: cue 3 and busy 2, then 60 frames later the car select screen,
    // with the customise cursor reset to row 0.
    EXPECT_EQ(Frame(kConfirm), Cues{3}) << "row 2 is back";
    EXPECT_EQ(GameMenuBusy, 2);
    Idle(60);
    EXPECT_EQ(MenuRuntimeCurrent()->currentScreen, kMenuScreenCarSelect);
    EXPECT_EQ(MenuCustomize()->row, 0);
}

TEST_F(GarageFlowTest, DesignModeLeavesOnceTheViewIsDown)
{
    // Grand prix mode 1, or a custom race kind, turns row 2 into design mode rather than back.
    const int16_t modes[] = {1, 0};
    const int32_t kinds[] = {0, kRaceKindCustom};
    for (int32_t m = 0; m < 2; m++) {
        MenuRuntimeReset();
        GameMenuBusy = 0;
        g_UiScriptProgress = g_UiScriptProgress2 = 0;
        g_MenuViewOffset = g_MenuViewOffsetTarget = 0;
        g_GrandPrixMode = modes[m];
        g_RaceSession.kind = kinds[m];
        Enter(kMenuScreenCustomize);
        MenuCustomize()->row = 2;
        // The confirm starts the exit: busy 1, the spec graph set to slide out by three a frame,
        // and the view offset aimed at 250000.
        EXPECT_EQ(Frame(kConfirm), Cues{2});
        EXPECT_EQ(GameMenuBusy, 1);
        EXPECT_EQ(MenuCarSpecGraph()->direction, -3);
        EXPECT_EQ(g_MenuViewOffsetTarget, 250000);
        int32_t frames = 0;
        // The loop stops as soon as the screen changes, or after 600 frames. Every frame before
        // that must still see the view short of 250000, so the screen switch only follows the view
        // reaching its target.
        while (MenuRuntimeCurrent()->currentScreen == kMenuScreenCustomize && frames < 600) {
            ASSERT_LT(g_MenuViewOffset, 250000) << "left before the view was down";
            Frame();
            frames++;
        }
        EXPECT_EQ(MenuRuntimeCurrent()->currentScreen, kMenuScreenDesignMode) << m;
        EXPECT_EQ(g_MenuViewOffset, 250000);
        EXPECT_EQ(GameMenuBusy, 0);
    }
}

// ---- Paint ----

TEST_F(GarageFlowTest, PaintBrowsesWithRepeatAndRepaintsEveryFrame)
{
    // Car 2 for the paint tests, away from cars 10 to 12, which cannot be painted.
    g_PlayerCarIndex = 2;
    // stored is written to both colours of row 2, button is sent as a repeat only, and shown is
    // the colour after it. 17 right wraps to 0, 0 left wraps to 17, 5 steps to 6 or 4 on row 1,
    // and a stored 30 shows 16 after a left.
    const struct {
        int32_t row, stored;
        uint16_t button;
        int32_t shown;
    } cases[] = {
        {0, 17, kPadRight, 0}, {0, 0, kPadLeft, 17}, {1, 5, kPadRight, 6}, {1, 5, kPadLeft, 4}, {0, 30, kPadLeft, 16},
    };
    for (const auto &c : cases) {
        MenuRuntimeReset();
        GameMenuBusy = 0;
        g_UiScriptProgress = g_UiScriptProgress2 = 0;
        m_table.cars[2].bodyColour = (uint8_t)c.stored;
        m_table.cars[2].secondColour = (uint8_t)c.stored;
        Enter(kMenuScreenPaintColor);
        MenuPaintColor()->row = c.row;
        EXPECT_EQ(Frame(kConfirm), Cues{2});
        // Row 0 opens the body palette (busy -1), row 1 the second colour (busy -2).
        ASSERT_EQ(GameMenuBusy, c.row == 0 ? -1 : -2);
        Idle(30); // the palette slides in
        PaintCalls().clear();
        EXPECT_EQ(Frame(0, c.button), Cues{1});
        EXPECT_EQ(MenuPaintColor()->colour, c.shown);
        Frame();
        // Two frames ran after the clear, the browsing one and an idle one, and each made exactly
        // one call to the row's setter with the shown colour.
        const std::vector<std::pair<int32_t, int32_t>> calls = {{c.row, c.shown}, {c.row, c.shown}};
        EXPECT_EQ(PaintCalls(), calls) << "one repaint a frame with the colour on show";
    }
}

TEST_F(GarageFlowTest, PaintCancelRestoresAndConfirmStoresBothColours)
{
    g_PlayerCarIndex = 2;
    m_table.cars[2].bodyColour = 5;
    m_table.cars[2].secondColour = 7;
    Enter(kMenuScreenPaintColor);
    MenuPaintColor()->row = 1;
    Frame(kConfirm);
    Idle(30);
    Frame(0, kPadRight);
    Frame(0, kPadRight);
    // Two repeats from the stored second colour 7 give 9.
    EXPECT_EQ(MenuPaintColor()->colour, 9);
    PaintCalls().clear();
    // Cancel plays cue 3, closes at once, puts the shown colour back to 7 and repaints it with a
    // single secondary call; the table never held 9.
    EXPECT_EQ(Frame(kCancel), Cues{3});
    EXPECT_EQ(GameMenuBusy, 0);
    EXPECT_EQ(MenuPaintColor()->colour, 7);
    EXPECT_EQ(PaintCalls(), (std::vector<std::pair<int32_t, int32_t>>{{1, 7}}));
    EXPECT_EQ(m_table.cars[2].secondColour, 7);
    Idle(30);
    MenuPaintColor()->row = 0;
    Frame(kConfirm);
    Idle(30);
    Frame(0, kPadRight);
    // Body colour 5 plus one right is 6. The confirm stores it with cue 2 and copies the whole
    // colour pair of row 2 into the time-attack table.
    EXPECT_EQ(Frame(kConfirm), Cues{2});
    EXPECT_EQ(GameMenuBusy, 0);
    EXPECT_EQ(m_table.cars[2].bodyColour, 6);
    EXPECT_EQ(g_TimeAttackCars.cars[2].bodyColour, 6);
    EXPECT_EQ(g_TimeAttackCars.cars[2].secondColour, 7) << "both colours of the row are copied";
}

TEST_F(GarageFlowTest, CarsTenToTwelveCannotBePainted)
{
    // For each of cars 10 to 12, both paint rows refuse with cue 5, leave busy at 0 and make no
    // paint call.
    for (int32_t car : {10, 11, 12}) {
        MenuRuntimeReset();
        GameMenuBusy = 0;
        g_UiScriptProgress = g_UiScriptProgress2 = 0;
        g_PlayerCarIndex = car;
        Enter(kMenuScreenPaintColor);
        PaintCalls().clear();
        for (int32_t row : {0, 1}) {
            MenuPaintColor()->row = row;
            EXPECT_EQ(Frame(kConfirm), Cues{5}) << car;
            EXPECT_EQ(GameMenuBusy, 0) << car;
            Idle(5);
        }
        EXPECT_TRUE(PaintCalls().empty()) << car;
    }
}

TEST_F(GarageFlowTest, PaintBackLeavesForDesignMode)
{
    Enter(kMenuScreenPaintColor);
    // Row 2 of the paint screen is back: cue 3, busy 1 and the view aimed at 250000 as in the
    // customise exit, then design mode with the paint cursor reset to 0.
    MenuPaintColor()->row = 2;
    EXPECT_EQ(Frame(kConfirm), Cues{3});
    EXPECT_EQ(GameMenuBusy, 1);
    EXPECT_EQ(g_MenuViewOffsetTarget, 250000);
    Idle(60);
    EXPECT_EQ(MenuRuntimeCurrent()->currentScreen, kMenuScreenDesignMode);
    EXPECT_EQ(MenuPaintColor()->row, 0);
}

} // namespace
