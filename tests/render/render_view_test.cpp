// View space, perspective, projection, sphere culling and fog, against
// values worked by hand.
#include "render/render_view.h"

#include <gtest/gtest.h>

#include <math.h>
#include <random>
#include <string.h>

namespace {

// Builds a camera whose every byte starts at zero, so hasQuaternion and both fog distances are 0
// and the Euler angles decide the turn. Fov 90, near 1 and far 100 are the values the hand-worked
// cases rely on: fov 90 makes 1 / tan 45 = 1, so sy is 1.
RenderCamera Camera(RenderVec3 position, RenderVec3 euler)
{
    RenderCamera camera;
    memset(&camera, 0, sizeof(camera));
    camera.transform.position = position;
    camera.transform.eulerDegrees = euler;
    camera.transform.scale = {1, 1, 1};
    camera.fovDegrees = 90.0f;
    camera.near = 1.0f;
    camera.far = 100.0f;
    return camera;
}

// Starts from zero Euler angles and switches to the quaternion, stored x, y, z, w with w last: (0,
// h, 0, h) with h = sin 45 = cos 45 is a 90 degree yaw.
RenderCamera QuaternionCamera(RenderVec3 position, float x, float y, float z, float w)
{
    RenderCamera camera = Camera(position, {0, 0, 0});
    camera.transform.hasQuaternion = 1;
    const float q[4] = {x, y, z, w};
    memcpy(camera.transform.quaternion, q, sizeof(q));
    return camera;
}

// Checks each component on its own and attaches the case name to every failure.
void ExpectNear(const RenderVec3 &got, const RenderVec3 &want, float tolerance, const char *name)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << name;
    EXPECT_NEAR(got.y, want.y, tolerance) << name;
    EXPECT_NEAR(got.z, want.z, tolerance) << name;
}

TEST(RenderView, WorldToViewByHand)
{
    const float h = sqrtf(0.5f);
    // The "not unit" case, scaled by 3, gives the same result as the unit one, so the quaternion
    // is normalised before use. A zero-length or NaN quaternion falls back to translation only:
    // (2, 3, 4) - (1, 1, 1) = (1, 2, 3).
    struct Case {
        const char *name;
        RenderCamera camera;
        RenderVec3 point, view;
    } cases[] = {
        {"unrotated, straight ahead", Camera({10, 20, 30}, {0, 0, 0}), {10, 20, 20}, {0, 0, -10}},
        // Ry(90) turns the forward axis -z to -x; what was ahead is now right.
        {"yaw 90, ahead", Camera({0, 0, 0}, {0, 90, 0}), {-10, 0, 0}, {0, 0, -10}},
        {"yaw 90, old ahead", Camera({0, 0, 0}, {0, 90, 0}), {0, 0, -10}, {10, 0, 0}},
        // Rx(90) turns -z to +y: the camera looks up.
        {"pitch 90, ahead", Camera({0, 0, 0}, {90, 0, 0}), {0, 10, 0}, {0, 0, -10}},
        // Rz(90) Ry(90): forward -z to -x to -y; up +y to -x.
        {"yaw and roll 90", Camera({0, 0, 0}, {0, 90, 90}), {-5, -10, 0}, {0, 5, -10}},
        {"quaternion yaw 90", QuaternionCamera({0, 0, 0}, 0, h, 0, h), {-10, 0, 0}, {0, 0, -10}},
        {"quaternion not unit", QuaternionCamera({0, 0, 0}, 0, 3 * h, 0, 3 * h), {-10, 0, 0}, {0, 0, -10}},
        {"quaternion of zero length", QuaternionCamera({1, 1, 1}, 0, 0, 0, 0), {2, 3, 4}, {1, 2, 3}},
        {"quaternion of nan", QuaternionCamera({1, 1, 1}, NAN, 0, 0, 1), {2, 3, 4}, {1, 2, 3}},
    };
    // Each case goes through both the direct transform and the prepared one. Both must match the
    // hand value to 1e-5.
    for (const Case &c : cases) {
        // Outputs start at 9 so that an output left unwritten fails the check.
        RenderVec3 view = {9, 9, 9}, prepared = {9, 9, 9};
        RenderWorldToView(&c.camera, &c.point, &view);
        ExpectNear(view, c.view, 1e-5f, c.name);
        RenderPreparedView p;
        RenderPrepareView(&p, &c.camera, 1.0f);
        RenderWorldToViewPrepared(&p, &c.point, &prepared);
        ExpectNear(prepared, c.view, 1e-5f, c.name);
    }

    // Without a camera the direct transform writes zeros. Preparing with a null camera gives mode
    // kRenderViewNone, and the prepared transform then also writes zeros, checked with a tolerance
    // of 0.
    const RenderVec3 point = {1, 2, 3};
    RenderVec3 view = {9, 9, 9};
    RenderWorldToView(nullptr, &point, &view);
    ExpectNear(view, {0, 0, 0}, 0, "no camera");
    RenderPreparedView none;
    RenderPrepareView(&none, nullptr, 1.0f);
    EXPECT_EQ(none.mode, kRenderViewNone);
    view = {9, 9, 9};
    RenderWorldToViewPrepared(&none, &point, &view);
    ExpectNear(view, {0, 0, 0}, 0, "prepared without a camera");
}

// Hamilton product a b.
void QuaternionMultiply(const double a[4], const double b[4], double out[4])
{
    // Components are in x, y, z, w order, the camera's layout. out must not alias a or b, because
    // out[0] is written before a[0] and b[0] are read again.
    out[0] = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    out[1] = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    out[2] = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    out[3] = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
}

// The prepared forms agree with the direct transform, and the Euler angles
// with the quaternion qz qy qx of the same turns.
TEST(RenderView, PreparedEulerAndQuaternionAgree)
{
    // A fixed seed makes the 200 cases the same on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f), place(-5000.0f, 5000.0f);
    for (int32_t i = 0; i < 200; i++) {
        const RenderVec3 at = {place(random), place(random), place(random)};
        const RenderVec3 euler = {angle(random), angle(random), angle(random)};
        // Degrees times pi / 360 gives the half angle in radians, as a quaternion for a turn t
        // about an axis is (axis sin t/2, cos t/2). For example, 90 degrees gives 0.785 and sin =
        // cos = 0.7071.
        const double r = 3.14159265358979323846 / 360.0;
        const double qx[4] = {sin(euler.x * r), 0, 0, cos(euler.x * r)}, qy[4] = {0, sin(euler.y * r), 0, cos(euler.y * r)},
                     qz[4] = {0, 0, sin(euler.z * r), cos(euler.z * r)};
        double zy[4], q[4];
        // Since v turns as q v q*, the product qz qy qx applies the x turn first, then y, then z.
        // This is the order the Euler form is expected to follow.
        QuaternionMultiply(qz, qy, zy);
        QuaternionMultiply(zy, qx, q);
        // The third camera has a zero-length quaternion, so it must not rotate at all. That is
        // checked against the plain difference below.
        const RenderCamera cameras[3] = {Camera(at, euler),
                                         QuaternionCamera(at, (float)q[0], (float)q[1], (float)q[2], (float)q[3]),
                                         QuaternionCamera(at, 0, 0, 0, 0)};
        const RenderVec3 point = {place(random), place(random), place(random)};
        RenderVec3 views[3];
        for (int32_t k = 0; k < 3; k++) {
            RenderPreparedView prepared;
            RenderPrepareView(&prepared, &cameras[k], 1.5f);
            RenderVec3 direct;
            RenderWorldToView(&cameras[k], &point, &direct);
            RenderWorldToViewPrepared(&prepared, &point, &views[k]);
            // memcmp asks for bit-for-bit equality rather than nearness. The prepared path must do
            // the same float arithmetic as the direct one for every mode.
            EXPECT_EQ(memcmp(&direct, &views[k], sizeof(direct)), 0) << "mode " << prepared.mode;
        }
        // The tolerance is 0.05 because the quaternion is rounded to float and offsets reach about
        // 17,000 units: up to 10,000 per axis, times sqrt 3.
        ExpectNear(views[1], views[0], 0.05f, "quaternion against angles");
        ExpectNear(views[2], {point.x - at.x, point.y - at.y, point.z - at.z}, 1e-3f, "unrotated");
    }
}

TEST(RenderView, PerspectiveScalesAndDepthTerms)
{
    RenderCamera camera = Camera({0, 0, 0}, {0, 0, 0});
    float sx = -1, sy = -1;
    // With fov 90 and aspect 2, sy = 1 / tan 45 = 1 and sx = sy / aspect = 0.5. Success returns 1.
    ASSERT_EQ(RenderPerspectiveScales(&camera, &sx, &sy, 2.0f), 1);
    EXPECT_FLOAT_EQ(sy, 1.0f);
    EXPECT_FLOAT_EQ(sx, 0.5f);
    camera.fovDegrees = 60.0f;
    ASSERT_EQ(RenderPerspectiveScales(&camera, &sx, &sy, 1.0f), 1);
    // With fov 60, sy = 1 / tan 30 = sqrt 3.
    EXPECT_FLOAT_EQ(sy, sqrtf(3.0f));

    // Each refused case must return 0 and zero both outputs. Aspect 1e38 makes sx = 1e-38, below
    // the smallest normal float of 1.18e-38. A fov of 1e-37 degrees makes sy about 1.1e39, above
    // the float maximum of 3.4e38.
    struct Refused {
        const char *name;
        float fov, aspect;
    } refused[] = {{"fov 0", 0, 1},       {"fov 180", 180, 1},  {"fov nan", NAN, 1}, {"fov -30", -30, 1},
                   {"aspect 0", 90, 0},   {"aspect nan", 90, NAN}, {"aspect -1", 90, -1},
                   {"sx below the smallest float", 90, 1e38f}, {"sy above the largest float", 1e-37f, 1}};
    for (const Refused &r : refused) {
        camera.fovDegrees = r.fov;
        // Both outputs start at -1 so the zeroing can be seen.
        sx = sy = -1;
        EXPECT_EQ(RenderPerspectiveScales(&camera, &sx, &sy, r.aspect), 0) << r.name;
        EXPECT_EQ(sx, 0.0f) << r.name;
        EXPECT_EQ(sy, 0.0f) << r.name;
    }

    camera = Camera({0, 0, 0}, {0, 0, 0});
    float a = 0, b = 0;
    // a = far / (far - near) = 100 / 99 and b = -far near / (far - near) = -100 / 99. At view
    // distance d the depth is a + b / d, which gives 0 at d = 1 and 1 at d = 100.
    ASSERT_EQ(RenderPerspectiveDepthTerms(&camera, &a, &b), 1);
    EXPECT_FLOAT_EQ(a, 100.0f / 99.0f);
    EXPECT_FLOAT_EQ(b, -100.0f / 99.0f);
    // Refused: near of zero or below, near not below far, a NaN near and an infinite far. Each
    // must return 0 and zero a and b.
    const float nearFar[][2] = {{0, 100}, {-1, 100}, {100, 100}, {50, 10}, {NAN, 100}, {1, INFINITY}};
    for (const auto &nf : nearFar) {
        camera.near = nf[0];
        camera.far = nf[1];
        a = b = -1;
        EXPECT_EQ(RenderPerspectiveDepthTerms(&camera, &a, &b), 0) << nf[0] << " " << nf[1];
        EXPECT_EQ(a, 0.0f);
        EXPECT_EQ(b, 0.0f);
    }
}

TEST(RenderView, ProjectByHandAndBack)
{
    // fov 90, aspect 2, near 1, far 100: (20, -5, -10) sits on the right
    // edge at half height below the centre, depth (100 - 10) / 99.
    const RenderCamera camera = Camera({0, 0, 0}, {0, 0, 0});
    RenderVec3 out;
    const RenderVec3 view = {20, -5, -10};
    // x = sx 20 / 10 = 0.5 * 2 = 1 and y = sy (-5) / 10 = -0.5. Depth is 100/99 - 100/990 = 90/99.
    ASSERT_EQ(RenderProject(&camera, &view, &out, 2.0f), 1);
    ExpectNear(out, {1.0f, -0.5f, 90.0f / 99.0f}, 1e-6f, "edge point");
    const RenderVec3 atNear = {0, 0, -1}, atFar = {0, 0, -100};
    ASSERT_EQ(RenderProject(&camera, &atNear, &out, 2.0f), 1);
    EXPECT_NEAR(out.z, 0.0f, 1e-6f);
    ASSERT_EQ(RenderProject(&camera, &atFar, &out, 2.0f), 1);
    EXPECT_NEAR(out.z, 1.0f, 1e-6f);

    // Refused: a point nearer than near, one beyond far, one behind the camera (positive z) and
    // one that is NaN. Each returns 0 with the output zeroed.
    const RenderVec3 tooNear = {0, 0, -0.5f}, beyond = {0, 0, -101}, behind = {0, 0, 5}, nan = {NAN, 0, -10};
    for (const RenderVec3 *p : {&tooNear, &beyond, &behind, &nan}) {
        out = {9, 9, 9};
        EXPECT_EQ(RenderProject(&camera, p, &out, 2.0f), 0);
        ExpectNear(out, {0, 0, 0}, 0, "refused point zeroed");
    }
    RenderCamera noNear = camera;
    noNear.near = 0.0f;
    // A near of 0 refuses even a point that projects fine with near 1.
    EXPECT_EQ(RenderProject(&noNear, &view, &out, 2.0f), 0) << "near 0";

    const RenderVec3 outside = {0, 0, 1.5f};
    // A projected depth of 1.5 lies outside 0 to 1, so unprojecting it is refused.
    EXPECT_EQ(RenderUnproject(&camera, &outside, &out, 2.0f), 0);

    // Random cameras and points inside their frusta come back where they were.
    std::mt19937 random(11);
    // x and y in -1 to 1 and depth in 0 to 1 keep each projected point inside the frustum, so
    // every unprojection must succeed.
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), depth(0.0f, 1.0f), angle(-180, 180), place(-3000, 3000);
    for (int32_t i = 0; i < 300; i++) {
        RenderCamera c = Camera({place(random), place(random), place(random)}, {angle(random), angle(random), angle(random)});
        c.fovDegrees = 70.0f;
        c.near = 4.0f;
        c.far = 4000.0f;
        // Odd cases use a quaternion that is not unit, which relies on the normalisation. The
        // fixed w of 0.5 keeps its length from ever being zero.
        if (i % 2) {
            c.transform.hasQuaternion = 1;
            const float q[4] = {unit(random), unit(random), unit(random), 0.5f};
            memcpy(c.transform.quaternion, q, sizeof(q));
        }
        const RenderVec3 projected = {unit(random), unit(random), depth(random)};
        RenderVec3 world, viewPoint, again;
        // The round trip goes projected, then unprojected to world, then to view, then projected
        // again. It must land back within 2e-3 across and 1e-3 in depth.
        ASSERT_EQ(RenderUnproject(&c, &projected, &world, 1.6f), 1) << i;
        RenderWorldToView(&c, &world, &viewPoint);
        ASSERT_EQ(RenderProject(&c, &viewPoint, &again, 1.6f), 1) << i;
        EXPECT_NEAR(again.x, projected.x, 2e-3f) << i;
        EXPECT_NEAR(again.y, projected.y, 2e-3f) << i;
        EXPECT_NEAR(again.z, projected.z, 1e-3f) << i;
    }
}

TEST(RenderView, SphereCulling)
{
    // Unrotated camera at the origin, fov 90, aspect 1: the side planes are
    // x = +-depth and y = +-depth.
    const RenderCamera camera = Camera({0, 0, 0}, {0, 0, 0});
    RenderPreparedView view;
    RenderPrepareView(&view, &camera, 1.0f);
    // The sphere at -1 with radius 5 crosses near and is kept. The one at -120 with radius 10 ends
    // at -110, past far 100, and is culled. The one at -105 reaches -95 and is kept. A negative or
    // NaN radius is never culled, even behind the camera.
    struct Case {
        const char *name;
        RenderVec3 centre;
        float radius;
        int32_t visible;
    } cases[] = {
        {"behind the camera", {0, 0, 100}, 10, 0},
        {"straddling the near plane", {0, 0, -1}, 5, 1},
        {"ahead", {0, 0, -50}, 1, 1},
        {"beyond far", {0, 0, -120}, 10, 0},
        {"reaching back over far", {0, 0, -105}, 10, 1},
        // (20, -10) lies 10 / sqrt 2 = 7.07 outside the plane x = depth.
        {"right of the frustum", {20, 0, -10}, 7.0f, 0},
        {"touching the right side", {20, 0, -10}, 7.1f, 1},
        {"above the frustum", {0, 20, -10}, 7.0f, 0},
        {"below, touching", {0, -20, -10}, 7.1f, 1},
        {"negative radius", {0, 0, 100}, -1, 1},
        {"nan radius", {0, 0, 100}, NAN, 1},
    };
    for (const Case &c : cases) {
        // The aspect is passed at each call rather than taken from the prepared view.
        EXPECT_EQ(RenderSphereInView(&view, 1.0f, &c.centre, c.radius), c.visible) << c.name;
    }
    const RenderVec3 behind = {0, 0, 100};
    // When culling can't be done, the sphere counts as visible. That covers aspect 0, no view, and
    // a view prepared from fov 180.
    EXPECT_EQ(RenderSphereInView(&view, 0.0f, &behind, 10), 1) << "aspect 0";
    EXPECT_EQ(RenderSphereInView(nullptr, 1.0f, &behind, 10), 1) << "no view";
    RenderCamera wide = camera;
    wide.fovDegrees = 180.0f;
    RenderPrepareView(&view, &wide, 1.0f);
    EXPECT_EQ(RenderSphereInView(&view, 1.0f, &behind, 10), 1) << "fov 180";
}

TEST(RenderView, FogLinearInInverseDepth)
{
    RenderCamera camera = Camera({0, 0, 0}, {0, 0, 0});
    // Fog runs from 100 to 500. Below 100 it is 0 and past 500 it is clamped to 1.
    camera.fogNear = 100.0f;
    camera.fogFar = 500.0f;
    RenderPreparedView view;
    RenderPrepareView(&view, &camera, 1.0f);
    // (1/100 - 1/200) / (1/100 - 1/500) = 0.005 / 0.008.
    const struct {
        float depth, fog;
    } cases[] = {{50, 0}, {100, 0}, {200, 0.625f}, {500, 1}, {900, 1}, {-300, 0}};
    // The factor uses the view depth -z, not the distance. At depth 200 the point (3, 4) lies
    // 200.06 away, which would move the factor by about 2e-4, far outside 1e-6. A point behind the
    // camera (-300) gets no fog.
    for (const auto &c : cases) {
        const RenderVec3 point = {3, 4, -c.depth};
        EXPECT_NEAR(RenderFogFactor(&camera, &point), c.fog, 1e-6f) << c.depth;
        EXPECT_NEAR(RenderFogFactorPrepared(&view, &point), c.fog, 1e-6f) << c.depth;
    }
    // The ends are exact, not merely close.
    const RenderVec3 atNear = {0, 0, -100}, atFar = {0, 0, -500};
    // Exact equality at the two ends, so 0 and 1 are returned exactly there.
    EXPECT_EQ(RenderFogFactorPrepared(&view, &atNear), 0.0f);
    EXPECT_EQ(RenderFogFactorPrepared(&view, &atFar), 1.0f);

    const RenderVec3 far = {0, 0, -1000}, nan = {NAN, 0, -1000};
    // A point or camera that is not finite gives 0.
    EXPECT_EQ(RenderFogFactor(&camera, &nan), 0.0f) << "point not finite";
    RenderCamera lost = camera;
    lost.transform.position.z = NAN;
    EXPECT_EQ(RenderFogFactor(&lost, &far), 0.0f) << "camera not finite";
    const float bad[][2] = {{0, 500}, {-100, 500}, {500, 500}, {600, 500}, {NAN, 500}, {100, INFINITY}};
    // A fog range with fogNear at or below 0, fogNear not below fogFar, a NaN or an infinite end
    // gives 0. This holds even at depth 1000, which a good range would fog to 1.
    for (const auto &b : bad) {
        camera.fogNear = b[0];
        camera.fogFar = b[1];
        EXPECT_EQ(RenderFogFactor(&camera, &far), 0.0f) << b[0] << " " << b[1];
    }
}

} // namespace
