// Force feedback through the session: the player file and its environment
// lock, the toggle and its pulse, the settings' messages, rumble requests
// on a virtual gamepad and a wheel that has no constant force.
#include "data/le_read.h"
#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/track/track_points.h"
#include "port/base/runtime_config.h"
#include "port/force_feedback.h"
#include "tests/port/input_device_kit.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>

namespace {

using zvtest::CountOf;
using zvtest::InputDeviceTest;
using zvtest::RumbleRequest;
using zvtest::StderrCapture;
using Requests = std::vector<RumbleRequest>;

// Exercises force feedback through the port's session functions: the player file under the config
// home that keeps the switch and the strength, environment variables that lock them,
// runtime-config tuning keys, and per-frame rumble on attached virtual devices. From
// InputDeviceTest the tests use device attachment, Store, FrameWithFeedback and m_rumble, a log of
// (low, high) motor requests. Racing sets the globals for a running race, and rumble appears only
// then. Motor levels are fractions of 65535, truncated. A level equal to the last one requested
// adds no entry, so repeated identical frames leave m_rumble unchanged.
class ForceFeedbackTest : public InputDeviceTest {
protected:
    std::string PlayerFile() const { return configHome() + "/zorv-vekan/force-feedback"; }
    void WritePlayerFile(const std::string &text)
    {
        zvtest::MakeDirectories(configHome() + "/zorv-vekan");
        zvtest::WriteFile(PlayerFile(), text);
    }
    // The player car in a running race.
    static void Racing()
    {
        g_SceneId = kSceneRace;
        g_RacePhase = 2;
        g_PlayerCar.active = 1;
    }
};

TEST_F(ForceFeedbackTest, ThePlayerFileKeepsTheSwitchAndTheStrength)
{
    // Defaults are on at 55, and reading them does not create the file; the first write comes from
    // the setter below.
    EXPECT_EQ(PortForceFeedbackEnabled(), 1);
    EXPECT_EQ(PortForceFeedbackGainPercent(), 55);
    EXPECT_FALSE(zvtest::PathExists(PlayerFile())) << "reading creates nothing";
    // 140 is held at 100, and the file is rewritten with both lines.
    PortSetForceFeedbackGainPercent(140);
    EXPECT_EQ(PortForceFeedbackGainPercent(), 100);
    EXPECT_EQ(zvtest::ReadFile(PlayerFile()), "enabled=1\ngain=100\n");
    StderrCapture err;
    PortSetForceFeedbackEnabled(0);
    EXPECT_EQ(zvtest::ReadFile(PlayerFile()), "enabled=0\ngain=100\n");
    // Setting the same value again neither logs nor saves, so the captured log holds one line.
    PortSetForceFeedbackEnabled(0); // unchanged: no line, no save
    EXPECT_EQ(err.take(), "zorv-port: force feedback off\n");
    // Adjustments return 1 only when the strength changed; while feedback is switched off they
    // change nothing.
    EXPECT_EQ(PortAdjustForceFeedbackGain(-1), 0) << "switched off: no adjustment";

    char label[16];
    PortForceFeedbackLabel(label, sizeof(label));
    EXPECT_STREQ(label, "FFB OFF");
    // Switching back on keeps the 100 saved earlier.
    PortToggleForceFeedback();
    PortForceFeedbackLabel(label, sizeof(label));
    EXPECT_STREQ(label, "FFB 100");
    EXPECT_EQ(PortAdjustForceFeedbackGain(1), 0) << "already at 100";
    EXPECT_EQ(PortAdjustForceFeedbackGain(-3), 1);
    EXPECT_EQ(PortAdjustForceFeedbackGain(0), 0);
    PortSetForceFeedbackGainPercent(7);
    PortForceFeedbackLabel(label, sizeof(label));
    // The percentage is right-aligned in three places, so 7 shows as two spaces and then 7.
    EXPECT_STREQ(label, "FFB   7");
    // A four-byte buffer holds only "FFB" and the terminator; a null buffer is skipped.
    PortForceFeedbackLabel(label, 4);
    EXPECT_STREQ(label, "FFB");
    PortForceFeedbackLabel(nullptr, 16);
    EXPECT_EQ(zvtest::ReadFile(PlayerFile()), "enabled=1\ngain=7\n");
    // Each step is 5 points, held at 0: 7 goes to 2, then to 0, and a further step returns 0 for
    // no change.
    EXPECT_EQ(PortAdjustForceFeedbackGain(-1), 1);
    EXPECT_EQ(PortForceFeedbackGainPercent(), 2);
    EXPECT_EQ(PortAdjustForceFeedbackGain(-1), 1);
    EXPECT_EQ(PortForceFeedbackGainPercent(), 0);
    EXPECT_EQ(PortAdjustForceFeedbackGain(-1), 0);
}

// Player-file text and the enabled flag and percentage it should leave, starting from 1 and 55.
struct FileCase {
    const char *name;
    std::string file;
    int32_t enabled, percent;
};

TEST_F(ForceFeedbackTest, PlayerFileLines)
{
    // The rows show the rules: a later line wins; any nonzero enabled is on; a gain outside
    // 0..100, or too large to parse, is ignored; spaces after = and trailing text are allowed;
    // keys must start the line in lower case; CR before LF is accepted; a 64-character line is
    // skipped while a 63-character one is read.
    const FileCase cases[] = {
        {"both", "enabled=0\ngain=30\n", 0, 30},
        {"gain 150 is ignored, enabled 7 is on", "enabled=0\ngain=150\nenabled=7\n", 1, 55},
        {"negative gain is ignored", "gain=-5\n", 1, 55},
        {"gain 0 and 100 are kept", "gain=0\ngain=100", 1, 100},
        {"space after = and text after the number", "gain= 40 percent\nenabled= 0x\n", 0, 40},
        {"no number", "gain=\nenabled=off\n", 1, 55},
        {"other lines and spellings", "Gain=10\n gain=10\n# gain=10\nvolume=3\n", 1, 55},
        {"CRLF", "enabled=0\r\ngain=20\r\n", 0, 20},
        {"a line of 64 characters is ignored", "gain=10" + std::string(57, ' ') + "\n", 1, 55},
        {"a line of 63 characters counts", "gain=10" + std::string(56, ' ') + "\n", 1, 10},
        {"a huge number", "gain=99999999999999999999999\nenabled=99999999999999999999\n", 1, 55},
        {"empty file", "", 1, 55},
    };
    for (const FileCase &c : cases) {
        // The parser overwrites only the values it accepts, so these seeds survive rejected lines
        // and stand for the defaults.
        int32_t enabled = 1;
        int32_t percent = 55;
        ForceFeedbackParsePlayerFile((const uint8_t *)c.file.data(), c.file.size(), &enabled, &percent);
        EXPECT_EQ(enabled, c.enabled) << c.name;
        EXPECT_EQ(percent, c.percent) << c.name;
    }
    // Through the session getters, the file written here decides both values.
    WritePlayerFile("enabled=0\ngain=30\n");
    EXPECT_EQ(PortForceFeedbackEnabled(), 0);
    EXPECT_EQ(PortForceFeedbackGainPercent(), 30);
}

// Environment texts for the switch and the gain, or null to leave a variable unset, with the
// values and stderr they should give.
struct LockCase {
    const char *name;
    const char *switchText;
    const char *gainText;
    int32_t enabled, percent;
    const char *message;
};

TEST_F(ForceFeedbackTest, TheEnvironmentLocksThePlayerSettings)
{
    // Every case starts with config 0 and 0.3 and a file that holds off at 30. A gain text in 0..1
    // sets the strength to its percentage. Lower-case off and no switch feedback off, while OFF
    // switches it on. Empty texts leave the file's values. A gain that does not parse whole, such
    // as 2 or "0.5 ", is reported with the configured 0.30, and the strength stays at the file's
    // 30.
    const LockCase cases[] = {
        {"gain 0.5", nullptr, "0.5", 0, 50, nullptr},
        {"upper-case OFF switches on", "OFF", nullptr, 1, 30, nullptr},
        {"off", "off", nullptr, 0, 30, nullptr},
        {"no", "no", "1", 0, 100, nullptr},
        {"empty texts do not lock", "", "", 0, 30, nullptr},
        {"a bad gain keeps the strength", "1", "2", 1, 30,
         "zorv-port: ignoring input.ffb_gain=2 (expected 0..1); using 0.30\n"},
        {"a gain with trailing space", nullptr, "0.5 ", 0, 30,
         "zorv-port: ignoring input.ffb_gain=0.5  (expected 0..1); using 0.30\n"},
    };
    for (const LockCase &c : cases) {
        // Resetting makes the getters below read this case's file, store and environment afresh.
        ForceFeedbackResetForTests();
        ASSERT_EQ(Store("input.ffb_gain", "0.3"), 1);
        ASSERT_EQ(Store("input.force_feedback", "0"), 1);
        WritePlayerFile("enabled=0\ngain=30\n");
        unsetenv("ZORV_PORT_INPUT_FORCE_FEEDBACK");
        unsetenv("ZORV_PORT_INPUT_FFB_GAIN");
        if (c.switchText != nullptr) {
            setenv("ZORV_PORT_INPUT_FORCE_FEEDBACK", c.switchText, 1);
        }
        if (c.gainText != nullptr) {
            setenv("ZORV_PORT_INPUT_FFB_GAIN", c.gainText, 1);
        }
        StderrCapture err;
        EXPECT_EQ(PortForceFeedbackEnabled(), c.enabled) << c.name;
        EXPECT_EQ(PortForceFeedbackGainPercent(), c.percent) << c.name;
        EXPECT_EQ(err.take(), c.message != nullptr ? c.message : "") << c.name;
    }
    // Under the lock the setters do nothing, the pause menu still changes
    // the strength for the session, and the file is never touched.
    ForceFeedbackResetForTests();
    unsetenv("ZORV_PORT_INPUT_FORCE_FEEDBACK");
    setenv("ZORV_PORT_INPUT_FFB_GAIN", "0.5", 1);
    WritePlayerFile("enabled=0\ngain=30\n");
    // With the gain locked at 50, this setter changes nothing.
    PortSetForceFeedbackGainPercent(80);
    EXPECT_EQ(PortForceFeedbackGainPercent(), 50);
    PortSetForceFeedbackEnabled(0);
    EXPECT_EQ(PortForceFeedbackEnabled(), 0) << "the switch from the settings stays";
    StderrCapture err;
    PortToggleForceFeedback();
    EXPECT_EQ(PortForceFeedbackEnabled(), 1);
    EXPECT_EQ(err.take(), "zorv-port: force feedback on\n");
    // The pause menu's step of 5 raises the locked 50 to 55 for the session only.
    EXPECT_EQ(PortAdjustForceFeedbackGain(1), 1);
    EXPECT_EQ(PortForceFeedbackGainPercent(), 55);
    EXPECT_EQ(zvtest::ReadFile(PlayerFile()), "enabled=0\ngain=30\n");
    // Unset so the variable does not carry into later tests in the same process.
    unsetenv("ZORV_PORT_INPUT_FFB_GAIN");
}

TEST_F(ForceFeedbackTest, BadTuningValuesAreReported)
{
    const struct {
        const char *key, *value, *message;
    } cases[] = {
        {"input.ffb_center", "2", "zorv-port: ignoring input.ffb_center=2 (expected 0..1); using 0.80\n"},
        {"input.ffb_slide", "nan", "zorv-port: ignoring input.ffb_slide=nan (expected 0..1); using 0.70\n"},
        {"input.ffb_min_force", "-0.1", "zorv-port: ignoring input.ffb_min_force=-0.1 (expected 0..1); using 0.06\n"},
        {"input.ffb_engine", "0.5", nullptr},
        {"input.ffb_road", "", nullptr},
        {"input.ffb_gain", "0.255", nullptr},
    };
    for (const auto &c : cases) {
        // Storing is accepted; the ranges are checked when force feedback first reads its
        // settings, during the gain query below.
        ASSERT_EQ(Store(c.key, c.value), 1);
    }
    StderrCapture err;
    EXPECT_EQ(PortForceFeedbackGainPercent(), 26) << "0.255 x 100 + 0.5, truncated";
    std::string log = err.take();
    std::string expected;
    for (const auto &c : cases) {
        expected += c.message != nullptr ? c.message : "";
    }
    // One message for each value out of range or NaN, in the order stored, naming the default
    // used; engine 0.5, an empty road and gain 0.255 log nothing.
    EXPECT_EQ(log, expected);
}

TEST_F(ForceFeedbackTest, RumbleFollowsTheCarAndStopsOnce)
{
    SDL_JoystickID pad = AttachGamepad("Zorv Pad");
    (void)pad;
    FrameWithFeedback();
    EXPECT_EQ(m_rumble, Requests{}) << "outside a race the motors stay still";
    Racing();
    g_PlayerCar.contact = 1;
    g_PlayerCar.kickAmplitude = 64;
    // Collision 0.75 at full impact: low rumble 0.85 x 0.75 x 0.55 =
    // 0.350625, x 65535 = 22978.2.
    FrameWithFeedback();
    // Collision drives only the low motor.
    EXPECT_EQ(m_rumble, (Requests{{22978, 0}}));
    g_PlayerCar.contact = 0; // the strength stays but is not felt
    FrameWithFeedback();
    EXPECT_EQ(m_rumble, (Requests{{22978, 0}, {0, 0}}));
    g_PlayerCar.contact = 1;
    FrameWithFeedback();
    g_RacePaused = 1;
    // Four paused frames add a single stop, since an unchanged level is not requested again.
    for (int i = 0; i < 4; i++) {
        FrameWithFeedback();
    }
    EXPECT_EQ(m_rumble, (Requests{{22978, 0}, {0, 0}, {22978, 0}, {0, 0}})) << "one stop while paused";
    g_RacePaused = 0;
    // Unpausing resumes the same collision level as the fifth request.
    FrameWithFeedback();
    EXPECT_EQ(m_rumble.size(), 5u);
    EXPECT_EQ(m_rumble.back(), (RumbleRequest{22978, 0}));
}

TEST_F(ForceFeedbackTest, TurningItOnPulsesForSixFrames)
{
    ASSERT_EQ(Store("input.force_feedback", "off"), 1);
    AttachGamepad("Zorv Pad");
    // This frame adds no request, so the log below holds only the pulse and its stop.
    FrameWithFeedback();
    StderrCapture err;
    PortToggleForceFeedback();
    EXPECT_EQ(err.take(), "zorv-port: force feedback on\n");
    // 0.3 on both motors (0.3 x 65535 = 19660.5) for six frames, then one stop.
    for (int frame = 1; frame <= 6; frame++) {
        FrameWithFeedback();
        EXPECT_EQ(m_rumble.back(), (RumbleRequest{19660, 19660})) << frame;
    }
    // The pulse repeats one level and so logged a single request; the seventh frame adds the stop.
    FrameWithFeedback();
    EXPECT_EQ(m_rumble, (Requests{{19660, 19660}, {0, 0}}));
}

TEST_F(ForceFeedbackTest, AWheelWithoutConstantForceIsReportedOncePerConnection)
{
    Racing();
    SDL_JoystickID wheel = AttachWheel("Zorv Wheel");
    StderrCapture err;
    // Five frames with the wheel attached report the missing constant force once.
    for (int i = 0; i < 5; i++) {
        FrameWithFeedback();
    }
    Detach(wheel);
    FrameWithFeedback();
    // A new connection of the same wheel is reported again, giving two lines in all.
    AttachWheel("Zorv Wheel");
    FrameWithFeedback();
    FrameWithFeedback();
    const std::string log = err.take();
    EXPECT_EQ(CountOf(log, "zorv-port: Zorv Wheel has no constant-force feedback\n"), 2) << log;
    EXPECT_EQ(CountOf(log, "haptic subsystem unavailable"), 0) << log;
}

TEST_F(ForceFeedbackTest, TheTrackGradeAndEngineReachTheModel)
{
    // Road 1 alone with the grade of the car's track point (index 5 modulo
    // 3 = 2): 0.35 x 64 / 64 = 0.35, gain 1: low rumble 0.5 x 0.35 = 0.175,
    // x 65535 = 11468.6.
    ASSERT_EQ(Store("input.ffb_gain", "1"), 1);
    ASSERT_EQ(Store("input.ffb_center", "0"), 1);
    ASSERT_EQ(Store("input.ffb_road", "1"), 1);
    ASSERT_EQ(Store("input.ffb_collision", "0"), 1);
    // All points stay zeroed except point 2's grade, a 16-bit little-endian value at byte 12 of
    // its record.
    uint8_t points[3 * kTrackPointSize] = {};
    LeWrite16(points + 2 * kTrackPointSize + 12, 64); // point 2's grade
    g_TrackPoints = points;
    g_TrackPointCount = 3;
    AttachGamepad("Zorv Pad");
    Racing();
    g_PlayerCar.trackPoint = 5;
    FrameWithFeedback();
    // The globals are cleared before any check, so nothing keeps a pointer to this stack array
    // after the test returns.
    g_TrackPoints = nullptr;
    g_TrackPointCount = 0;
    EXPECT_EQ(m_rumble, (Requests{{11468, 0}}));
}

TEST_F(ForceFeedbackTest, TheEngineVibratesAsATriangleWave)
{
    // Engine 1 at full speed: the high motor is 0.25 x |wave|. The phase
    // advances by the engine rate: 2048 gives p = 32, a wave of -0.5 (high
    // 0.125 x 65535 = 8191.9); 4096 gives 0; 6144 gives p = 96, +0.5; a
    // negative rate holds the phase.
    ASSERT_EQ(Store("input.ffb_gain", "1"), 1);
    ASSERT_EQ(Store("input.ffb_center", "0"), 1);
    ASSERT_EQ(Store("input.ffb_engine", "1"), 1);
    AttachGamepad("Zorv Pad");
    Racing();
    g_PlayerCar.speed = 800;
    g_PlayerCar.player.engineRpm = 2048;
    FrameWithFeedback();
    EXPECT_EQ(m_rumble, (Requests{{0, 8191}}));
    FrameWithFeedback();
    // The second frame at 2048 brings the phase to 4096, a wave of 0, so the high motor stops.
    EXPECT_EQ(m_rumble, (Requests{{0, 8191}, {0, 0}}));
    g_PlayerCar.player.engineRpm = -4096;
    FrameWithFeedback();
    EXPECT_EQ(m_rumble.size(), 2u) << "the phase stays at 4096";
    g_PlayerCar.player.engineRpm = 2048;
    FrameWithFeedback();
    // From 4096, another 2048 gives 6144, a wave of +0.5, and the same level as -0.5 because the
    // motor takes |wave|.
    EXPECT_EQ(m_rumble, (Requests{{0, 8191}, {0, 0}, {0, 8191}}));
}

} // namespace
