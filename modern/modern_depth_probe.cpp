// The depth probe's mathematics: a view-space triangle clipped against the
// near plane, and a pixel centre tested against one projected piece with
// the depth it would have there. The pipelines draw both windings, so the
// area test is on the absolute area; the weights use the signed one, which
// makes them positive inside for either winding.
#include "modern/modern_diagnostics.h"

#include <math.h>

static const float kProbeMinimumArea = 1e-6f;    // doubled screen area
static const float kProbeWeightTolerance = 1e-5f; // a centre on a shared edge hits both
static const float kProbeBiasScale = 1.0f / 1048576.0f; // depth bias x 2^-20

static ModernProbePoint Crossing(const ModernProbePoint &a, const ModernProbePoint &b, float plane)
{
    const float t = (plane - a.z) / (b.z - a.z);
    return ModernProbePoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, plane, a.bias + (b.bias - a.bias) * t};
}

int32_t ModernDepthProbeClipNear(const ModernProbePoint triangle[3], float near, ModernProbePoint out[4])
{
    const float plane = -near;
    int32_t count = 0;
    for (int32_t i = 0; i < 3; i++) {
        const ModernProbePoint &a = triangle[i];
        const ModernProbePoint &b = triangle[(i + 1) % 3];
        const bool keepA = a.z <= plane;
        const bool keepB = b.z <= plane;
        if (keepA) {
            out[count++] = a;
        }
        if (keepA != keepB) {
            out[count++] = Crossing(a, b, plane);
        }
    }
    return count;
}

int32_t ModernDepthProbeTriangle(const ModernProbeView *view, const ModernProbePoint piece[3], int32_t x,
                                 int32_t y, float *depth)
{
    float sx[3], sy[3];
    for (int32_t i = 0; i < 3; i++) {
        const float w = -piece[i].z;
        sx[i] = (piece[i].x * view->scaleX / w + 1.0f) * (float)view->width * 0.5f;
        sy[i] = (1.0f - piece[i].y * view->scaleY / w) * (float)view->height * 0.5f;
    }
    const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (fabsf(area) < kProbeMinimumArea) {
        return 0;
    }
    const float px = (float)x + 0.5f, py = (float)y + 0.5f;
    float weight[3];
    for (int32_t i = 0; i < 3; i++) {
        const int32_t j = (i + 1) % 3, k = (i + 2) % 3;
        weight[i] = ((sx[k] - sx[j]) * (py - sy[j]) - (px - sx[j]) * (sy[k] - sy[j])) / area;
        if (weight[i] < -kProbeWeightTolerance) {
            return 0;
        }
    }
    float sum = 0.0f;
    for (int32_t i = 0; i < 3; i++) {
        sum += weight[i] * (view->depthA - view->depthB / piece[i].z + piece[i].bias * kProbeBiasScale);
    }
    *depth = sum;
    return 1;
}
