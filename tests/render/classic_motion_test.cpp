// Classic motion over pairs of captures: a matched quad moving by the
// fraction, the gates that keep a pair still, matches refused or held, the
// statistics, and random rigid moves of whole draws.
#include "tests/render/classic_motion_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <math.h>
#include <random>

namespace zvtest {
namespace {

const std::vector<MotionPoint> kQuad = {{10, 20}, {50, 20}, {10, 60}, {50, 60}};

class ClassicMotionTest : public testing::Test {
protected:
    void TearDown() override { ClassicMotionReset(); }

    // One model quad, its draw moved 10 units and its screen points by
    // (12, -8) in the current capture.
    int32_t TranslatedQuad(MotionPair &pair)
    {
        pair.prev.Draw(7, 100, 0, 2000);
        pair.cur.Draw(7, 100, 0, 2010);
        const int32_t face = pair.prev.Face(0, 0, 1);
        pair.cur.Face(0, 0, 1);
        pair.cur.Packet(face, kMotionFT4, Shifted(kQuad, 12, -8));
        return pair.prev.Packet(face, kMotionFT4, kQuad);
    }
};

// The camera moved along one axis, the draws' translations moved back so
// they stay where they were in the world.
void MoveCamera(MotionCapture &capture, int32_t axis, int32_t distance)
{
    capture->camera[axis] += distance;
    for (int32_t i = 0; i < capture->drawCount; i++) {
        capture->draws[i].geometry.control[5 + axis] -= 4 * distance;
    }
}

TEST_F(ClassicMotionTest, MatchedQuadMovesByTheFractionOfItsPartnersDelta)
{
    MotionPair pair;
    const int32_t packet = TranslatedQuad(pair);
    pair.Prepare();
    EXPECT_EQ(ClassicMotionMatchCount(), 1);
    const struct {
        float t, dx, dy;
    } cases[] = {{0.25f, 3, -2}, {0.5f, 6, -4}, {1, 12, -8}, {0, 0, 0}, {-1, 0, 0}, {2, 12, -8}};
    for (const auto &c : cases) {
        const MotionResult r = MoveFromCaptured(pair.prev, packet, c.t);
        EXPECT_EQ(r.moved, 1) << c.t;
        for (int32_t k = 0; k < 4; k++) {
            EXPECT_EQ(r.x[k], (float)kQuad[k].x + c.dx) << "t " << c.t << " vertex " << k;
            EXPECT_EQ(r.y[k], (float)kQuad[k].y + c.dy) << "t " << c.t << " vertex " << k;
        }
    }
    // The replay hands the points with the draw offset added.
    float xs[4] = {110, 150, 110, 150}, ys[4] = {520, 520, 560, 560};
    EXPECT_EQ(ClassicMotionCoordinates(packet, xs, ys, 1.0f), 1);
    EXPECT_EQ(xs[1], 162.0f);
    EXPECT_EQ(ys[3], 552.0f);

    const MotionResult none = MoveFromCaptured(pair.prev, packet, NAN);
    EXPECT_EQ(none.moved, 0);
    EXPECT_EQ(none.x[0], 10.0f);
    EXPECT_EQ(MoveFromCaptured(pair.prev, packet, INFINITY).moved, 0);
    EXPECT_EQ(MoveFromCaptured(pair.prev, -1, 1).moved, 0);
    EXPECT_EQ(MoveFromCaptured(pair.prev, 1, 1).moved, 0);
}

TEST_F(ClassicMotionTest, HeldPacketStaysAsCaptured)
{
    MotionPair pair;
    TranslatedQuad(pair);
    pair.prev.Draw(8, 9000, 0, 2000);
    pair.cur.Draw(8, 9000, 0, 2000);
    const int32_t face = pair.prev.Face(0, 1, 2);
    pair.cur.Face(0, 1, 2);
    const std::vector<MotionPoint> far = {{300, 20}, {340, 20}, {300, 60}, {340, 60}};
    pair.cur.Packet(face, kMotionFT4, Shifted(far, 161, 0));
    const int32_t held = pair.prev.Packet(face, kMotionFT4, far);
    pair.Prepare();
    const MotionResult r = MoveFromCaptured(pair.prev, held, 1);
    EXPECT_EQ(r.moved, 0);
    EXPECT_EQ(r.x[0], 300.0f);
    EXPECT_EQ(ClassicMotionMatchCount(), 1);
}

TEST_F(ClassicMotionTest, ResetForgetsThePair)
{
    MotionPair pair;
    const int32_t packet = TranslatedQuad(pair);
    pair.Prepare();
    ClassicMotionReset();
    EXPECT_EQ(MoveFromCaptured(pair.prev, packet, 1).moved, 0);
    EXPECT_EQ(ClassicMotionMatchCount(), 0);
    // Prepared again for the same captures after a reset.
    ClassicMotionPrepare(pair.prev.Snapshot(), pair.prev.Sources(), pair.cur.Snapshot(), pair.cur.Sources());
    EXPECT_EQ(MoveFromCaptured(pair.prev, packet, 1).moved, 1);
}

TEST_F(ClassicMotionTest, SamePairIsPreparedOnce)
{
    // The captures of a frame pair do not change once published: a second
    // preparation of the same two keeps what the first found.
    MotionPair pair;
    const int32_t packet = TranslatedQuad(pair);
    pair.Prepare();
    pair.cur->packets[0].words[1] += 8; // x of the first vertex
    ClassicMotionPrepare(pair.prev.Snapshot(), pair.prev.Sources(), pair.cur.Snapshot(), pair.cur.Sources());
    EXPECT_EQ(MoveFromCaptured(pair.prev, packet, 1).x[0], 22.0f);
    pair.Prepare();
    EXPECT_EQ(MoveFromCaptured(pair.prev, packet, 1).x[0], 30.0f);
}

TEST_F(ClassicMotionTest, MissingSourcesMoveNothing)
{
    MotionPair pair;
    const int32_t packet = TranslatedQuad(pair);
    ClassicMotionReset();
    ClassicMotionPrepare(pair.prev.Snapshot(), nullptr, pair.cur.Snapshot(), pair.cur.Sources());
    EXPECT_EQ(MoveFromCaptured(pair.prev, packet, 1).moved, 0);
    ClassicMotionPrepare(pair.prev.Snapshot(), pair.prev.Sources(), pair.cur.Snapshot(), nullptr);
    EXPECT_EQ(MoveFromCaptured(pair.prev, packet, 1).moved, 0);
}

TEST_F(ClassicMotionTest, GatesKeepThePairStillAndTheirLimitsMove)
{
    const struct {
        const char *name;
        std::function<void(MotionPair &)> change;
        int32_t moves;
    } cases[] = {
        {"as built", [](MotionPair &) {}, 1},
        {"frame gap 2", [](MotionPair &p) { p.cur->frame = 102; }, 0},
        {"scene change", [](MotionPair &p) { p.cur->scene = 13; }, 0},
        {"timer not rising", [](MotionPair &p) { p.cur->timer = p.prev->timer; }, 0},
        {"mirror differs", [](MotionPair &p) { p.cur->mirror = 1; }, 0},
        {"height differs", [](MotionPair &p) { p.cur->displayHeight = 480; }, 0},
        {"previous packet overflow", [](MotionPair &p) { p.prev->overflow[kCaptureOverflowPackets] = 1; }, 0},
        {"current face overflow", [](MotionPair &p) { p.cur->overflow[kCaptureOverflowFaces] = 1; }, 0},
        {"draw overflow is no gate", [](MotionPair &p) { p.cur->overflow[kCaptureOverflowDraws] = 1; }, 1},
        {"camera moved 8,193", [](MotionPair &p) { MoveCamera(p.cur, 0, 8193); }, 0},
        {"camera moved -8,193", [](MotionPair &p) { MoveCamera(p.cur, 2, -8193); }, 0},
        {"camera moved 8,192", [](MotionPair &p) { MoveCamera(p.cur, 1, 8192); }, 1},
        {"rotation changed 2,049", [](MotionPair &p) { p.cur->cameraMatrix.m[1][0] = 2049; }, 0},
        {"rotation changed -2,049", [](MotionPair &p) { p.cur->cameraMatrix.m[2][2] = 4096 - 2049; }, 0},
        {"rotation changed 2,048", [](MotionPair &p) { p.cur->cameraMatrix.m[1][0] = 2048; }, 1},
    };
    for (const auto &c : cases) {
        MotionPair pair;
        const int32_t packet = TranslatedQuad(pair);
        c.change(pair);
        pair.Prepare();
        EXPECT_EQ(MoveFromCaptured(pair.prev, packet, 1).moved, c.moves) << c.name;
        EXPECT_EQ(ClassicMotionMatchCount(), c.moves) << c.name;
    }
}

TEST_F(ClassicMotionTest, IdenticalCurrentPacketsMatchNothing)
{
    MotionPair pair;
    const int32_t packet = TranslatedQuad(pair);
    pair.cur.Packet(0, kMotionFT4, Shifted(kQuad, 12, -8));
    pair.Prepare();
    EXPECT_EQ(ClassicMotionMatchCount(), 0);
    EXPECT_EQ(MoveFromCaptured(pair.prev, packet, 1).moved, 0);
}

TEST_F(ClassicMotionTest, TwoPreviousPacketsClaimingOneLeaveItContested)
{
    // The claimants lie apart on screen, so no shared vertex holds them
    // together; a third finds the packet contested.
    MotionPair pair;
    const int32_t first = TranslatedQuad(pair);
    const int32_t second = pair.prev.Packet(0, kMotionFT4, Shifted(kQuad, 100, 0));
    const int32_t third = pair.prev.Packet(0, kMotionFT4, Shifted(kQuad, 60, 100));
    pair.Prepare();
    EXPECT_EQ(ClassicMotionMatchCount(), 0);
    for (const int32_t packet : {first, second, third}) {
        EXPECT_EQ(MoveFromCaptured(pair.prev, packet, 1).moved, 0) << packet;
    }
}

TEST_F(ClassicMotionTest, PacketsOfOneFaceMatchByTheirPlaceInItsRun)
{
    // Two pieces of one face, told apart by their offset in the face's run.
    MotionPair pair;
    pair.prev.Draw(7, 100, 0, 2000);
    pair.cur.Draw(7, 100, 0, 2000);
    const int32_t face = pair.prev.Face(0, 0, 1);
    pair.cur.Face(0, 0, 1);
    const std::vector<MotionPoint> right = Shifted(kQuad, 40, 0);
    pair.cur.Packet(face, kMotionF4, Shifted(right, 5, 0), 0, 24, 48);
    pair.cur.Packet(face, kMotionF4, Shifted(kQuad, 5, 0), 0, 0, 48);
    const int32_t left = pair.prev.Packet(face, kMotionF4, kQuad, 0, 0, 48);
    const int32_t other = pair.prev.Packet(face, kMotionF4, right, 0, 24, 48);
    pair.Prepare();
    EXPECT_EQ(ClassicMotionMatchCount(), 2);
    EXPECT_EQ(MoveFromCaptured(pair.prev, left, 1).x[0], 15.0f);
    EXPECT_EQ(MoveFromCaptured(pair.prev, other, 1).x[0], 55.0f);
}

TEST_F(ClassicMotionTest, VertexMovedTooFarHoldsItsNeighboursInTheSameDraw)
{
    // Quads a and b of one draw share an edge; c, of another draw, shares
    // b's right edge on screen. b's last vertex moves 161, the rest 5.
    const std::vector<MotionPoint> a = {{0, 0}, {40, 0}, {0, 40}, {40, 40}};
    const std::vector<MotionPoint> b = Shifted(a, 40, 0);
    const std::vector<MotionPoint> c = Shifted(a, 80, 0);
    MotionPair pair;
    for (MotionCapture *capture : {&pair.prev, &pair.cur}) {
        capture->Draw(1, 0, 0, 1000);
        capture->Draw(2, 9000, 0, 1000);
        capture->Face(0, 0, 1);
        capture->Face(0, 0, 2);
        capture->Face(0, 1, 3);
    }
    std::vector<MotionPoint> bMoved = Shifted(b, 5, 0);
    bMoved[3].x = b[3].x + 161;
    pair.cur.Packet(0, kMotionF4, Shifted(a, 5, 0));
    pair.cur.Packet(1, kMotionF4, bMoved);
    pair.cur.Packet(2, kMotionF4, Shifted(c, 5, 0));
    const int32_t pa = pair.prev.Packet(0, kMotionF4, a);
    const int32_t pb = pair.prev.Packet(1, kMotionF4, b);
    const int32_t pc = pair.prev.Packet(2, kMotionF4, c);
    pair.Prepare();
    EXPECT_EQ(MoveFromCaptured(pair.prev, pb, 1).moved, 0);
    EXPECT_EQ(MoveFromCaptured(pair.prev, pa, 1).moved, 0);
    const MotionResult moved = MoveFromCaptured(pair.prev, pc, 1);
    EXPECT_EQ(moved.moved, 1);
    EXPECT_EQ(moved.x[0], 85.0f);
    EXPECT_EQ(ClassicMotionMatchCount(), 1);

    // Off screen: a point beyond 999 is never matched.
    MotionPair edge;
    edge.prev.Draw(1, 0, 0, 1000);
    edge.cur.Draw(1, 0, 0, 1000);
    edge.prev.Face(0, 0, 1);
    edge.cur.Face(0, 0, 1);
    edge.cur.Packet(0, kMotionF3, {{995, 0}, {1000, 10}, {990, 10}});
    const int32_t off = edge.prev.Packet(0, kMotionF3, {{990, 0}, {995, 10}, {985, 10}});
    edge.Prepare();
    EXPECT_EQ(MoveFromCaptured(edge.prev, off, 1).moved, 0);
}

TEST_F(ClassicMotionTest, SharedVerticesWithDifferentMotionsHoldBoth)
{
    // Two matched quads of one draw share an edge but move apart.
    const std::vector<MotionPoint> a = {{0, 0}, {40, 0}, {0, 40}, {40, 40}};
    const std::vector<MotionPoint> b = Shifted(a, 40, 0);
    MotionPair pair;
    for (MotionCapture *capture : {&pair.prev, &pair.cur}) {
        capture->Draw(1, 0, 0, 1000);
        capture->Face(0, 0, 1);
        capture->Face(0, 0, 2);
    }
    pair.cur.Packet(0, kMotionF4, Shifted(a, 5, 0));
    pair.cur.Packet(1, kMotionF4, Shifted(b, 6, 0));
    const int32_t pa = pair.prev.Packet(0, kMotionF4, a);
    const int32_t pb = pair.prev.Packet(1, kMotionF4, b);
    pair.Prepare();
    EXPECT_EQ(MoveFromCaptured(pair.prev, pa, 1).moved, 0);
    EXPECT_EQ(MoveFromCaptured(pair.prev, pb, 1).moved, 0);
    ClassicMotionStats stats;
    ClassicMotionGetStats(&stats);
    EXPECT_EQ(stats.candidates, 2);
    EXPECT_EQ(ClassicMotionMatchCount(), 0);
}

TEST_F(ClassicMotionTest, StatisticsOfASmallPair)
{
    // Model draw 0: quads a and b matched; c has no partner and its face no
    // points to follow; d is matched but shares a vertex with c. Course
    // draw 1: e matched. Terrain: g follows its face. h has no face; the
    // tile is no polygon.
    const std::vector<MotionPoint> a = {{0, 0}, {20, 0}, {0, 20}, {20, 20}};
    const std::vector<MotionPoint> square = {{0, 0}, {100, 0}, {0, 100}, {100, 100}};
    MotionPair pair;
    for (MotionCapture *capture : {&pair.prev, &pair.cur}) {
        capture->Draw(11, 0, 0, 1000);
        capture->Draw(12, 5000, 0, 1000, 1);
        capture->Terrain(77);
        for (int32_t shape = 1; shape <= 4; shape++) {
            capture->Face(0, 0, shape);
        }
        capture->Face(1, 1, 5);
    }
    pair.prev.Face(2, 0, 6, Shifted(square, 400, 0));
    pair.cur.Face(2, 0, 6, Shifted(square, 404, 0));
    const int32_t moves[] = {4, 0};
    for (int32_t side = 0; side < 2; side++) {
        MotionCapture &capture = side == 0 ? pair.cur : pair.prev;
        const int32_t dx = moves[side];
        capture.Packet(0, kMotionF4, Shifted(a, dx, 0));
        capture.Packet(1, kMotionF4, Shifted(a, 100 + dx, 0));
        if (side == 1) {
            capture.Packet(2, kMotionF4, Shifted(a, 200, 0));
        }
        capture.Packet(3, kMotionF4, Shifted(a, 220 + dx, 0));
        capture.Packet(4, kMotionFT3, Shifted(a, 300 + dx, 0));
    }
    pair.prev.Packet(5, kMotionF3, {{420, 20}, {460, 20}, {420, 60}});
    pair.prev.Packet(-1, kMotionG3, {{600, 0}, {620, 0}, {600, 20}});
    const int32_t tile = pair.prev.Packet(-1, kMotionF3, {{700, 0}, {720, 0}, {700, 20}});
    pair.prev->packets[tile].words[0] = 0x60u << 24;
    pair.Prepare();
    ClassicMotionStats s;
    ClassicMotionGetStats(&s);
    EXPECT_EQ(s.polygons, 7);
    EXPECT_EQ(s.candidates, 4);
    EXPECT_EQ(s.moving, 4);
    EXPECT_EQ(s.coursePolygons, 2);
    EXPECT_EQ(s.courseMoving, 2);
    EXPECT_EQ(s.faceParents, 6);
    EXPECT_EQ(ClassicMotionMatchCount(), 3);
}

TEST_F(ClassicMotionTest, InterleavedDrawsMoveAsWhenTogether)
{
    // The GPU draws in depth order, so the packets (and here the faces) of
    // different draws come mixed in a capture, differently in each frame.
    // Three draws of 2 x 2 quads sharing vertices: draw 0 moves (5, -3),
    // draw 1 moves (-7, 2) but one of its vertices jumps 161, draw 2 sits
    // on draw 0's screen spot and moves (5, -3) too.
    const int32_t kDraws = 3, kQuads = 4;
    const MotionPoint kMove[kDraws] = {{5, -3}, {-7, 2}, {5, -3}};
    const MotionPoint kBase[kDraws] = {{-100, -50}, {200, 100}, {-100, -50}};
    MotionPair pair;
    for (MotionCapture *capture : {&pair.prev, &pair.cur}) {
        for (int32_t d = 0; d < kDraws; d++) {
            capture->Draw(d, d * 20000, 0, 3000);
        }
    }
    // Faces by quad, then draw, the other way round in the current capture:
    // each draw's faces in several runs.
    int32_t faces[kDraws][kQuads], curFaces[kDraws][kQuads];
    for (int32_t q = 0; q < kQuads; q++) {
        for (int32_t d = 0; d < kDraws; d++) {
            faces[d][q] = pair.prev.Face(0, d, d * 8 + q);
        }
    }
    for (int32_t n = kDraws * kQuads - 1; n >= 0; n--) {
        const int32_t d = n % kDraws, q = n / kDraws % kQuads;
        curFaces[d][q] = pair.cur.Face(0, d, d * 8 + q);
    }
    auto quad = [&](int32_t d, int32_t q) {
        const MotionPoint c = {kBase[d].x + q % 2 * 30, kBase[d].y + q / 2 * 30};
        return std::vector<MotionPoint>{c, {c.x + 30, c.y}, {c.x, c.y + 30}, {c.x + 30, c.y + 30}};
    };
    const int32_t prevOrder[][2] = {{0, 0}, {1, 3}, {2, 1}, {0, 1}, {1, 0}, {2, 3}, {0, 3},
                                    {1, 1}, {2, 0}, {0, 2}, {1, 2}, {2, 2}};
    std::vector<int32_t> prevDraw;
    for (const auto &[d, q] : prevOrder) {
        pair.prev.Packet(faces[d][q], kMotionGT4, quad(d, q));
        prevDraw.push_back(d);
    }
    for (int32_t n = 11; n >= 0; n--) {
        const int32_t d = prevOrder[(n * 5) % 12][0], q = prevOrder[(n * 5) % 12][1];
        std::vector<MotionPoint> moved = Shifted(quad(d, q), kMove[d].x, kMove[d].y);
        if (d == 1 && q == 3) {
            moved[3].x += 161 - kMove[d].x;
        }
        pair.cur.Packet(curFaces[d][q], kMotionGT4, moved);
    }
    pair.Prepare();
    for (int32_t i = 0; i < pair.prev->packetCount; i++) {
        const int32_t d = prevDraw[(size_t)i];
        const MotionResult r = MoveFromCaptured(pair.prev, i, 1);
        EXPECT_EQ(r.moved, d != 1) << "packet " << i;
        for (int32_t k = 0; k < 4 && r.moved; k++) {
            EXPECT_EQ(r.x[k], (float)(pair.prev.Points(i)[(size_t)k].x + kMove[d].x)) << "packet " << i;
            EXPECT_EQ(r.y[k], (float)(pair.prev.Points(i)[(size_t)k].y + kMove[d].y)) << "packet " << i;
        }
    }
    EXPECT_EQ(ClassicMotionMatchCount(), 8);
    ClassicMotionStats stats;
    ClassicMotionGetStats(&stats);
    EXPECT_EQ(stats.faceParents, 12);
    EXPECT_EQ(stats.candidates, 11);
}

TEST_F(ClassicMotionTest, RigidlyMovedDrawsLandOnTheirPartners)
{
    // Draws of a 3 x 2 grid of quads sharing vertices, each draw moved in
    // the world and on screen as one; a draw moved over 160 on screen is
    // held whole.
    std::mt19937 random(77);
    for (int32_t round = 0; round < 8; round++) {
        MotionPair pair;
        std::vector<int32_t> stays;
        const int32_t draws = 1 + (int32_t)(random() % 40);
        for (int32_t d = 0; d < draws; d++) {
            const int32_t x = d * 20000 + (int32_t)(random() % 1000);
            pair.prev.Draw(d, x, 0, 3000);
            pair.cur.Draw(d, x + (int32_t)(random() % 200) - 100, 0, 3000 + (int32_t)(random() % 50));
            const int32_t dx = (int32_t)(random() % 341) - 170;
            const int32_t dy = (int32_t)(random() % 341) - 170;
            const MotionPoint base = {(int32_t)(random() % 1200) - 600, (int32_t)(random() % 1200) - 600};
            for (int32_t q = 0; q < 6; q++) {
                const int32_t shape = d * 8 + q;
                const int32_t face = pair.prev.Face(0, d, shape);
                pair.cur.Face(0, d, shape);
                const MotionPoint corner = {base.x + (q % 3) * 30, base.y + (q / 3) * 30};
                const std::vector<MotionPoint> quad = {
                    corner, {corner.x + 30, corner.y}, {corner.x, corner.y + 30}, {corner.x + 30, corner.y + 30}};
                pair.cur.Packet(face, kMotionGT4, Shifted(quad, dx, dy));
                pair.prev.Packet(face, kMotionGT4, quad);
                stays.push_back(abs(dx) > 160 || abs(dy) > 160);
            }
        }
        pair.Prepare();
        for (int32_t i = 0; i < pair.prev->packetCount; i++) {
            const MotionResult end = MoveFromCaptured(pair.prev, i, 1);
            EXPECT_EQ(end.moved, !stays[(size_t)i]) << "round " << round << " packet " << i;
            if (end.moved) {
                for (int32_t k = 0; k < 4; k++) {
                    EXPECT_EQ(end.x[k], (float)pair.cur.Points(i)[(size_t)k].x);
                    EXPECT_EQ(end.y[k], (float)pair.cur.Points(i)[(size_t)k].y);
                }
            }
            const MotionResult start = MoveFromCaptured(pair.prev, i, 0);
            for (int32_t k = 0; k < 4; k++) {
                EXPECT_EQ(start.x[k], (float)pair.prev.Points(i)[(size_t)k].x);
                EXPECT_EQ(start.y[k], (float)pair.prev.Points(i)[(size_t)k].y);
            }
        }
    }
}

} // namespace
} // namespace zvtest
