// Blends between two logic frames: angles, placements and cameras with
// their sky grid, against values worked by hand.
#include "render/render_interpolate.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

const float kNan = NAN;

RenderTransform Placement(float x, float yaw)
{
    RenderTransform t;
    memset(&t, 0, sizeof(t));
    t.position = {x, 2.0f * x, -x};
    t.eulerDegrees = {0.0f, yaw, 0.0f};
    t.scale = {1.0f, 1.0f, 1.0f};
    return t;
}

RenderTransform Turned(float degreesAboutY, float sign)
{
    RenderTransform t = Placement(0.0f, 0.0f);
    const double half = degreesAboutY * M_PI / 360.0;
    t.hasQuaternion = 1;
    t.quaternion[1] = sign * (float)sin(half);
    t.quaternion[3] = sign * (float)cos(half);
    return t;
}

TEST(RenderInterpolate, AnglesAndFractions)
{
    struct Case {
        const char *name;
        float from, to, fraction, expected;
    } cases[] = {
        {"350 to 10 halfway, not reduced", 350.0f, 10.0f, 0.5f, 360.0f},
        {"10 to 350 halfway", 10.0f, 350.0f, 0.5f, 0.0f},
        {"0 to 180 takes +180", 0.0f, 180.0f, 0.5f, 90.0f},
        {"720 to 30 a quarter", 720.0f, 30.0f, 0.25f, 727.5f},
        {"from NaN", kNan, 10.0f, 0.5f, 0.0f},
        {"to infinity", 10.0f, INFINITY, 0.5f, 0.0f},
        {"fraction -1 counts as 0", 20.0f, 60.0f, -1.0f, 20.0f},
        {"fraction NaN counts as 0", 20.0f, 60.0f, kNan, 20.0f},
        {"fraction infinity counts as 0", 20.0f, 60.0f, INFINITY, 20.0f},
        {"fraction 2 counts as 1", 20.0f, 60.0f, 2.0f, 60.0f},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(RenderLerpAngleDegrees(c.from, c.to, c.fraction), c.expected) << c.name;
    }
}

TEST(RenderInterpolate, Transforms)
{
    RenderTransform out;
    const RenderTransform a = Placement(10.0f, 350.0f), b = Placement(30.0f, 10.0f);
    RenderInterpolateTransform(&a, &b, &out, 0.5f);
    EXPECT_FLOAT_EQ(out.position.x, 20.0f);
    EXPECT_FLOAT_EQ(out.position.y, 40.0f);
    EXPECT_FLOAT_EQ(out.eulerDegrees.y, 360.0f);
    EXPECT_EQ(out.hasQuaternion, 0);

    // 60 and 100 degrees about y, the second given as -q: the blend is the
    // 80-degree turn, unit length, not a flip through the far side.
    const RenderTransform q60 = Turned(60.0f, 1.0f), q100 = Turned(100.0f, -1.0f);
    RenderInterpolateTransform(&q60, &q100, &out, 0.5f);
    ASSERT_EQ(out.hasQuaternion, 1);
    const float sign = out.quaternion[3] < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * out.quaternion[1], sin(40.0 * M_PI / 180.0), 1e-6);
    EXPECT_NEAR(sign * out.quaternion[3], cos(40.0 * M_PI / 180.0), 1e-6);
    EXPECT_FLOAT_EQ(sign, 1.0f) << "keeps the side of from";
    double length = 0.0;
    for (float q : out.quaternion) {
        length += (double)q * q;
    }
    EXPECT_NEAR(length, 1.0, 1e-6);

    // A quaternion on one side only: none blended, to's copied.
    RenderInterpolateTransform(&a, &q100, &out, 0.5f);
    EXPECT_EQ(out.hasQuaternion, 0);
    EXPECT_EQ(memcmp(out.quaternion, q100.quaternion, sizeof(out.quaternion)), 0);

    memset(&out, 0x5A, sizeof(out));
    RenderInterpolateTransform(nullptr, &b, &out, 0.5f);
    const RenderTransform zero = {};
    EXPECT_EQ(memcmp(&out, &zero, sizeof(out)), 0) << "a missing end zeroes the result";
}

RenderCamera SkyCamera(float column, float anchor0X, float acrossX)
{
    RenderCamera c;
    memset(&c, 0, sizeof(c));
    c.transform = Placement(0.0f, 0.0f);
    c.fovDegrees = 60.0f;
    c.skyAssetId = 40;
    c.skyRow = 1;
    c.hasPanorama = 1;
    c.panorama.entry[3] = 5;
    // anchor0X, anchor0Y, anchor1X, acrossX, acrossY, column, downX, downY, anchor1Y
    const float grid[9] = {anchor0X, 200.0f, anchor0X + 8.0f, acrossX, 4.0f, column, 16.0f, 32.0f, 300.0f};
    memcpy(c.skyGrid, grid, sizeof(grid));
    return c;
}

TEST(RenderInterpolate, CameraSkyColumnWrapsForward)
{
    // Column 31 to 1 goes forward through 32: 31.5 at a quarter.
    const RenderCamera from = SkyCamera(31.0f, 100.0f, 10.0f), to = SkyCamera(1.0f, 130.0f, 10.0f);
    RenderCamera out;
    RenderInterpolateCamera(&from, &to, &out, 0.25f);
    EXPECT_FLOAT_EQ(out.skyGrid[5], 31.5f);

    // With the same step the anchors move straight from 100 to 130 (as if the
    // column had gone 31 to 33): 100 - 10 x 31 = -210 and 130 - 10 x 33 =
    // -200 blend, and the blended column puts the step back.
    struct Case {
        float fraction, anchor0X;
    } cases[] = {{0.0f, 100.0f}, {0.25f, 107.5f}, {0.5f, 115.0f}, {1.0f, 130.0f}};
    for (const Case &c : cases) {
        RenderInterpolateCamera(&from, &to, &out, c.fraction);
        EXPECT_FLOAT_EQ(out.skyGrid[0], c.anchor0X) << c.fraction;
        EXPECT_FLOAT_EQ(out.skyGrid[2], c.anchor0X + 8.0f) << c.fraction;
    }
    // A step 10 to 20 at one half: (-210 + (130 - 20 x 33)) / 2 = -370,
    // plus column 32 x step 15 = 110.
    const RenderCamera wider = SkyCamera(1.0f, 130.0f, 20.0f);
    RenderInterpolateCamera(&from, &wider, &out, 0.5f);
    EXPECT_FLOAT_EQ(out.skyGrid[0], 110.0f);
    EXPECT_FLOAT_EQ(out.skyGrid[3], 15.0f);
    // A word whose step did not change stays put; a word without a column.
    EXPECT_FLOAT_EQ(out.skyGrid[8], 300.0f);
    EXPECT_FLOAT_EQ(out.skyGrid[6], 16.0f);
}

TEST(RenderInterpolate, CameraChangedSkyTakesTheNewGrid)
{
    const RenderCamera from = SkyCamera(31.0f, 100.0f, 10.0f);
    struct Case {
        const char *name;
        void (*change)(RenderCamera *);
    } cases[] = {
        {"sky asset", [](RenderCamera *c) { c->skyAssetId = 41; }},
        {"sky row", [](RenderCamera *c) { c->skyRow = 2; }},
        {"panorama flag", [](RenderCamera *c) { c->hasPanorama = 0; }},
        {"panorama byte", [](RenderCamera *c) { c->panorama.entry[15] = 1; }},
    };
    for (const Case &c : cases) {
        RenderCamera to = SkyCamera(1.0f, 130.0f, 10.0f);
        c.change(&to);
        to.cockpitView = 1;
        to.fovDegrees = 80.0f;
        RenderCamera out;
        RenderInterpolateCamera(&from, &to, &out, 0.25f);
        EXPECT_EQ(memcmp(out.skyGrid, to.skyGrid, sizeof(out.skyGrid)), 0) << c.name;
        EXPECT_EQ(out.skyAssetId, to.skyAssetId) << c.name;
        EXPECT_EQ(memcmp(&out.panorama, &to.panorama, sizeof(out.panorama)), 0) << c.name;
        EXPECT_EQ(out.cockpitView, 1) << c.name;
        EXPECT_FLOAT_EQ(out.fovDegrees, 65.0f) << c.name;
    }
}

} // namespace
