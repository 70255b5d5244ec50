// The torque and rumble model against values worked by hand.
#include "port/force_feedback.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

// Checks the force-feedback model against values worked by hand. ForceFeedbackEvaluate turns one
// tuning and one frame of inputs into a torque and two rumble levels, and ForceFeedbackLevel turns
// a torque into a signed device level. Tunings come either from the defaults or from Bare, with
// only the terms a case needs switched on. Inputs start from Race, a zeroed frame marked active.
// Each frame closes 0.45 of the gap to the target, so a case that starts from a previous output of
// 0 expects 0.45 times the worked target.
ForceFeedbackTuning Defaults()
{
    ForceFeedbackTuning t;
    ForceFeedbackDefaultTuning(&t);
    return t;
}

// Everything off but the gain, so each case switches on what it tests.
ForceFeedbackTuning Bare(float gain)
{
    // The values are positional in the struct's field order, so reordering ForceFeedbackTuning's
    // fields would silently change which term each case switches on; there are eleven values, as
    // many as the fields DefaultTuning checks.
    return ForceFeedbackTuning{gain, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
}

ForceFeedbackInputs Race()
{
    // Zeroing leaves steering, speed, impact, both axis readings and the previous output at 0, so
    // a case sets only what it tests; with active left at 0 the model only eases the old torque
    // towards 0, as the last table cases show.
    ForceFeedbackInputs in = {};
    in.active = 1;
    return in;
}

// Pins the defaults that the Defaults()-based cases below rely on, such as the strength 0.55 and
// the soft lock 0.85 in the soft-lock rows.
TEST(ForceFeedbackEvaluate, DefaultTuning)
{
    ForceFeedbackTuning t = Defaults();
    EXPECT_FLOAT_EQ(t.gain, 0.55f);
    EXPECT_FLOAT_EQ(t.center, 0.80f);
    EXPECT_FLOAT_EQ(t.slide, 0.70f);
    EXPECT_FLOAT_EQ(t.collision, 0.75f);
    EXPECT_FLOAT_EQ(t.road, 0.25f);
    EXPECT_FLOAT_EQ(t.damper, 0.20f);
    EXPECT_FLOAT_EQ(t.minForce, 0.06f);
    EXPECT_FLOAT_EQ(t.softLock, 0.85f);
    EXPECT_FLOAT_EQ(t.engine, 0.0f);
    EXPECT_EQ(t.invert, 0);
    EXPECT_EQ(t.enabled, 1);
}

TEST(ForceFeedbackEvaluate, CentringIsReachedStepByStep)
{
    // Full speed, half lock, no slip: centring -0.4, times strength 0.55 =
    // -0.22; each frame closes 0.45 of the gap.
    ForceFeedbackTuning t = Defaults();
    ForceFeedbackInputs in = Race();
    in.steer = 2048;
    in.speed = 800;
    // Worked: 0.45 x -0.22 = -0.099; -0.099 + 0.45 x (-0.22 + 0.099) = -0.15345; -0.15345 + 0.45 x
    // -0.06655 = -0.1833975.
    float expected[] = {-0.099f, -0.15345f, -0.1833975f};
    for (float e : expected) {
        ForceFeedbackOutput out = ForceFeedbackEvaluate(&t, &in);
        EXPECT_NEAR(out.torque, e, 1e-6f);
        EXPECT_FLOAT_EQ(out.lowRumble, 0.0f);
        EXPECT_FLOAT_EQ(out.highRumble, 0.0f);
        // Without feeding the torque back, every frame would start from 0 again and return -0.099.
        in.previousOutput = out.torque;
    }
}

// One table row: a name for failure messages, the tuning and inputs to evaluate, and the expected
// torque and low and high rumble.
struct EvalCase {
    const char *name;
    ForceFeedbackTuning tuning;
    ForceFeedbackInputs inputs;
    float torque, low, high;
};

// Lets a captureless lambda set the fields a case tests; only captureless lambdas convert to this
// function pointer.
ForceFeedbackInputs With(void (*fill)(ForceFeedbackInputs &))
{
    ForceFeedbackInputs in = Race();
    fill(in);
    return in;
}

ForceFeedbackTuning Tuned(float gain, void (*fill)(ForceFeedbackTuning &))
{
    ForceFeedbackTuning t = Bare(gain);
    fill(t);
    return t;
}

TEST(ForceFeedbackEvaluate, Table)
{
    // Worked rows: a knee target of 2.0 gives 1.0, and rumble also tops out at 1.0; the damper
    // rows leave axisPrevious at 0, so a move to -0.03 pushes back with +0.03, which is raised to
    // 0.06, while 0.01 is left as it is; steer 3686 is 90% of 4096 and gets no soft lock; speed
    // 5000 counts as 800, so a quarter lock of -1024 centres with +0.25; easing towards 0 turns
    // 0.5 into 0.275, and -2.0 into -0.55, the result for -1.
    const EvalCase cases[] = {
        // Collision 1 at full impact is a target of 1.0: the knee gives
        // 0.25 / 1.5 + 0.75 = 0.91667; low rumble 0.85.
        {"knee at 1.0", Tuned(1, [](ForceFeedbackTuning &t) { t.collision = 1; }),
         With([](ForceFeedbackInputs &in) { in.impact = 64; }), 0.45f * (0.25f / 1.5f + 0.75f), 0.85f, 0.0f},
        // Collision 1 plus road 1 (0.65 surface + 0.35 grade) is 2.0: 1.
        {"knee at 2.0", Tuned(1, [](ForceFeedbackTuning &t) { t.collision = 1; t.road = 1; }),
         With([](ForceFeedbackInputs &in) { in.impact = 64; in.surface = 128; in.grade = 64; }), 0.45f, 1.0f, 0.0f},
        {"knee leaves 0.75 alone", Tuned(1, [](ForceFeedbackTuning &t) { t.collision = 0.75f; }),
         With([](ForceFeedbackInputs &in) { in.impact = 64; }), 0.45f * 0.75f, 0.85f * 0.75f, 0.0f},
        {"knee keeps the sign", Tuned(1, [](ForceFeedbackTuning &t) { t.collision = 1; }),
         With([](ForceFeedbackInputs &in) { in.impact = -64; }), -0.45f * (0.25f / 1.5f + 0.75f), 0.85f, 0.0f},
        // The damper turns axis movement into torque against it.
        {"0.01 stays below the minimum-force threshold", Tuned(1, [](ForceFeedbackTuning &t) { t.damper = 1; t.minForce = 0.06f; }),
         With([](ForceFeedbackInputs &in) { in.axisNow = -0.01f; }), 0.45f * 0.01f, 0, 0},
        {"0.03 is raised to the minimum force 0.06", Tuned(1, [](ForceFeedbackTuning &t) { t.damper = 1; t.minForce = 0.06f; }),
         With([](ForceFeedbackInputs &in) { in.axisNow = -0.03f; }), 0.45f * 0.06f, 0, 0},
        {"-0.03 is lowered to -0.06", Tuned(1, [](ForceFeedbackTuning &t) { t.damper = 1; t.minForce = 0.06f; }),
         With([](ForceFeedbackInputs &in) { in.axisNow = 0.03f; }), -0.45f * 0.06f, 0, 0},
        {"invert", Tuned(1, [](ForceFeedbackTuning &t) { t.damper = 1; t.invert = 1; }),
         With([](ForceFeedbackInputs &in) { in.axisNow = -0.5f; }), -0.45f * 0.5f, 0, 0},
        {"gain scales torque and rumble", Tuned(0.5f, [](ForceFeedbackTuning &t) { t.collision = 0.5f; }),
         With([](ForceFeedbackInputs &in) { in.impact = 64; }), 0.45f * 0.25f, 0.85f * 0.5f * 0.5f, 0},
        {"negative gain is 0", Tuned(-1, [](ForceFeedbackTuning &t) { t.collision = 1; }),
         With([](ForceFeedbackInputs &in) { in.impact = 64; }), 0, 0, 0},
        // Soft lock at 0.99 with full steering: -(0.01 / 0.02) x 0.85 =
        // -0.425, times the default strength 0.55.
        {"soft lock past 0.98", Defaults(),
         With([](ForceFeedbackInputs &in) { in.steer = 4000; in.axisNow = 0.99f; in.axisPrevious = 0.99f; }),
         0.45f * -0.425f * 0.55f, 0, 0},
        {"soft lock to the left", Defaults(),
         With([](ForceFeedbackInputs &in) { in.steer = -4000; in.axisNow = -0.99f; in.axisPrevious = -0.99f; }),
         0.45f * 0.425f * 0.55f, 0, 0},
        {"no soft lock at 90% steering", Defaults(),
         With([](ForceFeedbackInputs &in) { in.steer = 3686; in.axisNow = 0.99f; in.axisPrevious = 0.99f; }), 0, 0, 0},
        // Full lock at full speed: centring -0.8; slip 0.5 loses 0.35 of it
        // (-0.52), lost grip keeps 0.35 of that (-0.182); high rumble
        // 0.4 x 0.5 + 0.55 = 0.75 while grip is lost, else 0.2.
        {"slide with grip", Tuned(1, [](ForceFeedbackTuning &t) { t.center = 0.8f; t.slide = 0.7f; }),
         With([](ForceFeedbackInputs &in) { in.steer = 4096; in.speed = 800; in.slip = -512; }), 0.45f * -0.52f, 0,
         0.2f},
        {"slide with grip lost", Tuned(1, [](ForceFeedbackTuning &t) { t.center = 0.8f; t.slide = 0.7f; }),
         With([](ForceFeedbackInputs &in) { in.steer = 4096; in.speed = 800; in.slip = 512; in.gripLossTimer = 3; }),
         0.45f * -0.182f, 0, 0.75f},
        {"speed above full counts as full", Tuned(1, [](ForceFeedbackTuning &t) { t.center = 1; }),
         With([](ForceFeedbackInputs &in) { in.steer = -1024; in.speed = 5000; }), 0.45f * 0.25f, 0, 0},
        {"reversing gives no centring", Tuned(1, [](ForceFeedbackTuning &t) { t.center = 1; }),
         With([](ForceFeedbackInputs &in) { in.steer = -1024; in.speed = -400; }), 0, 0, 0},
        // Engine 1 at full speed with the wave at 0.5: 0.5, rumble 0.125.
        {"engine", Tuned(1, [](ForceFeedbackTuning &t) { t.engine = 1; }),
         With([](ForceFeedbackInputs &in) { in.speed = 800; in.engineWave = 0.5f; }), 0.45f * 0.5f, 0, 0.125f},
        // The axis counts as 0: the damper gives -(0 - 0.5) x 0.2 = 0.1, x 0.55
        // is 0.055, raised to the minimum force 0.06; no soft lock.
        {"NaN axis counts as 0 and skips the soft lock", Defaults(),
         With([](ForceFeedbackInputs &in) { in.steer = 4096; in.axisNow = NAN; in.axisPrevious = 0.5f; }),
         0.45f * 0.06f, 0, 0},
        {"NaN previous output counts as 0", Tuned(1, [](ForceFeedbackTuning &t) { t.collision = 0.5f; }),
         With([](ForceFeedbackInputs &in) { in.impact = 64; in.previousOutput = NAN; }), 0.45f * 0.5f, 0.425f, 0},
        {"NaN engine wave and NaN tuning count as 0", Tuned(1, [](ForceFeedbackTuning &t) { t.engine = NAN; t.road = NAN; }),
         With([](ForceFeedbackInputs &in) { in.speed = 800; in.engineWave = NAN; in.surface = 128; }), 0, 0, 0},
        {"NaN gain is 0", Tuned(NAN, [](ForceFeedbackTuning &t) { t.collision = 1; }),
         With([](ForceFeedbackInputs &in) { in.impact = 64; }), 0, 0, 0},
        {"disabled: the torque decays", Tuned(1, [](ForceFeedbackTuning &t) { t.collision = 1; t.enabled = 0; }),
         With([](ForceFeedbackInputs &in) { in.impact = 64; in.previousOutput = 0.5f; }), 0.275f, 0, 0},
        {"not active: the torque decays", Tuned(1, [](ForceFeedbackTuning &t) { t.collision = 1; }),
         With([](ForceFeedbackInputs &in) { in.impact = 64; in.active = 0; in.previousOutput = -2.0f; }), -0.55f, 0, 0},
    };
    // The tolerance is 1e-5 because expectations such as 0.45f x (0.25f / 1.5f + 0.75f) are float
    // products, not exact literals.
    for (const EvalCase &c : cases) {
        ForceFeedbackOutput out = ForceFeedbackEvaluate(&c.tuning, &c.inputs);
        EXPECT_NEAR(out.torque, c.torque, 1e-5f) << c.name;
        EXPECT_NEAR(out.lowRumble, c.low, 1e-5f) << c.name;
        EXPECT_NEAR(out.highRumble, c.high, 1e-5f) << c.name;
    }
    ForceFeedbackTuning t = Defaults();
    ForceFeedbackInputs in = Race();
    // The other argument is valid in each call, so each call tests one null alone; a null tuning
    // or null inputs give zero torque.
    ForceFeedbackOutput none = ForceFeedbackEvaluate(nullptr, &in);
    EXPECT_EQ(none.torque, 0.0f);
    none = ForceFeedbackEvaluate(&t, nullptr);
    EXPECT_EQ(none.torque, 0.0f);
}

TEST(ForceFeedbackLevel, Table)
{
    const struct {
        float torque;
        int32_t level;
    } cases[] = {{0.0f, 0}, {1.0f, 32767}, {-1.0f, -32767}, {2.0f, 32767}, {-2.0f, -32767},
                 {0.5f, 16383}, {-0.5f, -16383}, {NAN, 0}};
    // The level is the torque held within -1..1, times 32767, truncated towards zero: 0.5 gives
    // 16383.5, which becomes 16383, and -0.5 gives -16383; 2.0 stays at 32767 and NaN gives 0.
    for (const auto &c : cases) {
        EXPECT_EQ(ForceFeedbackLevel(c.torque), c.level) << c.torque;
    }
}

} // namespace
