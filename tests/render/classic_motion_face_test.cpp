// Packets with no partner of their own following the face they were cut
// from: the face's projected points carried to the next frame's, triangle
// by triangle, with untrusted target coordinates kept where they were.
#include "tests/render/classic_motion_builder.h"

#include <gtest/gtest.h>

namespace zvtest {
namespace {

// A face's projected points: corners 0 1 on top, 2 3 below.
const std::vector<MotionPoint> kSquare = {{0, 0}, {100, 0}, {0, 100}, {100, 100}};

class ClassicMotionFaceTest : public testing::Test {
protected:
    void TearDown() override { ClassicMotionReset(); }

    // One model face projected at `before` and then at `after`, with no
    // packets in the current capture.
    static int32_t MatchedFace(MotionPair &pair, const std::vector<MotionPoint> &before,
                               const std::vector<MotionPoint> &after)
    {
        pair.prev.Draw(3, 0, 0, 1000);
        pair.cur.Draw(3, 0, 0, 1000);
        pair.cur.Face(0, 0, 9, after);
        return pair.prev.Face(0, 0, 9, before);
    }
};

std::vector<MotionPoint> Doubled(const std::vector<MotionPoint> &points)
{
    std::vector<MotionPoint> out = points;
    for (MotionPoint &p : out) {
        p = {2 * p.x, 2 * p.y};
    }
    return out;
}

TEST_F(ClassicMotionFaceTest, TrianglePacketMapsItsThreeVerticesOnly)
{
    // The face doubles in size: every point inside it doubles too.
    MotionPair pair;
    const int32_t face = MatchedFace(pair, kSquare, Doubled(kSquare));
    const int32_t packet = pair.prev.Packet(face, kMotionFT3, {{20, 20}, {60, 20}, {20, 60}});
    pair.Prepare();
    EXPECT_EQ(ClassicMotionMatchCount(), 0);
    const MotionResult half = MoveFromCaptured(pair.prev, packet, 0.5f);
    ASSERT_EQ(half.moved, 1);
    const float expected[3][2] = {{30, 30}, {90, 30}, {30, 90}};
    for (int32_t k = 0; k < 3; k++) {
        EXPECT_NEAR(half.x[k], expected[k][0], 1e-4) << k;
        EXPECT_NEAR(half.y[k], expected[k][1], 1e-4) << k;
    }
    EXPECT_EQ(half.x[3], kMotionUnused);
    EXPECT_EQ(half.y[3], kMotionUnused);

    // With the draw offset (200, 8) added the packet moves alike.
    float xs[4] = {220, 260, 220, kMotionUnused}, ys[4] = {28, 28, 68, kMotionUnused};
    ASSERT_EQ(ClassicMotionCoordinates(packet, xs, ys, 1.0f), 1);
    EXPECT_NEAR(xs[1], 320, 1e-4);
    EXPECT_NEAR(ys[2], 128, 1e-4);
    EXPECT_EQ(xs[3], kMotionUnused);
    ClassicMotionStats stats;
    ClassicMotionGetStats(&stats);
    EXPECT_EQ(stats.moving, 1);
}

TEST_F(ClassicMotionFaceTest, SecondTriangleCarriesThePointsBelowTheDiagonal)
{
    // Corner 3 alone moves by (30, -10): only points in (p1, p2, p3) feel
    // it, by their weight of p3.
    MotionPair pair;
    std::vector<MotionPoint> after = kSquare;
    after[3] = {130, 90};
    const int32_t face = MatchedFace(pair, kSquare, after);
    const int32_t packet = pair.prev.Packet(face, kMotionF4, {{10, 10}, {40, 10}, {10, 40}, {80, 80}});
    pair.Prepare();
    const MotionResult r = MoveFromCaptured(pair.prev, packet, 1);
    ASSERT_EQ(r.moved, 1);
    EXPECT_NEAR(r.x[0], 10, 1e-4);
    EXPECT_NEAR(r.y[2], 40, 1e-4);
    // (80, 80) in (p1, p2, p3) has weight 0.6 of p3.
    EXPECT_NEAR(r.x[3], 98, 1e-4);
    EXPECT_NEAR(r.y[3], 74, 1e-4);
}

TEST_F(ClassicMotionFaceTest, PointOutsideBothTrianglesFails)
{
    MotionPair pair;
    const int32_t face = MatchedFace(pair, kSquare, Doubled(kSquare));
    const int32_t packet = pair.prev.Packet(face, kMotionF3, {{20, 20}, {150, 50}, {20, 60}});
    pair.Prepare();
    const MotionResult r = MoveFromCaptured(pair.prev, packet, 1);
    EXPECT_EQ(r.moved, 0);
    EXPECT_EQ(r.x[0], 20.0f);

    float xs[3] = {20, 150, 20}, ys[3] = {20, 50, 60};
    EXPECT_EQ(ClassicMotionFaceCoordinates(face, xs, ys, 3, 1.0f), 0);
    EXPECT_EQ(xs[0], 20.0f);
    // The slack of -0.01 in weight: 0.9 units beyond the edge x = 100 of a
    // face 100 wide is inside, 1.1 units outside.
    float inside[1] = {100.9f}, outside[1] = {101.1f}, y[1] = {50};
    EXPECT_EQ(ClassicMotionFaceCoordinates(face, inside, y, 1, 1.0f), 1);
    EXPECT_EQ(ClassicMotionFaceCoordinates(face, outside, y, 1, 1.0f), 0);
}

TEST_F(ClassicMotionFaceTest, FaceWithoutAreaFails)
{
    MotionPair pair;
    const int32_t face = MatchedFace(pair, {{0, 0}, {50, 0}, {100, 0}, {150, 0}}, Doubled(kSquare));
    const int32_t packet = pair.prev.Packet(face, kMotionF3, {{0, 0}, {50, 0}, {100, 0}});
    pair.Prepare();
    EXPECT_EQ(MoveFromCaptured(pair.prev, packet, 1).moved, 0);
}

TEST_F(ClassicMotionFaceTest, UntrustedTargetCoordinatesStayWhereTheyWere)
{
    // Each corner carried onto its own target, coordinate by coordinate.
    const std::vector<MotionPoint> before = {{-50, -50}, {50, -50}, {-50, 50}, {50, 50}};
    const struct {
        const char *name;
        MotionPoint target[4];
        MotionPoint expected[4];
    } cases[] = {
        {"all trusted", {{-40, -50}, {60, -50}, {-50, 55}, {50, 50}}, {{-40, -50}, {60, -50}, {-50, 55}, {50, 50}}},
        {"off screen", {{1000, -50}, {50, -1000}, {-999, 999}, {50, 50}},
         {{-50, -50}, {50, -50}, {-999, 999}, {50, 50}}},
        {"long move across zero", {{200, -50}, {50, -200}, {-50, -200}, {50, 50}},
         {{-50, -50}, {50, -200}, {-50, 50}, {50, 50}}},
        {"160 across zero", {{-50, 0}, {-110, -50}, {-50, 50}, {50, 50}}, {{-50, 0}, {-110, -50}, {-50, 50}, {50, 50}}},
        {"161 across zero", {{-50, 111}, {-112, -50}, {-50, 50}, {50, 50}}, {{-50, -50}, {50, -50}, {-50, 50}, {50, 50}}},
        {"long move on one side", {{-300, -50}, {50, -50}, {-50, 400}, {50, 50}},
         {{-300, -50}, {50, -50}, {-50, 400}, {50, 50}}},
    };
    for (const auto &c : cases) {
        MotionPair pair;
        const int32_t face =
            MatchedFace(pair, before, {c.target[0], c.target[1], c.target[2], c.target[3]});
        pair.Prepare();
        float xs[4], ys[4];
        for (int32_t k = 0; k < 4; k++) {
            xs[k] = (float)before[(size_t)k].x;
            ys[k] = (float)before[(size_t)k].y;
        }
        ASSERT_EQ(ClassicMotionFaceCoordinates(face, xs, ys, 4, 1.0f), 1) << c.name;
        for (int32_t k = 0; k < 4; k++) {
            EXPECT_NEAR(xs[k], c.expected[k].x, 1e-3) << c.name << " corner " << k;
            EXPECT_NEAR(ys[k], c.expected[k].y, 1e-3) << c.name << " corner " << k;
        }
    }
}

} // namespace
} // namespace zvtest
