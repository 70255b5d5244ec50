// The scenario's settings as the first frame reads them: every value form of
// each key with what is kept and the one line a bad value writes, the rival
// grid and start-point lists at their limits, the exact start, the extra
// series in time attack and the two summary lines.
#include "tests/port/scenario_fixture.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

using zvtest::ScenarioTest;
using zvtest::StderrCapture;

// One key and value to put in the settings store. A null key marks an unused entry: case tables
// declare fixed-size arrays, and the entries their initialisers leave out are zeroed.
struct Setting {
    const char *key;
    const char *value;
};

// The first frame's read from an empty store holding these settings (a
// null key ends them): what it wrote besides the summary lines.
template <size_t N> std::string ReadFresh(const Setting (&settings)[N])
{
    // Each call starts from an empty store and a reset world, so cases that run one after another
    // in a single test see nothing of earlier cases.
    zvtest::ResetPortState();
    zvtest::ResetScenarioWorld();
    for (const Setting &setting : settings) {
        // Skips the zeroed padding entries. A case with one setting in a two-entry array stores
        // only that one.
        if (setting.key != nullptr) {
            EXPECT_EQ(Store(setting.key, setting.value), 1) << setting.key;
        }
    }
    // Adds race.enabled=1 after the case's own pairs, so the read below always runs with the
    // scenario on.
    ScenarioTest::Settings({});
    // The summary lines are left out here. TheSummaryLinesNameTheRun checks them instead.
    return ScenarioTest::ReadSettingsMessages();
}

// Each accessor returns one field of g_ScenarioState. A case can then name the field it checks
// through a function pointer and keep its table uniform.
int32_t Mode(void) { return g_ScenarioState.mode; }
int32_t Series(void) { return g_ScenarioState.series; }
int32_t ClassIndex(void) { return g_ScenarioState.classIndex; }
int32_t Course(void) { return g_ScenarioState.course; }
int32_t Car(void) { return g_ScenarioState.car; }
int32_t Variant(void) { return g_ScenarioState.variant; }
int32_t Transmission(void) { return g_ScenarioState.transmission; }
int32_t AfterFinish(void) { return g_ScenarioState.afterFinish; }
int32_t PlayerPoint(void) { return g_ScenarioState.playerStartPoint; }
int32_t Camera(void) { return g_ScenarioState.startCamera; }
int32_t Skip(void) { return g_ScenarioState.skipSequences; }
int32_t Direct(void) { return g_ScenarioState.directBoot; }
int32_t Freeze(void) { return g_ScenarioState.freeze; }

// Each case checks the value that is kept and the exact line the read wrote. Rejected values fall
// back to the defaults the table shows: mode 1, series 0, class 0, course 0, car 3, variant -1,
// transmission -1, player point -1 and camera -1.
TEST_F(ScenarioTest, EachSettingKeepsAGoodValueAndReportsABadOne)
{
    // Two setting slots, because a variant's range depends on the car given beside it.
    struct Case {
        Setting settings[2];
        int32_t (*read)(void);
        int32_t expected;
        const char *message;
    };
    // In this table race.course reads "010" as 10 and rejects "0x10", while
    // start.player_track_point reads "0x20" as 32. A leading space is accepted and a trailing one
    // is not. An empty race.mode or start.camera keeps the default silently. With no race.car,
    // race.variant accepts 4: the default car 3 allows 0..4.
    const Case cases[] = {
        {{{"race.mode", "time-attack"}}, Mode, 0, ""},
        {{{"race.mode", "grand-prix"}}, Mode, 1, ""},
        {{{"race.mode", "0"}}, Mode, 0, ""},
        {{{"race.mode", ""}}, Mode, 1, ""},
        {{{"race.mode", "2"}}, Mode, 1, "zorv-port: ignoring invalid race.mode=2 (expected 0..1)\n"},
        {{{"race.mode", "Grand-Prix"}}, Mode, 1, "zorv-port: ignoring invalid race.mode=Grand-Prix (expected 0..1)\n"},
        {{{"race.series", "extra-gp"}}, Series, 1, ""},
        {{{"race.series", "grand-prix"}}, Series, 0, ""},
        {{{"race.series", "1"}}, Series, 1, ""},
        {{{"race.series", "-1"}}, Series, 0, "zorv-port: ignoring invalid race.series=-1 (expected 0..1)\n"},
        {{{"race.class", "5"}}, ClassIndex, 5, ""},
        {{{"race.class", "6"}}, ClassIndex, 0, "zorv-port: ignoring invalid race.class=6 (expected 0..5)\n"},
        {{{"race.course", "39"}}, Course, 39, ""},
        {{{"race.course", "40"}}, Course, 0, "zorv-port: ignoring invalid race.course=40 (expected 0..39)\n"},
        // Decimal only: no hexadecimal, no octal.
        {{{"race.course", "0x10"}}, Course, 0, "zorv-port: ignoring invalid race.course=0x10 (expected 0..39)\n"},
        {{{"race.course", "010"}}, Course, 10, ""},
        {{{"race.car", "12"}}, Car, 12, ""},
        {{{"race.car", "13"}}, Car, 3, "zorv-port: ignoring invalid race.car=13 (expected 0..12)\n"},
        {{{"race.car", " 7"}}, Car, 7, ""},
        {{{"race.car", "7 "}}, Car, 3, "zorv-port: ignoring invalid race.car=7  (expected 0..12)\n"},
        // Variants per car: car 0 has four, car 3 five, car 12 one.
        {{{"race.car", "0"}, {"race.variant", "3"}}, Variant, 3, ""},
        {{{"race.car", "0"}, {"race.variant", "4"}}, Variant, -1,
         "zorv-port: ignoring invalid race.variant=4 (expected 0..3)\n"},
        {{{"race.variant", "4"}}, Variant, 4, ""},
        {{{"race.variant", "5"}}, Variant, -1, "zorv-port: ignoring invalid race.variant=5 (expected 0..4)\n"},
        {{{"race.car", "12"}, {"race.variant", "0"}}, Variant, 0, ""},
        {{{"race.car", "12"}, {"race.variant", "1"}}, Variant, -1,
         "zorv-port: ignoring invalid race.variant=1 (expected 0..0)\n"},
        {{{"race.transmission", "automatic"}}, Transmission, 0, ""},
        {{{"race.transmission", "auto"}}, Transmission, 0, ""},
        {{{"race.transmission", "manual"}}, Transmission, 1, ""},
        {{{"race.transmission", "default"}}, Transmission, -1, ""},
        {{{"race.transmission", "1"}}, Transmission, -1,
         "zorv-port: invalid race.transmission=1 (expected default, automatic, or manual)\n"},
        {{{"race.after_finish", "repeat"}}, AfterFinish, kScenarioAfterFinishRepeat, ""},
        {{{"race.after_finish", "exit"}}, AfterFinish, kScenarioAfterFinishExit, ""},
        {{{"race.after_finish", "menu"}}, AfterFinish, kScenarioAfterFinishMenu, ""},
        {{{"race.after_finish", "quit"}}, AfterFinish, kScenarioAfterFinishMenu,
         "zorv-port: invalid race.after_finish=quit (expected menu, repeat, or exit); using menu\n"},
        // The extra series has no time attack.
        {{{"race.mode", "time-attack"}, {"race.series", "extra-gp"}}, Series, 0,
         "zorv-port: Extra GP is unavailable in time attack; using Grand Prix\n"},
        {{{"start.player_track_point", "0x20"}}, PlayerPoint, 32, ""},
        {{{"start.player_track_point", "2147483647"}}, PlayerPoint, 2147483647, ""},
        {{{"start.player_track_point", ""}}, PlayerPoint, -1, "zorv-port: invalid start.player_track_point=\n"},
        {{{"start.player_track_point", "-1"}}, PlayerPoint, -1, "zorv-port: invalid start.player_track_point=-1\n"},
        {{{"start.camera", "2"}}, Camera, 2, ""},
        {{{"start.camera", "3"}}, Camera, -1, "zorv-port: invalid start.camera=3\n"},
        {{{"start.camera", ""}}, Camera, -1, ""},
        {{{"start.freeze", "yes"}}, Freeze, 1, ""},
        {{{"start.freeze", "off"}}, Freeze, 0, ""},
        {{{"race.mode", "1"}}, Skip, 1, ""}, // absent: skipping is on
        {{{"boot.skip_sequences", "off"}}, Skip, 0, ""},
        {{{"boot.skip_sequences", ""}}, Skip, 1, ""},
        {{{"boot.direct", "1"}}, Direct, 1, ""},
        {{{"race.mode", "1"}}, Direct, 0, ""},
    };
    // The failure label names only the first setting, which is enough to identify each case here.
    for (const Case &c : cases) {
        const std::string messages = ReadFresh(c.settings);
        const std::string what = std::string(c.settings[0].key) + "=" + c.settings[0].value;
        EXPECT_EQ(c.read(), c.expected) << what;
        EXPECT_EQ(messages, c.message) << what;
        // A bad value is dropped on its own and does not switch the scenario off.
        EXPECT_EQ(g_ScenarioState.enabled, 1) << what;
    }
}

// Eleven rival slots, "-1" for none.
TEST_F(ScenarioTest, TheRivalGridTakesExactlyElevenSlots)
{
    // Eleven items in 22 characters. Appending 233 commas brings the text to 255 characters, and
    // the commas only add empty items, which are skipped.
    const std::string eleven = "0,1,2,3,4,5,6,7,8,9,-1";
    std::string longest = eleven;
    longest.append(255 - longest.size(), ',');
    struct Case {
        std::string value;
        int set;
    };
    // Fewer or more than eleven items, an item outside -1..12, a hexadecimal item, a blank item or
    // 256 characters each reject the whole grid.
    const std::vector<Case> cases = {
        {eleven, 1},
        {",0,,1,2,3,4,5,6,7,8,9,-1,", 1}, // empty items are skipped
        {longest, 1},                     // 255 characters
        {longest + ",", 0},               // 256
        {"0,1,2,3,4,5,6,7,8,9", 0},       // ten
        {eleven + ",12", 0},              // twelve
        {"0,1,2,3,4,5,6,7,8,9,13", 0},
        {"0,1,2,3,4,5,6,7,8,9,-2", 0},
        {"0,1,2,3,4,5,6,7,8,9,0x1", 0},
        {"0,1,2,3,4,5,6,7,8,9, ", 0},
        {"default", 0},
    };
    for (const Case &c : cases) {
        const Setting settings[] = {{"race.grid", c.value.c_str()}};
        const std::string messages = ReadFresh(settings);
        EXPECT_EQ(g_ScenarioState.gridSet, c.set) << c.value;
        // "default" leaves the grid unset without a message. Every other rejected value writes the
        // one line.
        const bool silent = c.set || c.value == "default";
        EXPECT_EQ(messages, silent ? "" : "zorv-port: ignoring invalid race.grid\n") << c.value;
        if (c.set) {
            // Every accepted case above yields these same eleven slots.
            const int32_t expected[kScenarioRivalCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
            for (int32_t i = 0; i < kScenarioRivalCount; i++) {
                EXPECT_EQ(g_ScenarioState.grid[i], expected[i]) << c.value << " slot " << i;
            }
        }
    }
}

// Each item a point (base 0), "-" or "default" to keep that rival's place.
TEST_F(ScenarioTest, TheRivalStartListIsTakenWholeOrDropped)
{
    // "1" followed by 510 commas makes 511 characters and still parses to the single point 1. One
    // more comma makes 512 characters and is refused.
    std::string longest = "1";
    longest.append(511 - longest.size(), ',');
    struct Case {
        std::string value;
        int ok;
        std::vector<int32_t> points;
    };
    // This list reads "0x10" as 16 and refuses "08". Leading blanks and tabs are accepted, while a
    // trailing space, a negative value, a value past INT32_MAX or a twelfth item rejects the whole
    // list.
    const std::vector<Case> cases = {
        {"5,-,default,12", 1, {5, -1, -1, 12}},
        {"0x10", 1, {16}},
        {" \t7,,\t9", 1, {7, 9}},
        {"1,2,3,4,5,6,7,8,9,10,11", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"1,2,3,4,5,6,7,8,9,10,11,12", 0, {}}, // a twelfth value
        {"08", 0, {}},                          // not octal
        {"7 ", 0, {}},
        {"-5", 0, {}},
        {"2147483648", 0, {}},
        {longest, 1, {1}},
        {longest + ",", 0, {}},
    };
    for (const Case &c : cases) {
        const Setting settings[] = {{"start.rival_track_points", c.value.c_str()}};
        const std::string messages = ReadFresh(settings);
        const ScenarioState &s = g_ScenarioState;
        EXPECT_EQ(messages, c.ok ? "" : "zorv-port: invalid start.rival_track_points\n") << c.value;
        // "-" and "default" count toward rivalStartCount but store -1. A rejected list leaves the
        // count at 0.
        EXPECT_EQ(s.rivalStartCount, (int32_t)c.points.size()) << c.value;
        EXPECT_EQ(s.startsSet, c.ok) << c.value;
        for (int32_t i = 0; i < kScenarioRivalCount; i++) {
            // Rivals past the end of the list, and every rival when the list is rejected, hold -1.
            const int32_t expected = i < (int32_t)c.points.size() ? c.points[(size_t)i] : -1;
            EXPECT_EQ(s.rivalStartPoints[i], expected) << c.value << " rival " << i;
        }
    }
}

// The heading is reduced modulo 4096 into 0..4095: 5000 gives 904, and -1024 gives 3072. An absent
// heading stays -1.
TEST_F(ScenarioTest, TheExactStartNeedsBothCoordinates)
{
    struct Case {
        Setting settings[3];
        int set;
        int32_t x, z, heading;
        const char *message;
    };
    // Both coordinates are required and must be decimal or hexadecimal values in int32 range. A
    // bad heading invalidates the whole exact start, and a heading given without coordinates is
    // ignored silently.
    const Case cases[] = {
        {{{"start.player_x", "100"}, {"start.player_z", "-200"}}, 1, 100, -200, -1,
         "zorv-port: exact start 100,-200 heading=-1\n"},
        {{{"start.player_x", "0x10"}, {"start.player_z", "0"}, {"start.player_heading", "5000"}}, 1, 16, 0, 904,
         "zorv-port: exact start 16,0 heading=904\n"},
        {{{"start.player_x", "-2147483648"}, {"start.player_z", "1"}, {"start.player_heading", "-1024"}}, 1,
         INT32_MIN, 1, 3072, "zorv-port: exact start -2147483648,1 heading=3072\n"},
        {{{"start.player_x", "100"}}, 0, 0, 0, -1,
         "zorv-port: exact start requires both start.player_x and start.player_z\n"},
        {{{"start.player_z", "100"}, {"start.player_heading", "5"}}, 0, 0, 0, -1,
         "zorv-port: exact start requires both start.player_x and start.player_z\n"},
        {{{"start.player_x", "1e3"}, {"start.player_z", "0"}}, 0, 0, 0, -1,
         "zorv-port: invalid exact start coordinates\n"},
        {{{"start.player_x", "1"}, {"start.player_z", "2147483648"}}, 0, 0, 0, -1,
         "zorv-port: invalid exact start coordinates\n"},
        {{{"start.player_x", "1"}, {"start.player_z", "2"}, {"start.player_heading", "north"}}, 0, 0, 0, -1,
         "zorv-port: invalid exact start coordinates\n"},
        {{{"start.player_heading", "5"}}, 0, 0, 0, -1, ""},
    };
    for (const Case &c : cases) {
        const std::string messages = ReadFresh(c.settings);
        const ScenarioState &s = g_ScenarioState;
        EXPECT_EQ(messages, c.message) << c.message;
        // A valid exact start also sets startsSet, so the race start runs even with no track
        // points listed.
        EXPECT_EQ(s.exactStartSet, c.set) << c.message;
        EXPECT_EQ(s.startsSet, c.set) << c.message;
        if (c.set) {
            EXPECT_EQ(s.exactX, c.x);
            EXPECT_EQ(s.exactZ, c.z);
            EXPECT_EQ(s.exactHeading, c.heading);
        }
    }
}

// Cases use a vector of settings so that a case can hold any number of pairs, including none.
TEST_F(ScenarioTest, TheSummaryLinesNameTheRun)
{
    struct Case {
        std::vector<Setting> settings;
        const char *lines;
    };
    // The empty case shows the defaults: grand-prix mode and series, class 0, course 0, car 3,
    // default grid, menu after finish, boot through the menus, skipping on.
    const std::vector<Case> cases = {
        {{},
         "zorv-port: scenario mode=grand-prix series=grand-prix class=0 course=0 car=3 grid=default "
         "after_finish=menu\n"
         "zorv-port: scenario boot=menus skip=on\n"},
        {{{"race.mode", "0"},
          {"race.class", "2"},
          {"race.course", "20"},
          {"race.car", "12"},
          {"race.grid", "1,1,1,1,1,1,1,1,1,1,1"},
          {"race.after_finish", "exit"},
          {"boot.direct", "on"},
          {"boot.skip_sequences", "0"}},
         "zorv-port: scenario mode=time-attack series=grand-prix class=2 course=20 car=12 grid=custom "
         "after_finish=exit\n"
         "zorv-port: scenario boot=direct skip=off\n"},
        {{{"race.series", "extra-gp"}, {"race.after_finish", "repeat"}},
         "zorv-port: scenario mode=grand-prix series=extra-gp class=0 course=0 car=3 grid=default "
         "after_finish=repeat\n"
         "zorv-port: scenario boot=menus skip=on\n"},
    };
    for (const Case &c : cases) {
        zvtest::ResetPortState();
        zvtest::ResetScenarioWorld();
        for (const Setting &setting : c.settings) {
            ASSERT_EQ(Store(setting.key, setting.value), 1);
        }
        // Output is captured only around the read itself, so that the two summary lines are the
        // whole of it.
        Settings({});
        StderrCapture err;
        ScenarioReadSettings();
        EXPECT_EQ(err.take(), c.lines);
    }
}

// Without "race.enabled" nothing is read, said or done, however many frames.
TEST_F(ScenarioTest, NothingRunsUnlessEnabled)
{
    // An invalid mode and a one-item grid would each write a line if they were read. The empty
    // output below therefore shows that nothing was read.
    ASSERT_EQ(Store("race.mode", "banana"), 1);
    ASSERT_EQ(Store("race.grid", "1"), 1);
    g_SceneId = kScenarioSceneBootLogo;
    StderrCapture err;
    for (int frame = 0; frame < 100; frame++) {
        PortScenarioBeforeSceneHandler();
    }
    EXPECT_EQ(err.take(), "");
    // The scenario has initialised and found itself disabled. The pads are untouched and no exit
    // is requested.
    EXPECT_EQ(g_ScenarioState.initialised, 1);
    EXPECT_EQ(g_ScenarioState.enabled, 0);
    EXPECT_EQ(g_PadHeld, 0);
    EXPECT_EQ(PortScenarioShouldExit(), 0);
}

} // namespace
