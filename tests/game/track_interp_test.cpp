// The centre line between track points on a three-point track built here as
// track image bytes, worked by hand.
#include "data/le_read.h"
#include "game/math/game_math.h"
#include "game/track/track_points.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <vector>

namespace {

struct Point {
    int32_t x, z;
    int16_t y, heading;
};

class TrackInterpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Placed one byte into the buffer: the points need not be aligned.
        const Point points[3] = {
            {0, 0, 100, 4000},
            {1000, -2000, -51, 100},
            {-3000, 500, 7, 2000},
        };
        m_bytes.assign(1 + 3 * kTrackPointSize, 0xEE);
        for (int i = 0; i < 3; i++) {
            uint8_t *p = m_bytes.data() + 1 + i * kTrackPointSize;
            LeWrite32(p + 0, (uint32_t)points[i].x);
            LeWrite32(p + 4, (uint32_t)points[i].z);
            LeWrite16(p + 8, (uint16_t)points[i].y);
            LeWrite16(p + 10, (uint16_t)points[i].heading);
        }
        g_TrackPoints = m_bytes.data() + 1;
        g_TrackPointCount = 3;
    }
    void TearDown() override
    {
        g_TrackPoints = nullptr;
        g_TrackPointCount = 0;
    }

    std::vector<uint8_t> m_bytes;
};

TEST_F(TrackInterpTest, PointsBlendWithTheNextAndWrapBothWays)
{
    struct Case {
        int32_t i, f;
        int32_t x, y, z;
    };
    const Case cases[] = {
        // (0 x 768 + 1000 x 256) / 1024; (100 x 768 - 51 x 256) / 2048 = 31.1;
        // -2000 x 256 / 1024.
        {0, 256, 250, 31, -500},
        // The last point blends with point 0: -3000 / 2; (7 + 100) x 512 / 2048
        // = 26.75; 500 / 2.
        {2, 512, -1500, 26, 250},
        {-1, 512, -1500, 26, 250},
        {5, 512, -1500, 26, 250},
        {0, 0, 0, 50, 0},   // the height is halved
        {0, 1024, 1000, -25, -2000}, // -51 / 2 rounds toward zero
        // INT32_MIN mod 3 is point 1, INT32_MIN + 1 point 2.
        {INT32_MIN, 0, 1000, -25, -2000},
        {INT32_MIN, 1024, -3000, 3, 500},
        // INT32_MAX is point 1 and its next index wraps to INT32_MIN, also
        // point 1: the point blends with itself.
        {INT32_MAX, 512, 1000, -25, -2000},
    };
    for (const Case &c : cases) {
        GteVector out = {1, 2, 3, 99};
        InterpolateTrackPoint(c.i, &out, c.f);
        EXPECT_EQ(out.x, c.x) << "point " << c.i << " at " << c.f;
        EXPECT_EQ(out.y, c.y) << "point " << c.i << " at " << c.f;
        EXPECT_EQ(out.z, c.z) << "point " << c.i << " at " << c.f;
        EXPECT_EQ(out.pad, 99);
    }
    InterpolateTrackPoint(0, nullptr, 512); // nothing to write
}

TEST_F(TrackInterpTest, HeadingsBlendAlongTheShorterArc)
{
    struct Case {
        int32_t i, f, angle;
    };
    const Case cases[] = {
        {0, 512, 2},     // 4000 to 100 through 0
        {1, 256, 575},   // (100 x 768 + 2000 x 256) / 1024
        {2, 512, 3000},  // 2000 to 4000
        {-1, 512, 3000},
        {0, 0, 4000},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(InterpolateTrackAngle(c.i, c.f), c.angle) << "point " << c.i << " at " << c.f;
    }
    // mid 4000, behind (point -2 = 1) 100, ahead (point 2) 2000:
    // blend(blend(4000, 100) = 2, blend(4000, 2000) = 3000) = (4098 + 3000) / 2.
    EXPECT_EQ(SmoothTrackAngle(0, 0), 3549);
}

TEST_F(TrackInterpTest, NothingInstalledGivesZero)
{
    g_TrackPoints = nullptr;
    GteVector out = {1, 2, 3, 4};
    InterpolateTrackPoint(1, &out, 512);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 0);
    EXPECT_EQ(InterpolateTrackAngle(1, 512), 0);
    EXPECT_EQ(SmoothTrackAngle(1, 512), 0);

    g_TrackPoints = m_bytes.data() + 1;
    g_TrackPointCount = 0;
    out = {1, 2, 3, 4};
    InterpolateTrackPoint(1, &out, 512);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(InterpolateTrackAngle(1, 512), 0);
}

} // namespace
