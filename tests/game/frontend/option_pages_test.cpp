// The option scene's page machine, one frame at a time into a frame
// context: what each page does with this frame's buttons, the cues it
// plays and the values it changes; the fades in and out; the music select's
// draw. Expected values are worked by hand from the pages' rules and the
// presets' tables.
#include "data/asset_loader.h"
#include "game/math/game_math.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/option_local.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_settings.h"
#include "tests/game/frontend/option_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Fixture over the option fixture that puts the option scene into a known state before each test:
// both volumes at 10, scene 23, no fade, and a fresh sound-page state. TearDown clears the scene
// and fade globals again, so a later test does not start mid-fade or in scene 23.
class OptionPagesTest : public zvtest::OptionTest {
protected:
    void SetUp() override
    {
        OptionTest::SetUp();
        // Both volumes start at 10, so a case that moves one volume can tell which one changed.
        // For example, the "exit row is not adjusted" case sets music to 4 and reads the sum 4 +
        // 10 = 14.
        g_BgmVolumeSetting = 10;
        g_SfxVolumeSetting = 10;
        // Scene 23 is the starting scene that the exit and fade checks compare against. The exit
        // case expects it unchanged after the fade-out starts, and the fade test waits for it to
        // change.
        g_SceneId = 23;
        g_FadeLevel = 0;
        g_FadeStep = 0;
        *OptionSoundState() = SoundOptionState{};
    }
    void TearDown() override
    {
        g_SceneId = 0;
        g_FadeLevel = 0;
        g_FadeStep = 0;
        OptionTest::TearDown();
    }
    // One frame of a page with these buttons newly pressed.
    static void RunPage(int32_t page, uint16_t pressed)
    {
        UseContext(1);
        // The page number is both g_GameMode and the index into the native handler table, so after
        // the call g_GameMode holds whichever page the handler moved to.
        g_GameMode = page;
        // Pressed and held carry the same bits, so every button in a case counts both as newly
        // pressed and as held on this frame.
        g_PadPressed = pressed;
        g_PadHeld = pressed;
        g_NativeGameModeHandlers[page]();
    }
};

// One row of a table-driven page test: the page run and its new buttons, setup applied on top of
// the reset, the page expected afterwards, the exact cue list in the order played, and extra
// checks. before and check may be left empty.
struct PageCase {
    const char *name;
    int32_t page;
    uint16_t pressed;
    std::function<void()> before;
    int32_t pageAfter;
    std::vector<int32_t> cues;
    std::function<void()> check;
};

// Each case runs from a clean state: the reset, then the case's own setup, then one frame.
// SCOPED_TRACE tags every failure with the case's name.
void RunCases(const std::vector<PageCase> &cases, const std::function<void(int32_t, uint16_t)> &run,
              const std::function<void()> &reset)
{
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (c.before) {
            c.before();
        }
        // The cue log is cleared after before() and just ahead of the frame, so only the cues of
        // the frame under test are compared.
        zvtest::PlayedCues().clear();
        run(c.page, c.pressed);
        EXPECT_EQ(g_GameMode, c.pageAfter);
        EXPECT_EQ(zvtest::PlayedCues(), c.cues);
        if (c.check) {
            c.check();
        }
    }
}

constexpr uint16_t kCross = kPadCross, kTriangle = kPadTriangle;

TEST_F(OptionPagesTest, RootAndClassRecordPages)
{
    // The lambdas keep this one pointer across all cases, so they rely on MenuOption() naming the
    // same object after each MenuRuntimeReset.
    OptionState *o = MenuOption();
    const std::vector<PageCase> cases = {
        {"root UP wraps from 0 to 4", 1, kPadUp, [o] { o->rootRow = 0; }, 1, {1},
         [o] { EXPECT_EQ(o->rootRow, 4); }},
        {"root DOWN wraps from 4 to 0", 1, kPadDown, [o] { o->rootRow = 4; }, 1, {1},
         [o] { EXPECT_EQ(o->rootRow, 0); }},
        {"class records open at the first cell", 1, kCross,
         [o] { o->rootRow = 0, o->classRecordRow = 1, o->gridColumn = 3, o->gridRow = 1; }, 2, {2},
         [o] { EXPECT_EQ(o->classRecordRow + o->gridColumn + o->gridRow, 0); }},
        {"controller keeps the clamped presets", 1, kPadStart,
         [o] {
             // Both presets are set out of range on purpose. The case expects the pad preset
             // clamped to 7, the twist preset clamped to 0, both copied into the setup's saved
             // presets, and the model turn zeroed from 500.
             o->rootRow = 1, g_PadMappingIndex = 9, g_TorvaneMappingIndex = -3;
             MenuControllerSetup()->modelTurn = 500;
         },
         6, {2},
         [] {
             EXPECT_EQ(MenuControllerSetup()->digitalPreset, 7);
             EXPECT_EQ(MenuControllerSetup()->twistPreset, 0);
             EXPECT_EQ(g_PadMappingIndex, 7);
             EXPECT_EQ(MenuControllerSetup()->modelTurn, 0);
         }},
        {"sound opens on the music row", 1, kPadCircle, [o] { o->rootRow = 2, OptionSoundState()->row = 2; }, 4,
         {2}, [] { EXPECT_EQ(OptionSoundState()->row, 0); }},
        {"exit fades out to the front end", 1, kCross, [o] { o->rootRow = 4; }, 0, {2},
         [o] {
             // Exit does not leave on this frame: it stores exit scene 2 and a fade step of 8, so
             // the scene is still 23. The "back" case differs: Triangle sets scene 2 directly.
             EXPECT_EQ(o->exitScene, 2);
             EXPECT_EQ(g_FadeStep, 8);
             EXPECT_EQ(g_SceneId, 23);
         }},
        {"back leaves at once", 1, kTriangle, [o] { o->rootRow = 3; }, 1, {3},
         [] { EXPECT_EQ(g_SceneId, 2); }},
        {"left menu UP toggles", 2, kPadUp, [o] { o->classRecordRow = 0; }, 2, {1},
         [o] { EXPECT_EQ(o->classRecordRow, 1); }},
        {"left menu UP and DOWN leave it", 2, kPadUp | kPadDown, [o] { o->classRecordRow = 0; }, 2, {},
         [o] { EXPECT_EQ(o->classRecordRow, 0); }},
        {"left menu row 0 opens the grid", 2, kCross, [o] { o->classRecordRow = 0; }, 3, {2}, nullptr},
        {"left menu row 1 goes back", 2, kCross, [o] { o->classRecordRow = 1; }, 1, {2}, nullptr},
        {"left menu back", 2, kTriangle, nullptr, 1, {3}, nullptr},
        {"grid LEFT wraps to column 5", 3, kPadLeft, [o] { o->gridColumn = 0, o->gridRow = 0; }, 3, {1},
         [o] { EXPECT_EQ(o->gridColumn, 5); }},
        {"grid RIGHT into column 5 forces row 0", 3, kPadRight, [o] { o->gridColumn = 4, o->gridRow = 1; }, 3,
         {1},
         [o] {
             // Column 5 has only row 0, so stepping into it from row 1 forces row 0. For the same
             // reason DOWN there does nothing, and an out-of-range column 9 clamps to column 5,
             // row 0.
             EXPECT_EQ(o->gridColumn, 5);
             EXPECT_EQ(o->gridRow, 0);
         }},
        {"grid DOWN in column 5 does nothing", 3, kPadDown, [o] { o->gridColumn = 5, o->gridRow = 0; }, 3, {},
         [o] { EXPECT_EQ(o->gridRow, 0); }},
        {"grid UP and DOWN give row 1", 3, kPadUp | kPadDown, [o] { o->gridColumn = 2, o->gridRow = 0; }, 3, {1},
         [o] { EXPECT_EQ(o->gridRow, 1); }},
        {"grid UP from row 1", 3, kPadUp, [o] { o->gridColumn = 2, o->gridRow = 1; }, 3, {1},
         [o] { EXPECT_EQ(o->gridRow, 0); }},
        {"grid LEFT and RIGHT cancel", 3, kPadLeft | kPadRight, [o] { o->gridColumn = 3, o->gridRow = 1; }, 3,
         {},
         [o] {
             // LEFT and RIGHT together cancel with no cue. UP and DOWN together on row 0 still
             // move to row 1 with cue 1, so the two axes are not handled alike.
             EXPECT_EQ(o->gridColumn, 3);
             EXPECT_EQ(o->gridRow, 1);
         }},
        {"grid column out of range is clamped", 3, 0, [o] { o->gridColumn = 9, o->gridRow = 1; }, 3, {1},
         [o] {
             EXPECT_EQ(o->gridColumn, 5);
             EXPECT_EQ(o->gridRow, 0);
         }},
        {"grid SQUARE back to the left menu", 3, kPadSquare, nullptr, 2, {2}, nullptr},
    };
    // Anything a case's before() does not set comes from MenuRuntimeReset's state.
    RunCases(cases, RunPage, [] { MenuRuntimeReset(); });
}

TEST_F(OptionPagesTest, SoundPagesAdjustAndRestore)
{
    // Page 4 picks a row (music, effects, exit) and page 5 adjusts that row's volume within 0..15.
    // Entering page 5 saves the volume, Triangle puts it back and Cross keeps the new one.
    SoundOptionState *s = OptionSoundState();
    const std::vector<PageCase> cases = {
        {"row UP wraps to exit", 4, kPadUp, [s] { s->row = 0; }, 4, {1}, [s] { EXPECT_EQ(s->row, 2); }},
        {"exit row returns", 4, kCross, [s] { s->row = 2; }, 1, {2}, nullptr},
        {"effects row saves its volume", 4, kCross, [s] { s->row = 1, g_SfxVolumeSetting = 6; }, 5, {2},
         [s] { EXPECT_EQ(s->savedVolume, 6); }},
        {"back from the rows", 4, kTriangle, nullptr, 1, {3}, nullptr},
        {"RIGHT at 15 stays", 5, kPadRight, [s] { s->row = 0, g_BgmVolumeSetting = 15; }, 5, {},
         [] { EXPECT_EQ(g_BgmVolumeSetting, 15); }},
        {"LEFT at 0 stays", 5, kPadLeft, [s] { s->row = 1, g_SfxVolumeSetting = 0; }, 5, {},
         [] { EXPECT_EQ(g_SfxVolumeSetting, 0); }},
        {"RIGHT raises", 5, kPadRight, [s] { s->row = 0, g_BgmVolumeSetting = 7; }, 5, {1},
         [] { EXPECT_EQ(g_BgmVolumeSetting, 8); }},
        {"LEFT and RIGHT cancel", 5, kPadLeft | kPadRight, [s] { s->row = 1, g_SfxVolumeSetting = 7; }, 5, {},
         [] { EXPECT_EQ(g_SfxVolumeSetting, 7); }},
        {"a saved 20 reads as 15", 5, 0, [s] { s->row = 0, g_BgmVolumeSetting = 20; }, 5, {},
         [] { EXPECT_EQ(g_BgmVolumeSetting, 15); }},
        {"back restores the saved volume", 5, kTriangle, [s] { s->row = 0, s->savedVolume = 3, g_BgmVolumeSetting = 9; },
         4, {3}, [] { EXPECT_EQ(g_BgmVolumeSetting, 3); }},
        {"confirm keeps the new volume", 5, kCross, [s] { s->row = 1, s->savedVolume = 3, g_SfxVolumeSetting = 9; },
         4, {2}, [] { EXPECT_EQ(g_SfxVolumeSetting, 9); }},
        {"the exit row is not adjusted", 5, kPadRight, [s] { s->row = 2, g_BgmVolumeSetting = 4; }, 4, {},
         [] { EXPECT_EQ(g_BgmVolumeSetting + g_SfxVolumeSetting, 14); }},
    };
    // The sound state and both volumes are shared globals that the cases change, so each case
    // restores them.
    RunCases(cases, RunPage, [] {
        *OptionSoundState() = SoundOptionState{};
        g_BgmVolumeSetting = 10;
        g_SfxVolumeSetting = 10;
    });
}

// Every frame of the adjusting page puts the volumes into effect, whether
// they changed or not; the row page does not.
TEST_F(OptionPagesTest, AdjustingAppliesTheVolumesEveryFrame)
{
    // Row 0 is the music row, so the RIGHT frame below raises the music volume from 10 to 11.
    OptionSoundState()->row = 0;
    // Calls are counted as differences from this starting count.
    const int32_t start = ApplyAudioSettingsCountForTests();
    for (uint16_t pressed : {(uint16_t)0, (uint16_t)kPadRight, (uint16_t)0}) {
        RunPage(5, pressed);
    }
    // Three adjusting frames give three applies, including the two frames with no button. The
    // row-page frame that follows adds none.
    EXPECT_EQ(ApplyAudioSettingsCountForTests() - start, 3);
    RunPage(4, 0);
    EXPECT_EQ(ApplyAudioSettingsCountForTests() - start, 3);
    EXPECT_EQ(g_BgmVolumeSetting, 11);
}

TEST_F(OptionPagesTest, ControllerPageBrowsesAppliesAndRestores)
{
    ControllerSetupState *setup = MenuControllerSetup();
    // Builds a check that both mapping indices hold the expected presets after the frame.
    auto presets = [](int32_t pad, int32_t twist) {
        return [pad, twist] {
            EXPECT_EQ(g_PadMappingIndex, pad);
            EXPECT_EQ(g_TorvaneMappingIndex, twist);
        };
    };
    const std::vector<PageCase> cases = {
        {"LEFT at 0 stays", 6, kPadLeft, [] { g_PadMappingIndex = 0; }, 6, {}, presets(0, 0)},
        {"RIGHT at 7 stays", 6, kPadRight, [] { g_PadMappingIndex = 7; }, 6, {}, presets(7, 0)},
        {"LEFT lowers and turns the model", 6, kPadLeft, [] { g_PadMappingIndex = 3; }, 6, {8},
         [setup] {
             EXPECT_EQ(g_PadMappingIndex, 2);
             // The model turn is 2048 scaled by 15/16: 2048 x 15 / 16 = 1920. LEFT gives +1920 and
             // RIGHT -1920. Both together step down and up again, leaving preset 3, turn 0 and cue
             // 8 twice.
             EXPECT_EQ(setup->modelTurn, 1920); // 2048 x 15 / 16
         }},
        {"RIGHT raises", 6, kPadRight, [] { g_PadMappingIndex = 3; }, 6, {8},
         [setup] {
             EXPECT_EQ(g_PadMappingIndex, 4);
             EXPECT_EQ(setup->modelTurn, -1920);
         }},
        {"both step down and up again", 6, kPadLeft | kPadRight, [] { g_PadMappingIndex = 3; }, 6, {8, 8},
         [setup] {
             EXPECT_EQ(g_PadMappingIndex, 3);
             EXPECT_EQ(setup->modelTurn, 0);
         }},
        {"the twist controller browses its own preset", 6, kPadRight,
         [] { g_PadType = kPadTypeTorvane, g_PadMappingIndex = 2, g_TorvaneMappingIndex = 5; }, 6, {8},
         presets(2, 6)},
        {"back restores both presets", 6, kTriangle,
         [setup] { setup->digitalPreset = 2, setup->twistPreset = 5, g_PadMappingIndex = 6, g_TorvaneMappingIndex = 1; },
         1, {3}, presets(2, 5)},
    };
    RunCases(cases, RunPage, [setup] {
        *setup = ControllerSetupState{};
        // Each case starts on the digital pad, so only the twist case browses the twist preset.
        g_PadType = kPadTypeDigital;
        g_PadMappingIndex = 0;
        g_TorvaneMappingIndex = 0;
    });
}

// Confirm puts the shown presets into the mapping the race reads; START
// with the twist controller does too and opens the calibration.
TEST_F(OptionPagesTest, ConfirmAppliesThePresetTables)
{
    // Digital preset 4 and twist preset 6 of the presets' tables.
    const uint16_t digital4[8] = {0x8000, 0x2000, 0x0020, 0x0040, 0x000A, 0x0005, 0x0010, 0x0080};
    // Expected mapping rows for digital preset 4 and twist preset 6. Both tables are checked in
    // every case, whatever the pad type.
    const uint16_t twist6[8] = {0x8000, 0x2000, 0x0080, 0x0040, 0x0008, 0x0004, 0x0010, 0x0020};
    struct Case {
        uint16_t button;
        uint8_t type;
        int32_t page;
    } cases[] = {
        {kPadCross, kPadTypeDigital, 1},
        {kPadStart, kPadTypeDigital, 1},
        {kPadCircle, kPadTypeTorvane, 1},
        {kPadStart, kPadTypeTorvane, 7},
    };
    // Cross and Start on the digital pad, and Circle on the twist pad, return to root page 1. Only
    // Start with the twist pad goes to page 7. Each case expects cue 2.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " type " << (int)c.type);
        // Reloads presets 0 and 0 before each case, so a case does not inherit the previous case's
        // mapping.
        LoadPadButtonMapping(0, 0);
        g_PadType = c.type;
        g_PadMappingIndex = 4;
        g_TorvaneMappingIndex = 6;
        zvtest::PlayedCues().clear();
        RunPage(6, c.button);
        EXPECT_EQ(g_GameMode, c.page);
        EXPECT_EQ(zvtest::PlayedCues(), std::vector<int32_t>{2});
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(g_PadButtonMapping.digital[i], digital4[i]) << i;
            EXPECT_EQ(g_PadButtonMapping.torvane[i], twist6[i]) << i;
        }
    }
}

// The fade page: in from 256 by 8, then the root menu; out by 8 to the
// stored scene, which comes only when the level passes 256, not when it
// lands on it.
TEST_F(OptionPagesTest, FadesInAndOutToTheStoredScene)
{
    // Page 0 is the fade page. The loop stops at 100 frames, so a fade that never ends fails on
    // the count instead of hanging.
    g_GameMode = 0;
    g_SceneTimer = 0;
    int32_t frames = 0;
    while (g_GameMode == 0 && frames < 100) {
        UseContext(1);
        UpdateOptionScene();
        frames++;
    }
    // Fading in from 256 by 8 reaches 0 after 256 / 8 = 32 frames, and the page leaves 0 on that
    // frame.
    EXPECT_EQ(frames, 32); // 256 - 8 x 32 = 0
    EXPECT_EQ(g_FadeStep, 0);
    // Stores scene 27 as the target. Fading out by 8 from 0 lands on 256 at frame 32, but the
    // scene changes only on frame 33, and the level stays at 256.
    StartOptionMenuExit(27);
    frames = 0;
    while (g_SceneId == 23 && frames < 100) {
        UseContext(1);
        UpdateOptionScene();
        frames++;
    }
    EXPECT_EQ(frames, 33);
    EXPECT_EQ(g_SceneId, 27);
    EXPECT_EQ(g_FadeLevel, 256);
}

// Music select draws the class, then the course, then redraws a fourth
// course in the first two classes, from the game's generator.
TEST_F(OptionPagesTest, MusicSelectDrawsAPlayableCourse)
{
    // Clears any request, so each iteration's course-texture request is its own. The loader is
    // reset again at the end of every iteration.
    ResetAssetLoader();
    uint32_t seed = 12345;
    // The generator's rule: seed x 1103515245 + 12345, bits 16..27 taken.
    auto draw = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (int32_t)(((seed >> 16) & 0xFFF) % n);
    };
    int32_t redraws = 0;
    for (int32_t i = 0; i < 400; i++) {
        // The game's seed is set to the local one before each menu frame, so both draw the same
        // values. The local seed then runs on into the next iteration without reading the game's
        // back.
        g_RandomSeed = seed;
        int32_t expectClass = draw(5), expectCourse = draw(4);
        // Classes 0 and 1 never keep course 3: a 3 there is redrawn from 0..2 with a third draw.
        // The final check requires at least one redraw across the 400 iterations.
        if (expectClass <= 1 && expectCourse == 3) {
            expectCourse = draw(3);
            redraws++;
        }
        // Root row 3 with Cross runs the music select. The series and mode are set to 1 so that
        // the frame visibly clears them to 0.
        MenuOption()->rootRow = 3;
        g_GrandPrixSeries = 1;
        g_GrandPrixMode = 1;
        zvtest::PlayedCues().clear();
        RunPage(1, kCross);
        ASSERT_EQ(g_GrandPrixClass, expectClass) << i;
        ASSERT_EQ(g_CourseIndex, expectCourse) << i;
        ASSERT_TRUE(g_GrandPrixClass >= 0 && g_GrandPrixClass <= 4);
        ASSERT_FALSE(g_GrandPrixClass <= 1 && g_CourseIndex == 3);
        EXPECT_EQ(g_GrandPrixSeries, 0);
        EXPECT_EQ(g_GrandPrixMode, 0);
        EXPECT_EQ(g_GameMode, 0);
        // The same frame ends on page 0 with exit scene 27 and a request for course textures.
        EXPECT_EQ(MenuOption()->exitScene, 27);
        EXPECT_EQ(g_AssetRequestType, kAssetRequestCourseTextures);
        ResetAssetLoader();
    }
    // Fails if no iteration took the redraw branch.
    EXPECT_GT(redraws, 0);
}

} // namespace
