// Design mode's screens through the menu runtime: each frame is a real
// menu-mode frame (UpdateMenuMode) into a cleared frame context, with the
// pad record written before it and the GPU library's image transfers
// recorded. The screens are reached by setting the runtime's current
// screen, as the screens before them would.
#include "game/draw/draw_scripts.h"
#include "game/menu/design_mode.h"
#include "game/menu/menu_mode.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/pad_state.h"
#include "game/menu/team_logo.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_state.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/game/frontend/menu_frame.h"
#include "tests/game/upload_recorder.h"
#include "tools/asset_builder/team_logo_samples.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kConfirm = kPadCross;
constexpr uint16_t kCancel = kPadTriangle;

// Each test runs from a cleared frame context with the game data loaded. SetUp saves every global
// that the screens write (name, logo canvas and palette, sample pointer, car, upload hook), and
// TearDown writes them back, so no test leaks state into the next.
class DesignModeTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        ASSERT_EQ(InitNativeGameData(), 1);
        memcpy(m_name, g_TeamNameChars, sizeof m_name);
        m_length = g_TeamNameLength;
        memcpy(m_canvas, g_TeamLogoCanvas, sizeof m_canvas);
        memcpy(m_clut, g_TeamLogoClut, sizeof m_clut);
        m_samples = g_TeamLogoSampleData;
        m_car = g_PlayerCarIndex;
        // The GPU library's addque2 hook is replaced with zvtest::RecordUpload so that image
        // transfers land in RecordedUploads; m_queue holds the original so TearDown can restore
        // it.
        m_queue = _gpucb.addque2;
        _gpucb.addque2 = zvtest::RecordUpload;
        MenuRuntimeReset();
        ResetTeamLogoEditor(MenuTeamLogo());
        GameMenuBusy = 0;
        g_UiScriptProgress = g_UiScriptProgress2 = 0;
        g_MenuViewOffset = g_MenuViewOffsetTarget = 0;
        // -1 marks the cursor animation as idle; the tests wait for GameMenuCursorAnim < 0 before
        // each new press.
        GameMenuCursorAnim = -1;
        // Starts with the hint bar's glyphs shown; the logo editor test checks that opening the
        // editor sets this to 0 and closing it sets it back to 1.
        MenuWidgetState()->hintBarGlyphs = 1;
        zvtest::RecordedUploads().clear();
    }
    void TearDown() override
    {
        _gpucb.addque2 = m_queue;
        memcpy(g_TeamNameChars, m_name, sizeof m_name);
        g_TeamNameLength = m_length;
        memcpy(g_TeamLogoCanvas, m_canvas, sizeof m_canvas);
        memcpy(g_TeamLogoClut, m_clut, sizeof m_clut);
        g_TeamLogoSampleData = m_samples;
        g_PlayerCarIndex = m_car;
        g_PadHeld = g_PadPressed = g_PadPressedRepeat = 0;
        MenuRuntimeReset();
        GameMenuBusy = 0;
        zvtest::RecordedUploads().clear();
        FrameContextTest::TearDown();
    }
    // One menu frame with these buttons held, newly pressed and repeated.
    static void Frame(uint16_t held = 0, uint16_t pressed = 0, uint16_t repeat = 0)
    {
        zvtest::RunMenuFrame(held, pressed, repeat);
    }
    // A press: one frame down, one up; the cues it played.
    static std::vector<int32_t> Press(uint16_t button)
    {
        // The cue log is a ring of kSoundCueLogSize entries with a running count, so reading from
        // the old count up to the new count, modulo the size, collects exactly the cues played by
        // this press, even when the ring has wrapped.
        const int32_t before = g_SoundCueLog.count;
        Frame(button, button, button);
        Frame();
        std::vector<int32_t> cues;
        for (int32_t k = before; k < g_SoundCueLog.count; k++) {
            cues.push_back(g_SoundCueLog.cues[k % kSoundCueLogSize]);
        }
        return cues;
    }
    // Idle frames until the condition holds; false after the limit.
    static bool Until(const std::function<bool()> &done, int32_t limit = 400)
    {
        // Checks the condition before each frame, so a condition that already holds costs no
        // frames. Passing a condition that is never true makes this a plain wait of limit frames.
        for (int32_t i = 0; i < limit && !done(); i++) {
            Frame();
        }
        return done();
    }
    static void Enter(int32_t screen)
    {
        MenuActivateScreen(screen);
        // Sixty idle frames let the screen's entry scripts finish, so the first press is read by a
        // screen that is ready to take it.
        Until([] { return false; }, 60); // the screen's scripts run to their end
    }
    static void SetName(const std::vector<uint8_t> &codes)
    {
        memset(g_TeamNameChars, 0, sizeof g_TeamNameChars);
        for (size_t i = 0; i < codes.size(); i++) {
            g_TeamNameChars[i] = codes[i];
        }
        g_TeamNameLength = (uint8_t)codes.size();
    }
    static std::vector<uint8_t> Name(void)
    {
        // Reads at most six characters, the most that the keyboard test lets a name reach, even if
        // the stored length is larger.
        return std::vector<uint8_t>(g_TeamNameChars, g_TeamNameChars + (g_TeamNameLength > 6 ? 6 : g_TeamNameLength));
    }

private:
    uint8_t m_name[kTeamNameCapacity];
    uint8_t m_length = 0;
    uint32_t m_canvas[kTeamLogoWordCount];
    uint16_t m_clut[kTeamLogoColourCount];
    const uint8_t *m_samples = nullptr;
    int32_t m_car = 0;
    int64_t (*m_queue)(uint64_t, uint64_t, uint64_t, uint64_t) = nullptr;
};

// The cases show that the grid rows are 11 wide: 21 down gives 32, 32 up gives 21, 0 left wraps to
// 10 on the same row, and 0 up wraps to 33. Once the length is 6, every move settles on 42 or 43
// (delete or end); from 5, LEFT goes to 42.
TEST(TeamNameKeyboard, CursorWrapsOnTheGridAndTogglesAtSixCharacters)
{
    const struct {
        int32_t cursor;
        uint16_t direction;
        int32_t length, to;
    } cases[] = {
        {0, kPadUp, 0, 33},    {0, kPadLeft, 0, 10},  {10, kPadRight, 3, 0}, {43, kPadDown, 5, 10},
        {43, kPadRight, 0, 33}, {21, kPadDown, 0, 32}, {32, kPadUp, 0, 21},  {42, kPadLeft, 1, 41},
        // With six characters only LEFT and RIGHT act, between delete and end.
        {43, kPadLeft, 6, 42}, {42, kPadRight, 6, 43}, {43, kPadUp, 6, 43},   {42, kPadDown, 6, 42},
        {5, kPadLeft, 6, 42},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MoveTeamNameCursor(c.cursor, c.direction, c.length), c.to)
            << c.cursor << " by " << c.direction << " with " << c.length;
    }
}

TEST_F(DesignModeTest, TeamNameAppendsDeletesAndEnds)
{
    const struct {
        const char *what;
        std::vector<uint8_t> name;
        int32_t cursor;
        std::vector<uint16_t> presses;
        std::vector<uint8_t> after;
        int32_t cursorAfter;
        std::vector<int32_t> cues;
    } cases[] = {
        {"six As then the cursor jumps to end", {}, 11, {kConfirm, kConfirm, kConfirm, kConfirm, kConfirm, kConfirm},
         {11, 11, 11, 11, 11, 11}, 43, {2, 2, 2, 2, 2, 2}},
        {"a seventh is refused", {1, 2, 3, 4, 5, 6}, 11, {kConfirm}, {1, 2, 3, 4, 5, 6}, 11, {}},
        {"delete from empty does nothing", {}, 42, {kConfirm, kCancel}, {}, 42, {}},
        {"delete takes the last", {11, 12, 13}, 42, {kConfirm}, {11, 12}, 42, {4}},
        {"cancel deletes too", {11, 12}, 5, {kCancel, kCancel, kCancel}, {}, 5, {4, 4}},
        {"a move spins the letter", {}, 0, {kPadRight}, {}, 1, {1}},
    };
    for (const auto &c : cases) {
        // Every case resets the runtime, the busy state and the animation before it starts, so the
        // cursor, name and cues of one case never carry over into the next.
        MenuRuntimeReset();
        GameMenuBusy = 0;
        GameMenuCursorAnim = -1;
        SetName(c.name);
        GameMenuCursor = c.cursor;
        Enter(kMenuScreenTeamName);
        std::vector<int32_t> cues;
        for (uint16_t button : c.presses) {
            for (int32_t cue : Press(button)) {
                cues.push_back(cue);
            }
            // Waits out the cursor animation after each press, so the next press is handled with
            // GameMenuCursorAnim idle.
            Until([] { return GameMenuCursorAnim < 0; });
        }
        EXPECT_EQ(Name(), c.after) << c.what;
        EXPECT_EQ(GameMenuCursor, c.cursorAfter) << c.what;
        EXPECT_EQ(cues, c.cues) << c.what;
        // Characters removed from the end must be cleared to the space code, not left holding
        // their old codes.
        for (size_t i = c.after.size(); i < c.name.size(); i++) {
            EXPECT_EQ(g_TeamNameChars[i], kTeamNameCodeSpace) << c.what << ": a freed character is a space";
        }
        EXPECT_EQ(GameMenuBusy, 0) << c.what;
    }
}

TEST_F(DesignModeTest, TeamNameEndUploadsTheTextureAndReturnsToTheHub)
{
    SetName({11, 12});
    GameMenuCursor = 43;
    Enter(kMenuScreenTeamName);
    // The uploads made while the screen was entered are discarded, so only those caused by the END
    // press are counted.
    zvtest::RecordedUploads().clear();
    EXPECT_EQ(Press(kConfirm), std::vector<int32_t>{3});
    EXPECT_EQ(GameMenuBusy, 1);
    EXPECT_EQ(g_MenuViewOffsetTarget, 250000);
    ASSERT_TRUE(Until([] { return MenuRuntimeCurrent()->currentScreen == kMenuScreenDesignMode; }));
    EXPECT_GE(g_MenuViewOffset, 250000);
    EXPECT_EQ(GameMenuBusy, 0);
    const auto &uploads = zvtest::RecordedUploads();
    // END makes exactly three uploads; the expected x and y values pin where each one lands.
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads[0].rect.x, 642);
    EXPECT_EQ(uploads[1].rect.x, 646);
    EXPECT_EQ(uploads[2].rect.x, 648);
    EXPECT_EQ(uploads[2].rect.y, 55);
}

TEST_F(DesignModeTest, HubLeadsToEachScreen)
{
    const struct {
        const char *what;
        int32_t downs;
        int32_t car;
        uint8_t length;
        int32_t screen;      // current afterwards
        int32_t cursor;      // team name cursor when the screen is 9
        std::vector<int32_t> cues;
    } cases[] = {
        {"team logo", 0, 0, 0, kMenuScreenTeamLogo, 0, {2}},
        {"team name", 1, 0, 3, kMenuScreenTeamName, 0, {1, 2}},
        {"team name with a full name", 1, 0, 6, kMenuScreenTeamName, 43, {1, 2}},
        {"paint", 2, 3, 0, kMenuScreenPaintColor, 0, {1, 1, 2}},
        {"back", 3, 0, 0, kMenuScreenCustomize, 0, {1, 1, 1, 3}},
        {"up wraps to back", -1, 0, 0, kMenuScreenCustomize, 0, {1, 3}},
    };
    for (const auto &c : cases) {
        MenuRuntimeReset();
        GameMenuBusy = 0;
        g_PlayerCarIndex = c.car;
        // A name of c.length copies of code 12; a six-character name is what makes the keyboard
        // open on cursor 43, the end key.
        SetName(std::vector<uint8_t>(c.length, 12));
        Enter(kMenuScreenDesignMode);
        std::vector<int32_t> cues;
        // A negative downs value presses UP that many times instead, so -1 tests wrapping from row
        // 0 up to the back row.
        for (int32_t i = 0; i < (c.downs < 0 ? -c.downs : c.downs); i++) {
            for (int32_t cue : Press(c.downs < 0 ? kPadUp : kPadDown)) {
                cues.push_back(cue);
            }
        }
        for (int32_t cue : Press(kConfirm)) {
            cues.push_back(cue);
        }
        ASSERT_TRUE(Until([&] { return MenuRuntimeCurrent()->currentScreen != kMenuScreenDesignMode; })) << c.what;
        EXPECT_EQ(MenuRuntimeCurrent()->currentScreen, c.screen) << c.what;
        EXPECT_EQ(cues, c.cues) << c.what;
        if (c.screen == kMenuScreenTeamName) {
            EXPECT_EQ(GameMenuCursor, c.cursor) << c.what;
            EXPECT_EQ(g_MenuViewOffsetTarget, 0) << c.what;
        }
    }
}

TEST_F(DesignModeTest, PaintIsDeniedForCarsAbove9)
{
    // Car 10 is above the limit and row 2 is paint; the confirm is refused with its own cue and a
    // busy state of -1, and after 40 frames CIRCLE closes it without leaving the hub.
    g_PlayerCarIndex = 10;
    MenuDesignMode()->row = 2;
    Enter(kMenuScreenDesignMode);
    EXPECT_EQ(Press(kConfirm), std::vector<int32_t>{5});
    EXPECT_EQ(GameMenuBusy, -1);
    Until([] { return false; }, 40);
    Press(kPadCircle);
    EXPECT_EQ(GameMenuBusy, 0);
    EXPECT_EQ(MenuRuntimeCurrent()->currentScreen, kMenuScreenDesignMode);
}

TEST_F(DesignModeTest, EditorOpensDisarmedAndClosesOnStart)
{
    // The canvas is cleared first, so any painted pixel shows up as a non-zero word.
    memset(g_TeamLogoCanvas, 0, sizeof g_TeamLogoCanvas);
    TeamLogoEditorState *e = MenuTeamLogo();
    e->row = 1;
    Enter(kMenuScreenTeamLogo);
    // CIRCLE on row 1 opens the editor with busy state -3.
    EXPECT_EQ(Press(kPadCircle), std::vector<int32_t>{2});
    EXPECT_EQ(GameMenuBusy, -3);
    // The confirming CIRCLE, held on, paints nothing.
    for (int32_t i = 0; i < 30; i++) {
        Frame(kPadCircle);
    }
    EXPECT_EQ(MenuWidgetState()->hintBarGlyphs, 0) << "the hint bar's glyphs hide while the editor is open";
    for (uint32_t word : g_TeamLogoCanvas) {
        ASSERT_EQ(word, 0u);
    }
    // One released frame is needed so the next CIRCLE counts as a new press and paints.
    Frame();
    Press(kPadCircle);
    // The pixel painted is the scroll offset plus the cursor position, and it takes the current
    // colour.
    EXPECT_EQ(TeamLogoPixel(g_TeamLogoCanvas, e->scrollX + e->cursorX, e->scrollY + e->cursorY), e->colour);
    EXPECT_EQ(Press(kPadStart), std::vector<int32_t>{3});
    EXPECT_EQ(GameMenuBusy, -4);
    ASSERT_TRUE(Until([] { return GameMenuBusy == 0; }));
    EXPECT_EQ(MenuWidgetState()->hintBarGlyphs, 1);
    // Back leaves for the hub with colour 0 black again.
    e->row = 2;
    Until([] { return false; }, 30);
    Press(kConfirm);
    ASSERT_TRUE(Until([] { return MenuRuntimeCurrent()->currentScreen == kMenuScreenDesignMode; }));
    EXPECT_EQ(g_TeamLogoClut[0], 0);
    // The last recorded upload, at y 480, is the palette reload after colour 0 was reset.
    EXPECT_EQ(zvtest::RecordedUploads().back().rect.y, 480) << "the palette went up last";
}

TEST_F(DesignModeTest, PromptThenSamplesComposeAndCancelRestores)
{
    // block must outlive the test, because g_TeamLogoSampleData points into its bytes until
    // TearDown restores the saved pointer.
    const AssetBytes block = AssetBuildTeamLogoSamples();
    g_TeamLogoSampleData = block.data();
    Enter(kMenuScreenTeamLogo);
    EXPECT_EQ(Press(kConfirm), std::vector<int32_t>{2}) << "row 0 asks first";
    EXPECT_EQ(GameMenuBusy, -1);
    Until([] { return false; }, 30);
    // LEFT moves the prompt to the answer that opens the samples; confirming it leads to the
    // sample screen.
    EXPECT_EQ(Press(kPadLeft), std::vector<int32_t>{1});
    EXPECT_EQ(Press(kConfirm), std::vector<int32_t>{2});
    ASSERT_TRUE(Until([] { return MenuRuntimeCurrent()->currentScreen == kMenuScreenLogoSample; }));
    Until([] { return false; }, 60);
    LogoSampleState *s = MenuLogoSample();
    // The emblem: three to the right, kept.
    Press(kConfirm);
    EXPECT_EQ(GameMenuBusy, -1);
    Until([] { return false; }, 30);
    // Three steps RIGHT from the first emblem reach kAssetSampleEmblem, and confirming keeps it,
    // which clears the busy state to 0.
    for (int32_t i = 0; i < 3; i++) {
        Press(kPadRight);
    }
    Press(kConfirm);
    EXPECT_EQ(s->emblem, kAssetSampleEmblem);
    EXPECT_EQ(GameMenuBusy, 0);
    // The background: seven to the left from 0 is 13, cancelled back to 0.
    Until([] { return false; }, 30);
    Press(kPadDown);
    Press(kConfirm);
    EXPECT_EQ(GameMenuBusy, -2);
    Until([] { return false; }, 30);
    // Seven steps LEFT from 0 landing on 13 shows that the background index wraps over 20 values
    // (0 minus 7, modulo 20).
    for (int32_t i = 0; i < 7; i++) {
        Press(kPadLeft);
    }
    EXPECT_EQ(s->background, 13);
    EXPECT_EQ(Press(kCancel), std::vector<int32_t>{3});
    EXPECT_EQ(s->background, 0);
    // One frame lets the kept emblem compose onto the canvas before pixel (30,30) and palette
    // entry 5 are checked against the sample emblem's colours.
    Frame();
    EXPECT_EQ(TeamLogoPixel(g_TeamLogoCanvas, 30, 30), kAssetSampleEmblemColour);
    EXPECT_EQ(g_TeamLogoClut[5], AssetSampleEmblemColour(5));
    // Back to the team logo screen.
    Until([] { return false; }, 30);
    Press(kPadDown);
    Press(kConfirm);
    ASSERT_TRUE(Until([] { return MenuRuntimeCurrent()->currentScreen == kMenuScreenTeamLogo; }));
}

} // namespace
