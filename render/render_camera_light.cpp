// The camera-cut test, the sun and sky light, and console matrices in
// render axes.
#include "render/render_world.h"

#include <math.h>
#include <string.h>

namespace {

constexpr double kCutDistanceSquared = 1024.0 * 1024.0;
constexpr double kCutQuaternionDot = 0.9238795; // cos 22.5 degrees: a turn of 45
constexpr double kCutEulerDegrees = 45.0;
constexpr double kCutFovDegrees = 10.0;

// Every comparison is written so that a value that is not finite counts as
// a cut: blending toward NaN would poison the presented camera.
int32_t RenderCameraMoved(const RenderTransform *a, const RenderTransform *b)
{
    const double dx = (double)b->position.x - a->position.x;
    const double dy = (double)b->position.y - a->position.y;
    const double dz = (double)b->position.z - a->position.z;
    const double squared = dx * dx + dy * dy + dz * dz;
    return !(squared <= kCutDistanceSquared);
}

int32_t RenderCameraQuaternionTurned(const RenderTransform *a, const RenderTransform *b)
{
    double dot = 0.0;
    for (int32_t i = 0; i < 4; i++) {
        dot += (double)a->quaternion[i] * b->quaternion[i];
    }
    return !(fabs(dot) >= kCutQuaternionDot);
}

int32_t RenderCameraEulerTurned(const RenderTransform *a, const RenderTransform *b)
{
    const float from[3] = {a->eulerDegrees.x, a->eulerDegrees.y, a->eulerDegrees.z};
    const float to[3] = {b->eulerDegrees.x, b->eulerDegrees.y, b->eulerDegrees.z};
    for (int32_t i = 0; i < 3; i++) {
        double step = (double)to[i] - from[i];
        if (!isfinite(step)) {
            return 1;
        }
        step = fmod(step, 360.0);
        if (step > 180.0) {
            step -= 360.0;
        } else if (step < -180.0) {
            step += 360.0;
        }
        if (fabs(step) > kCutEulerDegrees) {
            return 1;
        }
    }
    return 0;
}

// A sky colour with its channels that are not finite taken as 0.
RenderVec3 FiniteColour(const RenderVec3 &c)
{
    return RenderVec3{isfinite(c.x) ? c.x : 0.0f, isfinite(c.y) ? c.y : 0.0f, isfinite(c.z) ? c.z : 0.0f};
}

double RenderClamp(double v, double low, double high)
{
    return v < low ? low : (v > high ? high : v);
}

} // namespace

int32_t RenderCameraIsCut(const RenderCamera *previous, const RenderCamera *next)
{
    if (!previous || !next) {
        return 0;
    }
    const RenderTransform *a = &previous->transform, *b = &next->transform;
    if (RenderCameraMoved(a, b)) {
        return 1;
    }
    const int32_t turned = a->hasQuaternion == 1 && b->hasQuaternion == 1 ? RenderCameraQuaternionTurned(a, b)
                                                                          : RenderCameraEulerTurned(a, b);
    if (turned) {
        return 1;
    }
    const double fovStep = (double)next->fovDegrees - previous->fovDegrees;
    return !(fabs(fovStep) <= kCutFovDegrees);
}

float RenderLuma709(const RenderVec3 *colour)
{
    return colour ? 0.2126f * colour->x + 0.7152f * colour->y + 0.0722f * colour->z : 0.0f;
}

void RenderDirectionalLightDefault(RenderDirectionalLight *light)
{
    if (!light) {
        return;
    }
    *light = RenderDirectionalLight{{-0.34f, 1.0f, 0.42f}, {0.35f, 0.35f, 0.35f}, {0.65f, 0.65f, 0.65f}};
}

// A bright sky raises the sun and strengthens both terms; the horizon's
// colour tints them. A sky channel that is not finite (only a snapshot file
// can hold one) counts as 0.
void RenderDirectionalLightFromSky(const RenderCamera *camera, RenderDirectionalLight *light)
{
    if (!camera || !light) {
        return;
    }
    const RenderVec3 skyTop = FiniteColour(camera->skyTop), h = FiniteColour(camera->skyHorizon);
    const double top = RenderLuma709(&skyTop), horizon = RenderLuma709(&h);
    const double b = RenderClamp(1.35 * (top > horizon ? top : horizon), 0.08, 1.0);
    const double y = 0.58 * b + 0.28;
    const double s = sqrt(fmax(1.0 - y * y, 0.0));
    const double diffuse = 0.34 * b + 0.52, ambient = 0.2 * b + 0.18;
    light->direction = RenderVec3{(float)(-0.63 * s), (float)y, (float)(0.7766 * s)};

    const double channel[3] = {h.x, h.y, h.z};
    const double m = fmax(channel[0], fmax(channel[1], channel[2]));
    double ambientScale[3] = {0.902, 0.923, 1.0}, diffuseScale[3] = {0.72, 0.78, 1.0};
    if (m > 0.001) {
        for (int32_t i = 0; i < 3; i++) {
            const double n = RenderClamp(channel[i] / m, 0.38, 1.0);
            ambientScale[i] = 0.35 * n + 0.65;
            diffuseScale[i] = n;
        }
    }
    light->ambient = RenderVec3{(float)(ambientScale[0] * ambient), (float)(ambientScale[1] * ambient),
                                (float)(ambientScale[2] * ambient)};
    light->diffuse = RenderVec3{(float)(diffuseScale[0] * diffuse), (float)(diffuseScale[1] * diffuse),
                                (float)(diffuseScale[2] * diffuse)};
}

// S M S flips the sign of the elements that mix x with y or z.
void RenderConvertConsoleMatrix(const float source[9], float destination[9])
{
    if (!source || !destination) {
        return;
    }
    float m[9];
    memcpy(m, source, sizeof(m));
    m[1] = -m[1];
    m[2] = -m[2];
    m[3] = -m[3];
    m[6] = -m[6];
    memcpy(destination, m, sizeof(m));
}
