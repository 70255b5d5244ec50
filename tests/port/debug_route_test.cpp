// The route cursor on roads held in the test: the speed carried across
// frames, the pose along a segment worked by hand, both directions, laps,
// every refusal and the heading across the 0/4095 wrap.
#include "port/debug_route.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

struct TestRoad {
    std::vector<DebugRoutePoint> points;
};

void ReadTestPoint(const void *data, int32_t index, DebugRoutePoint *out)
{
    const TestRoad *road = static_cast<const TestRoad *>(data);
    *out = road->points.at((size_t)index);
}

// A square of side 1,000 walked toward increasing indices: (0, 0) along +x,
// (1000, 0) along +z, (1000, 1000) along -x, (0, 1000) along -z.
TestRoad Square(void)
{
    return TestRoad{{{0, 0, 0, 1000}, {1000, 0, 1024, 1000}, {1000, 1000, 2048, 1000}, {0, 1000, 3072, 1000}}};
}

int Advance(DebugRoute *route, const TestRoad &road, int32_t direction, int32_t speed, int32_t divisor,
            DebugRoutePose *pose)
{
    return DebugRouteAdvance(route, (int32_t)road.points.size(), direction, speed, divisor, ReadTestPoint, &road,
                             pose);
}

TEST(DebugRouteTest, SpeedIsCarriedAcrossFrames)
{
    const TestRoad road = Square();
    DebugRoute route = {};
    DebugRoutePose pose;
    // 4,000 units per 30 frames: 133 r 10, 133 r 20, 134 r 0, and again.
    const int32_t kSteps[] = {133, 133, 134, 133, 133, 134};
    uint64_t travelled = 0;
    for (int32_t step : kSteps) {
        ASSERT_EQ(Advance(&route, road, 1, 4000, 30, &pose), 1);
        travelled += (uint64_t)step;
        EXPECT_EQ(route.distance, travelled);
        EXPECT_EQ(pose.x, (int32_t)travelled); // still on the first side
        EXPECT_EQ(pose.z, 0);
    }
    for (int frame = 6; frame < 30; frame++) {
        ASSERT_EQ(Advance(&route, road, 1, 4000, 30, &pose), 1);
    }
    // Exactly the square's perimeter: back at point 0 after one lap.
    EXPECT_EQ(route.distance, 4000u);
    EXPECT_EQ(route.remainder, 0);
    EXPECT_EQ(route.pointIndex, 0);
    EXPECT_EQ(route.offset, 0);
    EXPECT_EQ(route.pointsPassed, 0);
    EXPECT_EQ(route.laps, 1);
    EXPECT_EQ(pose.x, 0);
    EXPECT_EQ(pose.z, 0);
}

TEST(DebugRouteTest, PoseAlongASegment)
{
    struct Case {
        int32_t point, direction, offset;
        int32_t x, z, heading;
    };
    const Case kCases[] = {
        // Forward from (0, 0) toward (1000, 0), headings 0 to 1024;
        // the car's heading is 1024 - h.
        {0, 1, 0, 0, 0, 1024},
        {0, 1, 500, 500, 0, 512},   // h = 1024 x 500 / 1000 = 512
        {0, 1, 999, 999, 0, 2},     // h = 1022.976, truncated to 1022
        // Backward from (0, 0) toward (0, 1000), headings 0 to 3072: the
        // short way round is -1024; the car's heading is 3072 - h.
        {0, -1, 0, 0, 0, 3072},
        {0, -1, 500, 0, 500, 3584}, // h = -512
        {0, -1, 999, 0, 999, 4094}, // h = -1022.976, truncated toward zero to -1022
        // Backward from (1000, 1000) toward (1000, 0), headings 2048 to 1024.
        {2, -1, 250, 1000, 750, 1280}, // h = 2048 - 256 = 1792
        // Forward from (0, 1000) toward (0, 0), headings 3072 to 0 (+1024).
        {3, 1, 500, 0, 500, 1536}, // h = 3584; 1024 - 3584 = -2560
    };
    const TestRoad road = Square();
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << "point " << c.point << " direction " << c.direction << " offset "
                                        << c.offset);
        DebugRoute route = {};
        route.pointIndex = c.point;
        route.offset = c.offset;
        DebugRoutePose pose = {};
        ASSERT_EQ(Advance(&route, road, c.direction, 0, 30, &pose), 1);
        EXPECT_EQ(pose.x, c.x);
        EXPECT_EQ(pose.z, c.z);
        EXPECT_EQ(pose.heading, c.heading);
    }
}

TEST(DebugRouteTest, LapsAfterEveryPointWasPassed)
{
    struct Case {
        int32_t direction;
        int32_t indices[4]; // after each step of one side
    };
    const Case kCases[] = {
        {1, {1, 2, 3, 0}},
        {-1, {3, 2, 1, 0}},
    };
    const TestRoad road = Square();
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        DebugRoute route = {};
        DebugRoutePose pose;
        for (int side = 0; side < 4; side++) {
            ASSERT_EQ(Advance(&route, road, c.direction, 1000, 1, &pose), 1);
            EXPECT_EQ(route.pointIndex, c.indices[side]);
            EXPECT_EQ(route.offset, 0);
            EXPECT_EQ(route.pointsPassed, side < 3 ? side + 1 : 0);
            EXPECT_EQ(route.laps, side < 3 ? 0 : 1);
        }
        // Several points in one frame: two laps and one side more.
        ASSERT_EQ(Advance(&route, road, c.direction, 9000, 1, &pose), 1);
        EXPECT_EQ(route.laps, 3);
        EXPECT_EQ(route.pointsPassed, 1);
        EXPECT_EQ(route.pointIndex, c.indices[0]);
    }
}

TEST(DebugRouteTest, EachDirectionMeasuresItsOwnSegment)
{
    // Lengths 100, 200, 300, 400: a point's length reaches the next index.
    const TestRoad road{{{0, 0, 0, 100}, {0, 0, 0, 200}, {0, 0, 0, 300}, {0, 0, 0, 400}}};
    DebugRoute route = {};
    route.pointIndex = 1;
    DebugRoutePose pose;
    ASSERT_EQ(Advance(&route, road, 1, 150, 1, &pose), 1); // segment 1-2 is 200 long
    EXPECT_EQ(route.pointIndex, 1);
    EXPECT_EQ(route.offset, 150);
    route = DebugRoute{};
    route.pointIndex = 1;
    ASSERT_EQ(Advance(&route, road, -1, 150, 1, &pose), 1); // segment 0-1 is 100 long
    EXPECT_EQ(route.pointIndex, 0);
    EXPECT_EQ(route.offset, 50);
    ASSERT_EQ(Advance(&route, road, -1, 349, 1, &pose), 1); // segment 3-0 is 400 long
    EXPECT_EQ(route.pointIndex, 0);
    EXPECT_EQ(route.offset, 399);
}

TEST(DebugRouteTest, InvalidInputIsRefusedAndLeavesTheCursor)
{
    struct Case {
        const char *what;
        int32_t count, index, offset, remainder, pointsPassed, direction, speed, divisor;
        int valid;
    };
    const Case kCases[] = {
        {"baseline", 4, 1, 10, 5, 1, 1, 4000, 30, 1},
        {"two points", 2, 1, 10, 5, 1, 1, 4000, 30, 1},
        {"one point", 1, 0, 10, 5, 0, 1, 4000, 30, 0},
        {"65536 points", 65536, 1, 10, 5, 1, 1, 4000, 30, 0},
        {"negative index", 4, -1, 10, 5, 1, 1, 4000, 30, 0},
        {"index at the count", 4, 4, 10, 5, 1, 1, 4000, 30, 0},
        {"direction 0", 4, 1, 10, 5, 1, 0, 4000, 30, 0},
        {"direction 2", 4, 1, 10, 5, 1, 2, 4000, 30, 0},
        {"divisor 0", 4, 1, 10, 0, 1, 1, 4000, 0, 0},
        {"divisor 1000", 4, 1, 10, 5, 1, 1, 4000, 1000, 1},
        {"divisor 1001", 4, 1, 10, 5, 1, 1, 4000, 1001, 0},
        {"speed 0", 4, 1, 10, 5, 1, 1, 0, 30, 1},
        {"speed 100000", 4, 1, 10, 5, 1, 1, 100000, 30, 1},
        {"negative speed", 4, 1, 10, 5, 1, 1, -1, 30, 0},
        {"speed 100001", 4, 1, 10, 5, 1, 1, 100001, 30, 0},
        {"offset 65535", 4, 1, 65535, 5, 1, 1, 4000, 30, 1},
        {"offset 65536", 4, 1, 65536, 5, 1, 1, 4000, 30, 0},
        {"negative offset", 4, 1, -1, 5, 1, 1, 4000, 30, 0},
        {"points passed at the count", 4, 1, 10, 5, 4, 1, 4000, 30, 0},
        {"negative points passed", 4, 1, 10, 5, -1, 1, 4000, 30, 0},
        {"remainder at the divisor", 4, 1, 10, 30, 1, 1, 4000, 30, 0},
        {"negative remainder", 4, 1, 10, -1, 1, 1, 4000, 30, 0},
    };
    TestRoad road = Square();
    road.points.resize(65536, DebugRoutePoint{0, 0, 0, 1000});
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        DebugRoute route = {c.index, c.offset, c.remainder, c.pointsPassed, 7, 99};
        const DebugRoute before = route;
        DebugRoutePose pose = {-1, -1, -1};
        const int answer = DebugRouteAdvance(&route, c.count, c.direction, c.speed, c.divisor, ReadTestPoint, &road,
                                             &pose);
        EXPECT_EQ(answer, c.valid);
        if (!c.valid) {
            EXPECT_EQ(memcmp(&route, &before, sizeof route), 0);
            EXPECT_EQ(pose.x, -1);
        }
    }
    DebugRoute route = {};
    DebugRoutePose pose;
    EXPECT_EQ(DebugRouteAdvance(nullptr, 4, 1, 0, 30, ReadTestPoint, &road, &pose), 0);
    EXPECT_EQ(DebugRouteAdvance(&route, 4, 1, 0, 30, nullptr, &road, &pose), 0);
    EXPECT_EQ(DebugRouteAdvance(&route, 4, 1, 0, 30, ReadTestPoint, &road, nullptr), 0);
}

TEST(DebugRouteTest, SegmentLengthsOutsideOneTo65535AreRefused)
{
    struct Case {
        int32_t length;
        int valid;
    };
    const Case kCases[] = {{0, 0}, {-1, 0}, {65536, 0}, {1, 1}, {65535, 1}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length);
        TestRoad road = Square();
        road.points[1].segmentLength = c.length;
        DebugRoute route = {};
        route.pointIndex = 1;
        route.offset = 7;
        const DebugRoute before = route;
        DebugRoutePose pose;
        EXPECT_EQ(Advance(&route, road, 1, 0, 30, &pose), c.valid);
        if (!c.valid) {
            EXPECT_EQ(memcmp(&route, &before, sizeof route), 0);
        }
        // Backward from point 2 the same segment is measured by point 1.
        route = DebugRoute{};
        route.pointIndex = 2;
        EXPECT_EQ(Advance(&route, road, -1, 0, 30, &pose), c.valid);
        // A zero length met on the way also stops the walk.
        route = DebugRoute{};
        EXPECT_EQ(Advance(&route, road, 1, 1500 + c.length, 1, &pose), c.valid);
    }
}

TEST(DebugRouteTest, HeadingTakesTheShortWayAcrossTheWrap)
{
    struct Case {
        int32_t from, to, offset, heading;
    };
    const Case kCases[] = {
        {4000, 96, 500, 1024},    // difference +192: h = 4096
        {4000, 96, 750, 976},     // h = 4144
        {96, 4000, 750, 1072},    // difference -192: h = -48
        {4000 + 4096, 96, 500, 1024}, // headings are 12 bits
        {-96, 96, 500, 1024},     // -96 is 4000 in 12 bits
        {0, 2048, 500, 2048},     // half a turn goes the negative way: h = -1024
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " at " << c.offset);
        const TestRoad road{{{0, 0, c.from, 1000}, {1000, 0, c.to, 1000}}};
        DebugRoute route = {};
        route.offset = c.offset;
        DebugRoutePose pose;
        ASSERT_EQ(Advance(&route, road, 1, 0, 30, &pose), 1);
        EXPECT_EQ(pose.heading, c.heading);
    }
}

TEST(DebugRouteTest, FarCoordinatesUseWideProducts)
{
    // (Q.x - P.x) x offset is -2e12: beyond 32 bits on the way, 0 at the end.
    const TestRoad road{{{2000000000, -2000000000, 0, 1000}, {-2000000000, 2000000000, 0, 1000}}};
    DebugRoute route = {};
    route.offset = 500;
    DebugRoutePose pose;
    ASSERT_EQ(Advance(&route, road, 1, 0, 30, &pose), 1);
    EXPECT_EQ(pose.x, 0);
    EXPECT_EQ(pose.z, 0);
    route.offset = 250;
    ASSERT_EQ(Advance(&route, road, 1, 0, 30, &pose), 1);
    EXPECT_EQ(pose.x, 1000000000);
    EXPECT_EQ(pose.z, -1000000000);
}

} // namespace
