// Which draw of the other capture a draw is: the unambiguous nearest of the
// same model and state within 4,096 units, in both directions.
#include "tests/render/classic_motion_builder.h"

#include <gtest/gtest.h>

namespace zvtest {
namespace {

class ClassicMotionDrawsTest : public testing::Test {
protected:
    void TearDown() override { ClassicMotionReset(); }
};

struct Candidate {
    int32_t model, x, y, z;
};

TEST_F(ClassicMotionDrawsTest, NearestDrawIsUniqueAndNear)
{
    // The draw: model 5 at (1000, 0, 3000). Squared distances worked by
    // hand: m the nearest, n its rival; a rival counts from 4 m + 2.
    const struct {
        const char *name;
        std::vector<Candidate> candidates;
        int32_t expected;
    } cases[] = {
        {"the same place", {{5, 1000, 0, 3000}}, 0},
        {"4,096 away", {{5, 1000 + 4096, 0, 3000}}, 0},
        {"4,097 away", {{5, 1000, 0, 3000 - 4097}}, -1},
        {"another model", {{6, 1000, 0, 3000}, {5, 1010, 0, 3000}}, 1},
        {"rival at 4 m + 1", {{5, 1001, 0, 3000}, {5, 1002, 1, 3000}}, -1},
        {"rival at 4 m + 2", {{5, 1001, 0, 3000}, {5, 1002, 1, 3001}}, 0},
        {"nearest second", {{5, 1000, 40, 3000}, {5, 1000, -10, 3000}}, 1},
        {"two at one distance", {{5, 1000, 10, 3000}, {5, 1000, -10, 3000}}, -1},
        {"4,000 and 6,000 away", {{5, 1000, 0, 7000}, {5, 1000, 0, 9000}}, -1},
        {"2,000 and 6,100 away", {{5, 1000, 0, 5000}, {5, 1000, 0, 9100}}, 0},
        {"none", {}, -1},
    };
    for (const auto &c : cases) {
        MotionCapture a(100), b(101);
        a.Draw(5, 1000, 0, 3000);
        for (const Candidate &d : c.candidates) {
            b.Draw(d.model, d.x, d.y, d.z);
        }
        EXPECT_EQ(ClassicMotionNearestDraw(a.Snapshot(), 0, b.Snapshot()), c.expected) << c.name;
    }
}

TEST_F(ClassicMotionDrawsTest, CandidatesShareModeTableMirrorAndProjection)
{
    const struct {
        const char *name;
        void (*change)(CaptureDraw *);
    } cases[] = {
        {"mode", [](CaptureDraw *d) { d->mode = 1; }},
        {"model table", [](CaptureDraw *d) { d->modelTable += 8; }},
        {"mirror", [](CaptureDraw *d) { d->mirror = 1; }},
        {"table", [](CaptureDraw *d) { d->table = 1; }},
        {"projection", [](CaptureDraw *d) { d->geometry.projection += 1; }},
    };
    for (const auto &c : cases) {
        MotionCapture a(100), b(101);
        a.Draw(5, 1000, 0, 3000);
        b.Draw(5, 1000, 0, 3000);
        b.Draw(5, 1200, 0, 3000);
        c.change(&b->draws[0]);
        EXPECT_EQ(ClassicMotionNearestDraw(a.Snapshot(), 0, b.Snapshot()), 1) << c.name;
    }
}

TEST_F(ClassicMotionDrawsTest, PositionsTurnBackThroughTheCameraRotation)
{
    // Camera b: quarter turn about y (rows (0, 0, -1), (0, 1, 0), (1, 0, 0)
    // in 4.12) at (500, 0, 0). World = R^T T / 16384 + camera: translation
    // (-12000, 0, 2000) gives (2000 / 4 + 500, 0, 12000 / 4) = (1000, 0,
    // 3000). The unturned reading of (4000, 0, 12000) would be that place
    // too; turned it is (3500, 0, -1000).
    MotionCapture a(100), b(101);
    a.Draw(5, 1000, 0, 3000);
    b->cameraMatrix = {};
    b->cameraMatrix.m[0][2] = -4096;
    b->cameraMatrix.m[1][1] = 4096;
    b->cameraMatrix.m[2][0] = 4096;
    b->camera[0] = 500;
    for (const int32_t t : {4000, -12000}) {
        const int32_t draw = b.Draw(5, 0, 0, 0);
        b->draws[draw].geometry.control[5] = t;
        b->draws[draw].geometry.control[7] = t == 4000 ? 12000 : 2000;
    }
    EXPECT_EQ(ClassicMotionNearestDraw(a.Snapshot(), 0, b.Snapshot()), 1);
}

TEST_F(ClassicMotionDrawsTest, OnlyMutualNearestDrawsPair)
{
    // Previous draws at x -3000 and 1000, the current one at 600: both
    // previous draws find it, and it finds the one at 1000.
    MotionPair pair;
    pair.prev.Draw(5, -3000, 0, 0);
    pair.prev.Draw(5, 1000, 0, 0);
    pair.cur.Draw(5, 600, 0, 0);
    const int32_t oneWay = pair.prev.Face(0, 0, 1);
    const int32_t mutual = pair.prev.Face(0, 1, 1);
    const int32_t current = pair.cur.Face(0, 0, 1);
    EXPECT_EQ(ClassicMotionNearestDraw(pair.prev.Snapshot(), 0, pair.cur.Snapshot()), 0);
    EXPECT_EQ(ClassicMotionNearestDraw(pair.prev.Snapshot(), 1, pair.cur.Snapshot()), 0);
    EXPECT_EQ(ClassicMotionNearestDraw(pair.cur.Snapshot(), 0, pair.prev.Snapshot()), 1);
    pair.Prepare();
    // A face's owner in the previous capture is its draw's partner.
    EXPECT_EQ(ClassicMotionFaceKey(pair.prev.Snapshot(), oneWay, 1), 0u);
    EXPECT_NE(ClassicMotionFaceKey(pair.prev.Snapshot(), mutual, 1), 0u);
    EXPECT_EQ(ClassicMotionFaceKey(pair.prev.Snapshot(), mutual, 1),
              ClassicMotionFaceKey(pair.cur.Snapshot(), current, 0));
    ClassicMotionStats stats;
    ClassicMotionGetStats(&stats);
    EXPECT_EQ(stats.faceParents, 1);
}

} // namespace
} // namespace zvtest
