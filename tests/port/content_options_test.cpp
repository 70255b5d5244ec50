/*
 * Tests the port's content options: the chase-camera scales, look-ahead and pitch read from the
 * settings store, the HUD anchoring and visibility switches, the region-dependent speed readout,
 * and the Japanese-release car names and prologue text that ContentOptionsApply writes into the
 * front end's global tables. Options load lazily on the first getter or setter call. They then
 * stay fixed until ContentOptionsResetForTests, so any case that changes the store resets both the
 * store and the options before it reads. A rejected value prints one line to stderr and falls back
 * to a default, and the tests capture that line and compare it exactly. The fixture saves and
 * restores the global car-name and prologue tables around each test because applying the options
 * overwrites them.
 */
#include "port/chase_camera.h"
#include "port/content_options.h"
#include "port/hud_config.h"
#include "port/speed_display.h"

#include "data/host_disc.h"
#include "game/menu/menu_text.h"
#include "port/base/config_value.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "tests/port/port_test_state.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>

namespace {

// Every test starts from an empty settings store, unloaded options and the
// front end's default text tables, and leaves them that way.
class ContentOptionsTest : public zvtest::PortTest {
protected:
    // Copies the global text tables before any test can change them, because ContentOptionsApply
    // replaces entries in them and later tests, MenuTextDefaults among them, expect the defaults.
    void SetUp() override
    {
        zvtest::PortTest::SetUp();
        memcpy(m_carNames, g_NativeCarNames, sizeof(m_carNames));
        memcpy(m_prologue, g_PrologueLines, sizeof(m_prologue));
        m_prologueCount = g_PrologueLineCount;
    }

    void TearDown() override
    {
        // Restores the tables before the base TearDown, so the defaults come back however the test
        // ended.
        memcpy(g_NativeCarNames, m_carNames, sizeof(m_carNames));
        memcpy(g_PrologueLines, m_prologue, sizeof(m_prologue));
        g_PrologueLineCount = m_prologueCount;
        zvtest::PortTest::TearDown();
    }

    // Treats null as an absent key, so a case table can leave a setting unset. An ASSERT failure
    // here returns only from this helper, but gtest still marks the test as failed.
    static void StoreIfSet(const char *key, const char *value)
    {
        if (value != nullptr) {
            ASSERT_EQ(Store(key, value), 1);
        }
    }

    // Saved copies filled by SetUp; they are sized from the same constants as the globals, so each
    // memcpy copies a whole table.
    const char *m_carNames[kNativeCarCount] = {};
    PrologueLine m_prologue[kPrologueLineCapacity] = {};
    int32_t m_prologueCount = 0;
};

// Adapts the integer pitch offset to the float(*)(void) read column of the camera case table.
float PitchOffsetAsFloat(void)
{
    return (float)ChaseCameraPitchOffset();
}

TEST_F(ContentOptionsTest, CameraSettingsParseOrFallBackWithOneMessage)
{
    struct Case {
        const char *key;
        const char *value;
        float (*read)(void);
        float expected;
        const char *message; // exact stderr
    };
    // Bounds are inclusive, so "4" is accepted. An empty value behaves as absent and stays silent,
    // while trailing text, a trailing space or nan is rejected. Rejections echo the raw value
    // verbatim, and "2%s" shows the text is not used as a format. Pitch is given in degrees and
    // read back in 4096-per-turn units: 10 x 4096 / 360 = 113.8, which rounds to 114, and -45
    // gives exactly -512.
    const Case cases[] = {
        {"camera.chase_height", "2.5", ChaseCameraHeightScale, 2.5f, ""},
        {"camera.chase_height", "4", ChaseCameraHeightScale, 4.0f, ""},
        {"camera.chase_height", "4.5", ChaseCameraHeightScale, 1.0f,
         "zorv-port: ignoring camera.chase_height=4.5 (expected 0.25..4.00); using 1.00\n"},
        {"camera.chase_height", "", ChaseCameraHeightScale, 1.0f, ""},
        {"camera.chase_height", "2%s", ChaseCameraHeightScale, 1.0f,
         "zorv-port: ignoring camera.chase_height=2%s (expected 0.25..4.00); using 1.00\n"},
        {"camera.chase_distance", "0.25", ChaseCameraDistanceScale, 0.25f, ""},
        {"camera.chase_distance", "1.5x", ChaseCameraDistanceScale, 1.0f,
         "zorv-port: ignoring camera.chase_distance=1.5x (expected 0.25..4.00); using 1.00\n"},
        {"camera.chase_distance", "nan", ChaseCameraDistanceScale, 1.0f,
         "zorv-port: ignoring camera.chase_distance=nan (expected 0.25..4.00); using 1.00\n"},
        {"camera.chase_turn_lookahead", "0.5", ChaseCameraLookahead, 0.5f, ""},
        {"camera.chase_turn_lookahead", "0.5 ", ChaseCameraLookahead, 0.0f,
         "zorv-port: ignoring camera.chase_turn_lookahead=0.5  (expected 0.00..1.00); using 0.00\n"},
        {"camera.chase_turn_lookahead", "-0.1", ChaseCameraLookahead, 0.0f,
         "zorv-port: ignoring camera.chase_turn_lookahead=-0.1 (expected 0.00..1.00); using 0.00\n"},
        {"camera.chase_pitch", "10", PitchOffsetAsFloat, 114.0f, ""},
        {"camera.chase_pitch", "-45", PitchOffsetAsFloat, -512.0f, ""},
        {"camera.chase_pitch", "-50", PitchOffsetAsFloat, 0.0f,
         "zorv-port: ignoring camera.chase_pitch=-50 (expected -45.00..45.00); using 0.00\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Both resets are needed, because the store holds the raw text and the options cache what
        // was parsed on first use.
        RuntimeConfigReset();
        ContentOptionsResetForTests();
        ASSERT_EQ(Store(c.key, c.value), 1);
        // The capture starts after Store, so any message must come from the lazy load that the
        // read below triggers, not from storing.
        zvtest::StderrCapture capture;
        float seen = c.read();
        std::string written = capture.take();
        EXPECT_FLOAT_EQ(seen, c.expected);
        EXPECT_EQ(written, c.message);
    }
}

TEST_F(ContentOptionsTest, ConfigFloatGivesTheFallbackForAnAbsentKeySilently)
{
    zvtest::StderrCapture capture;
    // The fallback 0.75 comes back unchanged and nothing is printed, unlike a key that is present
    // but invalid.
    EXPECT_FLOAT_EQ(ConfigFloat("input.not_there", 0.75f, 0.0f, 1.0f), 0.75f);
    EXPECT_EQ(capture.take(), "");
}

TEST_F(ContentOptionsTest, CameraOptionsLoadOnceAndSettersWin)
{
    ASSERT_EQ(Store("camera.chase_height", "3"), 1);
    ASSERT_EQ(Store("camera.chase_turn_lookahead", "0.5"), 1);
    // A setter as the very first call still loads the rest of the options.
    ChaseCameraSetHeightScale(2.0f);
    // The setter's 2.0 wins over the stored 3, while the untouched look-ahead still comes from the
    // store.
    EXPECT_FLOAT_EQ(ChaseCameraHeightScale(), 2.0f);
    EXPECT_FLOAT_EQ(ChaseCameraLookahead(), 0.5f);
    // Later changes to the store are not seen until the options are reset.
    ASSERT_EQ(Store("camera.chase_distance", "2"), 1);
    EXPECT_FLOAT_EQ(ChaseCameraDistanceScale(), 1.0f);
    ContentOptionsResetForTests();
    // After the reset the next read reloads everything, so the height set earlier is lost and the
    // stored 3 returns.
    EXPECT_FLOAT_EQ(ChaseCameraDistanceScale(), 2.0f);
    EXPECT_FLOAT_EQ(ChaseCameraHeightScale(), 3.0f);
}

TEST_F(ContentOptionsTest, CameraSettersClampIntoRange)
{
    struct Case {
        void (*set)(float);
        float (*read)(void);
        float value;
        float expected;
    };
    // Setters clamp finite values into 0.25..4 for the scales and 0..1 for the look-ahead, and
    // infinity clamps too. NaN takes the default instead: 1.0 for the scales, 0.0 for the
    // look-ahead.
    const Case cases[] = {
        {ChaseCameraSetHeightScale, ChaseCameraHeightScale, 5.0f, 4.0f},
        {ChaseCameraSetHeightScale, ChaseCameraHeightScale, 0.1f, 0.25f},
        {ChaseCameraSetHeightScale, ChaseCameraHeightScale, 2.0f, 2.0f},
        {ChaseCameraSetHeightScale, ChaseCameraHeightScale, NAN, 1.0f},
        {ChaseCameraSetDistanceScale, ChaseCameraDistanceScale, -1.0f, 0.25f},
        {ChaseCameraSetDistanceScale, ChaseCameraDistanceScale, INFINITY, 4.0f},
        {ChaseCameraSetLookahead, ChaseCameraLookahead, 1.5f, 1.0f},
        {ChaseCameraSetLookahead, ChaseCameraLookahead, -0.5f, 0.0f},
        {ChaseCameraSetLookahead, ChaseCameraLookahead, 0.3f, 0.3f},
        {ChaseCameraSetLookahead, ChaseCameraLookahead, NAN, 0.0f},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
        SCOPED_TRACE(i);
        // Resetting in each case lets every setter start from freshly loaded defaults rather than
        // the previous case's value.
        ContentOptionsResetForTests();
        cases[i].set(cases[i].value);
        EXPECT_FLOAT_EQ(cases[i].read(), cases[i].expected);
    }
}

TEST_F(ContentOptionsTest, HeightAndDistanceRoundToNearest)
{
    struct Case {
        float scale;
        int32_t value;
        int32_t expected;
    };
    // ChaseCameraHeight and ChaseCameraDistance multiply by the scale and round to nearest. For
    // example, 58 x 1.5 = 87 exactly, and 322 x 0.25 = 80.5 rounds up to 81. At scale 4 the
    // extreme inputs saturate at the int32 limits instead of wrapping.
    const Case cases[] = {
        {1.0f, 58, 58},
        {1.5f, 58, 87},
        {1.5f, 89, 134},   // 133.5: halves go away from zero
        {1.5f, -89, -134},
        {0.25f, 321, 80},  // 80.25
        {0.25f, 322, 81},  // 80.5
        {4.0f, INT32_MAX, INT32_MAX}, // held inside the 32-bit range
        {4.0f, INT32_MIN, INT32_MIN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " x " << c.value);
        // Both scales get the same value, so one expectation serves both functions.
        ChaseCameraSetHeightScale(c.scale);
        ChaseCameraSetDistanceScale(c.scale);
        EXPECT_EQ(ChaseCameraHeight(c.value), c.expected);
        EXPECT_EQ(ChaseCameraDistance(c.value), c.expected);
    }
}

TEST_F(ContentOptionsTest, YawOffsetFollowsSteeringWithinATwelfthOfATurn)
{
    // With the default look-ahead the camera never turns.
    EXPECT_EQ(ChaseCameraYawOffset(4096), 0);
    EXPECT_EQ(ChaseCameraYawOffset(-4096), 0);

    struct Case {
        float lookahead;
        int32_t steer;
        int32_t expected;
    };
    // Full lock is 4096 and gives a twelfth of 4096 units, 341.33, truncated to 341. Smaller
    // steering scales linearly, so 4000 x 341.33 / 4096 = 333.3 gives 333. The look-ahead scales
    // the result again, and 0.5 gives 170. INT32_MIN clamps to full lock on the left, as 100000
    // does on the right.
    const Case cases[] = {
        {1.0f, 4096, 341},    // 341.33
        {1.0f, -4096, -341},
        {1.0f, 100000, 341},  // steering past full lock counts as full lock
        {1.0f, INT32_MIN, -341},
        {1.0f, 4000, 333},
        {1.0f, -13, -1},      // -1.08 truncates towards zero, not down
        {1.0f, 11, 0},
        {0.5f, 4096, 170},    // 170.67
        {0.0f, 4096, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lookahead << " at " << c.steer);
        ChaseCameraSetLookahead(c.lookahead);
        EXPECT_EQ(ChaseCameraYawOffset(c.steer), c.expected);
    }
}

TEST_F(ContentOptionsTest, HudAnchorMovesOnlyTheOuterColumnsWhenWidened)
{
    struct Case {
        int32_t x;
        int32_t widened;
        int32_t expected;
    };
    // When widened, columns below 80 move 53 left, columns from 240 up move 53 right, and 80..239
    // stay put. Unwidened, every x is returned as it is.
    const Case cases[] = {
        {79, 1, 26},  {80, 1, 80}, {239, 1, 239}, {240, 1, 293}, {0, 1, -53}, {319, 1, 372},
        {79, 0, 79},  {80, 0, 80}, {240, 0, 240}, {0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " widened " << c.widened);
        EXPECT_EQ(HudAnchorXFor(c.x, c.widened), c.expected);
    }
}

TEST_F(ContentOptionsTest, HudWidensOnlyWithAnchoringModernAndSixteenByNine)
{
    struct Case {
        int32_t anchorEdges;
        int32_t presentationActive;
        int32_t aspect;
        int32_t expected;
    };
    // Widening needs all three conditions: anchoring on, the presentation active and a 16:9
    // aspect. Both 4:3 and auto keep the HUD narrow. Any non-zero flag counts as on, as the case
    // with 2 and 5 shows.
    const Case cases[] = {
        {1, 1, kPortAspect16x9, 1}, {0, 1, kPortAspect16x9, 0}, {1, 0, kPortAspect16x9, 0},
        {1, 1, kPortAspect4x3, 0},  {1, 1, kPortAspectAuto, 0}, {2, 5, kPortAspect16x9, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchorEdges << c.presentationActive << c.aspect);
        EXPECT_EQ(HudWidenedFor(c.anchorEdges, c.presentationActive, c.aspect), c.expected);
    }
}

TEST_F(ContentOptionsTest, HudXStaysPutWhenAnchoringIsOffOrTheAspectIsFourByThree)
{
    // With anchoring off, the left, right and anchored x values all pass through unchanged.
    HudSetAnchorEdges(0);
    EXPECT_EQ(HudLeftX(10), 10);
    EXPECT_EQ(HudRightX(300), 300);
    EXPECT_EQ(HudAnchorX(0), 0);
    EXPECT_EQ(HudAnchorX(319), 319);

    // With anchoring on but an active 4:3 config, the HUD still does not widen.
    PortConfig config;
    PortConfigDefaults(&config);
    config.aspect = kPortAspect4x3;
    PortConfigSetActive(&config);
    HudSetAnchorEdges(1);
    EXPECT_EQ(HudLeftX(10), 10);
    EXPECT_EQ(HudRightX(300), 300);
    EXPECT_EQ(HudAnchorX(0), 0);
    EXPECT_EQ(HudAnchorX(319), 319);
}

TEST_F(ContentOptionsTest, HudSwitchesLoadFromTheSettings)
{
    struct Case {
        const char *anchor;
        const char *lapTimes;
        const char *timeLimit;
        int32_t anchorEdges;
        int32_t showLapTimes;
        int32_t showTimeLimit;
    };
    // Absent keys default to anchoring at the edges with both times shown. hud.anchor turns
    // anchoring off only for the exact word center; anything else, empty included, keeps the
    // edges. The two show switches read off/false/0/no as off and on/true/1/yes as on.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 1, 1, 1},
        {"center", "off", "0", 0, 0, 0},
        {"Center", "false", "no", 1, 0, 0}, // only the exact word centres
        {"edges", "on", "1", 1, 1, 1},
        {"", "yes", "true", 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.anchor ? c.anchor : "(absent)"));
        RuntimeConfigReset();
        ContentOptionsResetForTests();
        StoreIfSet("hud.anchor", c.anchor);
        StoreIfSet("hud.show_lap_times", c.lapTimes);
        StoreIfSet("hud.show_time_limit", c.timeLimit);
        EXPECT_EQ(HudAnchorEdges(), c.anchorEdges);
        EXPECT_EQ(HudShowLapTimes(), c.showLapTimes);
        EXPECT_EQ(HudShowTimeLimit(), c.showTimeLimit);
    }
}

TEST_F(ContentOptionsTest, HudSettersStoreAnyNonZeroAsOn)
{
    // Stored before any read, so the first setter call loads this off.
    ASSERT_EQ(Store("hud.show_lap_times", "off"), 1);
    HudSetShowTimeLimit(0);
    EXPECT_EQ(HudShowLapTimes(), 0); // the setter above loaded the settings
    // Both 7 and -1 are stored as 1 rather than kept as given.
    HudSetShowLapTimes(7);
    HudSetAnchorEdges(-1);
    EXPECT_EQ(HudShowLapTimes(), 1);
    EXPECT_EQ(HudAnchorEdges(), 1);
    // The time-limit 0 set first is not overwritten by the setters that ran after it.
    EXPECT_EQ(HudShowTimeLimit(), 0);
}

TEST_F(ContentOptionsTest, SpeedReadsKilometresOrMilesAndCapsLast)
{
    struct Case {
        int32_t speed;
        const char *region;
        int32_t expected;
    };
    // Only NTSC-U shows miles; PAL, NTSC-J, unknown and null regions show km/h. 1168 reads as 160
    // km/h or 100 mph. The conversion truncates at each step, so 12 becomes 1 km/h and then 0 mph.
    // Negatives read 0, and the 999 cap comes last, so even INT32_MAX reads 999.
    const Case cases[] = {
        {1168, "PAL", 160},
        {1168, "NTSC-J", 160},
        {1168, "unknown", 160},
        {1168, nullptr, 160},
        {1168, "NTSC-U", 100},
        {8000, "PAL", 999},
        {8000, "NTSC-U", 684}, // 1095 km/h becomes 684 mph before the cap
        {12, "NTSC-U", 0},     // 1 km/h first, then 0.6 mph truncated
        {7, "PAL", 0},
        {0, "PAL", 0},
        {-5, "NTSC-U", 0},
        {INT32_MIN, "PAL", 0},
        {INT32_MAX, "PAL", 999},
        {INT32_MAX, "NTSC-U", 999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << (c.region ? c.region : "(null)"));
        EXPECT_EQ(SpeedDisplayValueForRegion(c.speed, c.region), c.expected);
    }
    // SpeedDisplayValue uses the region that HostDiscRegion reports.
    EXPECT_EQ(SpeedDisplayValue(8000), SpeedDisplayValueForRegion(8000, HostDiscRegion()));
}

TEST_F(ContentOptionsTest, CarNameForStyleReplacesOnlyTheFiveCars)
{
    static const char kGiven[] = "given";
    struct Case {
        int32_t car;
        const char *style;
        int replaced;
    };
    // Only cars 0, 4, 10, 11 and 12 get a different, non-empty name, and only for the exact
    // lowercase japanese. Every other car, style and null returns the given pointer itself.
    const Case cases[] = {
        {0, "japanese", 1},      {4, "japanese", 1},  {10, "japanese", 1}, {11, "japanese", 1},
        {12, "japanese", 1},     {1, "japanese", 0},  {9, "japanese", 0},  {13, "japanese", 0},
        {-1, "japanese", 0},     {0, "international", 0}, {0, "Japanese", 0}, {0, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.car << " " << (c.style ? c.style : "(null)"));
        const char *name = ContentCarNameForStyle(c.car, kGiven, c.style);
        if (c.replaced) {
            ASSERT_NE(name, nullptr);
            EXPECT_NE(name, kGiven);
            EXPECT_STRNE(name, "");
        } else {
            EXPECT_EQ(name, kGiven);
        }
    }
}

TEST_F(ContentOptionsTest, ApplyInstallsJapaneseContentOnlyForTheExactWord)
{
    static const char kCarsJapanese[] = "zorv-port: using Japanese-release car names\n";
    static const char kCarsBad[] =
        "zorv-port: content.car_names must be international or japanese; using international\n";
    static const char kPrologueJapanese[] = "zorv-port: using the extended Japanese-release prologue text\n";
    static const char kPrologueBad[] =
        "zorv-port: content.prologue must be international or japanese; using international\n";
    struct Case {
        const char *carNames;
        const char *prologue;
        int japaneseCars;
        int extendedPrologue;
        std::string message;
    };
    // Each key is judged on its own. The exact word japanese installs that content and prints its
    // line. A present but unrecognised value prints the must-be line and keeps international.
    // Empty, absent or international stays silent. The car-name message comes before the prologue
    // message.
    const Case cases[] = {
        {"japanese", "japanese", 1, 1, std::string(kCarsJapanese) + kPrologueJapanese},
        {"Japanese", "Japanese", 0, 0, std::string(kCarsBad) + kPrologueBad},
        {"", "", 0, 0, ""},
        {nullptr, nullptr, 0, 0, ""},
        {"international", "international", 0, 0, ""},
        {"japanese", "jp", 1, 0, std::string(kCarsJapanese) + kPrologueBad},
        {"us", "japanese", 0, 1, std::string(kCarsBad) + kPrologueJapanese},
    };
    // Marks the slots expected to change, which are cars 0, 4 and 10..12 as in the previous test.
    const int japaneseSlots[kNativeCarCount] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.carNames ? c.carNames : "(absent)") << " / "
                                        << (c.prologue ? c.prologue : "(absent)"));
        // Each case starts from the saved defaults because the previous case may have installed
        // Japanese content.
        memcpy(g_NativeCarNames, m_carNames, sizeof(m_carNames));
        memcpy(g_PrologueLines, m_prologue, sizeof(m_prologue));
        g_PrologueLineCount = m_prologueCount;
        RuntimeConfigReset();
        StoreIfSet("content.car_names", c.carNames);
        StoreIfSet("content.prologue", c.prologue);

        zvtest::StderrCapture capture;
        ContentOptionsApply();
        EXPECT_EQ(capture.take(), c.message);

        for (int32_t car = 0; car < kNativeCarCount; car++) {
            SCOPED_TRACE(car);
            if (c.japaneseCars && japaneseSlots[car]) {
                ASSERT_NE(g_NativeCarNames[car], nullptr);
                EXPECT_STRNE(g_NativeCarNames[car], m_carNames[car]);
            } else {
                EXPECT_EQ(g_NativeCarNames[car], m_carNames[car]);
            }
        }

        if (!c.extendedPrologue) {
            EXPECT_EQ(g_PrologueLineCount, m_prologueCount);
            EXPECT_EQ(memcmp(g_PrologueLines, m_prologue, sizeof(m_prologue)), 0);
            continue;
        }
        // The extended prologue fills every row. The y in each position's upper half (position /
        // 65536) must span 6 to 314.
        ASSERT_EQ(g_PrologueLineCount, kPrologueLineCapacity);
        int32_t minY = INT32_MAX;
        int32_t maxY = INT32_MIN;
        for (int32_t row = 0; row < kPrologueLineCapacity; row++) {
            SCOPED_TRACE(row);
            ASSERT_NE(g_PrologueLines[row].text, nullptr);
            int32_t y = g_PrologueLines[row].position / 65536;
            minY = y < minY ? y : minY;
            maxY = y > maxY ? y : maxY;
        }
        EXPECT_EQ(minY, 6);
        EXPECT_EQ(maxY, 314);
    }
}

// Checks the defaults without the fixture: every car has a name, and exactly the rows below
// g_PrologueLineCount have text.
TEST(MenuTextDefaults, EveryRowInUseHasTextAndTheSpareRowsAreEmpty)
{
    ASSERT_GE(g_PrologueLineCount, 0);
    ASSERT_LE(g_PrologueLineCount, kPrologueLineCapacity);
    for (int32_t car = 0; car < kNativeCarCount; car++) {
        EXPECT_NE(g_NativeCarNames[car], nullptr) << car;
    }
    for (int32_t row = 0; row < kPrologueLineCapacity; row++) {
        EXPECT_EQ(g_PrologueLines[row].text != nullptr, row < g_PrologueLineCount) << row;
    }
}

} // namespace
