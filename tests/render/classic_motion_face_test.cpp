// Packets with no partner of their own following the face they were cut
// from: the face's projected points carried to the next frame's, triangle
// by triangle; a face whose corners cannot move on screen, or a packet it
// would carry further than a match may move, stays.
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

TEST_F(ClassicMotionFaceTest, CornersMoveOnScreenOrTheFaceIsNotFollowed)
{
    // Each corner carried onto its own target; a corner off screen in both
    // frames stays where it was. A face with a corner at or behind the
    // camera's near plane in either frame, or one on screen in one frame
    // only, is not followed (held: nothing moves). The near plane lies at
    // half the projection distance 320. The face's corners in model space
    // are (63, 45, 0), (66, 44, 11), (69, 43, 22) and (72, 42, 33); a
    // corner's depth is the geometry unit's (tz * 4096 + r31 x + r32 y +
    // r33 z) >> 12 with the rotation's third row and the draw's z
    // translation. Unturned (r33 at one alone) that is tz plus 0, 11, 22
    // and 33. A camera turned so that the third row is (0.5, -0.7071, 0.5),
    // (2048, -2896, 2048): corner 0 at 2048 * 63 - 2896 * 45 = -1296, so at
    // tz 162 (663552 - 1296) >> 12 = 161, the others 169, 177 and 184, all
    // before the plane. Turned the other way, (-2048, 2896, 2048): corner 0
    // at +1296, so at tz 160 it lies at 160, on the plane. (With r31 and
    // r32 read the wrong way round the first would put corner 0 at 139 and
    // the second at 182: the opposite verdicts.)
    const MotionPoint kHeld = {-1, -1};
    const std::vector<MotionPoint> before = {{-50, -50}, {50, -50}, {-50, 50}, {50, 50}};
    const struct {
        const char *name;
        MotionPoint before0; // the first corner before, the rest as `before`
        MotionPoint target[4];
        MotionPoint expected[4]; // all kHeld: not followed
        int32_t depth[2];        // the draw's z translation before and after
        int32_t turn[3] = {0, 0, 4096}; // rotation 3,1, 3,2 and 3,3 of both frames
    } cases[] = {
        {"all on screen", {-50, -50}, {{-40, -50}, {60, -50}, {-50, 55}, {50, 50}},
         {{-40, -50}, {60, -50}, {-50, 55}, {50, 50}}, {4000, 4000}},
        {"off screen in both", {-1010, -50}, {{-1020, -40}, {60, -50}, {-50, 55}, {50, 50}},
         {{-1010, -40}, {60, -50}, {-50, 55}, {50, 50}}, {4000, 4000}},
        {"goes off screen", {-50, -50}, {{1000, -50}, {50, -50}, {-50, 50}, {50, 50}}, {kHeld}, {4000, 4000}},
        {"comes on screen", {-50, -1000}, {{-50, -990}, {50, -50}, {-50, 50}, {50, 50}}, {kHeld}, {4000, 4000}},
        {"to the edge of the screen", {-50, -50}, {{-50, -50}, {50, -50}, {-999, 999}, {50, 50}},
         {{-50, -50}, {50, -50}, {-999, 999}, {50, 50}}, {4000, 4000}},
        {"long move across zero", {-50, -50}, {{-50, -50}, {-250, -50}, {-50, 50}, {50, 50}},
         {{-50, -50}, {-250, -50}, {-50, 50}, {50, 50}}, {4000, 4000}},
        {"long move on one side", {-50, -50}, {{-300, -50}, {50, -50}, {-50, 400}, {50, 50}},
         {{-300, -50}, {50, -50}, {-50, 400}, {50, 50}}, {4000, 4000}},
        {"every corner just before the near plane", {-50, -50}, {{-40, -50}, {60, -50}, {-50, 55}, {50, 50}},
         {{-40, -50}, {60, -50}, {-50, 55}, {50, 50}}, {4000, 161}},
        {"a corner on the near plane after", {-50, -50}, {{-40, -50}, {60, -50}, {-50, 55}, {50, 50}}, {kHeld},
         {4000, 160}},
        {"a corner behind the camera before", {-50, -50}, {{-40, -50}, {60, -50}, {-50, 55}, {50, 50}}, {kHeld},
         {-20, 4000}},
        {"behind the near plane in both", {-50, -50}, {{-40, -50}, {60, -50}, {-50, 55}, {50, 50}}, {kHeld},
         {100, 100}},
        {"turned, every corner just before the near plane", {-50, -50},
         {{-40, -50}, {60, -50}, {-50, 55}, {50, 50}}, {{-40, -50}, {60, -50}, {-50, 55}, {50, 50}}, {4000, 162},
         {2048, -2896, 2048}},
        {"turned the other way, a corner on the near plane before", {-50, -50},
         {{-40, -50}, {60, -50}, {-50, 55}, {50, 50}}, {kHeld}, {160, 4000}, {-2048, 2896, 2048}},
    };
    for (const auto &c : cases) {
        MotionPair pair;
        std::vector<MotionPoint> from = before;
        from[0] = c.before0;
        const int32_t face = MatchedFace(pair, from, {c.target[0], c.target[1], c.target[2], c.target[3]});
        MotionCapture *sides[2] = {&pair.prev, &pair.cur};
        for (int32_t side = 0; side < 2; side++) {
            CaptureGeometry &g = (*sides[side])->draws[0].geometry;
            // Rotation 3,1 in the low half of register 3, 3,2 in its high
            // half, 3,3 alone in register 4.
            g.control[3] = (int32_t)((uint32_t)(uint16_t)c.turn[1] << 16 | (uint16_t)c.turn[0]);
            g.control[4] = c.turn[2];
            g.control[7] = c.depth[side];
        }
        pair.Prepare();
        float xs[4], ys[4];
        for (int32_t k = 0; k < 4; k++) {
            xs[k] = (float)from[(size_t)k].x;
            ys[k] = (float)from[(size_t)k].y;
        }
        const bool held = c.expected[0].x == kHeld.x && c.expected[0].y == kHeld.y;
        ASSERT_EQ(ClassicMotionFaceCoordinates(face, xs, ys, 4, 1.0f), held ? 0 : 1) << c.name;
        for (int32_t k = 0; k < 4; k++) {
            const MotionPoint want = held ? from[(size_t)k] : c.expected[k];
            EXPECT_NEAR(xs[k], want.x, 1e-3) << c.name << " corner " << k;
            EXPECT_NEAR(ys[k], want.y, 1e-3) << c.name << " corner " << k;
        }
    }
}

TEST_F(ClassicMotionFaceTest, FollowingPacketMovesNoFurtherThanAMatch)
{
    // A packet with no partner of its own following its face moves as a
    // matched one may: at most 160 on either axis between the frames, or
    // not at all. The bound is the packet's own motion, not its face's.
    const std::vector<MotionPoint> square = {{10, 100}, {50, 100}, {10, 140}, {50, 140}};
    const std::vector<MotionPoint> wide = {{0, 0}, {400, 0}, {0, 100}, {400, 100}};
    const struct {
        const char *name;
        std::vector<MotionPoint> face, target, packet;
        bool moves;
    } cases[] = {
        {"160 sideways", square, Shifted(square, 160, 0), square, true},
        {"160 down and back", square, Shifted(square, -160, 160), square, true},
        {"161 sideways", square, Shifted(square, 161, 0), square, false},
        {"across the screen", square, Shifted(square, 250, 0), square, false},
        {"161 up", square, Shifted(square, 0, -161), square, false},
        // A race's rival on the left edge, seen by the camera's pass across
        // the screen: the left corners' x from -1 and -158 to 211 and 166
        // (the first across zero).
        {"a race's rival across the screen",
         {{-1, 168}, {33, 172}, {-158, 177}, {-146, 185}},
         {{211, 159}, {250, 160}, {166, 161}, {208, 163}},
         {{-1, 168}, {33, 172}, {-158, 177}, {-146, 185}},
         false},
        // The face's right side swings 300 out, a piece near its left side
        // moves a few pixels with it.
        {"a piece of a face swinging far", wide, {{0, 0}, {700, 0}, {0, 100}, {700, 100}},
         {{10, 10}, {30, 10}, {10, 30}, {30, 30}}, true},
    };
    for (const auto &c : cases) {
        MotionPair pair;
        const int32_t face = MatchedFace(pair, c.face, c.target);
        const int32_t packet = pair.prev.Packet(face, kMotionGT4, c.packet);
        pair.Prepare();
        EXPECT_EQ(ClassicMotionMatchCount(), 0) << c.name;
        const MotionResult r = MoveFromCaptured(pair.prev, packet, 0.5f);
        EXPECT_EQ(r.moved, c.moves ? 1 : 0) << c.name;
        if (!c.moves) {
            for (int32_t k = 0; k < 4; k++) {
                EXPECT_EQ(r.x[k], (float)c.packet[(size_t)k].x) << c.name << " vertex " << k;
                EXPECT_EQ(r.y[k], (float)c.packet[(size_t)k].y) << c.name << " vertex " << k;
            }
        }
        ClassicMotionStats stats;
        ClassicMotionGetStats(&stats);
        EXPECT_EQ(stats.moving, c.moves ? 1 : 0) << c.name;
    }
    // Halfway, a piece moves half its own way: (10, 10) by 300 x 10 / 400.
    MotionPair pair;
    const int32_t face = MatchedFace(pair, wide, {{0, 0}, {700, 0}, {0, 100}, {700, 100}});
    const int32_t packet = pair.prev.Packet(face, kMotionGT4, {{10, 10}, {30, 10}, {10, 30}, {30, 30}});
    pair.Prepare();
    const MotionResult r = MoveFromCaptured(pair.prev, packet, 0.5f);
    ASSERT_EQ(r.moved, 1);
    EXPECT_NEAR(r.x[0], 13.75f, 1e-3);
    EXPECT_NEAR(r.x[1], 41.25f, 1e-3);
    EXPECT_NEAR(r.y[3], 30.0f, 1e-3);
}

TEST_F(ClassicMotionFaceTest, TerrainFaceDepthIsItsCellsPlace)
{
    // A terrain face's depth is its cell's z under the record's rotation
    // (none here): at 161 the face is followed, at 160 it lies on the near
    // plane.
    const struct {
        int32_t cellDepth;
        int32_t followed;
    } cases[] = {{161, 1}, {160, 0}, {-4000, 0}};
    for (const auto &c : cases) {
        MotionPair pair;
        pair.prev.Terrain(5);
        pair.cur.Terrain(5);
        pair.cur->terrain[0].cells[0].z = c.cellDepth;
        pair.cur.Face(2, 0, 4, Shifted(kSquare, 10, 0));
        const int32_t face = pair.prev.Face(2, 0, 4, kSquare);
        pair.Prepare();
        float xs[1] = {50}, ys[1] = {50};
        EXPECT_EQ(ClassicMotionFaceCoordinates(face, xs, ys, 1, 1.0f), c.followed) << c.cellDepth;
        EXPECT_EQ(xs[0], c.followed ? 60.0f : 50.0f) << c.cellDepth;
    }
}

} // namespace
} // namespace zvtest
