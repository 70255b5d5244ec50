// View space, perspective, sphere culling and fog of a render camera.
#include "render/render_view.h"

#include <float.h>
#include <math.h>
#include <string.h>

namespace {


// The inverse of the view transform: a view point back to the world.
RenderVec3 WorldOf(const RenderPreparedView *view, RenderVec3 v)
{
    // Undoes RenderPrepareView's rotation, then adds the camera position back. Unrotated and None
    // views only translate.
    switch (view->mode) {
    case kRenderViewQuaternion:
        v = RenderMultiplyColumns(view->matrix, v);
        break;
    case kRenderViewEuler:
        // The stored sines are of the negated angles, so negating them again turns by +x about X,
        // then +y about Y, then +z about Z.
        v = RenderRotateZ(view->cosZ, -view->sinZ,
                          RenderRotateY(view->cosY, -view->sinY, RenderRotateX(view->cosX, -view->sinX, v)));
        break;
    default:
        break;
    }
    const RenderVec3 &at = view->camera.transform.position;
    return RenderVec3{v.x + at.x, v.y + at.y, v.z + at.z};
}

int32_t Finite3(const RenderVec3 *v)
{
    return isfinite(v->x) && isfinite(v->y) && isfinite(v->z);
}

int32_t DepthTerms(const RenderCamera *camera, double *a, double *b)
{
    // Needs finite values with 0 < near < far. With near 1 and far 100, a = 100/99 ≈ 1.0101 and b
    // ≈ -1.0101, so b/d + a maps depth 1 to 0 and depth 100 to 1.
    const double near = camera->near, far = camera->far;
    if (!isfinite(near) || !isfinite(far) || !(near > 0.0) || !(near < far)) {
        return 0;
    }
    *a = far / (far - near);
    *b = -far * near / (far - near);
    // The terms are later used as floats, so values beyond FLT_MAX are refused; these arise when
    // near nearly equals far.
    return fabs(*a) <= FLT_MAX && fabs(*b) <= FLT_MAX;
}

// What projecting a point needs: a finite point, the perspective scale sy
// and the depth terms.
int32_t ProjectionTerms(const RenderCamera *camera, const RenderVec3 *point, float aspect, float *sy, double *a,
                        double *b)
{
    // Only the vertical scale is passed on; RenderProject and RenderUnproject divide by the aspect
    // themselves.
    float sx = 0.0f;
    return camera && point && Finite3(point) && RenderPerspectiveScales(camera, &sx, sy, aspect) &&
           DepthTerms(camera, a, b);
}

void PrepareFog(RenderPreparedView *view)
{
    const float fogNear = view->camera.fogNear, fogFar = view->camera.fogFar;
    // Invalid fog leaves fogValid at the zero RenderPrepareView wrote, and the fog factor is then
    // 0.
    if (!isfinite(fogNear) || !isfinite(fogFar) || !(fogNear > 0.0f) || !(fogNear < fogFar)) {
        return;
    }
    // The weight is (1/fogNear - 1/depth) / (1/fogNear - 1/fogFar). With fogNear 10 and fogFar
    // 100, fogRange is 0.09 and depth 50 gives (0.1 - 0.02) / 0.09 ≈ 0.89.
    view->fogNearInverse = 1.0f / fogNear;
    view->fogRange = view->fogNearInverse - 1.0f / fogFar;
    // A tiny fogNear can make the inverse overflow to infinity, which this check refuses.
    view->fogValid = isfinite(view->fogNearInverse) && view->fogRange > 0.0f;
}

} // namespace

void RenderPrepareView(RenderPreparedView *out, const RenderCamera *camera, float aspect)
{
    (void)aspect;
    if (!out) {
        return;
    }
    // Zeroed so every mode leaves the fog and rotation fields it does not set at defined values.
    memset(out, 0, sizeof(*out));
    if (!camera) {
        out->mode = kRenderViewNone;
        return;
    }
    memcpy(&out->camera, camera, sizeof(*camera));
    // Fog is prepared before the rotation is chosen, so it holds even when the quaternion is
    // refused.
    PrepareFog(out);
    const RenderTransform &t = camera->transform;
    if (t.hasQuaternion) {
        float rotation[9];
        if (!RenderQuaternionRows(t.quaternion, rotation)) {
            // A quaternion of zero or non-finite length leaves only the translation.
            out->mode = kRenderViewUnrotated;
            return;
        }
        // The rows of the inverse rotation are the columns of the rotation.
        for (int32_t row = 0; row < 3; row++) {
            for (int32_t column = 0; column < 3; column++) {
                out->matrix[row * 3 + column] = rotation[column * 3 + row];
            }
        }
        out->mode = kRenderViewQuaternion;
        return;
    }
    const double x = t.eulerDegrees.x * kRenderDegreesToRadians, y = t.eulerDegrees.y * kRenderDegreesToRadians;
    const double z = t.eulerDegrees.z * kRenderDegreesToRadians;
    // cos is even, so cos(x) equals cos(-x), but the sines are stored for the negated angles. The
    // view therefore turns the world by the inverse of the camera's rotation.
    out->cosX = (float)cos(x);
    out->cosY = (float)cos(y);
    out->cosZ = (float)cos(z);
    out->sinX = (float)sin(-x);
    out->sinY = (float)sin(-y);
    out->sinZ = (float)sin(-z);
    out->mode = kRenderViewEuler;
}

int32_t RenderQuaternionRows(const float quaternion[4], float rows[9])
{
    // The quaternion is normalised first, so (0,0,0,2) gives the identity just as (0,0,0,1) does.
    // A zero or non-finite length fails.
    const double qx = quaternion[0], qy = quaternion[1], qz = quaternion[2], qw = quaternion[3];
    const double length = sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (!isfinite(length) || length <= 0.0) {
        return 0;
    }
    const double x = qx / length, y = qy / length, z = qz / length, w = qw / length;
    // The row-major rotation matrix of the unit quaternion (x, y, z, w).
    const double m[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                         2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                         2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
    for (int32_t i = 0; i < 9; i++) {
        rows[i] = (float)m[i];
    }
    return 1;
}

void RenderTransformRows(const RenderTransform *transform, float rows[9])
{
    // A quaternion that fails falls back to the Euler angles, not to the identity.
    if (transform->hasQuaternion && RenderQuaternionRows(transform->quaternion, rows)) {
        return;
    }
    const double x = transform->eulerDegrees.x * kRenderDegreesToRadians,
                 y = transform->eulerDegrees.y * kRenderDegreesToRadians,
                 z = transform->eulerDegrees.z * kRenderDegreesToRadians;
    // Rz(z) Ry(y) Rx(x), column by column: the turned unit axes. An angle
    // of zero (most of them: terrain is never turned, course objects and
    // cars only about y) skips the library: cos 0 = 1 and sin(+-0) = +-0.
    const float cx = x == 0.0 ? 1.0f : (float)cos(x), sx = x == 0.0 ? (float)x : (float)sin(x),
                cy = y == 0.0 ? 1.0f : (float)cos(y), sy = y == 0.0 ? (float)y : (float)sin(y),
                cz = z == 0.0 ? 1.0f : (float)cos(z), sz = z == 0.0 ? (float)z : (float)sin(z);
    const RenderVec3 axes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (int32_t column = 0; column < 3; column++) {
        const RenderVec3 v = RenderRotateZ(cz, sz, RenderRotateY(cy, sy, RenderRotateX(cx, sx, axes[column])));
        rows[column] = v.x;
        rows[3 + column] = v.y;
        rows[6 + column] = v.z;
    }
}

void RenderWorldToView(const RenderCamera *camera, const RenderVec3 *point, RenderVec3 *out)
{
    if (!out) {
        return;
    }
    RenderPreparedView view;
    // The aspect is not used by RenderPrepareView, so any value serves here.
    RenderPrepareView(&view, camera, 1.0f);
    RenderWorldToViewPrepared(&view, point, out);
}

int32_t RenderPerspectiveScales(const RenderCamera *camera, float *sx, float *sy, float aspect)
{
    // Both outputs are zeroed first, so every failure leaves defined values.
    if (sx) {
        *sx = 0.0f;
    }
    if (sy) {
        *sy = 0.0f;
    }
    if (!camera || !sx || !sy || !isfinite(aspect) || !(aspect > 0.0f)) {
        return 0;
    }
    const double fov = camera->fovDegrees;
    // The field of view must lie strictly between 0 and 180 degrees, where the tangent of its half
    // is positive and finite.
    if (!isfinite(fov) || !(fov > 0.0) || !(fov < 180.0)) {
        return 0;
    }
    const double tangent = tan(fov * 0.5 * kRenderDegreesToRadians);
    if (!isfinite(tangent) || !(tangent > 0.0)) {
        return 0;
    }
    // With fov 90 and aspect 2, the tangent is 1, so sy = 1 and sx = 0.5. An aspect so wide that
    // sx falls below FLT_MIN is refused.
    const double y = 1.0 / tangent, x = y / aspect;
    if (!(y <= FLT_MAX) || !(x <= FLT_MAX) || x < FLT_MIN) {
        return 0;
    }
    *sx = (float)x;
    *sy = (float)y;
    return 1;
}

int32_t RenderPerspectiveDepthTerms(const RenderCamera *camera, float *a, float *b)
{
    if (a) {
        *a = 0.0f;
    }
    if (b) {
        *b = 0.0f;
    }
    double termA = 0.0, termB = 0.0;
    // The terms are computed in double and narrowed only after DepthTerms has shown that both fit
    // a float.
    if (!camera || !a || !b || !DepthTerms(camera, &termA, &termB)) {
        return 0;
    }
    *a = (float)termA;
    *b = (float)termB;
    return 1;
}

int32_t RenderProject(const RenderCamera *camera, const RenderVec3 *view, RenderVec3 *out, float aspect)
{
    if (!out) {
        return 0;
    }
    *out = RenderVec3{0.0f, 0.0f, 0.0f};
    float sy = 0.0f;
    double a = 0.0, b = 0.0;
    if (!ProjectionTerms(camera, view, aspect, &sy, &a, &b)) {
        return 0;
    }
    // The camera looks down -z, so a point in front has negative z and a positive depth d.
    const double d = -(double)view->z;
    if (!(d >= camera->near && d <= camera->far)) {
        return 0;
    }
    // With fov 90, aspect 1, near 1 and far 100, view point (1, 0, -2) has d = 2 and projects to
    // (0.5, 0, b/2 + a ≈ 0.505).
    const RenderVec3 result{(float)(view->x * (double)sy / (aspect * d)), (float)(view->y * (double)sy / d),
                            (float)(b / d + a)};
    if (!Finite3(&result)) {
        return 0;
    }
    *out = result;
    return 1;
}

int32_t RenderUnproject(const RenderCamera *camera, const RenderVec3 *projected, RenderVec3 *out, float aspect)
{
    if (!out) {
        return 0;
    }
    *out = RenderVec3{0.0f, 0.0f, 0.0f};
    float sy = 0.0f;
    double a = 0.0, b = 0.0;
    if (!ProjectionTerms(camera, projected, aspect, &sy, &a, &b)) {
        return 0;
    }
    // This inverts z = b/d + a. Because near > 0, a = far/(far - near) is above 1, so depth - a is
    // never zero; depth 0 gives near and depth 1 gives far.
    const double depth = projected->z;
    // Only depths from 0 to 1, the range RenderProject produces, are unprojected.
    if (!(depth >= 0.0 && depth <= 1.0)) {
        return 0;
    }
    // Compared as a float: depth 0 and 1 give near and far to within the
    // rounding of the terms.
    const double d = b / (depth - a);
    const float viewDepth = (float)d;
    if (!(viewDepth >= camera->near && viewDepth <= camera->far)) {
        return 0;
    }
    // The view point undoes RenderProject's scaling, and WorldOf carries it back to the world
    // through a freshly prepared view.
    const RenderVec3 v{(float)(projected->x * aspect * d / sy), (float)(projected->y * d / sy), -viewDepth};
    RenderPreparedView prepared;
    RenderPrepareView(&prepared, camera, aspect);
    const RenderVec3 world = WorldOf(&prepared, v);
    if (!Finite3(&world)) {
        return 0;
    }
    *out = world;
    return 1;
}

// Culled only when the sphere lies wholly before the near plane, beyond the
// far plane, or outside a side plane; what cannot be decided is drawn.
int32_t RenderSphereInView(const RenderPreparedView *view, float aspect, const RenderVec3 *centre, float radius)
{
    float sx = 0.0f, sy = 0.0f;
    if (!view || !centre || view->mode == kRenderViewNone || !isfinite(radius) || radius < 0.0f ||
        !isfinite(aspect) || !(aspect > 0.0f) || !RenderPerspectiveScales(&view->camera, &sx, &sy, aspect)) {
        return 1;
    }
    RenderVec3 v;
    RenderWorldToViewPrepared(view, centre, &v);
    const float r = radius;
    // The near and far tests compare the sphere's farthest and nearest depths with the planes.
    // Each side test measures the centre's distance from a plane through the eye against the
    // radius, scaled by the normal's length sqrt(s*s + 1). With sx = 1, a sphere at (10, 0, -5) of
    // radius 1 gives 10 - 5 = 5 > 1.414, so it is culled.
    return r - v.z >= view->camera.near && view->camera.far >= -v.z - r &&
           sqrtf(sx * sx + 1.0f) * r >= sx * fabsf(v.x) + v.z && sqrtf(sy * sy + 1.0f) * r >= sy * fabsf(v.y) + v.z;
}

// The depth is clamped to fogNear..fogFar first, so the weight is 0 and 1
// at the ends exactly, lies between them in any rounding, and comes from
// selects alone (a NaN depth counts as fogNear): a mesh's vertices fall on
// both sides of the fog's ends in no order a branch predictor could learn.
float RenderFogFactorPrepared(const RenderPreparedView *view, const RenderVec3 *point)
{
    // Non-finite points, and views without valid fog, give 0.
    if (!view || !view->fogValid || !point || !Finite3(point)) {
        return 0.0f;
    }
    RenderVec3 v;
    RenderWorldToViewPrepared(view, point, &v);
    // View depth is -z, positive in front of the camera.
    const float depth = -v.z;
    float clamped = depth > view->camera.fogNear ? depth : view->camera.fogNear;
    clamped = clamped < view->camera.fogFar ? clamped : view->camera.fogFar;
    return (view->fogNearInverse - 1.0f / clamped) / view->fogRange;
}

float RenderFogFactor(const RenderCamera *camera, const RenderVec3 *point)
{
    RenderPreparedView view;
    // A view is prepared on every call; RenderFogFactorPrepared with one kept view avoids redoing
    // this for each point.
    RenderPrepareView(&view, camera, 1.0f);
    return RenderFogFactorPrepared(&view, point);
}
