// The frame profile's window: 120 frames whose intervals are a shuffled
// 1..120 ms, so the sorted intervals are known without the code's help.
#include "modern/modern_frame.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kMs = 1000000;

struct Feed {
    ModernFrameProfile profile;
    uint64_t clock = 5000 * kMs;
    uint64_t presents = 100;
    ModernFrameProfileReport report = {};

    // A frame taking `ms` from the last one's end: built in 1 ms, the rest
    // submitting; the backend counts two presents per frame, after it.
    int Add(uint64_t ms)
    {
        ModernFrameProfileSample s = {};
        s.start = clock;
        s.buildEnd = clock + kMs;
        s.end = clock + ms * kMs;
        s.prepareNs = kMs / 2;
        s.faces = 10;
        s.vertices = 60;
        s.batches = 3;
        clock = s.end;
        const int closed = ModernFrameProfileAdd(&profile, &s, presents, &report);
        presents += 2;
        return closed;
    }
};

TEST(ModernFrameProfileTest, WindowOf120GivesThe114thSortedIntervalAsP95)
{
    Feed feed;
    ModernFrameProfileReset(&feed.profile);
    // 37 and 120 share no factor: k * 37 mod 120 visits every residue once.
    for (uint64_t k = 0; k < 119; k++) {
        ASSERT_EQ(feed.Add(k * 37 % 120 + 1), 0) << k;
    }
    ASSERT_EQ(feed.Add(119 * 37 % 120 + 1), 1);
    const ModernFrameProfileReport &r = feed.report;
    EXPECT_EQ(r.frames, 120u);
    EXPECT_DOUBLE_EQ(r.p95Ms, 114.0);
    EXPECT_DOUBLE_EQ(r.maxMs, 120.0);
    // 1 + 2 + ... + 120 = 7260 ms in all; 120 ms of it building.
    EXPECT_DOUBLE_EQ(r.buildMs, 1.0);
    EXPECT_DOUBLE_EQ(r.submitMs, (7260.0 - 120.0) / 120.0);
    EXPECT_DOUBLE_EQ(r.prepareMs, 0.5);
    EXPECT_NEAR(r.renderFps, 120.0 / 7.26, 1e-9);
    // Counted 100 at the first frame, 338 at the last.
    EXPECT_NEAR(r.queuedFps, 238.0 / 7.26, 1e-9);
    EXPECT_DOUBLE_EQ(r.faces, 10.0);
    EXPECT_DOUBLE_EQ(r.vertices, 60.0);
    EXPECT_DOUBLE_EQ(r.batches, 3.0);
}

TEST(ModernFrameProfileTest, NextWindowStartsAtTheLastEnd)
{
    Feed feed;
    ModernFrameProfileReset(&feed.profile);
    for (int k = 0; k < 120; k++) {
        feed.Add(50);
    }
    // The gap before the next window's first frame counts as its interval.
    feed.clock += 30 * kMs;
    ASSERT_EQ(feed.Add(10), 0);
    for (int k = 1; k < 119; k++) {
        ASSERT_EQ(feed.Add(10), 0) << k;
    }
    ASSERT_EQ(feed.Add(10), 1);
    EXPECT_DOUBLE_EQ(feed.report.maxMs, 40.0);
    EXPECT_DOUBLE_EQ(feed.report.p95Ms, 10.0);
    EXPECT_NEAR(feed.report.renderFps, 120.0 / 1.23, 1e-9);
}

} // namespace
