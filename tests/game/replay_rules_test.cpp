// The replay's rules as tables: the scene timer, the read cursor, the
// exit fade's start, the series-cleared wash, the badge's blink and the
// result cue.
#include "game/replay/replay.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdint.h>

namespace {

struct TwoIn {
    int32_t a, b, want;
};

// Each case reads a as the current timer and b as the scene length: a negative timer restarts at
// 0, otherwise it rises by one and stops at the length, so INT32_MAX of 10 gives 10 rather than
// wrapping.
TEST(ReplayRules, SceneTimerCountsUpToTheLength)
{
    const TwoIn cases[] = {
        {-1, 10, 0}, {9, 10, 10}, {10, 10, 10}, {0, 0, 0}, {0, 10, 1}, {3, -5, 0}, {INT32_MAX, 10, 10},
    };
    for (const TwoIn &c : cases) {
        EXPECT_EQ(NextReplaySceneTimer(c.a, c.b), c.want) << c.a << " of " << c.b;
    }
}

// A cursor steps forward by one and wraps to 0 at the capacity; a negative or out-of-range cursor,
// or an empty ring, gives 0.
TEST(ReplayRules, ReadCursorShowsEveryFrameThenWraps)
{
    const TwoIn cases[] = {
        {8, 10, 9}, {9, 10, 0}, {-1, 10, 0}, {3, 0, 0}, {0, 1, 0}, {0, 2, 1}, {12, 10, 0}, {INT32_MAX, INT32_MAX, 0},
    };
    for (const TwoIn &c : cases) {
        EXPECT_EQ(NextReplayReadCursor(c.a, c.b), c.want) << c.a << " of " << c.b;
    }
}

// The fade starts on exactly one frame, length minus 68: 1432 of 1500 gives 1, its neighbours 0.
TEST(ReplayRules, ExitFadeStartsSixtyEightFramesBeforeTheEnd)
{
    const TwoIn cases[] = {
        {1432, 1500, 1}, {1431, 1500, 0}, {1433, 1500, 0}, {0, 68, 1}, {-1, 67, 0}, {0, 67, 0}, {INT32_MIN, 0, 0},
    };
    for (const TwoIn &c : cases) {
        EXPECT_EQ(ShouldStartReplayExitFade(c.a, c.b), c.want) << c.a << " of " << c.b;
    }
}

// The level is t - length + 600 while t - length is below -344, then 255; a length under 600
// leaves it at 0.
TEST(ReplayRules, WashRisesOverTheLastSixHundredFrames)
{
    constexpr int32_t kLength = 1500;
    const TwoIn cases[] = {
        {kLength - 600, kLength, 0},   // not yet
        {kLength - 599, kLength, 1},
        {kLength - 346, kLength, 254},
        {kLength - 345, kLength, 255}, // -345 < -344: the ramp's last step
        {kLength - 344, kLength, 255},
        {kLength, kLength, 255},
        {0, 599, 0},                   // too short for a wash
        {599, 600, 255},               // t - length = -1
        {1, 600, 1},
    };
    for (const TwoIn &c : cases) {
        EXPECT_EQ(ReplayEndingWashLevel(c.a, c.b), c.want) << c.a << " of " << c.b;
        // The active flag is checked against every case: the length must be at least 600 and t
        // past length minus 600.
        EXPECT_EQ(ReplayEndingWashActive(c.a, c.b), c.b >= 600 && c.a > c.b - 600) << c.a << " of " << c.b;
    }
}

// Visible when bit 16 of the timer is set and the series is not cleared; -16 has that bit set.
TEST(ReplayRules, BadgeBlinksEverySixteenFramesUnlessTheSeriesWasCleared)
{
    const TwoIn cases[] = {
        {15, 0, 0}, {16, 0, 1}, {31, 0, 1}, {32, 0, 0}, {48, 0, 1}, {16, 1, 0}, {-16, 0, 1},
    };
    for (const TwoIn &c : cases) {
        EXPECT_EQ(ReplayBadgeVisible(c.a, c.b), c.want) << c.a << " cleared " << c.b;
    }
}

TEST(ReplayRules, ResultCueAtFrameSixtyOfARaceWithRivals)
{
    struct Case {
        int32_t t, rivals, cleared, position, want;
    } const cases[] = {
        {60, 1, 0, 1, 64}, {60, 1, 0, 2, 65}, {60, 1, 0, 12, 65}, {59, 1, 0, 1, -1},
        {61, 1, 0, 1, -1}, {60, 1, 1, 1, -1}, {60, 0, 0, 1, -1},
    };
    // Cue 64 for first place, 65 for any other place, -1 off frame 60, after a cleared series or
    // without rivals.
    for (const Case &c : cases) {
        EXPECT_EQ(ReplayResultCue(c.t, c.rivals, c.cleared, c.position), c.want)
            << c.t << " rivals " << c.rivals << " cleared " << c.cleared << " position " << c.position;
    }
}

} // namespace
