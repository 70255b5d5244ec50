// The quality step-down's decision worked by hand: a window of frame
// intervals, the wanted interval, the settings in force and the fields the
// player gave give the steps to take or none. The median of 120 is the
// mean of the 60th and 61st sorted intervals; a window steps only when that
// is more than 1.25 times the wanted interval, and then takes as many
// steps as its slowness calls for. Windows are cut by a clock of the test's
// own.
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
        PortConfig after = config;
        const int32_t steps = ModernQualityDecide(row.intervals.data(), kQualityWindowFrames, row.wanted, &config, 0,
                                                  &median, &after);
        EXPECT_EQ(steps > 0, row.steps);
        EXPECT_EQ(after.ssao, row.steps ? 0 : 1) << "ambient occlusion is the first step";
        EXPECT_EQ(median, row.median);
    }
}

// The steps one at a time from the given settings, with the fields the
// player gave: each step's log text, until none is left.
std::string Steps(PortConfig config, uint32_t given)
{
    std::string texts;
    for (int i = 0; i < 10; i++) {
        const int32_t step = ModernQualityNextStep(&config, given);
        if (step == kQualityStepNone) {
            return texts;
        }
        const PortConfig before = config;
        ModernQualityStepConfig(&config, step);
        char text[48];
        ModernQualityChangeText(&before, &config, text, sizeof(text));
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
// frame rendered once a logic frame is wanted at that rate. An
// interpolated one is wanted at the lowest of the present rate, the
// display's rate and 60 a second, no faster than the logic rate where the
// scene presents nothing between logic frames.
TEST(ModernQualityTest, TheWantedIntervalIsWhatAPlayerNeeds)
{
    EXPECT_EQ(ModernQualityLogicInterval(20000.0, 128), 20 * kMs) << "50 Hz, a logic frame a display frame";
    EXPECT_EQ(ModernQualityLogicInterval(20000.0, 384), 40 * kMs) << "50 Hz, races: two display frames";
    EXPECT_EQ(ModernQualityLogicInterval(16683.35, 384), 33366700u) << "59.94 Hz, races";
    EXPECT_EQ(ModernQualityLogicInterval(0.0, 128), 16666667u) << "no pacing known: 60 Hz";
    EXPECT_EQ(ModernQualityLogicInterval(20000.0, 0), 20 * kMs) << "at least one display frame";

    constexpr uint64_t k144Hz = 6944444;
    constexpr uint64_t k60Hz = 16666667;
    const struct {
        const char *name;
        int32_t interpolated, presentsBetween;
        uint64_t present, display, logic, wanted;
    } rows[] = {
        {"once a logic frame: the game's own rate", 0, 1, k144Hz, k144Hz, 40 * kMs, 40 * kMs},
        {"once a logic frame at 60 Hz on a 144 Hz display", 0, 1, k144Hz, k144Hz, k60Hz, k60Hz},
        {"a race on a 144 Hz display: 60 a second", 1, 1, k144Hz, k144Hz, 33366700, k60Hz},
        {"a race on a 50 Hz display: its rate", 1, 1, 20 * kMs, 20 * kMs, 40 * kMs, 20 * kMs},
        {"video.fps 1000 on a 60 Hz display", 1, 1, 1 * kMs, k60Hz, 40 * kMs, k60Hz},
        {"video.fps 30, below the display's rate", 1, 1, 33333333, k144Hz, 40 * kMs, 33333333},
        {"one present a logic frame: no faster than the logic rate", 1, 0, k144Hz, k144Hz, 20 * kMs, 20 * kMs},
        {"one present a logic frame at a fixed rate of 20", 1, 0, 50 * kMs, k60Hz, 20 * kMs, 50 * kMs},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ModernQualityWantedInterval(row.interpolated, row.presentsBetween, row.present, row.display,
                                              row.logic),
                  row.wanted);
    }
}

// How many steps one decision takes and what they leave (none left: the
// floor's answer). A step is
// expected to leave of a frame's time: ambient occlusion off 0.672, a
// halving to scale 2 or more 0.623, one below 2 0.813, shadows standard
// 0.51, shadows off 0.152, FXAA off 0.9; steps go on while the frame left
// is more than 1.25 x wanted (20,833,334 ns at 16,666,667, 25 ms at 20).
TEST(ModernQualityTest, ASlowWindowTakesTheStepsItsSlownessCallsFor)
{
    constexpr uint64_t k60Hz = 16666667;
    const PortConfig defaults = Defaults();
    const auto with = [&](auto change) {
        PortConfig c = defaults;
        change(c);
        return c;
    };
    const PortConfig late = with([](PortConfig &c) {
        c.ssao = 0;
        c.internal_scale = 1.0f;
        c.shadows = 1;
    });
    const struct {
        const char *name;
        PortConfig config;
        uint32_t fixed;
        uint64_t frame, wanted;
        int32_t steps;
        const char *text;
    } rows[] = {
        // 1,600 x 0.672 x 0.623 x 0.813 x 0.51 x 0.152 = 42.3 ms: still slow.
        {"1,600 ms at 60 Hz: the floor at once", defaults, 0, 1600 * kMs, k60Hz, 6,
         "ambient occlusion off, internal scale 1, shadows off, anti-aliasing off"},
        // 70 x 0.672 = 47.0, x 0.623 (scale 4 to 2) = 29.3, x 0.813 (2 to
        // 1) = 23.8 ms, still above 20.8; x 0.51 = 12.2 ms. Taking the
        // second halving's gain as the first's (0.623) would stop at 18.3
        // ms, a step short.
        {"70 ms at 60 Hz: four", defaults, 0, 70 * kMs, k60Hz, 4,
         "ambient occlusion off, internal scale 1, shadows standard"},
        // 30 x 0.672 = 20.2 ms.
        {"30 ms at 20 ms: one step", defaults, 0, 30 * kMs, 20 * kMs, 1, "ambient occlusion off"},
        // 40 x 0.672 = 26.9 ms, x 0.623 = 16.7 ms.
        {"40 ms at 20 ms: two", defaults, 0, 40 * kMs, 20 * kMs, 2, "ambient occlusion off, internal scale 2"},
        // 290 x 0.152 = 44.1 ms, then FXAA.
        {"290 ms with standard shadows", late, 0, 290 * kMs, k60Hz, 2, "shadows off, anti-aliasing off"},
        // 1,600 x 0.672 x 0.51 x 0.152 = 83.3 ms: everything but the scale.
        {"the scale given", defaults, kQualityGivenScale, 1600 * kMs, k60Hz, 4,
         "ambient occlusion off, shadows off, anti-aliasing off"},
        // 280 x 0.623 = 174, x 0.813 = 142 ms: the scale to 1 and FXAA.
        {"the classic presentation at 3.6 frames a second", defaults, ModernQualityFixedFields(0, 0), 280 * kMs,
         k60Hz, 3, "internal scale 1, anti-aliasing off"},
        {"the classic presentation with its scale given", defaults, ModernQualityFixedFields(kQualityGivenScale, 0),
         280 * kMs, k60Hz, 1, "anti-aliasing off"},
        {"nothing left", with([](PortConfig &c) {
             c.ssao = 0;
             c.internal_scale = 1.0f;
             c.shadows = 0;
             c.post = 0;
         }),
         0, 1600 * kMs, k60Hz, kQualityAtFloor, "none"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<uint64_t> window = Window(0, 0, row.frame);
        uint64_t median = 0;
        PortConfig after = row.config;
        const int32_t steps =
            ModernQualityDecide(window.data(), kQualityWindowFrames, row.wanted, &row.config, row.fixed, &median,
                                &after);
        EXPECT_EQ(steps, row.steps);
        EXPECT_EQ(median, row.frame);
        char text[96];
        ModernQualityChangeText(&row.config, &after, text, sizeof(text));
        EXPECT_STREQ(text, row.text);
    }
}

// A steady 10 ms frame of a race on a 144 Hz display is a hundred a
// second: no step, though the display could show 144.
TEST(ModernQualityTest, TenMillisecondsOnA144HzDisplayTakesNoStep)
{
    const uint64_t wanted = ModernQualityWantedInterval(1, 1, 6944444, 6944444, 33366700);
    const std::vector<uint64_t> window = Window(0, 0, 10 * kMs);
    const PortConfig config = Defaults();
    uint64_t median = 0;
    PortConfig after = config;
    EXPECT_EQ(ModernQualityDecide(window.data(), kQualityWindowFrames, wanted, &config, 0, &median, &after), 0);
    EXPECT_EQ(memcmp(&after, &config, sizeof(PortConfig)), 0);
}

// Frames fed to the governor's record at fixed intervals by the test's
// clock, from a fresh warm-up: the presents until the first window closes
// and how many intervals it holds. The warm-up ends at its 60th frame or
// when its frame is a second after its first; that frame starts the first
// interval. A window closes at 120 intervals, or at 3 or more once they add
// up to two seconds.
TEST(ModernQualityTest, WarmUpAndWindowsEndByTimeOrByCount)
{
    const struct {
        const char *name;
        uint64_t frame;
        int32_t presents; // the one that closes the first window
        int32_t intervals;
    } rows[] = {
        {"16 ms: 60 warm-up frames, 120 intervals (1.92 s)", 16 * kMs, 180, 120},
        {"17 ms: 60 warm-up frames, 118 intervals (2.006 s)", 17 * kMs, 178, 118},
        {"25 ms: 41 warm-up frames (1 s), 80 intervals (2 s)", 25 * kMs, 121, 80},
        {"100 ms: 11 and 20", 100 * kMs, 31, 20},
        {"1,600 ms: 2 warm-up frames, 3 intervals (4.8 s)", 1600 * kMs, 5, 3},
        {"a minute: 2 and 3", 60000 * kMs, 5, 3},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ModernQuality q = {};
        q.warmup = kQualityWarmupFrames;
        uint64_t now = 5000 * kMs;
        int32_t closed = 0, presents = 0;
        while (closed == 0 && presents < 1000) {
            now += row.frame;
            presents++;
            closed = ModernQualityObserve(&q, now);
        }
        EXPECT_EQ(presents, row.presents);
        EXPECT_EQ(closed, row.intervals);
        EXPECT_EQ(q.intervals[0], row.frame);
        EXPECT_EQ(q.intervals[closed - 1], row.frame);
        // The next window starts from the frame that closed this one.
        EXPECT_EQ(ModernQualityObserve(&q, now + row.frame), 0);
        EXPECT_EQ(q.count, 1);
        EXPECT_EQ(q.intervals[0], row.frame);
    }
}

// A present without the 3D world between two frames: the next frame only
// starts an interval, and the window goes on with the intervals it held.
// Counted, a minute of menus would close a window of three intervals as
// soon as the two frames after it came, judged by the larger of them.
TEST(ModernQualityTest, TheTimeWithoutTheWorldIsNoInterval)
{
    ModernQuality q = {};
    uint64_t now = 5000 * kMs;
    EXPECT_EQ(ModernQualityObserve(&q, now), 0) << "starts the first interval";
    now += 20 * kMs;
    EXPECT_EQ(ModernQualityObserve(&q, now), 0);
    ASSERT_EQ(q.count, 1);

    ModernQualityBreakInterval(&q);
    now += 60000 * kMs;
    EXPECT_EQ(ModernQualityObserve(&q, now), 0);
    EXPECT_EQ(q.count, 1) << "the minute is not counted";
    EXPECT_EQ(q.span, 20 * kMs);
    now += 40 * kMs;
    EXPECT_EQ(ModernQualityObserve(&q, now), 0) << "two intervals, far from two seconds";
    EXPECT_EQ(q.count, 2);
    EXPECT_EQ(q.intervals[1], 40 * kMs);
    now += 20 * kMs;
    EXPECT_EQ(ModernQualityObserve(&q, now), 0);
    EXPECT_EQ(q.count, 3);
    EXPECT_EQ(q.span, 80 * kMs);
}

// Fewer than three intervals decide nothing, however slow; three do.
TEST(ModernQualityTest, AWindowNeedsThreeIntervals)
{
    const PortConfig config = Defaults();
    const uint64_t slow[3] = {1600 * kMs, 1600 * kMs, 1600 * kMs};
    for (int32_t count = 1; count <= 3; count++) {
        SCOPED_TRACE(count);
        uint64_t median = 0;
        PortConfig after = config;
        EXPECT_EQ(ModernQualityDecide(slow, count, 20 * kMs, &config, 0, &median, &after) > 0, count == 3);
    }
}

// The last rung's stretch holds at 97% of the logic rate: 97 frames of 40
// ms in 4 s exactly (97 x 40 x 100 = 388,000 = 97 x 4,000), 96 not; a
// stretch of no frames never holds, and a pause of an hour counts as a
// minute without overflowing.
TEST(ModernQualityTest, AStretchHoldsAtNinetySevenPercentOfTheLogicRate)
{
    const struct {
        const char *name;
        uint32_t frames;
        uint64_t span, logic;
        bool held;
    } rows[] = {
        {"97 of 40 ms in 4 s: exactly 97%", 97, 4000 * kMs, 40 * kMs, true},
        {"96 of 40 ms in 4 s", 96, 4000 * kMs, 40 * kMs, false},
        {"97 in 4 s and a nanosecond", 97, 4000 * kMs + 1, 40 * kMs, false},
        {"100 in 4 s", 100, 4000 * kMs, 40 * kMs, true},
        {"none", 0, 4000 * kMs, 40 * kMs, false},
        {"71 of 40 ms in 4 s: 17.8 a second of 25", 71, 4000 * kMs, 40 * kMs, false},
        {"a frame in an hour", 1, 3600000 * kMs, 40 * kMs, false},
        {"60 Hz: 195 of 20 ms in 4,017 ms (97.1%)", 195, 4017 * kMs, 20 * kMs, true},
        {"194 of 20 ms in 4,015.8 ms (96.6%)", 194, 4015800000ull, 20 * kMs, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ModernQualityStretchHeld(row.frames, row.span, row.logic), row.held ? 1 : 0);
    }
}

// A stretch counts logic frames, not presents: a frame presented again
// (the display-rate frames between two logic frames) moves nothing. The
// first frame opens it; the first new frame four seconds or more after
// that closes it with the frames between, and opens the next one. Frame
// numbers wrap.
TEST(ModernQualityTest, AStretchCountsLogicFramesOverFourSeconds)
{
    ModernQuality q = {};
    uint32_t frames = 7;
    uint64_t span = 7;
    const uint32_t first = 0xFFFFFFF0u;
    uint64_t now = 5000 * kMs;
    EXPECT_EQ(ModernQualityStretchObserve(&q, now, first, &frames, &span), 0) << "opens";
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(span, 0u);
    // 99 logic frames of 40 ms, each presented twice, 20 ms apart.
    uint32_t frame = first;
    for (int i = 0; i < 99; i++) {
        frame++;
        now += 20 * kMs;
        ASSERT_EQ(ModernQualityStretchObserve(&q, now, frame, &frames, &span), 0);
        now += 20 * kMs;
        ASSERT_EQ(ModernQualityStretchObserve(&q, now, frame, &frames, &span), 0) << "presented again";
    }
    now += 20 * kMs; // 3,980 ms after the first
    EXPECT_EQ(ModernQualityStretchObserve(&q, now, frame + 1, &frames, &span), 0);
    now += 40 * kMs;
    EXPECT_EQ(ModernQualityStretchObserve(&q, now, frame + 1, &frames, &span), 0) << "4,020 ms, the same frame";
    EXPECT_EQ(ModernQualityStretchObserve(&q, now, frame + 2, &frames, &span), 1);
    EXPECT_EQ(frames, 101u) << "across the wrap";
    EXPECT_EQ(span, 4020 * kMs);
    now += 4000 * kMs;
    EXPECT_EQ(ModernQualityStretchObserve(&q, now, frame + 50, &frames, &span), 1) << "the next one, from there";
    EXPECT_EQ(frames, 48u);
    EXPECT_EQ(span, 4000 * kMs);
}

} // namespace
