// The camera mathematics the native renderer and the draw building share
// on the CPU, with the conventions of the GPU shaders: view space looks down
// -z, depth is 0 at the near plane and 1 at the far plane, and fog is
// linear in inverse depth. Also the directional shadow maps: four cascades
// around the viewer, snapped to their texel grids, packed into the four
// quarters of one atlas.
//
// View space: the world point minus the camera position, turned by the
// inverse of the camera's rotation, here the usual right-handed one
// (Ry(a) = [[cos a, 0, sin a], [0, 1, 0], [-sin a, 0, cos a]]); the console's
// matrices reach render axes only through RenderConvertConsoleMatrix.
#pragma once

#include "render/render_world.h"

#include <math.h>
#include <stdint.h>

constexpr double kRenderDegreesToRadians = 3.14159265358979323846 / 180.0;

enum : int32_t {
    kRenderViewNone = -1,       // no camera
    kRenderViewUnrotated = 0,   // a quaternion of zero or non-finite length
    kRenderViewQuaternion = 1,  // the view matrix
    kRenderViewEuler = 2,       // the angles' cosines and negated sines
};

// A camera made ready for many points.
struct RenderPreparedView {
    RenderCamera camera;
    float matrix[9];            // rows: world offset to view (quaternion mode)
    float cosX, cosY, cosZ;     // of the Euler angles
    float sinX, sinY, sinZ;     // of the negated Euler angles
    int32_t mode;               // kRenderView*
    // Fog terms of the per-vertex path: the weight between fogNear and
    // fogFar is (fogNearInverse - 1 / depth) / fogRange; no fog when
    // fogValid is 0.
    float fogNearInverse, fogRange;
    int32_t fogValid;
};

void RenderWorldToView(const RenderCamera *camera, const RenderVec3 *point, RenderVec3 *out);
// The aspect is not used; it stays for the callers' symmetry.
void RenderPrepareView(RenderPreparedView *out, const RenderCamera *camera, float aspect);
// Defined below: the per-vertex path.
inline void RenderWorldToViewPrepared(const RenderPreparedView *view, const RenderVec3 *point, RenderVec3 *out);

// sy = 1 / tan(fov / 2), sx = sy / aspect; 0 (both 0) when they cannot be
// formed.
int32_t RenderPerspectiveScales(const RenderCamera *camera, float *sx, float *sy, float aspect);
// Depth = a + b / d for view depth d: a = far / (far - near),
// b = -far near / (far - near); 0 (both 0) unless 0 < near < far.
int32_t RenderPerspectiveDepthTerms(const RenderCamera *camera, float *a, float *b);
// A view point to (x, y, depth) and back to the world; 0 outside near..far.
int32_t RenderProject(const RenderCamera *camera, const RenderVec3 *view, RenderVec3 *out, float aspect);
int32_t RenderUnproject(const RenderCamera *camera, const RenderVec3 *projected, RenderVec3 *out, float aspect);

// 1 when the sphere may be visible; 1 as well when it cannot be decided.
int32_t RenderSphereInView(const RenderPreparedView *view, float aspect, const RenderVec3 *centre, float radius);

// Fog weight 0..1 of a world point: 0 up to fogNear, 1 from fogFar.
float RenderFogFactor(const RenderCamera *camera, const RenderVec3 *point);
float RenderFogFactorPrepared(const RenderPreparedView *view, const RenderVec3 *point);

enum { kRenderShadowCascadeCount = 4 };

// One cascade: its snapped centre (moved 2 extents toward the light), the
// light's right and up axes, the unit light direction and the scales into
// -1..1 across and 0..1 in depth.
struct RenderShadowMap {
    RenderVec3 centre;
    RenderVec3 right;
    RenderVec3 up;
    RenderVec3 lightDirection;
    float scaleX, scaleY;
    float depthScale, depthOffset;
    float texelSize;
};
static_assert(sizeof(RenderShadowMap) == 17 * sizeof(float), "17 floats");

// Four cascades and, for each, the rows (u, v, depth) of four floats that
// take a world point (x, y, z, 1) into its quarter of the atlas.
struct RenderShadowCascades {
    RenderShadowMap maps[kRenderShadowCascadeCount];
    float atlas[kRenderShadowCascadeCount][3][4];
};

// Half-sizes of the cascades in world units.
extern const float kRenderShadowCascadeExtent[kRenderShadowCascadeCount];

int32_t RenderBuildDirectionalShadowMap(const RenderVec3 *centre, const RenderVec3 *lightDirection,
                                        uint32_t resolution, RenderShadowMap *out, float extent);
int32_t RenderBuildShadowCascades(const RenderVec3 *centre, const RenderVec3 *lightDirection, uint32_t resolution,
                                  RenderShadowCascades *out);
// (across, up, depth): -1..1 across the cascade, depth 0.5 at the viewer.
void RenderProjectShadowPoint(const RenderShadowMap *map, const RenderVec3 *point, RenderVec3 *out);
int32_t RenderShadowMapSeesSphere(const RenderShadowMap *map, const RenderVec3 *centre, float radius);
float RenderShadowCasterRadius(void);

// The per-vertex path, inline: the draw building runs every vertex of a
// frame through the prepared view and its fog.

// The right-handed axis rotations by an angle of cosine c and sine s.
inline RenderVec3 RenderRotateX(float c, float s, RenderVec3 v)
{
    return RenderVec3{v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}

inline RenderVec3 RenderRotateY(float c, float s, RenderVec3 v)
{
    return RenderVec3{c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}

inline RenderVec3 RenderRotateZ(float c, float s, RenderVec3 v)
{
    return RenderVec3{c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

// A quaternion (x, y, z, w), normalised, as a rotation of rows; 0 (rows
// untouched) when its length is zero or not finite.
int32_t RenderQuaternionRows(const float quaternion[4], float rows[9]);

// The rotation of a placement as rows: the quaternion when it has one of
// positive finite length, else Rz(z) Ry(y) Rx(x) of the Euler angles.
void RenderTransformRows(const RenderTransform *transform, float rows[9]);

inline RenderVec3 RenderMultiplyRows(const float m[9], RenderVec3 v)
{
    return RenderVec3{m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                      m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

inline RenderVec3 RenderMultiplyColumns(const float m[9], RenderVec3 v)
{
    return RenderVec3{m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
                      m[2] * v.x + m[5] * v.y + m[8] * v.z};
}

inline void RenderWorldToViewPrepared(const RenderPreparedView *view, const RenderVec3 *point, RenderVec3 *out)
{
    if (!out) {
        return;
    }
    *out = RenderVec3{0.0f, 0.0f, 0.0f};
    if (!view || !point) {
        return;
    }
    const RenderVec3 &at = view->camera.transform.position;
    const RenderVec3 offset{point->x - at.x, point->y - at.y, point->z - at.z};
    switch (view->mode) {
    case kRenderViewUnrotated:
        *out = offset;
        break;
    case kRenderViewQuaternion:
        *out = RenderMultiplyRows(view->matrix, offset);
        break;
    case kRenderViewEuler: // Rx(-x) Ry(-y) Rz(-z) (p - position)
        *out = RenderRotateX(view->cosX, view->sinX,
                             RenderRotateY(view->cosY, view->sinY, RenderRotateZ(view->cosZ, view->sinZ, offset)));
        break;
    default:
        break;
    }
}
