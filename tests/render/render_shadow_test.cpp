// Directional shadow maps and their cascades, against values worked by
// hand: the light's axes, the texel snap, the atlas quarters and depths.
#include "render/render_view.h"

#include <gtest/gtest.h>

#include <math.h>
#include <random>

namespace {

float Dot(const RenderVec3 &a, const RenderVec3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void ExpectVec(const RenderVec3 &got, const RenderVec3 &want, float tolerance, const char *name)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << name;
    EXPECT_NEAR(got.y, want.y, tolerance) << name;
    EXPECT_NEAR(got.z, want.z, tolerance) << name;
}

// Each build takes the centre, the light vector, the resolution, the output map and the extent,
// and returns 1 on success; the light need not be unit length, since (0, 5, 0) comes back as (0,
// 1, 0).
TEST(RenderShadowMap, AxesOfTheLight)
{
    RenderShadowMap map;
    const RenderVec3 origin = {0, 0, 0};
    // Straight down: up x d vanishes, so the up axis falls back to z:
    // right = (0, 0, 1) x (0, 1, 0) = (-1, 0, 0), up = d x right = (0, 0, 1).
    const RenderVec3 overhead = {0, 5, 0};
    ASSERT_EQ(RenderBuildDirectionalShadowMap(&origin, &overhead, 1024, &map, 512), 1);
    ExpectVec(map.lightDirection, {0, 1, 0}, 0, "unit light");
    ExpectVec(map.right, {-1, 0, 0}, 0, "right");
    ExpectVec(map.up, {0, 0, 1}, 0, "up");

    // From +z: right = (0, 1, 0) x (0, 0, 1) = (1, 0, 0), up = (0, 1, 0).
    const RenderVec3 front = {0, 0, 2};
    ASSERT_EQ(RenderBuildDirectionalShadowMap(&origin, &front, 1024, &map, 512), 1);
    ExpectVec(map.right, {1, 0, 0}, 0, "right");
    ExpectVec(map.up, {0, 1, 0}, 0, "up");
    // With extent 512 over 1024 texels the map spans twice the extent, so texelSize = 2 × 512 /
    // 1024 = 1 and scale = 1 / 512 takes ±extent to ±1; depthScale 1 / 2048 is 1 / (4 × 512) for
    // this extent.
    EXPECT_EQ(map.texelSize, 1.0f);
    EXPECT_EQ(map.scaleX, 1.0f / 512);
    EXPECT_EQ(map.scaleY, 1.0f / 512);
    EXPECT_EQ(map.depthScale, 1.0f / 2048);
    EXPECT_EQ(map.depthOffset, 0.0f);

    // Any other light: an orthonormal frame around it.
    const RenderVec3 slant = {-0.34f, 1.0f, 0.42f};
    // Extent 2048 over 2048 texels gives a texel of 2; tolerances of 1e-6 allow rounding in the
    // normalised cross products.
    ASSERT_EQ(RenderBuildDirectionalShadowMap(&origin, &slant, 2048, &map, 2048), 1);
    EXPECT_NEAR(Dot(map.right, map.right), 1, 1e-6);
    EXPECT_NEAR(Dot(map.up, map.up), 1, 1e-6);
    EXPECT_NEAR(Dot(map.right, map.lightDirection), 0, 1e-6);
    EXPECT_NEAR(Dot(map.up, map.lightDirection), 0, 1e-6);
    EXPECT_NEAR(Dot(map.right, map.up), 0, 1e-6);
    // right is checked for an exact zero height, so it lies in the horizontal plane for any light
    // that is not straight down.
    EXPECT_EQ(map.right.y, 0.0f) << "right stays level";

    // Every case is refused: a zero resolution or extent, a zero or NaN vector, a NaN extent, and
    // an extent of 3e38 whose double already exceeds the largest float.
    const RenderVec3 nan = {NAN, 0, 0}, zero = {0, 0, 0};
    struct Refused {
        const char *name;
        const RenderVec3 *centre, *light;
        uint32_t resolution;
        float extent;
    } refused[] = {{"resolution 0", &origin, &front, 0, 512},   {"zero light", &origin, &zero, 1024, 512},
                   {"nan centre", &nan, &front, 1024, 512},     {"nan light", &origin, &nan, 1024, 512},
                   {"extent 0", &origin, &front, 1024, 0},      {"nan extent", &origin, &front, 1024, NAN},
                   {"extent past the float range", &origin, &front, 1024, 3e38f}};
    for (const Refused &r : refused) {
        // scaleX is set to 9 before each call, so the check after it shows a refused build clears
        // the map instead of leaving earlier values.
        map.scaleX = 9;
        EXPECT_EQ(RenderBuildDirectionalShadowMap(r.centre, r.light, r.resolution, &map, r.extent), 0) << r.name;
        EXPECT_EQ(map.scaleX, 0.0f) << r.name;
    }
}

TEST(RenderShadowMap, CentreSnapsToWholeTexels)
{
    // Light from +z, extent 512 over 1024 texels: texel 1, right x, up y;
    // the snapped centre then moves 1024 toward the light.
    const RenderVec3 light = {0, 0, 1};
    const struct {
        RenderVec3 centre, snapped;
    } cases[] = {
        {{10.3f, 20.6f, 5}, {10, 21, 1029}},
        {{10.49f, 20.51f, -300}, {10, 21, 724}},
        {{10.5f, -2.5f, 0}, {11, -3, 1024}}, // halves away from zero
        {{-0.4f, 0.4f, 0}, {0, 0, 1024}},
    };
    for (const auto &c : cases) {
        RenderShadowMap map;
        ASSERT_EQ(RenderBuildDirectionalShadowMap(&c.centre, &light, 1024, &map, 512), 1);
        ExpectVec(map.centre, c.snapped, 1e-4f, "snapped centre");
    }

    // A slanted light: moving along the light keeps the grid, and a move
    // of a fraction of a texel keeps the whole centre.
    const RenderVec3 slant = {-0.34f, 1.0f, 0.42f};
    const RenderVec3 base = {1000.25f, 40.0f, -730.5f};
    RenderShadowMap a, b, c;
    ASSERT_EQ(RenderBuildDirectionalShadowMap(&base, &slant, 2048, &a, 2048), 1);
    // texel = 2 × 2048 / 2048 = 2, the same rule as the axis test.
    const float texel = a.texelSize;
    EXPECT_EQ(texel, 2.0f);
    // A point 300 units further along the unit light direction, so only its depth coordinate
    // differs from base.
    const RenderVec3 along = {base.x + 300 * a.lightDirection.x, base.y + 300 * a.lightDirection.y,
                              base.z + 300 * a.lightDirection.z};
    ASSERT_EQ(RenderBuildDirectionalShadowMap(&along, &slant, 2048, &b, 2048), 1);
    // The across coordinates of both centres agree, to a tolerance that allows float error at
    // coordinates near 1000; the depth coordinate keeps the whole 300 move, so only the across
    // coordinates are snapped.
    EXPECT_NEAR(Dot(a.centre, a.right), Dot(b.centre, b.right), 2e-3f);
    EXPECT_NEAR(Dot(a.centre, a.up), Dot(b.centre, b.up), 2e-3f);
    EXPECT_NEAR(Dot(b.centre, b.lightDirection) - Dot(a.centre, a.lightDirection), 300, 2e-3f);
    // The grid coordinates are whole texels.
    const float across = Dot(a.centre, a.right) / texel, upward = Dot(a.centre, a.up) / texel;
    EXPECT_NEAR(across, roundf(across), 1e-3f);
    EXPECT_NEAR(upward, roundf(upward), 1e-3f);
    // Nudge the centre to within a tenth of a texel of a's grid point.
    const float nudge = 0.1f * texel;
    // The signed distance from base's right coordinate to its nearest grid point; moving a tenth
    // of a texel toward it keeps the point within half a texel of that point, so it snaps to the
    // same centre even when the offset is below a tenth.
    const float offsetRight = roundf(Dot(base, a.right) / texel) * texel - Dot(base, a.right);
    const RenderVec3 near = {base.x + (offsetRight > 0 ? 1 : -1) * nudge * a.right.x,
                             base.y + (offsetRight > 0 ? 1 : -1) * nudge * a.right.y,
                             base.z + (offsetRight > 0 ? 1 : -1) * nudge * a.right.z};
    ASSERT_EQ(RenderBuildDirectionalShadowMap(&near, &slant, 2048, &c, 2048), 1);
    ExpectVec(c.centre, a.centre, 2e-3f, "sub-texel move");
}

TEST(RenderShadowCascades, AtlasQuartersAgreeWithThePointProjection)
{
    const RenderVec3 viewer = {1234.5f, -80.25f, 4321.75f}, light = {-0.34f, 1.0f, 0.42f};
    RenderShadowCascades cascades;
    ASSERT_EQ(RenderBuildShadowCascades(&viewer, &light, 2048, &cascades), 1);
    // One extent per cascade; texel = 2 × extent / 2048, so 0.5 for the first and 16 for the last.
    const float extents[4] = {512, 2048, 6144, 16384};
    // Each cascade owns a quarter of the atlas: first top left, second top right, third bottom
    // left, fourth bottom right, given by the centres in u and v.
    const float quarter[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
    for (int32_t i = 0; i < 4; i++) {
        const RenderShadowMap &map = cascades.maps[i];
        EXPECT_EQ(map.scaleX, 1.0f / extents[i]) << i;
        EXPECT_EQ(map.texelSize, 2.0f * extents[i] / 2048) << i;

        // The viewer sits at the quarter's centre (to within the snap) at
        // depth 0.5.
        RenderVec3 at;
        // The projection gives x and y in map units (±1 across the extent) and z as depth; the
        // viewer lands at depth 0.5, the middle of the range.
        RenderProjectShadowPoint(&map, &viewer, &at);
        EXPECT_NEAR(at.z, 0.5f, 1e-5f) << i;
        // The snap moves the centre less than a texel, which is texelSize × scaleX = 2 / 2048 in
        // map units for every cascade.
        EXPECT_LE(fabsf(at.x), map.texelSize * map.scaleX) << i;
        // Each cascade's atlas entry is a matrix whose first three rows, applied to a world point
        // plus a constant, give u, v and depth.
        const float (*rows)[4] = cascades.atlas[i];
        const float u = rows[0][0] * viewer.x + rows[0][1] * viewer.y + rows[0][2] * viewer.z + rows[0][3];
        const float v = rows[1][0] * viewer.x + rows[1][1] * viewer.y + rows[1][2] * viewer.z + rows[1][3];
        EXPECT_NEAR(u, quarter[i][0], 1e-3f) << i;
        EXPECT_NEAR(v, quarter[i][1], 1e-3f) << i;

        // Points spread up to one extent from the viewer on each axis, from a fixed seed so every
        // run draws the same points.
        for (int32_t n = 0; n < 100; n++) {
            const RenderVec3 p = {viewer.x + spread(random) * extents[i], viewer.y + spread(random) * extents[i],
                                  viewer.z + spread(random) * extents[i]};
            RenderVec3 s;
            RenderProjectShadowPoint(&map, &p, &s);
            float row[3];
            for (int32_t k = 0; k < 3; k++) {
                row[k] = rows[k][0] * p.x + rows[k][1] * p.y + rows[k][2] * p.z + rows[k][3];
            }
            // The quarter is half a map wide, so u = s.x / 4 + centre; v also negates s.y, so map
            // +y runs upward in the atlas.
            EXPECT_NEAR(row[0], 0.25f * s.x + quarter[i][0], 2e-4f) << i << " u";
            EXPECT_NEAR(row[1], -0.25f * s.y + quarter[i][1], 2e-4f) << i << " v";
            EXPECT_NEAR(row[2], s.z, 2e-4f) << i << " depth";
        }
    }

    const RenderVec3 nowhere = {0, 0, 0};
    // A zero light is refused, and every map and every atlas row is cleared, including maps the
    // build would reach last.
    cascades.maps[2].scaleX = 7;
    EXPECT_EQ(RenderBuildShadowCascades(&viewer, &nowhere, 2048, &cascades), 0);
    EXPECT_EQ(cascades.maps[2].scaleX, 0.0f) << "all zeroed";
    EXPECT_EQ(cascades.atlas[0][0][3], 0.0f);
    // The caster radius equals the largest cascade extent, 16384.
    EXPECT_EQ(RenderShadowCasterRadius(), 16384.0f);
}

TEST(RenderShadowMap, CasterSpheresAcrossTheLight)
{
    // Light from +z, extent 512, texel 1: a sphere reaches the map when
    // its centre lies within 1 + (4 + r) / 512 across, in map units.
    const RenderVec3 origin = {0, 0, 0}, light = {0, 0, 1};
    RenderShadowMap map;
    ASSERT_EQ(RenderBuildDirectionalShadowMap(&origin, &light, 1024, &map, 512), 1);
    const struct {
        const char *name;
        RenderVec3 centre;
        float radius;
        int32_t seen;
    } cases[] = {
        {"at the centre", {0, 0, 0}, 1, 1},
        {"far along the light", {0, 0, -90000}, 1, 1},
        // 600 / 512 = 1 + 88 / 512: seen from a radius of 84.
        {"just inside the margin", {600, 0, 0}, 84.5f, 1},
        {"just outside the margin", {600, 0, 0}, 83.5f, 0},
        {"above", {0, 700, 0}, 10, 0},
        {"nan radius", {0, 700, 0}, NAN, 1},
        {"negative radius", {0, 700, 0}, -1, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RenderShadowMapSeesSphere(&map, &c.centre, c.radius), c.seen) << c.name;
    }
    // A map with a non-finite axis or a zero texel also answers 1 for a sphere it would otherwise
    // cull.
    RenderShadowMap broken = map;
    broken.up.y = NAN;
    const RenderVec3 far = {0, 700, 0};
    EXPECT_EQ(RenderShadowMapSeesSphere(&broken, &far, 10), 1) << "map not finite";
    broken = map;
    broken.texelSize = 0;
    EXPECT_EQ(RenderShadowMapSeesSphere(&broken, &far, 10), 1) << "texel 0";
}

} // namespace
