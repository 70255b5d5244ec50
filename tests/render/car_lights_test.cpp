// Car lights: the sky's daylight, lamp intensities and the lamp levels
// frame by frame at the two logic rates, against values worked by hand.
#include "render/car_lights.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <vector>

namespace {

// The switch is module state: every test leaves it on.
class CarLights : public testing::Test {
protected:
    // CarLightsSetEnabled sets module-wide state, so it is turned back on after every test;
    // otherwise a test that switches it off would change the results of the tests after it.
    void TearDown() override { CarLightsSetEnabled(1); }
};

// The state is zeroed first, so any field not set here is zero, and whole-struct memcmp
// comparisons are deterministic.
CarLightState Lights(float head, float tail, float brake, uint32_t lit, float darkTime)
{
    CarLightState state;
    memset(&state, 0, sizeof(state));
    state.headLevel = head;
    state.tailLevel = tail;
    state.brakeLevel = brake;
    state.lit = lit;
    state.darkTime = darkTime;
    return state;
}

void ExpectLevels(const CarLightState &s, float head, float tail, float brake, const char *name, int32_t frame)
{
    EXPECT_NEAR(s.headLevel, head, 1e-5f) << name << " frame " << frame;
    EXPECT_NEAR(s.tailLevel, tail, 1e-5f) << name << " frame " << frame;
    EXPECT_NEAR(s.brakeLevel, brake, 1e-5f) << name << " frame " << frame;
}

// The daylight is the larger of two values: the top colour's luma (weights 0.2126, 0.7152, 0.0722)
// and the horizon's smallest channel. For example, in the second case luma 0.2126 loses to 0.3. A
// null colour counts as 0, so two nulls give 0.
TEST_F(CarLights, DaylightIsTheDarkestHorizonChannelOrTheLumaOfTheTop)
{
    struct Case {
        RenderVec3 top, horizon;
        float daylight;
    } cases[] = {
        {{0.5f, 0.5f, 0.5f}, {0.2f, 0.6f, 0.9f}, 0.5f},  // luma of grey is the grey
        {{1, 0, 0}, {0.3f, 0.4f, 0.5f}, 0.3f},           // luma 0.2126 below the horizon's 0.3
        {{0, 1, 0}, {0.3f, 0.4f, 0.5f}, 0.7152f},
        {{0, 0, 1}, {0, 0, 0}, 0.0722f},
        {{0.1f, 0.2f, 0.3f}, {0.9f, 0.8f, 0.7f}, 0.7f},  // luma 0.18596
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(CarLightDaylight(&c.top, &c.horizon), c.daylight, 1e-6f) << c.daylight;
    }
    const RenderVec3 grey = {0.5f, 0.5f, 0.5f};
    EXPECT_NEAR(CarLightDaylight(nullptr, &grey), 0.5f, 1e-6f);
    EXPECT_NEAR(CarLightDaylight(&grey, nullptr), 0.5f, 1e-6f);
    EXPECT_EQ(CarLightDaylight(nullptr, nullptr), 0.0f);
}

TEST_F(CarLights, IntensityOfEachLampKind)
{
    // State a has brake 0.9 above tail 0.3, and state b has brake 0.1 below it. Kind 3 gives the
    // larger of tail and brake, kind 2 the brake, and kinds 4 and up give 0.
    const CarLightState a = Lights(0.7f, 0.3f, 0.9f, 1, 0), b = Lights(0.7f, 0.3f, 0.1f, 1, 0);
    struct Case {
        const CarLightState *state;
        uint32_t kind;
        float level;
    } cases[] = {
        {&a, 0, 0.7f}, {&a, 1, 0.3f}, {&a, 2, 0.9f}, {&a, 3, 0.9f}, {&b, 3, 0.3f}, {&a, 4, 0.0f}, {&a, 99, 0.0f},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CarLampIntensity(c.state, c.kind), c.level) << c.kind;
    }
    EXPECT_EQ(CarLampIntensity(nullptr, 0), 0.0f);
}

// A tunnel at 50 and at 25 logic frames a second: 0.6 s of darkness is 30
// (15) frames; the headlights then rise 5 dt = 0.1 (0.2) a frame, fade as
// fast once out in the light, and a brake level of 1 loses 10 dt = 0.2 (0.4)
// a frame.
TEST_F(CarLights, TunnelAtBothLogicRates)
{
    // dt is the logic step. litFrame is 0.6 / dt (30 or 15), and headStep is 5 dt, which is 0.1 at
    // 50 Hz or 0.2 at 25 Hz.
    struct Rate {
        const char *name;
        float dt;
        int32_t litFrame;
        float headStep;
        int32_t headFrames; // 1 / headStep
        std::vector<float> brake; // after braking ends
    } rates[] = {
        {"50 Hz", 1.0f / 50.0f, 30, 0.1f, 10, {0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.0f}},
        {"25 Hz", 1.0f / 25.0f, 15, 0.2f, 5, {0.6f, 0.2f, 0.0f, 0.0f}},
    };
    for (const Rate &r : rates) {
        CarLightState s = Lights(0, 0, 0, 0, 0);
        int32_t frame = 1;
        // With a daylight and zone product of 0 it is dark, so darkTime grows by dt each frame.
        // The tail lamp holds 0.2 while the headlights stay off, until darkTime reaches 0.6.
        for (; frame < r.litFrame; frame++) {
            UpdateCarLights(&s, 0, 1.0f, 0.0f, r.dt);
            ASSERT_EQ(s.lit, 0u) << r.name << " frame " << frame;
            EXPECT_NEAR(s.darkTime, frame * r.dt, 1e-5f) << r.name << " frame " << frame;
            ExpectLevels(s, 0.0f, 0.2f, 0.0f, r.name, frame);
        }
        // The frame that lights them also moves the headlights.
        for (int32_t k = 1; k <= r.headFrames + 1; k++, frame++) {
            UpdateCarLights(&s, 0, 1.0f, 0.0f, r.dt);
            ASSERT_EQ(s.lit, 1u) << r.name << " frame " << frame;
            EXPECT_NEAR(s.darkTime, 0.6f, 1e-6f) << r.name << " frame " << frame;
            // Once lit, darkTime stays at 0.6 and the headlights rise by the step each frame,
            // capped at 1. The tail follows 0.2 + 0.2 * head.
            const float head = fminf(k * r.headStep, 1.0f);
            ExpectLevels(s, head, 0.2f + 0.2f * head, 0.0f, r.name, frame);
            if (k == r.headFrames) {
                EXPECT_EQ(s.headLevel, 1.0f) << r.name << " full in " << k << " frames";
            }
        }

        // Between 0.28 and 0.36 (daylight x zone) the lights stay as they are.
        const float keep[][2] = {{0.3f, 1.0f}, {1.0f, 0.28f}, {0.36f, 1.0f}, {0.6f, 0.5f}};
        for (const auto &k : keep) {
            UpdateCarLights(&s, 0, k[0], k[1], r.dt);
            EXPECT_EQ(s.lit, 1u) << r.name << " L " << k[0] * k[1];
            EXPECT_EQ(s.darkTime, 0.0f) << r.name;
            EXPECT_EQ(s.headLevel, 1.0f) << r.name;
        }
        // Above 0.36 they fade.
        for (int32_t k = 1; k <= r.headFrames + 1; k++) {
            // A product of 0.37 is above the band: lit clears at once and the headlights fall by
            // one step each frame until they reach 0.
            UpdateCarLights(&s, 0, 0.37f, 1.0f, r.dt);
            EXPECT_EQ(s.lit, 0u) << r.name;
            const float head = fmaxf(1.0f - k * r.headStep, 0.0f);
            ExpectLevels(s, head, 0.2f + 0.2f * head, 0.0f, r.name, k);
            if (k == r.headFrames) {
                EXPECT_EQ(s.headLevel, 0.0f) << r.name << " out in " << k << " frames";
            }
        }

        // Braking puts the brake level at 1 immediately. After that it falls by 10 dt a frame and
        // stops at 0: at 25 Hz it goes 0.6, then 0.2, then 0 rather than -0.2.
        UpdateCarLights(&s, 1, 1.0f, 1.0f, r.dt);
        EXPECT_EQ(s.brakeLevel, 1.0f) << r.name;
        for (size_t k = 0; k < r.brake.size(); k++) {
            UpdateCarLights(&s, 0, 1.0f, 1.0f, r.dt);
            EXPECT_NEAR(s.brakeLevel, r.brake[k], 1e-5f) << r.name << " after " << k + 1;
            if (r.brake[k] == 0.0f) {
                EXPECT_EQ(s.brakeLevel, 0.0f) << r.name << " after " << k + 1;
            }
        }
    }
}

TEST_F(CarLights, SwitchedOffTheLevelsStayZeroWhileLitFollowsTheDark)
{
    // While switched off, darkTime still counts, so lit turns on at frame 30 (0.6 s at 0.02). All
    // three levels stay at 0 even though the car is braking.
    CarLightsSetEnabled(0);
    CarLightState s = Lights(0.5f, 0.3f, 1.0f, 0, 0);
    for (int32_t frame = 1; frame <= 30; frame++) {
        UpdateCarLights(&s, 1, 1.0f, 0.0f, 0.02f);
        EXPECT_EQ(s.lit, frame == 30 ? 1u : 0u) << frame;
        ExpectLevels(s, 0, 0, 0, "off", frame);
    }
    // Switched back on, the headlights start from 0 toward the lit state.
    CarLightsSetEnabled(1);
    // Switched back on, the headlights start from 0 and rise 0.1, the tail becomes 0.2 + 0.02 =
    // 0.22, and the brake stays at 0 because this frame does not brake.
    UpdateCarLights(&s, 0, 1.0f, 0.0f, 0.02f);
    ExpectLevels(s, 0.1f, 0.22f, 0.0f, "on again", 31);
}

TEST_F(CarLights, NoTimeStepHoldsTheLevelsOrClearsThemWhenSwitchedOff)
{
    // A time step that is zero, negative or not finite leaves the state byte for byte unchanged
    // when switched on. When switched off, it zeroes the three levels but keeps lit and darkTime.
    const float steps[] = {0.0f, -0.02f, NAN, INFINITY, -INFINITY};
    for (const float dt : steps) {
        for (const int32_t enabled : {1, 0}) {
            CarLightsSetEnabled(enabled);
            const CarLightState before = Lights(0.5f, 0.3f, 0.7f, 1, 0.25f);
            CarLightState s = before;
            UpdateCarLights(&s, 1, 1.0f, 0.0f, dt);
            const CarLightState want = enabled ? before : Lights(0, 0, 0, 1, 0.25f);
            EXPECT_EQ(memcmp(&s, &want, sizeof(s)), 0) << "dt " << dt << " enabled " << enabled;
        }
    }
}

TEST_F(CarLights, NonFiniteInputsCountAsDocumented)
{
    const float nan = NAN, inf = INFINITY;
    struct Case {
        const char *name;
        CarLightState before;
        int32_t braking;
        float daylight, zone;
        uint32_t lit;
        float darkTime, head, brake;
    } cases[] = {
        // A darkTime that is not finite counts as 0.
        {"nan darkTime", Lights(0, 0, 0, 0, nan), 0, 1, 0, 0, 0.02f, 0, 0},
        {"infinite darkTime", Lights(0, 0, 0, 0, inf), 0, 1, 0, 0, 0.02f, 0, 0},
        // A non-finite factor counts as 1; others are clamped to 0..1.
        {"nan daylight, dark zone", Lights(0, 0, 0, 0, 0), 0, nan, 0, 0, 0.02f, 0, 0},
        {"nan daylight and zone", Lights(1, 0, 0, 1, 0), 0, nan, nan, 0, 0, 0.9f, 0},
        {"-inf zone", Lights(1, 0, 0, 1, 0), 0, 1, -inf, 0, 0, 0.9f, 0},
        {"daylight 2, zone 0.3", Lights(1, 0, 0, 1, 0.5f), 0, 2, 0.3f, 1, 0, 1, 0},
        {"daylight -1", Lights(0, 0, 0, 0, 0), 0, -1, 1, 0, 0.02f, 0, 0},
        // Stored levels: clamped to 0..1, non-finite as 1.
        {"nan head, lit", Lights(nan, 0, 0, 1, 0), 0, 0.3f, 1, 1, 0, 1, 0},
        {"nan head, unlit", Lights(nan, 0, 0, 0, 0), 0, 0.3f, 1, 0, 0, 0.9f, 0},
        {"head 1.5, unlit", Lights(1.5f, 0, 0, 0, 0), 0, 0.3f, 1, 0, 0, 0.9f, 0},
        {"head -0.5, lit", Lights(-0.5f, 0, 0, 1, 0), 0, 0.3f, 1, 1, 0, 0.1f, 0},
        {"nan brake", Lights(0, 0, nan, 0, 0), 0, 1, 1, 0, 0, 0, 0.8f},
        {"infinite brake", Lights(0, 0, inf, 0, 0), 0, 1, 1, 0, 0, 0, 0.8f},
        {"brake 3", Lights(0, 0, 3, 0, 0), 0, 1, 1, 0, 0, 0, 0.8f},
        {"braking", Lights(0, 0, nan, 0, 0), 1, 1, 1, 0, 0, 0, 1},
    };
    // Each case runs one 0.02 step. For example, "nan head, unlit" counts the head as 1 and fades
    // it to 0.9, "head -0.5, lit" clamps to 0 and rises to 0.1, and "daylight 2, zone 0.3" clamps
    // daylight to 1 for a product of 0.3, inside the band, so lit holds and darkTime resets. A NaN
    // brake counts as 1 and drops 0.2 to 0.8.
    for (const Case &c : cases) {
        CarLightState s = c.before;
        UpdateCarLights(&s, c.braking, c.daylight, c.zone, 0.02f);
        EXPECT_EQ(s.lit, c.lit) << c.name;
        EXPECT_NEAR(s.darkTime, c.darkTime, 1e-6f) << c.name;
        ExpectLevels(s, c.head, 0.2f + 0.2f * c.head, c.brake, c.name, 1);
    }
}

} // namespace
