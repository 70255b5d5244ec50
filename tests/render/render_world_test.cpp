// The render world record: the camera cut, cameras across frames, spot
// light validation, a full instance array and the removal of a pass.
#include "render/render_world.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <vector>

namespace {

// Zeroes every byte first, padding included, so the memcmp comparisons of whole cameras below are
// exact. Fov 60, near 1, far 1000.
RenderCamera Camera(float x, float y, float z)
{
    RenderCamera camera;
    memset(&camera, 0, sizeof(camera));
    camera.transform.position = {x, y, z};
    camera.transform.scale = {1.0f, 1.0f, 1.0f};
    camera.fovDegrees = 60.0f;
    camera.near = 1.0f;
    camera.far = 1000.0f;
    return camera;
}

// A camera at the origin with hasQuaternion set and the quaternion stored x, y, z, w.
RenderCamera QuaternionCamera(float qx, float qy, float qz, float qw)
{
    RenderCamera camera = Camera(0.0f, 0.0f, 0.0f);
    camera.transform.hasQuaternion = 1;
    const float q[4] = {qx, qy, qz, qw};
    memcpy(camera.transform.quaternion, q, sizeof(q));
    return camera;
}

TEST(RenderCameraCut, JumpsOfPlaceAngleAndFieldOfView)
{
    const float nan = NAN;
    // Unit quaternions: (1, 0, 0, 0) against (-0.95, s, 0, 0) and (0.92, s, 0, 0).
    const float s95 = sqrtf(1.0f - 0.95f * 0.95f), s92 = sqrtf(1.0f - 0.92f * 0.92f);
    // A move of exactly 1024 is no cut and anything farther is, along any axis. The rotation test
    // treats q and -q as the same turn: a dot of -0.95 is no cut, while 0.92 is. Any NaN counts as
    // a cut.
    struct Case {
        const char *name;
        RenderCamera previous, next;
        int32_t cut;
    } cases[] = {
        {"moved exactly 1024", Camera(0, 0, 0), Camera(1024.0f, 0, 0), 0},
        {"moved 1024.01", Camera(0, 0, 0), Camera(1024.01f, 0, 0), 1},
        {"moved back exactly 1024", Camera(0, 0, 512), Camera(0, 0, -512), 0},
        {"nan position", Camera(0, 0, 0), Camera(nan, 0, 0), 1},
        {"quaternion dot -0.95", QuaternionCamera(1, 0, 0, 0), QuaternionCamera(-0.95f, s95, 0, 0), 0},
        {"quaternion dot 0.92", QuaternionCamera(1, 0, 0, 0), QuaternionCamera(0.92f, s92, 0, 0), 1},
        {"nan quaternion", QuaternionCamera(1, 0, 0, 0), QuaternionCamera(nan, 0, 0, 0), 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RenderCameraIsCut(&c.previous, &c.next), c.cut) << c.name;
    }

    // Axis 0, 1 and 2 are pitch x, yaw y and roll z. Angles are compared after wrapping, so 350 to
    // 10 is a 20 degree turn and 720 to 730 is 10. The limit is 45, inclusive: 314 wraps to -46
    // and is a cut. Non-finite angles cut.
    struct Turn {
        const char *name;
        int32_t axis;
        float from, to;
        int32_t cut;
    } turns[] = {
        {"yaw 350 to 10", 1, 350.0f, 10.0f, 0},  {"yaw 10 to 350", 1, 10.0f, 350.0f, 0},
        {"yaw 0 to 46", 1, 0.0f, 46.0f, 1},      {"yaw 0 to 45", 1, 0.0f, 45.0f, 0},
        {"pitch 0 to -46", 0, 0.0f, -46.0f, 1},  {"roll 720 to 730", 2, 720.0f, 730.0f, 0},
        {"roll 0 to 314", 2, 0.0f, 314.0f, 1},   {"yaw nan", 1, 0.0f, nan, 1},
        {"pitch infinite", 0, INFINITY, 0.0f, 1},
    };
    for (const Turn &t : turns) {
        // Indexing from eulerDegrees.x reaches y and z, which relies on the three floats lying
        // next to each other.
        RenderCamera a = Camera(0, 0, 0), b = Camera(0, 0, 0);
        (&a.transform.eulerDegrees.x)[t.axis] = t.from;
        (&b.transform.eulerDegrees.x)[t.axis] = t.to;
        EXPECT_EQ(RenderCameraIsCut(&a, &b), t.cut) << t.name;
    }

    // The quaternion step needs both cameras to carry one; otherwise the
    // angles decide, even when one side's quaternion is far off.
    RenderCamera euler = Camera(0, 0, 0), quaternion = QuaternionCamera(0, 0, 0, 1);
    // Only one camera carries a quaternion, so its identity quaternion is ignored. The yaw of 90
    // against 0 cuts, while 20 does not.
    quaternion.transform.eulerDegrees.y = 90.0f;
    EXPECT_EQ(RenderCameraIsCut(&euler, &quaternion), 1);
    quaternion.transform.eulerDegrees.y = 20.0f;
    EXPECT_EQ(RenderCameraIsCut(&euler, &quaternion), 0);

    // A fov change of up to 10 degrees either way is no cut; 10.01 is. NaN cuts.
    struct Fov {
        float to;
        int32_t cut;
    } fovs[] = {{70.0f, 0}, {70.01f, 1}, {50.0f, 0}, {49.99f, 1}, {nan, 1}};
    for (const Fov &f : fovs) {
        RenderCamera a = Camera(0, 0, 0), b = Camera(0, 0, 0);
        b.fovDegrees = f.to;
        EXPECT_EQ(RenderCameraIsCut(&a, &b), f.cut) << "fov 60 to " << f.to;
    }
}

// The vector owns the instance storage and the world only holds its pointer, so the fixture must
// outlive any use of the world.
struct WorldFixture {
    std::vector<RenderInstance> instances;
    RenderWorld world;
    explicit WorldFixture(uint32_t capacity) : instances(capacity)
    {
        RenderWorldInit(&world, instances.data(), capacity);
    }
};

TEST(RenderWorldCamera, PreviousFollowsOnTheFirstCameraAndOnACut)
{
    WorldFixture f(4);
    const RenderCamera start = Camera(0, 0, 0), step = Camera(10, 0, 0), jump = Camera(5000, 0, 0);

    // On the first camera, previous equals current, so there is no motion from nothing.
    RenderWorldSetCamera(&f.world, &start);
    EXPECT_EQ(f.world.hasCamera, 1);
    EXPECT_EQ(memcmp(&f.world.previousCamera, &start, sizeof(start)), 0) << "first camera";

    // Each frame start copies the camera into previousCamera. A small step then leaves previous at
    // last frame's value.
    RenderWorldBeginFrame(&f.world, 1);
    RenderWorldSetCamera(&f.world, &step);
    EXPECT_EQ(f.world.previousCamera.transform.position.x, 0.0f) << "a small step keeps last frame's";
    EXPECT_EQ(f.world.camera.transform.position.x, 10.0f);

    RenderWorldBeginFrame(&f.world, 2);
    EXPECT_EQ(f.world.previousCamera.transform.position.x, 10.0f) << "the frame start moves the camera back";
    RenderWorldSetCamera(&f.world, &jump);
    // A jump of 5000 is a cut, so previous becomes the new camera and there is no motion across
    // it.
    EXPECT_EQ(memcmp(&f.world.previousCamera, &jump, sizeof(jump)), 0) << "a cut";

    // A scene without a 3D world clears hasCamera; the next camera, a small
    // step from the stale one, is a first camera again.
    RenderWorldBeginFrame(&f.world, 3);
    // The flag is cleared by hand. The next SetCamera treats its camera as a first one, although
    // it is only 10 units from the stale 5000.
    f.world.hasCamera = 0;
    const RenderCamera after = Camera(5010, 0, 0);
    RenderWorldBeginFrame(&f.world, 4);
    RenderWorldSetCamera(&f.world, &after);
    EXPECT_EQ(memcmp(&f.world.previousCamera, &after, sizeof(after)), 0) << "the first camera after a clear";
}

TEST(RenderWorldCamera, MirrorCameraCarriesItsPanel)
{
    WorldFixture f(4);
    const RenderCamera start = Camera(0, 0, 0), step = Camera(10, 0, 0), jump = Camera(0, 0, 3000);

    // The visible argument is tested as nonzero across its full width: 256 gives 1. The first
    // mirror camera also sets the previous panel Y and leaves hasCamera alone.
    RenderWorldSetMirrorCamera(&f.world, &start, 256, 40.0f);
    EXPECT_EQ(f.world.hasMirrorCamera, 1);
    EXPECT_EQ(f.world.mirrorVisible, 1) << "256 is visible, not a byte of 0";
    EXPECT_EQ(f.world.previousMirrorPanelY, 40.0f);
    EXPECT_EQ(f.world.hasCamera, 0) << "the main camera is its own";

    RenderWorldBeginFrame(&f.world, 1);
    // After a small step the current panel moves to 30 while the previous panel and camera keep
    // frame 0's values.
    RenderWorldSetMirrorCamera(&f.world, &step, 0, 30.0f);
    EXPECT_EQ(f.world.mirrorVisible, 0);
    EXPECT_EQ(f.world.mirrorPanelY, 30.0f);
    EXPECT_EQ(f.world.previousMirrorPanelY, 40.0f);
    EXPECT_EQ(f.world.previousMirrorCamera.transform.position.x, 0.0f);

    RenderWorldBeginFrame(&f.world, 2);
    // The frame start moves the panel Y of 30 into previousMirrorPanelY.
    EXPECT_EQ(f.world.previousMirrorPanelY, 30.0f);
    RenderWorldSetMirrorCamera(&f.world, &jump, 1, 12.0f);
    // The 3000 unit jump cuts, so both the previous camera and the previous panel Y restart from
    // the new values.
    EXPECT_EQ(f.world.previousMirrorPanelY, 12.0f) << "a cut restarts the panel too";
    EXPECT_EQ(memcmp(&f.world.previousMirrorCamera, &jump, sizeof(jump)), 0);
}

TEST(RenderWorldRecord, InitZeroesEveryByteAndFrameStartKeepsCamerasAndLight)
{
    // Two worlds over different garbage come out byte for byte alike.
    std::vector<uint8_t> a(sizeof(RenderWorld), 0xAB), b(sizeof(RenderWorld), 0x5C);
    // Both buffers are filled with different garbage. Only an init that writes every byte, padding
    // included, makes them compare equal.
    RenderWorld *wa = (RenderWorld *)a.data(), *wb = (RenderWorld *)b.data();
    RenderWorldInit(wa, nullptr, 0);
    RenderWorldInit(wb, nullptr, 0);
    EXPECT_EQ(memcmp(a.data(), b.data(), a.size()), 0);
    EXPECT_EQ(wa->frame, 0u);
    // Init writes these default light values. They are compared exactly, so the stored floats must
    // be these very literals.
    EXPECT_EQ(wa->light.direction.x, -0.34f);
    EXPECT_EQ(wa->light.direction.y, 1.0f);
    EXPECT_EQ(wa->light.direction.z, 0.42f);
    EXPECT_EQ(wa->light.ambient.y, 0.35f);
    EXPECT_EQ(wa->light.diffuse.z, 0.65f);

    WorldFixture f(2);
    RenderInstance instance = {};
    const RenderCamera camera = Camera(1, 2, 3);
    RenderSpotLight spot = {{0, 0, 0}, 10.0f, {0, 0, 1}, 0.5f, {1, 1, 1}, 0.9f};
    RenderWorldSetCamera(&f.world, &camera);
    // The capacity is 2, so the third submit is dropped and counted before the frame start clears
    // it.
    RenderWorldSubmitMesh(&f.world, &instance);
    RenderWorldSubmitMesh(&f.world, &instance);
    RenderWorldSubmitMesh(&f.world, &instance);
    RenderWorldSubmitSpotLight(&f.world, &spot);
    RenderDirectionalLight light = {{0, 1, 0}, {0.1f, 0.1f, 0.1f}, {0.9f, 0.9f, 0.9f}};
    RenderWorldSetDirectionalLight(&f.world, &light);

    // BeginFrame resets the instance, dropped and spot light counts, and stores the frame number.
    // It keeps the camera, hasCamera and the directional light.
    RenderWorldBeginFrame(&f.world, 77);
    EXPECT_EQ(f.world.frame, 77u);
    EXPECT_EQ(f.world.instanceCount, 0u);
    EXPECT_EQ(f.world.droppedCount, 0u);
    EXPECT_EQ(f.world.spotLightCount, 0u);
    EXPECT_EQ(f.world.hasCamera, 1);
    EXPECT_EQ(f.world.camera.transform.position.z, 3.0f);
    EXPECT_EQ(f.world.light.diffuse.x, 0.9f);
}

TEST(RenderWorldSpotLights, ValidationAndNormalisedDirection)
{
    const RenderSpotLight good = {{1, 2, 3}, 50.0f, {0, 3, 4}, 0.5f, {1, 0.5f, 0}, 0.9f};
    // Each case spoils one field of a good light and must be refused without being counted. The
    // cosines must differ and lie in -1 to 1, the direction must not be near zero (1e-7 is
    // refused), colour must not be negative, range must be positive and finite, and nothing may be
    // NaN.
    struct Case {
        const char *name;
        void (*spoil)(RenderSpotLight *);
    } cases[] = {
        {"cosInner = cosOuter", [](RenderSpotLight *s) { s->cosInner = s->cosOuter; }},
        {"cosInner 1.01", [](RenderSpotLight *s) { s->cosInner = 1.01f; }},
        {"cosOuter -1.01", [](RenderSpotLight *s) { s->cosOuter = -1.01f; }},
        {"zero direction", [](RenderSpotLight *s) { s->direction = {0, 0, 0}; }},
        {"tiny direction", [](RenderSpotLight *s) { s->direction = {0, 0, 1e-7f}; }},
        {"negative colour", [](RenderSpotLight *s) { s->color.y = -0.01f; }},
        {"zero range", [](RenderSpotLight *s) { s->range = 0.0f; }},
        {"nan position", [](RenderSpotLight *s) { s->position.z = NAN; }},
        {"nan range", [](RenderSpotLight *s) { s->range = NAN; }},
        {"infinite range", [](RenderSpotLight *s) { s->range = INFINITY; }},
        {"nan direction", [](RenderSpotLight *s) { s->direction.x = NAN; }},
        {"nan cosOuter", [](RenderSpotLight *s) { s->cosOuter = NAN; }},
        {"nan colour", [](RenderSpotLight *s) { s->color.x = NAN; }},
        {"nan cosInner", [](RenderSpotLight *s) { s->cosInner = NAN; }},
    };
    for (const Case &c : cases) {
        // A fresh world per case, so no refusal leaves a count behind for the next one.
        WorldFixture f(1);
        RenderSpotLight spot = good;
        c.spoil(&spot);
        EXPECT_EQ(RenderWorldSubmitSpotLight(&f.world, &spot), 0) << c.name;
        EXPECT_EQ(f.world.spotLightCount, 0u) << c.name;
    }

    WorldFixture f(1);
    // Spot light room is 72 whatever the instance capacity, here 1. The 73rd is refused.
    for (int32_t i = 0; i < 72; i++) {
        ASSERT_EQ(RenderWorldSubmitSpotLight(&f.world, &good), 1) << i;
    }
    EXPECT_EQ(RenderWorldSubmitSpotLight(&f.world, &good), 0) << "the 73rd";
    EXPECT_EQ(f.world.spotLightCount, 72u);
    // The direction is stored normalised: (0, 3, 4) / 5 = (0, 0.6, 0.8). Range and position are
    // stored as given.
    const RenderSpotLight &stored = f.world.spotLights[71];
    EXPECT_FLOAT_EQ(stored.direction.x, 0.0f);
    EXPECT_FLOAT_EQ(stored.direction.y, 0.6f);
    EXPECT_FLOAT_EQ(stored.direction.z, 0.8f);
    EXPECT_EQ(stored.range, 50.0f);
    EXPECT_EQ(stored.position.z, 3.0f);
}

TEST(RenderWorldInstances, FullArrayCountsDropsAndDiscardKeepsOrder)
{
    // The capacity is 2: the third submit returns 0 and adds to droppedCount, and the stored ids
    // keep submit order.
    WorldFixture f(2);
    RenderInstance instance = {};
    int32_t results[3];
    for (int32_t i = 0; i < 3; i++) {
        instance.id = (uint32_t)i;
        results[i] = RenderWorldSubmitMesh(&f.world, &instance);
    }
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);
    EXPECT_EQ(results[2], 0);
    EXPECT_EQ(f.world.instanceCount, 2u);
    EXPECT_EQ(f.world.droppedCount, 1u);
    EXPECT_EQ(f.world.instances[1].id, 1u);

    RenderWorld bare;
    // No array with a stated capacity of 8 still refuses every submit and counts it dropped.
    RenderWorldInit(&bare, nullptr, 8);
    EXPECT_EQ(RenderWorldSubmitMesh(&bare, &instance), 0) << "no array";
    EXPECT_EQ(bare.droppedCount, 1u);

    WorldFixture g(4);
    const struct {
        uint32_t id, pass;
    } order[] = {{100, kRenderPassMain}, {200, kRenderPassMirror}, {300, kRenderPassMain}};
    for (const auto &o : order) {
        instance.id = o.id;
        instance.pass = o.pass;
        RenderWorldSubmitMesh(&g.world, &instance);
    }
    // Removing the mirror pass takes out id 200 and keeps 100 and 300 in their submit order.
    // Removing main then empties the array.
    RenderWorldDiscardPass(&g.world, kRenderPassMirror);
    ASSERT_EQ(g.world.instanceCount, 2u);
    EXPECT_EQ(g.world.instances[0].id, 100u);
    EXPECT_EQ(g.world.instances[1].id, 300u);
    RenderWorldDiscardPass(&g.world, kRenderPassMain);
    EXPECT_EQ(g.world.instanceCount, 0u);
}

// The light by hand from the sky colours.
TEST(RenderDirectionalLight, FromTheSkyColours)
{
    RenderCamera camera = Camera(0, 0, 0);
    RenderDirectionalLight light;

    // All black: b = 0.08, y = 0.3264, A = 0.196, D = 0.5472.
    RenderDirectionalLightFromSky(&camera, &light);
    // The direction is (-0.63 s, y, 0.7766 s) with s = sqrt(1 - y^2). Since 0.63^2 + 0.7766^2 =
    // 0.3969 + 0.6031 = 1, it has unit length. A black sky still gives the floor of b = 0.08.
    const double b = 0.08, y = 0.58 * b + 0.28, s = sqrt(1.0 - y * y), A = 0.2 * b + 0.18, D = 0.34 * b + 0.52;
    EXPECT_NEAR(light.direction.x, -0.63 * s, 1e-6);
    EXPECT_NEAR(light.direction.y, y, 1e-6);
    EXPECT_NEAR(light.direction.z, 0.7766 * s, 1e-6);
    EXPECT_NEAR(light.ambient.x, 0.902 * A, 1e-6);
    EXPECT_NEAR(light.ambient.y, 0.923 * A, 1e-6);
    EXPECT_NEAR(light.ambient.z, A, 1e-6);
    EXPECT_NEAR(light.diffuse.x, 0.72 * D, 1e-6);
    EXPECT_NEAR(light.diffuse.y, 0.78 * D, 1e-6);
    EXPECT_NEAR(light.diffuse.z, D, 1e-6);

    // A reddish horizon under a white top: b = 1 (1.35 clamped), y = 0.86,
    // A = 0.38, D = 0.86, n = 1, 0.38, 0.38.
    camera.skyTop = {1, 1, 1};
    camera.skyHorizon = {1, 0.2f, 0.2f};
    RenderDirectionalLightFromSky(&camera, &light);
    // s1 = sqrt(1 - 0.86^2) = sqrt(0.2604) = 0.5103.
    const double s1 = sqrt(1.0 - 0.7396);
    EXPECT_NEAR(light.direction.x, -0.63 * s1, 1e-6);
    EXPECT_NEAR(light.direction.y, 0.86, 1e-6);
    EXPECT_NEAR(light.direction.z, 0.7766 * s1, 1e-6);
    EXPECT_NEAR(light.ambient.x, 1.0 * 0.38, 1e-6);
    // Ambient tints each channel by 0.35 n + 0.65 times A, and diffuse by n times D. With n = 1,
    // 0.38, 0.38, red keeps A and D whole.
    EXPECT_NEAR(light.ambient.y, (0.35 * 0.38 + 0.65) * 0.38, 1e-6);
    EXPECT_NEAR(light.ambient.z, (0.35 * 0.38 + 0.65) * 0.38, 1e-6);
    EXPECT_NEAR(light.diffuse.x, 0.86, 1e-6);
    EXPECT_NEAR(light.diffuse.y, 0.38 * 0.86, 1e-6);
    EXPECT_NEAR(light.diffuse.z, 0.38 * 0.86, 1e-6);

    // A channel that is not finite counts as 0: the same as a black one.
    RenderDirectionalLight nanLight, blackLight;
    camera.skyHorizon = {1, NAN, 0.2f};
    RenderDirectionalLightFromSky(&camera, &nanLight);
    camera.skyHorizon = {1, 0, 0.2f};
    RenderDirectionalLightFromSky(&camera, &blackLight);
    // A NaN channel must give bit-for-bit the same light as 0 there, and stay finite.
    EXPECT_EQ(memcmp(&nanLight, &blackLight, sizeof(nanLight)), 0);
    EXPECT_TRUE(isfinite(nanLight.ambient.y));
}

TEST(RenderConvertConsoleMatrix, FlipsTheFourMixedPlacesAndUndoesItself)
{
    const float source[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The matrix is 3 by 3, row by row. Each element (i, j) is negated when exactly one of i and j
    // is 0, which is places 1, 2, 3 and 6. That is S M S with S = diag(-1, 1, 1), so a second call
    // restores the source.
    const float expected[9] = {1, -2, -3, -4, 5, 6, -7, 8, 9};
    float once[9], twice[9];
    RenderConvertConsoleMatrix(source, once);
    RenderConvertConsoleMatrix(once, twice);
    for (int32_t i = 0; i < 9; i++) {
        EXPECT_EQ(once[i], expected[i]) << i;
        EXPECT_EQ(twice[i], source[i]) << i;
    }
    float inPlace[9];
    memcpy(inPlace, source, sizeof(inPlace));
    // Source and output may be the same array.
    RenderConvertConsoleMatrix(inPlace, inPlace);
    EXPECT_EQ(memcmp(inPlace, once, sizeof(once)), 0);
}

} // namespace
