// Response curves, the twist byte, pedal axes and the gamepad choice,
// against values worked by hand.
#include "port/axis_curve.h"
#include "port/input_device_select.h"

#include <gtest/gtest.h>

#include <math.h>
#include <vector>

namespace {

const float kNaN = NAN;
const float kInf = INFINITY;

struct CurveCase {
    const char *name;
    float x, deadzone, saturation, linearity, scaling;
    float expected;
};

// Each row runs the curve on travel x with the given deadzone, saturation, linearity and scaling,
// and must come within 1e-5 of the expected value. Worked: at linearity 0.5 the travel is raised
// to e^0.5 = 1.6487, so 0.5 gives 0.3189. A deadzone of 0.2 below a saturation of 1 maps 0.9 to
// (0.9 - 0.2) / 0.8 = 0.875. With deadzone 0.1, saturation 0.8, linearity -1 and scaling 0.5,
// travel 0.6 gives (0.5 / 0.7) ^ 0.3679 = 0.8836, then halved, 0.4418.
TEST(AxisCurve, Table)
{
    const CurveCase cases[] = {
        {"straight line", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f},
        {"steering default: 0.5 ^ e^0.5", 0.5f, 0.0f, 1.0f, 0.5f, 1.0f, 0.3189227f},
        {"steering default: 0.25 ^ e^0.5", 0.25f, 0.0f, 1.0f, 0.5f, 1.0f, 0.1017117f},
        {"deadzone and saturation: (0.9 - 0.2) / 0.8", 0.9f, 0.2f, 1.0f, 0.0f, 1.0f, 0.875f},
        {"inside the deadzone", 0.1f, 0.2f, 1.0f, 0.0f, 1.0f, 0.0f},
        {"at the deadzone", 0.2f, 0.2f, 1.0f, 0.0f, 1.0f, 0.0f},
        {"past the saturation", 0.95f, 0.0f, 0.8f, 0.0f, 1.0f, 1.0f},
        {"linearity -1 with scaling 0.5: (0.5 / 0.7) ^ e^-1 / 2", 0.6f, 0.1f, 0.8f, -1.0f, 0.5f, 0.4417866f},
        {"scaling saturates at 1", 0.6f, 0.1f, 0.8f, -1.0f, 2.0f, 1.0f},
        {"deadzone equal to the saturation: a switch, off", 0.5f, 0.5f, 0.5f, 0.0f, 1.0f, 0.0f},
        {"deadzone equal to the saturation: a switch, on", 0.5001f, 0.5f, 0.5f, 0.0f, 1.0f, 1.0f},
        {"a switch still scales", 0.9f, 0.5f, 0.5f, 0.0f, 0.25f, 0.25f},
        {"NaN travel", kNaN, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
        {"infinite travel", kInf, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
        {"NaN deadzone counts as 0", 0.5f, kNaN, 1.0f, 0.0f, 1.0f, 0.5f},
        {"NaN saturation counts as 1", 0.5f, 0.0f, kNaN, 0.0f, 1.0f, 0.5f},
        {"NaN linearity counts as 0", 0.5f, 0.0f, 1.0f, kNaN, 1.0f, 0.5f},
        {"NaN scaling counts as 1", 0.5f, 0.0f, 1.0f, 0.0f, kNaN, 0.5f},
        {"negative scaling gives 0", 0.5f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f},
    };
    // The row's name goes into the failure message, so a failing row is named.
    for (const CurveCase &c : cases) {
        EXPECT_NEAR(AxisCurve(c.x, c.deadzone, c.saturation, c.linearity, c.scaling), c.expected, 1e-5f) << c.name;
    }
}

// The inputs of one twist row: the digital LEFT and RIGHT as 0 or 1, a range, and a steering
// deflection in -1..1, with the expected twist byte.
struct TwistCase {
    const char *name;
    int32_t left, right, range;
    float steering;
    int32_t expected;
};

// Centre is 128 and the deflection moves it by up to 127, so a half deflection gives 128 + 63.5,
// truncated to 191, or 128 - 63 = 65. LEFT or RIGHT forces 128 minus or plus the range: 53 at
// range 75, 153 at range 25, 90 at range 38. A range of 0 or below counts as 127, and one above
// 128 counts as 128, which takes LEFT down to 0. A NaN or infinite deflection counts as centred.
TEST(TorvaneTwist, Table)
{
    const TwistCase cases[] = {
        {"centre", 0, 0, 25, 0.0f, 128},
        {"full lock left", 0, 0, 25, -1.0f, 1},
        {"full lock right reaches 255 at every range", 0, 0, 25, 1.0f, 255},
        {"full lock right, range 113", 0, 0, 113, 1.0f, 255},
        {"beyond full lock is limited", 0, 0, 25, -3.0f, 1},
        {"half right truncates 63.5", 0, 0, 25, 0.5f, 191},
        {"half left truncates -63.5", 0, 0, 25, -0.5f, 65},
        {"LEFT with range 75 gives 53", 1, 0, 75, 0.0f, 53},
        {"LEFT with range 25", 1, 0, 25, 0.0f, 103},
        {"LEFT and RIGHT: RIGHT wins", 1, 1, 25, 0.0f, 153},
        {"LEFT does not weaken a harder left", 1, 0, 25, -1.0f, 1},
        {"RIGHT does not weaken a harder right", 0, 1, 25, 1.0f, 255},
        {"LEFT overrides right steering", 1, 0, 38, 1.0f, 90},
        {"range 0 counts as 127", 1, 0, 0, 0.0f, 1},
        {"negative range counts as 127", 0, 1, -5, 0.0f, 255},
        {"range above 128 is 128", 1, 0, 500, 0.0f, 0},
        {"range 128 to the right stops at 255", 0, 1, 128, 0.0f, 255},
        {"NaN steering is centred", 0, 0, 25, NAN, 128},
        {"infinite steering is centred", 0, 0, 25, INFINITY, 128},
        {"NaN steering with LEFT", 1, 0, 113, NAN, 15},
    };
    for (const TwistCase &c : cases) {
        EXPECT_EQ(TorvaneTwist(c.left, c.right, c.range, c.steering), c.expected) << c.name;
    }
}

// The rows treat a pedal as (value + 32768) / 65535 and an inverted one as 1 minus that, with
// values outside -32768..32767 held at the nearer end. So 0 gives 32768 / 65535, and an inverted
// 40000 gives 0.
TEST(JoystickPedalAxis, Table)
{
    const struct {
        int32_t value, inverted;
        float expected;
    } cases[] = {
        {-32768, 0, 0.0f},     {32767, 0, 1.0f},           {-32768, 1, 1.0f},           {32767, 1, 0.0f},
        {0, 0, 32768.0f / 65535.0f}, {0, 1, 1.0f - 32768.0f / 65535.0f}, {-40000, 0, 0.0f}, {40000, 1, 0.0f},
    };
    for (const auto &c : cases) {
        EXPECT_FLOAT_EQ(JoystickPedalAxis(c.value, c.inverted), c.expected) << c.value << " " << c.inverted;
    }
}

// The function returns an id taken from the first of each candidate's two values. current is the
// device chosen last time, and 0 in the expected column means none.
struct SelectCase {
    const char *name;
    std::vector<InputDeviceCandidate> candidates;
    uint32_t current;
    uint32_t expected;
};

// The threshold is 4096, passed below. A candidate's second value must exceed it to take over, and
// then the largest wins. A tie goes to the current device wherever it is listed, and otherwise to
// the first listed. With nothing over the threshold the current device stays, or the first one if
// the current device is absent. An empty list gives 0.
TEST(SelectActiveInputDevice, Table)
{
    const SelectCase cases[] = {
        {"empty list", {}, 5, 0},
        {"nothing active: the current one stays", {{1, 0}, {2, 100}, {3, 4096}}, 2, 2},
        {"nothing active and no current: the first", {{1, 0}, {2, 100}}, 0, 1},
        {"nothing active, current gone: the first", {{1, 0}, {2, 100}}, 9, 1},
        {"a stick at rest never takes over", {{1, 0}, {2, 2000}}, 1, 1},
        {"a pressed button takes over at once", {{1, 0}, {2, 32767}}, 1, 2},
        {"activity must exceed the threshold", {{1, 0}, {2, 4096}}, 1, 1},
        {"just above the threshold", {{1, 0}, {2, 4097}}, 1, 2},
        {"the most active wins", {{1, 5000}, {2, 9000}, {3, 7000}}, 0, 2},
        {"a tie goes to the current one, listed last", {{1, 9000}, {2, 9000}}, 2, 2},
        {"a tie goes to the current one, listed first", {{1, 9000}, {2, 9000}}, 1, 1},
        {"a tie between two others goes to the first", {{1, 9000}, {2, 9000}, {3, 0}}, 3, 1},
        {"the current one at the threshold does not hold a tie", {{1, 4096}, {2, 5000}}, 1, 2},
        {"full stick 32768", {{1, 32767}, {2, 32768}}, 1, 2},
    };
    for (const SelectCase &c : cases) {
        EXPECT_EQ(SelectActiveInputDevice(c.candidates.data(), (int32_t)c.candidates.size(), c.current, 4096),
                  c.expected)
            << c.name;
    }
    // A null list gives 0 even when the count is 3.
    EXPECT_EQ(SelectActiveInputDevice(nullptr, 3, 1, 4096), 0u);
}

} // namespace
