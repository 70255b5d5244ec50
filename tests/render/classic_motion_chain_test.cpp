// Consecutive pairs prepared one after another, as the game prepares them
// (a capture is the current one of a pair, then the previous one of the
// next), answer exactly as each pair prepared from nothing: what is kept of
// a capture serves only while it stands for the same capture, frame and
// sources.
#include "tests/render/classic_motion_builder.h"

#include <gtest/gtest.h>

#include <random>

namespace zvtest {
namespace {

constexpr int32_t kDraws = 10;
constexpr int32_t kQuads = 6; // a 3 x 2 grid sharing vertices
constexpr int32_t kQuadSize = 30;

std::vector<MotionPoint> Square(MotionPoint corner, int32_t size)
{
    return {corner, {corner.x + size, corner.y}, {corner.x, corner.y + size}, {corner.x + size, corner.y + size}};
}

// The capture of a frame: model draws drifting in the world, each a grid of
// quads moving on screen at the draw's own speed (some too fast to move,
// some leaving the screen); a draw missing every seventh frame; faces
// culled at random, so a draw's faces are not always in the same places;
// one face's packet only in even frames (it follows its face otherwise);
// a packet doubled now and then; draws captured alike in every frame; a
// course-model draw and terrain faces.
void Fill(MotionCapture &c, uint32_t frame)
{
    std::mt19937 layout(77);    // the same in every frame
    std::mt19937 random(frame); // this frame's culling
    const int32_t n = (int32_t)frame - 100;
    for (int32_t d = 0; d < kDraws; d++) {
        const int32_t drift = (int32_t)(layout() % 60);
        const MotionPoint speed = {(int32_t)(layout() % 400) - 200, (int32_t)(layout() % 60) - 30};
        const MotionPoint base = {(int32_t)(layout() % 600) - 300, (int32_t)(layout() % 600) - 300};
        if ((frame + (uint32_t)d) % 7 == 0) {
            continue;
        }
        const uint8_t mode = d == kDraws - 1 ? 1 : 0;
        const int32_t draw = c.Draw(d % 4, d * 20000 + drift * n, 0, 3000, mode);
        for (int32_t q = 0; q < kQuads; q++) {
            if (random() % 8 == 0) {
                continue;
            }
            const MotionPoint corner = {base.x + speed.x * n + q % 3 * kQuadSize,
                                        base.y + speed.y * n + q / 3 * kQuadSize};
            const std::vector<MotionPoint> quad = Square(corner, kQuadSize);
            const int32_t face = c.Face(mode, draw, d * 8 + q, quad);
            if (q == 5 && frame % 2 == 1) {
                continue;
            }
            c.Packet(face, kMotionGT4, quad);
            if (q == 4 && random() % 3 == 0) {
                c.Packet(face, kMotionGT4, quad);
            }
        }
    }
    // Two draws captured whole in every frame, so their faces and packets
    // are the same place by place from pair to pair, one with a packet
    // doubled in every frame (its group's keys are shared).
    for (int32_t s = 0; s < 2; s++) {
        const int32_t draw = c.Draw(4 + s, 300000 + s * 20000 + 5 * n, 0, 3000);
        for (int32_t q = 0; q < kQuads; q++) {
            const std::vector<MotionPoint> quad =
                Square({-100 + s * 200 + 6 * n + q % 3 * kQuadSize, 100 - 2 * n + q / 3 * kQuadSize}, kQuadSize);
            const int32_t face = c.Face(0, draw, 100 + s * 8 + q, quad);
            c.Packet(face, kMotionGT4, quad);
            if (s == 1 && q == 2) {
                c.Packet(face, kMotionGT4, quad);
            }
        }
    }
    const int32_t terrain = c.Terrain(40);
    for (int32_t t = 0; t < 4; t++) {
        const std::vector<MotionPoint> square = Square({-500 + t * 50 + 7 * n, 300 - 3 * n}, 40);
        const int32_t face = c.Face(2, terrain, 90 + t, square);
        c.Packet(face, kMotionFT3, {square[0], square[1], square[2]}, 1);
    }
}

struct Answers {
    int32_t matches;
    ClassicMotionStats stats;
    std::vector<MotionResult> half, whole; // every previous packet at t 0.5 and 1
};

Answers Ask(const MotionCapture &prev)
{
    Answers a;
    a.matches = ClassicMotionMatchCount();
    ClassicMotionGetStats(&a.stats);
    for (int32_t i = 0; i < prev.Snapshot()->packetCount; i++) {
        a.half.push_back(MoveFromCaptured(prev, i, 0.5f));
        a.whole.push_back(MoveFromCaptured(prev, i, 1.0f));
    }
    return a;
}

// A(100), B(101), C(102); then B's buffer rewritten as frame 103; then 103
// paired with D(104) through another source table whose offsets all
// differ, so none of its packets has the keys it had with its own.
std::vector<Answers> RunChain(int32_t cold)
{
    MotionCapture a(100), b(101), c(102), d(104);
    Fill(a, 100);
    Fill(b, 101);
    Fill(c, 102);
    Fill(d, 104);
    std::vector<Answers> out;
    const auto prepare = [&](const MotionCapture &prev, const CaptureClassicSource *prevSources,
                             const MotionCapture &cur) {
        if (cold) {
            ClassicMotionReset();
        }
        ClassicMotionPrepare(prev.Snapshot(), prevSources, cur.Snapshot(), cur.Sources());
        out.push_back(Ask(prev));
    };
    ClassicMotionReset();
    prepare(a, a.Sources(), b);
    prepare(b, b.Sources(), c);
    b.Rewrite(103);
    Fill(b, 103);
    prepare(c, c.Sources(), b);
    std::vector<CaptureClassicSource> moved(b.Sources(), b.Sources() + kCaptureMaxPackets);
    for (CaptureClassicSource &source : moved) {
        source.offset += 4;
    }
    prepare(b, moved.data(), d);
    return out;
}

void ExpectSame(const MotionResult &warm, const MotionResult &cold, size_t pair, size_t packet)
{
    EXPECT_EQ(warm.moved, cold.moved) << "pair " << pair << " packet " << packet;
    for (int32_t k = 0; k < 4; k++) {
        EXPECT_EQ(warm.x[k], cold.x[k]) << "pair " << pair << " packet " << packet << " vertex " << k;
        EXPECT_EQ(warm.y[k], cold.y[k]) << "pair " << pair << " packet " << packet << " vertex " << k;
    }
}

TEST(ClassicMotionChainTest, ConsecutivePairsAnswerAsPairsPreparedFromNothing)
{
    const std::vector<Answers> warm = RunChain(0);
    const std::vector<Answers> cold = RunChain(1);
    ClassicMotionReset();
    ASSERT_EQ(warm.size(), 4u);
    ASSERT_EQ(cold.size(), warm.size());
    for (size_t p = 0; p < warm.size(); p++) {
        const ClassicMotionStats &w = warm[p].stats, &c = cold[p].stats;
        EXPECT_EQ(warm[p].matches, cold[p].matches) << "pair " << p;
        EXPECT_EQ(w.polygons, c.polygons) << "pair " << p;
        EXPECT_EQ(w.candidates, c.candidates) << "pair " << p;
        EXPECT_EQ(w.moving, c.moving) << "pair " << p;
        EXPECT_EQ(w.coursePolygons, c.coursePolygons) << "pair " << p;
        EXPECT_EQ(w.courseMoving, c.courseMoving) << "pair " << p;
        EXPECT_EQ(w.faceParents, c.faceParents) << "pair " << p;
        ASSERT_EQ(warm[p].half.size(), cold[p].half.size());
        int32_t moved = 0;
        for (size_t i = 0; i < warm[p].half.size(); i++) {
            ExpectSame(warm[p].half[i], cold[p].half[i], p, i);
            ExpectSame(warm[p].whole[i], cold[p].whole[i], p, i);
            moved += cold[p].whole[i].moved;
        }
        // Every pair has packets that move and packets that stay, so the
        // comparison covers both.
        EXPECT_GT(moved, 0) << "pair " << p;
        EXPECT_LT(moved, (int32_t)cold[p].whole.size()) << "pair " << p;
        EXPECT_GT(w.faceParents, 0) << "pair " << p;
    }
    // With its packets' keys changed, the last pair matches no packet; its
    // packets can only follow their faces.
    EXPECT_GT(cold[2].matches, 0);
    EXPECT_EQ(cold[3].matches, 0);
    EXPECT_GT(cold[3].stats.moving, 0);
}

} // namespace
} // namespace zvtest
