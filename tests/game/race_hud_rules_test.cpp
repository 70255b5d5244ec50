// The race HUD's pure rules: the time texts, the countdown's timing and
// lamps, the two timers and the tachometer layout read from the car
// specification. Expected values are worked by hand from the rules.
#include "game/car/car_spec.h"
#include "game/race/race_hud.h"
#include "tests/game/car_spec_fixture.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string>

namespace {

// Each case gives a value counted in `units` per second. A negative value, or zero or negative
// units, prints the dashed text. Anything at ten minutes or more clamps to 9'59"999. For example
// 61234 at 1000 units is 61 s and 234 thousandths, printed as 1'01"234.
TEST(RaceHudText, TimeValuesPrintMinutesSecondsAndThousandths)
{
    const struct {
        int32_t value, units;
        const char *text;
    } cases[] = {
        {-1, 1000, "-'--\"---"},     {0, 1000, "0'00\"000"},      {59999, 1000, "0'59\"999"},
        {61234, 1000, "1'01\"234"},  {599999, 1000, "9'59\"999"}, {600000, 1000, "9'59\"999"},
        {INT32_MAX, 1000, "9'59\"999"}, {5000, 0, "-'--\"---"},   {5000, -25, "-'--\"---"},
        // 61 frames at 25 a second: 2 s and 11 frames, 440 ms.
        {61, 25, "0'02\"440"},
    };
    // The value and units are streamed after each check, so a failing row names itself; each text
    // is written into a fresh kTimeTextSize buffer.
    for (const auto &c : cases) {
        char text[kTimeTextSize];
        FormatTimeValue(text, c.value, c.units);
        EXPECT_STREQ(text, c.text) << c.value << " / " << c.units;
    }
}

// At 25 frames a second, 1500 frames is exactly 60 s and prints " 1'00\"". 1499 frames is 59.96 s
// and shows 59, so fractions are dropped. Negative frames print zero. From 150000 frames (100
// minutes) up, the text holds at 99'59", and minutes below ten are padded with a leading space.
TEST(RaceHudText, MinuteSecondTimesCountTwentyFiveFramesASecond)
{
    const struct {
        int32_t frames;
        const char *text;
    } cases[] = {
        {-30, " 0'00\""}, {0, " 0'00\""}, {1499, " 0'59\""}, {1500, " 1'00\""},
        {149999, "99'59\""}, {150000, "99'59\""}, {INT32_MAX, "99'59\""},
    };
    for (const auto &c : cases) {
        char text[kTimeTextSize];
        FormatMinuteSecondTime(text, c.frames);
        EXPECT_STREQ(text, c.text) << c.frames;
    }
}

// The countdown is visible from frame 105 through 299 and hidden at 104, at 300 and at negative
// frames. Its step is 0 until 120, is 3 by 209, is 4 at 210 and is -1 from 240. The wipe climbs by
// one every two frames from 120 and stops at 8: frame 128 gives 4, and 137 gives 17/2 = 8. The
// rows around 210 and 240 pin the wipe at those step changes; 212 gives 0 and 242 gives 8.
TEST(RaceHudCountdown, TimingGivesStepAndWipeByFrame)
{
    const struct {
        int32_t frame;
        StartCountdownTiming timing;
    } cases[] = {
        {104, {0, 0, 0}},  {105, {1, 0, 0}},  {119, {1, 0, 0}},  {120, {1, 1, 0}},  {128, {1, 1, 4}},
        {137, {1, 1, 8}},  {149, {1, 1, 8}},  {209, {1, 3, 8}},  {210, {1, 4, 8}},  {211, {1, 4, 8}},
        {212, {1, 4, 0}},  {239, {1, 4, 8}},  {240, {1, -1, 0}}, {242, {1, -1, 8}}, {299, {1, -1, 8}},
        {300, {0, 0, 0}},  {-5, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        const StartCountdownTiming t = CalculateStartCountdownTiming(c.frame);
        EXPECT_EQ(t.visible, c.timing.visible) << c.frame;
        // Hidden frames are checked only for visibility, because their step and wipe are not
        // compared.
        if (t.visible) {
            EXPECT_EQ(t.step, c.timing.step) << c.frame;
            EXPECT_EQ(t.wipe, c.timing.wipe) << c.frame;
        }
    }
}

// Each step lights one more lamp column, and that column's level ramps by 8 a frame up to 128: at
// m = 10 the level is 80, and at m = 29 it is 232, clipped to 128. Columns not yet lit stay dark
// at 128, and columns lit in earlier steps sit at 128. Step 4 turns every column to the start
// signal and ramps faster, by 12 a frame (10 gives 120). Step -1 holds the signal at 128.
TEST(RaceHudCountdown, LampsRampUpOnePerStepThenShowTheStartSignal)
{
    constexpr int32_t D = 30799, L = 30801, S = 30800; // dark, lit, start signal
    const struct {
        int32_t step, m;
        StartCountdownLamp lamps[3]; // columns 0..2; lamps 3..5 repeat them
    } cases[] = {
        {0, 0, {{D, 128}, {D, 128}, {D, 128}}},   {0, 10, {{D, 128}, {D, 128}, {D, 128}}},
        {0, 29, {{D, 128}, {D, 128}, {D, 128}}},  {1, 0, {{L, 0}, {D, 128}, {D, 128}}},
        {1, 10, {{L, 80}, {D, 128}, {D, 128}}},   {1, 29, {{L, 128}, {D, 128}, {D, 128}}},
        {2, 0, {{L, 128}, {L, 0}, {D, 128}}},     {2, 10, {{L, 128}, {L, 80}, {D, 128}}},
        {2, 29, {{L, 128}, {L, 128}, {D, 128}}},  {3, 0, {{L, 128}, {L, 128}, {L, 0}}},
        {3, 10, {{L, 128}, {L, 128}, {L, 80}}},   {3, 29, {{L, 128}, {L, 128}, {L, 128}}},
        {4, 0, {{S, 0}, {S, 0}, {S, 0}}},         {4, 10, {{S, 120}, {S, 120}, {S, 120}}},
        {4, 29, {{S, 128}, {S, 128}, {S, 128}}},  {-1, 0, {{S, 128}, {S, 128}, {S, 128}}},
        {-1, 10, {{S, 128}, {S, 128}, {S, 128}}}, {-1, 29, {{S, 128}, {S, 128}, {S, 128}}},
    };
    // All six lamps are built, and lamps 3 to 5 are checked against the same three columns through
    // `lamp % 3`.
    for (const auto &c : cases) {
        for (int32_t lamp = 0; lamp < 6; lamp++) {
            // The same m from a frame in the step and from a negative frame.
            for (int32_t frame : {120 + c.m, c.m - 30}) {
                // For m = 10 the frames are 130 and -20, and the lamp must come out the same for
                // both.
                const StartCountdownLamp got = BuildStartCountdownLamp(c.step, frame, lamp);
                EXPECT_EQ(got.clut, c.lamps[lamp % 3].clut) << c.step << " " << frame << " " << lamp;
                EXPECT_EQ(got.level, c.lamps[lamp % 3].level) << c.step << " " << frame << " " << lamp;
            }
        }
    }
}

// The animation timer counts up by one and wraps from INT32_MAX to 0. The fade timer never goes
// below 0 or above 32767: a negative input gives 0 rather than input plus one, and 32767 stays
// 32767.
TEST(RaceHudTimers, AnimationWrapsAndTheFadeHoldsAtItsLimit)
{
    EXPECT_EQ(NextRaceAnimationTimer(0), 1);
    EXPECT_EQ(NextRaceAnimationTimer(INT32_MAX), 0);
    EXPECT_EQ(NextRaceFadeTimer(-1), 0);
    EXPECT_EQ(NextRaceFadeTimer(INT16_MIN), 0);
    EXPECT_EQ(NextRaceFadeTimer(0), 1);
    EXPECT_EQ(NextRaceFadeTimer(32766), 32767);
    EXPECT_EQ(NextRaceFadeTimer(32767), 32767);
}

class TachoLayoutTest : public ::testing::Test {
protected:
    // The installed car specification is cleared after each test, so a layout set up here cannot
    // reach a later test.
    void TearDown() override { g_CarSpec = nullptr; }
};

// Each fallback case compares the whole captured stderr with this text, which proves the line is
// written exactly once.
const char kFallbackLine[] = "zorv race: car tachometer layout not recognised; using the built-in layout\n";

// The default builder spec is accepted with nothing on stderr. The needle sprite sits at the
// centre plus the dial offset: 268 - 46 = 222 and 196 - 44 = 152.
TEST_F(TachoLayoutTest, TheBuildersLayoutIsReadInItsFieldOrder)
{
    InstallCarSpec(CarSpecBuilderSpec{});
    testing::internal::CaptureStderr();
    BuildTachoNeedleQuad();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const TachoLayout &l = g_TachoLayout;
    EXPECT_EQ(l.centreX, 268);
    EXPECT_EQ(l.centreY, 196);
    EXPECT_EQ(l.dialX, -46);
    EXPECT_EQ(l.dialY, -44);
    EXPECT_EQ(l.speedX, -12);
    EXPECT_EQ(l.speedY, 20);
    EXPECT_EQ(l.gearX, -4);
    EXPECT_EQ(l.gearY, -12);
    EXPECT_EQ(l.shiftX, 26);
    EXPECT_EQ(l.shiftY, -38);
    EXPECT_EQ(l.angleAt0, -1024);
    EXPECT_EQ(l.angleAt10000, 1024);
    EXPECT_EQ(l.alternate[0], 80);
    EXPECT_EQ(g_TachoNeedleSprite.x, 222);
    EXPECT_EQ(g_TachoNeedleSprite.y, 152);
    // These are the expected needle corners relative to the centre, with the two top corners at y
    // -36.
    const TachoNeedlePoint quad[4] = {{-5, 10}, {-3, -36}, {5, 10}, {3, -36}};
    for (int32_t i = 0; i < 4; i++) {
        EXPECT_EQ(g_TachoNeedleQuad[i].x, quad[i].x) << i;
        EXPECT_EQ(g_TachoNeedleQuad[i].y, quad[i].y) << i;
    }
}

// Each case breaks one field of an otherwise valid default spec. Every case must then log the
// fallback line and use the built-in layout: centre x 272, angles of -1365 and 1365, needle tip at
// y -40 and sprite at 224,154 (so its dial offset is -48 in x). The dial case puts the dial at 268
// - 269 = -1. The shift light case puts the light at 196 + 44 = 240.
TEST_F(TachoLayoutTest, ALayoutThatMakesNoSenseFallsBackWithOneLogLine)
{
    const struct {
        const char *name;
        void (*spoil)(CarSpecBuilderSpec *);
    } cases[] = {
        {"centre right of the screen", [](CarSpecBuilderSpec *s) { s->tachoCentre[0] = 320; }},
        {"centre above the screen", [](CarSpecBuilderSpec *s) { s->tachoCentre[1] = -1; }},
        {"dial left of the screen", [](CarSpecBuilderSpec *s) { s->tachoOffsets[0][0] = -269; }},
        {"shift light below the screen", [](CarSpecBuilderSpec *s) { s->tachoOffsets[3][1] = 44; }},
        {"angles the same", [](CarSpecBuilderSpec *s) { s->tachoAngles[1] = -1024; }},
        {"all zero", [](CarSpecBuilderSpec *s) {
             s->tachoCentre[0] = s->tachoCentre[1] = 0;
             for (auto &o : s->tachoOffsets) {
                 o[0] = o[1] = 0;
             }
             s->tachoAngles[0] = s->tachoAngles[1] = 0;
         }},
    };
    for (const auto &c : cases) {
        // All cases share the same expectations, so the trace name is the only way to tell which
        // spoiled field failed.
        SCOPED_TRACE(c.name);
        // A fresh default spec is made on each pass, so only one field is wrong at a time.
        CarSpecBuilderSpec spec;
        c.spoil(&spec);
        InstallCarSpec(spec);
        testing::internal::CaptureStderr();
        BuildTachoNeedleQuad();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), kFallbackLine);
        EXPECT_EQ(g_TachoLayout.centreX, 272);
        EXPECT_EQ(g_TachoLayout.angleAt0, -1365);
        EXPECT_EQ(g_TachoLayout.angleAt10000, 1365);
        EXPECT_EQ(g_TachoNeedleQuad[1].y, -40);
        EXPECT_EQ(g_TachoNeedleSprite.x, 224);
        EXPECT_EQ(g_TachoNeedleSprite.y, 154);
    }
    // No car specification at all.
    g_CarSpec = nullptr;
    // Even with no car specification at all, building the needle still writes the fallback line.
    testing::internal::CaptureStderr();
    BuildTachoNeedleQuad();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kFallbackLine);
}

} // namespace
