// The menu runtime's screen control and the menu-mode frame with screens
// of the test's own that note when they run and what step they are given.
#include "game/car/car_tables.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/menu_mode.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_state.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/game/frontend/frame_record.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using zvtest::DecodedPrim;
using zvtest::PrimKind;

// Shared record that the noting screens append to; each case resets it with Noted{} so only that
// frame's calls are compared.
struct Noted {
    std::vector<int32_t> updates;                          // screens run
    std::vector<std::pair<int32_t, int32_t>> transitions;  // screen, step
};
// Kept at file level so the plain functions put into the screen tables can reach it; the template
// parameter N is what tells their copies apart.
Noted s_noted;

// Installed as screen N's update; it notes only that N ran, so the order and count of updates in a
// frame can be compared.
template <int N>
void NoteUpdate(void)
{
    s_noted.updates.push_back(N);
}

// Installed as screen N's transition; it notes N with the step it was given and returns the level
// plus 1000 per screen plus the step, so a kept result names both. With the level at 0 after a
// reset, screen 12 stepping -10 returns 11990.
template <int N>
int32_t NoteTransition(int32_t *level, int32_t step)
{
    s_noted.transitions.push_back({N, step});
    return *level + 1000 * N + step;
}

// The fold expressions assign NoteUpdate<N> and NoteTransition<N> to every index in the sequence;
// with make_integer_sequence over kMenuScreenCount that covers the whole table, screen 0 included.
template <int... N>
void InstallNotingScreens(std::integer_sequence<int, N...>)
{
    ((g_MenuScreenUpdate[N] = NoteUpdate<N>), ...);
    ((g_MenuScreenDraw[N] = NoteTransition<N>), ...);
}

// Tests may overwrite the global screen tables, so the fixture copies them on entry and puts them
// back on exit; both ends also reset the menu runtime and the scene timer.
class MenuModeTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        memcpy(m_update, g_MenuScreenUpdate, sizeof m_update);
        memcpy(m_draw, g_MenuScreenDraw, sizeof m_draw);
        MenuRuntimeReset();
        s_noted = Noted{};
        // Starting the timer from zero lets the display test expect it to read 2 after two frames.
        g_SceneTimer = 0;
        g_CarTable = nullptr;
    }
    void TearDown() override
    {
        memcpy(g_MenuScreenUpdate, m_update, sizeof m_update);
        memcpy(g_MenuScreenDraw, m_draw, sizeof m_draw);
        MenuRuntimeReset();
        g_SceneTimer = 0;
        FrameContextTest::TearDown();
    }
    static void InstallNoting(void)
    {
        InstallNotingScreens(std::make_integer_sequence<int, kMenuScreenCount>{});
    }
    // One menu frame into a freshly cleared frame context.
    static std::vector<DecodedPrim> Frame(void)
    {
        // The frame is queued into cleared tables from the start of the primitive buffer, so the
        // recorded list holds only what UpdateMenuMode added; RecordFrame then decodes both
        // tables.
        ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
        ClearOTagR(g_DrawBuffer->ot1, kOrderingTableEntries);
        g_RenderState.primWrite = g_DrawBuffer->primitives;
        UpdateMenuMode();
        return zvtest::RecordFrame(g_DrawBuffer->ot0, g_DrawBuffer->ot1, kOrderingTableEntries);
    }

private:
    // The screen tables as they were before the test, written back in TearDown.
    MenuScreenUpdate m_update[kMenuScreenCount];
    MenuScreenTransition m_draw[kMenuScreenCount];
};

TEST(MenuRuntime, ScreenControlTakesOnlyScreens1To13)
{
    enum Call { Activate, ActivateEntering, BeginExit };
    struct Case {
        Call call;
        int32_t a, b;
        int32_t current, entering, outgoing; // expected, from 5, 6, 7
    };
    // Starting from current 5, entering 6, outgoing 7: Activate sets current and entering to one
    // screen, ActivateEntering sets current to a and entering to b, and BeginExit sets outgoing
    // and clears entering to -1. A screen of 0, 14 or -1 in any argument leaves all three as they
    // were.
    const Case cases[] = {
        {Activate, 1, 0, 1, 1, 7},        {Activate, 13, 0, 13, 13, 7},
        {Activate, 0, 0, 5, 6, 7},        {Activate, 14, 0, 5, 6, 7},
        {Activate, -1, 0, 5, 6, 7},       {ActivateEntering, 3, 4, 3, 4, 7},
        {ActivateEntering, 13, 1, 13, 1, 7}, {ActivateEntering, 0, 4, 5, 6, 7},
        {ActivateEntering, 3, 14, 5, 6, 7}, {ActivateEntering, -1, -1, 5, 6, 7},
        {BeginExit, 4, 0, 5, -1, 4},      {BeginExit, 13, 0, 5, -1, 13},
        {BeginExit, 0, 0, 5, 6, 7},       {BeginExit, 14, 0, 5, 6, 7},
    };
    for (const Case &c : cases) {
        // The call is printed as its enum value, 0 to 2.
        SCOPED_TRACE(std::to_string(c.call) + ": " + std::to_string(c.a) + ", " + std::to_string(c.b));
        // Reset before each case so no case sees what the previous call wrote.
        MenuRuntimeReset();
        MenuRuntime *menu = MenuRuntimeCurrent();
        menu->currentScreen = 5;
        menu->enteringScreen = 6;
        menu->outgoingScreen = 7;
        switch (c.call) {
        case Activate:
            MenuActivateScreen(c.a);
            break;
        case ActivateEntering:
            MenuActivateEnteringScreen(c.a, c.b);
            break;
        case BeginExit:
            MenuBeginExit(c.a);
            break;
        }
        EXPECT_EQ(menu->currentScreen, c.current);
        EXPECT_EQ(menu->enteringScreen, c.entering);
        EXPECT_EQ(menu->outgoingScreen, c.outgoing);
    }
    MenuRuntimeReset();
}

TEST(MenuRuntime, ScreenStateOutsideTheTableIsZeroAndUnwritten)
{
    MenuRuntimeReset();
    for (int32_t screen = 0; screen < kMenuScreenCount; screen++) {
        // Every in-table screen gets 100 plus its index, so a stray write from 14 or -1 into an
        // edge slot would show as a changed value at 0 or 13.
        MenuRuntimeSetScreenState(screen, 100 + screen);
    }
    MenuRuntimeSetScreenState(14, 9);
    MenuRuntimeSetScreenState(-1, 9);
    EXPECT_EQ(MenuRuntimeScreenState(0), 100);
    EXPECT_EQ(MenuRuntimeScreenState(13), 113);
    // Reads outside 0..13 return 0 rather than the 9 just written.
    EXPECT_EQ(MenuRuntimeScreenState(14), 0);
    EXPECT_EQ(MenuRuntimeScreenState(-1), 0);
    MenuRuntimeReset();
    EXPECT_EQ(MenuRuntimeScreenState(13), 0);
}

TEST(MenuRuntime, ResetLeavesNoScreenMovingAndEveryDialogEmpty)
{
    MenuRuntime *menu = MenuRuntimeCurrent();
    // Filling every byte with 0x5A means each field checked below must be written by the reset; a
    // field it skipped would read as a run of 0x5A bytes.
    memset(menu, 0x5A, sizeof *menu);
    MenuRuntimeReset();
    EXPECT_EQ(menu->currentScreen, 0);
    EXPECT_EQ(menu->enteringScreen, -1);
    EXPECT_EQ(menu->outgoingScreen, -1);
    for (const DrawScript script : {MenuCourseSelect()->dialogScript, MenuEngineerShop()->dialogScript,
                                    MenuCustomize()->dialogScript, MenuLogoSample()->dialogScript,
                                    MenuTeamLogo()->dialogScript, MenuCarSelect()->dialogScript}) {
        // Each dialog script is left pointing at the shared empty script with a count of 1.
        EXPECT_EQ(script.entries, g_UiEmptyScript);
        EXPECT_EQ(script.count, 1u);
    }
    const CarBrowseState *browse = MenuCarBrowse();
    EXPECT_EQ(browse->carShown, 0);
    EXPECT_EQ(browse->firstPurchasable, -1);
    EXPECT_EQ(browse->previousCar, -1);
    EXPECT_EQ(browse->nextCar, -1);
    EXPECT_EQ(browse->customCarShown, 0);
    EXPECT_EQ(browse->customCarPending, -1);
    EXPECT_EQ(MenuWidgetState()->hintBarStep, 0);
    EXPECT_EQ(MenuFrontend()->step, 0u);
}

// Transitions run for screens 1..13 only: +20 for the entering screen, -10
// for the outgoing one, whose result is kept.
TEST_F(MenuModeTest, TransitionsRunOnlyForScreens1To13)
{
    InstallNoting();
    struct Case {
        int32_t entering, outgoing;
        std::vector<std::pair<int32_t, int32_t>> expected;
    };
    // The noting transition sees +20 for the entering screen and -10 for the outgoing one; screens
    // 0, 14 and -1 run nothing, and either side may run alone.
    const Case cases[] = {
        {1, 13, {{1, 20}, {13, -10}}}, {13, 1, {{13, 20}, {1, -10}}}, {0, 0, {}},
        {14, 14, {}},                  {-1, -1, {}},                  {4, -1, {{4, 20}}},
        {-1, 12, {{12, -10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.entering) + " / " + std::to_string(c.outgoing));
        MenuRuntimeReset();
        MenuRuntime *menu = MenuRuntimeCurrent();
        menu->currentScreen = 3;
        menu->enteringScreen = c.entering;
        menu->outgoingScreen = c.outgoing;
        // -7 marks the progress as untouched: it must stay -7 whenever no outgoing transition
        // runs.
        menu->outgoingProgress = -7;
        s_noted = Noted{};
        Frame();
        EXPECT_EQ(s_noted.transitions, c.expected);
        // Only the current screen, 3, is updated, whatever is entering or leaving.
        EXPECT_EQ(s_noted.updates, std::vector<int32_t>{3});
        // The noting transition returns level 0 plus 1000 per screen minus 10, so outgoing 12
        // leaves 11990.
        const int32_t progress = c.outgoing >= 1 && c.outgoing <= 13 ? 1000 * c.outgoing - 10 : -7;
        EXPECT_EQ(menu->outgoingProgress, progress);
    }
}

TEST_F(MenuModeTest, StandardFadeInOver26FramesAndOutOver51)
{
    MenuRuntime *menu = MenuRuntimeCurrent();
    menu->currentScreen = kMenuScreenEmpty;
    // Screen Empty stays current while Ranking fades in.
    MenuActivateEnteringScreen(kMenuScreenEmpty, kMenuScreenRanking);
    int frames = 0;
    // At +20 a frame, 25 frames reach 500, so the 26th is the first at 508 or more; the 100-frame
    // bound only stops a stuck fade from looping without end.
    while (menu->transitionLevel[kMenuScreenRanking] < 508 && frames < 100) {
        Frame();
        frames++;
    }
    EXPECT_EQ(frames, 26);
    MenuBeginExit(kMenuScreenRanking);
    frames = 0;
    while (menu->transitionLevel[kMenuScreenRanking] > 0 && frames < 100) {
        Frame();
        frames++;
    }
    // 51 steps of -10 from the level the fade-in reached bring it to 0 or below, so that level
    // lies between 501 and 510.
    EXPECT_EQ(frames, 51);
    // The outgoing progress also ends at 0.
    EXPECT_EQ(MenuOutgoingProgress(), 0);
}

// A current screen beyond the table resets the record and runs screen 0.
TEST_F(MenuModeTest, ScreenBeyondTheTableResetsAndRunsScreen0)
{
    InstallNoting();
    // Both sides of the table and a far value take the same path.
    for (int32_t screen : {14, -1, 1000}) {
        SCOPED_TRACE(screen);
        MenuRuntime *menu = MenuRuntimeCurrent();
        menu->currentScreen = screen;
        menu->enteringScreen = 4;
        menu->outgoingScreen = 5;
        // A screen state and an entering and outgoing screen are set so the reset can be seen to
        // clear them.
        menu->screenState[2] = 9;
        s_noted = Noted{};
        // Starting from the menu depth shift shows the frame switching it back to the world one.
        g_RenderState.modelDepthShift = kModelDepthShiftMenu;
        Frame();
        EXPECT_EQ(s_noted.updates, std::vector<int32_t>{0});
        // No transitions run though screens 4 and 5 were set, so the reset comes before the
        // transition step.
        EXPECT_TRUE(s_noted.transitions.empty());
        EXPECT_EQ(menu->currentScreen, 0);
        EXPECT_EQ(menu->enteringScreen, -1);
        EXPECT_EQ(menu->screenState[2], 0);
        EXPECT_EQ(g_RenderState.modelDepthShift, kModelDepthShiftWorld);
    }
}

TEST_F(MenuModeTest, CloseUpModelsOnlyForCourseSelectAndRanking)
{
    InstallNoting();
    // The runtime is not reset between screens; each pass only changes the current screen, and the
    // depth shift is set anew each frame.
    for (int32_t screen = 0; screen < kMenuScreenCount; screen++) {
        SCOPED_TRACE(screen);
        MenuRuntimeCurrent()->currentScreen = screen;
        Frame();
        const int closeUp = screen == 1 || screen == 2;
        EXPECT_EQ(g_RenderState.modelDepthShift, closeUp ? kModelDepthShiftMenu : kModelDepthShiftWorld);
    }
}

// The display comes on at the second frame; every frame opens with a black
// bar across the top.
TEST_F(MenuModeTest, DisplayOnAtTimer2AndTheBlackBar)
{
    // The mask starts off so that the frame turning the display on can be seen.
    SetDispMask(0);
    Frame();
    // After one frame the timer reads 1 and the display is still off.
    EXPECT_EQ(g_displayState.dispOn, 0);
    const std::vector<DecodedPrim> prims = Frame();
    EXPECT_EQ(g_SceneTimer, 2);
    EXPECT_EQ(g_displayState.dispOn, 1);
    int bars = 0;
    for (const DecodedPrim &prim : prims) {
        // The bar is a black 320 by 2 tile at the origin, queued at entry 0 of the first table.
        if (prim.kind == PrimKind::Tile && prim.x == 0 && prim.y == 0 && prim.w == 320 && prim.h == 2 &&
            prim.colour == 0 && prim.entry == 0 && prim.table == 0) {
            bars++;
        }
    }
    EXPECT_EQ(bars, 1);
}

// The hint bar's glyphs and the overlay appear only once its script is open;
// the twist controller's glyphs lie 12 rows lower in the texture.
TEST_F(MenuModeTest, HintBarGlyphsOnceTheScriptIsOpen)
{
    ASSERT_EQ(InitNativeGameData(), 1);
    // Both pad types draw the same two glyphs; only the texture row changes, 232 for the digital
    // pad and 244 for the twist controller.
    for (uint8_t pad : {(uint8_t)kPadTypeDigital, (uint8_t)kPadTypeTorvane}) {
        SCOPED_TRACE(pad);
        g_PadType = pad;
        MenuRuntimeReset();
        MenuRuntimeCurrent()->currentScreen = kMenuScreenEmpty;
        struct MenuWidgetState *widgets = MenuWidgetState();
        // Opens the hint bar's script and asks for its glyphs; the glyphs wait for the script to
        // open, which takes at least one frame.
        widgets->hintBarStep = 1;
        widgets->hintBarGlyphs = 1;
        int glyphFrames = 0;
        int firstGlyphFrame = -1;
        for (int frame = 0; frame < 200; frame++) {
            const std::vector<DecodedPrim> prims = Frame();
            std::vector<DecodedPrim> glyphs;
            for (const DecodedPrim &prim : prims) {
                // Hint bar glyphs are the only sprites at row 417.
                if (prim.kind == PrimKind::Sprite && prim.y == 417) {
                    glyphs.push_back(prim);
                }
            }
            if (glyphs.empty()) {
                continue;
            }
            // Keeps the first frame that drew glyphs.
            firstGlyphFrame = firstGlyphFrame < 0 ? frame : firstGlyphFrame;
            glyphFrames++;
            // Exactly two glyphs each frame they show: one 32 wide at x 192, one 44 wide at x 240.
            ASSERT_EQ(glyphs.size(), 2u);
            const int32_t v = pad == kPadTypeTorvane ? 244 : 232;
            // Queued first, drawn last.
            EXPECT_EQ(glyphs[1].x, 192);
            EXPECT_EQ(glyphs[1].w, 32);
            EXPECT_EQ(glyphs[1].u, 148);
            EXPECT_EQ(glyphs[0].x, 240);
            EXPECT_EQ(glyphs[0].w, 44);
            EXPECT_EQ(glyphs[0].u, 180);
            for (const DecodedPrim &glyph : glyphs) {
                EXPECT_EQ(glyph.h, 12);
                EXPECT_EQ(glyph.v, v);
                EXPECT_EQ(glyph.clut, 0x7F40);
            }
        }
        // A first glyph frame above 0 shows that frame 0 drew none while the script was still
        // opening.
        EXPECT_GT(firstGlyphFrame, 0) << "the script opens before the glyphs show";
        EXPECT_GT(glyphFrames, 0);
        // Clearing the flag removes the glyphs in the very next frame.
        widgets->hintBarGlyphs = 0;
        for (const DecodedPrim &prim : Frame()) {
            EXPECT_FALSE(prim.kind == PrimKind::Sprite && prim.y == 417);
        }
    }
    // The pad type is global, so it goes back to 0 for later tests.
    g_PadType = 0;
}

} // namespace
