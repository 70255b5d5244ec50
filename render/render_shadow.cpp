// Directional shadow maps: an orthographic square of the light around a
// centre, its grid snapped to whole texels so the shadows do not shimmer
// while the viewer moves, and four cascades sharing one 2 x 2 atlas.
#include "render/render_view.h"

#include <math.h>
#include <string.h>

const float kRenderShadowCascadeExtent[kRenderShadowCascadeCount] = {512.0f, 2048.0f, 6144.0f, 16384.0f};

namespace {

constexpr double kShortestAxis = 0.000001;
constexpr float kShadowCasterRadius = 16384.0f;

struct Vec3d {
    double x, y, z;
};

Vec3d Widen(const RenderVec3 &v)
{
    return Vec3d{v.x, v.y, v.z};
}

RenderVec3 Narrow(const Vec3d &v)
{
    return RenderVec3{(float)v.x, (float)v.y, (float)v.z};
}

double Dot(const Vec3d &a, const Vec3d &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3d Cross(const Vec3d &a, const Vec3d &b)
{
    return Vec3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3d Scale(const Vec3d &v, double s)
{
    return Vec3d{v.x * s, v.y * s, v.z * s};
}

Vec3d Add(const Vec3d &a, const Vec3d &b)
{
    return Vec3d{a.x + b.x, a.y + b.y, a.z + b.z};
}

// v made unit; 0 when its length is not finite or too short to trust.
int32_t Normalise(Vec3d *v)
{
    const double length = sqrt(Dot(*v, *v));
    if (!isfinite(length) || length <= kShortestAxis) {
        return 0;
    }
    *v = Scale(*v, 1.0 / length);
    return 1;
}

int32_t Finite(const RenderVec3 &v)
{
    return isfinite(v.x) && isfinite(v.y) && isfinite(v.z);
}

int32_t MapFinite(const RenderShadowMap *map)
{
    const float *f = &map->centre.x;
    for (size_t i = 0; i < sizeof(*map) / sizeof(float); i++) {
        if (!isfinite(f[i])) {
            return 0;
        }
    }
    return 1;
}

// Moves the centre along the axis so its coordinate there is a whole number
// of texels (halves away from zero).
Vec3d SnapAlong(const Vec3d &centre, const Vec3d &axis, double texel)
{
    const double at = Dot(centre, axis);
    return Add(centre, Scale(axis, round(at / texel) * texel - at));
}

} // namespace

int32_t RenderBuildDirectionalShadowMap(const RenderVec3 *centre, const RenderVec3 *lightDirection,
                                        uint32_t resolution, RenderShadowMap *out, float extent)
{
    if (!out) {
        return 0;
    }
    memset(out, 0, sizeof(*out));
    if (!centre || !lightDirection || !Finite(*centre) || !Finite(*lightDirection) || !isfinite(extent) ||
        !(extent > 0.0f) || resolution == 0) {
        return 0;
    }
    Vec3d d = Widen(*lightDirection);
    if (!Normalise(&d)) {
        return 0;
    }
    // A light straight above or below has no right axis with y up: use z.
    Vec3d right = Cross(Vec3d{0.0, 1.0, 0.0}, d);
    if (!Normalise(&right)) {
        right = Cross(Vec3d{0.0, 0.0, 1.0}, d);
        if (!Normalise(&right)) {
            return 0;
        }
    }
    const Vec3d up = Cross(d, right);
    const double m = extent, texel = 2.0 * m / resolution;
    Vec3d snapped = SnapAlong(Widen(*centre), right, texel);
    snapped = SnapAlong(snapped, up, texel);
    snapped = Add(snapped, Scale(d, 2.0 * m));

    RenderShadowMap map;
    map.centre = Narrow(snapped);
    map.right = Narrow(right);
    map.up = Narrow(up);
    map.lightDirection = Narrow(d);
    map.scaleX = map.scaleY = (float)(1.0 / m);
    map.depthScale = (float)(1.0 / (4.0 * m));
    map.depthOffset = 0.0f;
    map.texelSize = (float)texel;
    if (!MapFinite(&map)) {
        return 0;
    }
    *out = map;
    return 1;
}

int32_t RenderBuildShadowCascades(const RenderVec3 *centre, const RenderVec3 *lightDirection, uint32_t resolution,
                                  RenderShadowCascades *out)
{
    if (!out) {
        return 0;
    }
    memset(out, 0, sizeof(*out));
    for (int32_t i = 0; i < kRenderShadowCascadeCount; i++) {
        RenderShadowMap *map = &out->maps[i];
        if (!RenderBuildDirectionalShadowMap(centre, lightDirection, resolution, map,
                                             kRenderShadowCascadeExtent[i])) {
            memset(out, 0, sizeof(*out));
            return 0;
        }
        // Cascade i takes atlas column i AND 1, row i >> 1; v runs against
        // the up axis.
        const double quarterU = ((i & 1) + 0.5) * 0.5, quarterV = ((i >> 1) + 0.5) * 0.5;
        const Vec3d c = Widen(map->centre), right = Widen(map->right), up = Widen(map->up),
                    d = Widen(map->lightDirection);
        const double u = 0.25 * map->scaleX, v = 0.25 * map->scaleY, depth = map->depthScale;
        const double rows[3][4] = {
            {u * right.x, u * right.y, u * right.z, quarterU - u * Dot(right, c)},
            {-v * up.x, -v * up.y, -v * up.z, v * Dot(up, c) + quarterV},
            {-depth * d.x, -depth * d.y, -depth * d.z, depth * Dot(d, c) + map->depthOffset},
        };
        for (int32_t row = 0; row < 3; row++) {
            for (int32_t column = 0; column < 4; column++) {
                out->atlas[i][row][column] = (float)rows[row][column];
            }
        }
    }
    return 1;
}

void RenderProjectShadowPoint(const RenderShadowMap *map, const RenderVec3 *point, RenderVec3 *out)
{
    if (!out) {
        return;
    }
    *out = RenderVec3{0.0f, 0.0f, 0.0f};
    if (!map || !point || !Finite(*point) || !MapFinite(map)) {
        return;
    }
    const Vec3d delta{(double)point->x - map->centre.x, (double)point->y - map->centre.y,
                      (double)point->z - map->centre.z};
    const RenderVec3 result = Narrow(Vec3d{Dot(Widen(map->right), delta) * map->scaleX,
                                           Dot(Widen(map->up), delta) * map->scaleY,
                                           map->depthOffset - Dot(Widen(map->lightDirection), delta) * map->depthScale});
    if (Finite(result)) {
        *out = result;
    }
}

// Across only, with a margin of four texels: a caster anywhere along the
// light may shadow the cascade.
int32_t RenderShadowMapSeesSphere(const RenderShadowMap *map, const RenderVec3 *centre, float radius)
{
    if (!map || !centre || !MapFinite(map) || !(map->texelSize > 0.0f) || !isfinite(radius) || radius < 0.0f) {
        return 1;
    }
    RenderVec3 at;
    RenderProjectShadowPoint(map, centre, &at);
    const double reach = 4.0 * map->texelSize + radius;
    return map->scaleX * reach + 1.0 >= fabs(at.x) && map->scaleY * reach + 1.0 >= fabs(at.y);
}

float RenderShadowCasterRadius(void)
{
    return kShadowCasterRadius;
}
