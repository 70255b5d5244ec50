// The presentation clock with times passed in: which logic-frame intervals
// count, the interpolation fraction, when a display-rate frame is due and
// where the next deadline lands after a present.
#include "modern/modern_frame.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kStart = 5000000000ull; // any time after the clock's 0 ("none")

// Every test starts from a reset clock, so earlier times cannot leak in.
PresentationClock FreshClock(void)
{
    PresentationClock clock;
    ModernPresentationClockReset(&clock);
    return clock;
}

TEST(ModernClock, OnlyIntervalsStrictlyBetweenOneAndTwoHundredMillisecondsCount)
{
    const struct {
        uint64_t difference;
        uint64_t interval;
    } rows[] = {{1000000, 0}, {1000001, 1000001}, {199999999, 199999999}, {200000000, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.difference);
        PresentationClock clock = FreshClock();
        ModernPresentationClockObserveFrame(&clock, 1, kStart);
        ModernPresentationClockObserveFrame(&clock, 2, kStart + row.difference);
        EXPECT_EQ(clock.interval, row.interval);
        // The frame number and the time are recorded whether or not the interval counts.
        EXPECT_EQ(clock.lastFrame, 2);
        EXPECT_EQ(clock.lastTime, kStart + row.difference);
    }
}

TEST(ModernClock, ARepeatedFrameKeepsItsFirstTime)
{
    PresentationClock clock = FreshClock();
    ModernPresentationClockObserveFrame(&clock, 7, kStart);
    ModernPresentationClockObserveFrame(&clock, 7, kStart + 40000000);
    EXPECT_EQ(clock.lastTime, kStart);
    ModernPresentationClockObserveFrame(&clock, 8, kStart + 40000000);
    EXPECT_EQ(clock.interval, 40000000u) << "measured from the first time, not the repeat";
}

TEST(ModernClock, Fraction)
{
    PresentationClock measured = FreshClock();
    ModernPresentationClockObserveFrame(&measured, 1, kStart);
    // Before any interval has been measured, the fraction is 1.
    EXPECT_EQ(ModernPresentationClockFraction(&measured, kStart + 10000000), 1.0f) << "no interval yet";
    ModernPresentationClockObserveFrame(&measured, 2, kStart + 40000000);
    const uint64_t last = kStart + 40000000;
    // With a 40 ms interval, the fraction is (now - last) / 40 ms clamped to 0..1. For example, 20
    // ms on gives 0.5, and 120 ms on clamps to 1.
    const struct {
        const char *name;
        uint64_t now;
        float fraction;
    } rows[] = {
        {"at the last frame", last, 0.0f},
        {"before it", last - 1, 0.0f},
        {"halfway", last + 20000000, 0.5f},
        {"three intervals on", last + 120000000, 1.0f},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ModernPresentationClockFraction(&measured, row.now), row.fraction);
    }
    // A null clock gives 1.
    EXPECT_EQ(ModernPresentationClockFraction(nullptr, last), 1.0f);
}

TEST(ModernClock, DueWithoutDeadlineOnAChangedIntervalAndAtTheDeadline)
{
    constexpr uint64_t kInterval = 16666666;
    PresentationClock clock = FreshClock();
    // A fresh clock has no deadline, so a frame is due at once.
    EXPECT_EQ(ModernPresentationClockDue(&clock, kStart, kInterval), 1) << "no deadline";
    ModernPresentationClockPresented(&clock, kStart, kInterval);
    // Presenting sets the deadline one interval after the present time.
    EXPECT_EQ(clock.deadline, kStart + kInterval);
    EXPECT_EQ(ModernPresentationClockDue(&clock, kStart + 1, kInterval), 0) << "before the deadline";
    // Asking with a different interval makes a frame due even before the deadline.
    EXPECT_EQ(ModernPresentationClockDue(&clock, kStart + 1, 8333333), 1) << "another interval";
    EXPECT_EQ(ModernPresentationClockDue(&clock, kStart + kInterval - 1, kInterval), 0);
    EXPECT_EQ(ModernPresentationClockDue(&clock, kStart + kInterval, kInterval), 1) << "at the deadline";
    // A null clock is never due.
    EXPECT_EQ(ModernPresentationClockDue(nullptr, kStart, kInterval), 0);
}

TEST(ModernClock, AfterAStallTheDeadlineKeepsItsSlots)
{
    constexpr uint64_t kInterval = 10000000;
    PresentationClock clock = FreshClock();
    ModernPresentationClockPresented(&clock, kStart, kInterval);
    const uint64_t deadline = kStart + kInterval;
    // 3.4 intervals late: the 4th slot after the old deadline.
    ModernPresentationClockPresented(&clock, deadline + 34000000, kInterval);
    EXPECT_EQ(clock.deadline, deadline + 40000000);
    EXPECT_NE(clock.deadline, deadline + 34000000 + kInterval);
    // A changed interval starts again from now.
    ModernPresentationClockPresented(&clock, deadline + 41000000, 5000000);
    EXPECT_EQ(clock.deadline, deadline + 46000000);
    EXPECT_EQ(clock.deadlineStep, 5000000u);
}

} // namespace
