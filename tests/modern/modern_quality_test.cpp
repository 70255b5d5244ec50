// The quality step-down's decision worked by hand: a window of 120 frame
// intervals, the wanted interval, the settings in force and the fields the
// player gave give the next step or none. The median of 120 is the mean of
// the 60th and 61st sorted intervals; a window steps only when that is
// more than 1.25 times the wanted interval.
#include "modern/modern_quality.h"
#include "port/base/port_config.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

constexpr uint64_t kMs = 1000000;
constexpr uint64_t kWanted = 20 * kMs; // 50 frames a second

// Defaults: ambient occlusion on, scale 4, high shadows, FXAA.
PortConfig Defaults(void)
{
    PortConfig config;
    PortConfigDefaults(&config);
    return config;
}

// 120 intervals: `low` of value a, the rest of value b.
std::vector<uint64_t> Window(int low, uint64_t a, uint64_t b)
{
    std::vector<uint64_t> w(kQualityWindowFrames, b);
    for (int i = 0; i < low; i++) {
        // Spread through the window: the order must not matter.
        w[(size_t)(i * 7) % kQualityWindowFrames] = a;
    }
    return w;
}

TEST(ModernQualityTest, AWindowStepsOnlyAboveAQuarterOverTheWantedInterval)
{
    const struct {
        const char *name;
        std::vector<uint64_t> intervals;
        uint64_t wanted;
        uint64_t median;
        bool steps;
    } rows[] = {
        {"every frame at 25 ms: exactly 1.25 x", Window(0, 0, 25 * kMs), kWanted, 25 * kMs, false},
        {"60 at 20 ms, 60 at 30 ms: median exactly 25 ms", Window(60, 20 * kMs, 30 * kMs), kWanted, 25 * kMs,
         false},
        {"60 at 25 ms, 60 a nanosecond more: median 25 ms + 0.5 ns", Window(60, 25 * kMs, 25 * kMs + 1), kWanted,
         25 * kMs, true},
        {"every frame at 25 ms + 1 ns", Window(0, 0, 25 * kMs + 1), kWanted, 25 * kMs + 1, true},
        {"held: every frame at 20 ms", Window(0, 0, 20 * kMs), kWanted, 20 * kMs, false},
        {"59 stalls of a second, 61 frames at 16 ms: the median is 16 ms", Window(61, 16 * kMs, 1000 * kMs),
         kWanted, 16 * kMs, false},
        {"61 frames at 100 ms, 59 at 5 ms: slow", Window(59, 5 * kMs, 100 * kMs), kWanted, 100 * kMs, true},
        {"a pause of an hour among 25 ms frames", [] {
             std::vector<uint64_t> w = Window(0, 0, 25 * kMs + 2);
             w[3] = 3600000 * kMs;
             return w;
         }(),
         kWanted, 25 * kMs + 2, true},
        {"60 Hz wanted (16,666,667 ns): 20,833,334 ns is just above", Window(0, 0, 20833334), 16666667, 20833334,
         true},
        {"60 Hz wanted: 20,833,333 ns is just below", Window(0, 0, 20833333), 16666667, 20833333, false},
    };
    const PortConfig config = Defaults();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        uint64_t median = 1;
        const int32_t step = ModernQualityDecide(row.intervals.data(), kQualityWindowFrames, row.wanted, &config, 0,
                                                 &median);
        EXPECT_EQ(step, row.steps ? kQualityStepSsaoOff : kQualityStepNone);
        EXPECT_EQ(median, row.median);
    }
}

// The steps one after another from the given settings, with the fields
// the player gave: each step's log text, until none is left.
std::string Steps(PortConfig config, uint32_t given)
{
    const std::vector<uint64_t> slow = Window(0, 0, 100 * kMs);
    std::string texts;
    for (int i = 0; i < 10; i++) {
        uint64_t median = 0;
        const int32_t step = ModernQualityDecide(slow.data(), kQualityWindowFrames, kWanted, &config, given, &median);
        if (step == kQualityStepNone) {
            return texts;
        }
        ModernQualityStepConfig(&config, step);
        char text[48];
        ModernQualityStepText(&config, step, text, sizeof(text));
        texts += (texts.empty() ? "" : "; ") + std::string(text);
    }
    return texts + "; never ends";
}

TEST(ModernQualityTest, StepsComeInOrderLeaveGivenFieldsAndStopAtTheirFloors)
{
    const PortConfig defaults = Defaults();
    const auto with = [&](auto change) {
        PortConfig c = defaults;
        change(c);
        return c;
    };
    const struct {
        const char *name;
        PortConfig config;
        uint32_t given;
        const char *steps;
    } rows[] = {
        {"defaults, nothing given", defaults, 0,
         "ambient occlusion off; internal scale 2; internal scale 1; shadows standard; shadows off; "
         "anti-aliasing off"},
        {"ambient occlusion given", defaults, kQualityGivenSsao,
         "internal scale 2; internal scale 1; shadows standard; shadows off; anti-aliasing off"},
        {"scale given", defaults, kQualityGivenScale,
         "ambient occlusion off; shadows standard; shadows off; anti-aliasing off"},
        {"shadows and post given", defaults, kQualityGivenShadows | kQualityGivenPost,
         "ambient occlusion off; internal scale 2; internal scale 1"},
        {"everything given", defaults,
         kQualityGivenSsao | kQualityGivenScale | kQualityGivenShadows | kQualityGivenPost, ""},
        {"scale 3 halves to 1.5, then stops at 1", with([](PortConfig &c) { c.internal_scale = 3.0f; }),
         kQualityGivenSsao | kQualityGivenShadows | kQualityGivenPost, "internal scale 1.5; internal scale 1"},
        {"scale 1 is the floor", with([](PortConfig &c) { c.internal_scale = 1.0f; }),
         kQualityGivenSsao | kQualityGivenShadows | kQualityGivenPost, ""},
        {"scale 0.5 is below the floor already", with([](PortConfig &c) { c.internal_scale = 0.5f; }),
         kQualityGivenSsao | kQualityGivenShadows | kQualityGivenPost, ""},
        {"standard shadows go off", with([](PortConfig &c) { c.shadows = 1; }),
         kQualityGivenSsao | kQualityGivenScale | kQualityGivenPost, "shadows off"},
        {"what is off already is skipped", with([](PortConfig &c) {
             c.ssao = 0;
             c.shadows = 0;
             c.post = 0;
         }),
         0, "internal scale 2; internal scale 1"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Steps(row.config, row.given), row.steps);
    }
}

// A step changes its one field: grading, aspect, rate and the rest stay.
TEST(ModernQualityTest, AStepChangesOnlyItsField)
{
    const PortConfig before = Defaults();
    for (int32_t step = kQualityStepSsaoOff; step <= kQualityStepPostOff; step++) {
        SCOPED_TRACE(step);
        PortConfig after = before;
        ModernQualityStepConfig(&after, step);
        PortConfig expected = before;
        switch (step) {
        case kQualityStepSsaoOff:
            expected.ssao = 0;
            break;
        case kQualityStepHalveScale:
            expected.internal_scale = 2.0f;
            break;
        case kQualityStepShadowsStandard:
            expected.shadows = 1;
            break;
        case kQualityStepShadowsOff:
            expected.shadows = 0;
            break;
        default:
            expected.post = 0;
            break;
        }
        EXPECT_EQ(memcmp(&after, &expected, sizeof(PortConfig)), 0);
    }
}

// The wanted interval: the game's logic frame is whole display frames
// until VSync(1) (256 a display frame) reaches the scene's threshold; a
// frame rendered once a logic frame is wanted at that rate, an
// interpolated one at the present interval, no faster than the logic rate
// where the scene presents nothing between logic frames.
TEST(ModernQualityTest, TheWantedIntervalFollowsHowTheFrameWasPresented)
{
    EXPECT_EQ(ModernQualityLogicInterval(20000.0, 128), 20 * kMs) << "50 Hz, a logic frame a display frame";
    EXPECT_EQ(ModernQualityLogicInterval(20000.0, 384), 40 * kMs) << "50 Hz, races: two display frames";
    EXPECT_EQ(ModernQualityLogicInterval(16683.35, 384), 33366700u) << "59.94 Hz, races";
    EXPECT_EQ(ModernQualityLogicInterval(0.0, 128), 16666667u) << "no pacing known: 60 Hz";
    EXPECT_EQ(ModernQualityLogicInterval(20000.0, 0), 20 * kMs) << "at least one display frame";

    const uint64_t present = 6944444; // 144 Hz
    EXPECT_EQ(ModernQualityWantedInterval(0, 1, present, 40 * kMs), 40 * kMs) << "the game's own rate";
    EXPECT_EQ(ModernQualityWantedInterval(1, 1, present, 40 * kMs), present) << "display rate in a race";
    EXPECT_EQ(ModernQualityWantedInterval(1, 0, present, 20 * kMs), 20 * kMs)
        << "one present a logic frame: 144 Hz is out of reach";
    EXPECT_EQ(ModernQualityWantedInterval(1, 0, 50 * kMs, 20 * kMs), 50 * kMs) << "a fixed rate of 20";
}

} // namespace
