// Moving a packet's screen points by the fraction t: a matched packet
// toward its partner vertex by vertex; a packet cut from a matched face by
// that face's motion, carried over through the triangle of the face's
// projected points that holds each point.
#include "render/classic_motion_local.h"

#include <math.h>

namespace {

constexpr double kUsableArea = 0.001;  // doubled area of a usable triangle
constexpr double kInsideSlack = -0.01; // weights at or above it are inside

struct Point {
    double x, y;
};

Point Projected(uint32_t word)
{
    return {(double)(int16_t)(word & 0xFFFF), (double)(int16_t)(word >> 16)};
}

int32_t Trusted(int32_t v)
{
    return v >= -kMotionCoordinateLimit && v <= kMotionCoordinateLimit;
}

// A corner's coordinate in the two captures: trusted in one of them only,
// the point went through the camera's plane; across zero by a long way, it
// flipped behind the camera.
int32_t CoordinateOnScreen(int32_t before, int32_t after)
{
    const int32_t flipped = (before > 0 && after <= 0) || (before < 0 && after >= 0);
    const int32_t move = after - before;
    return Trusted(before) == Trusted(after) && !(flipped && (move > kMotionMoveLimit || move < -kMotionMoveLimit));
}

// A corner off screen in both captures stays where it was.
double Target(double before, double after)
{
    return Trusted((int32_t)after) ? after : before;
}

double Cross(Point o, Point a, Point b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// A triangle of a face's projected points and its doubled area.
struct Triangle {
    const Point *from, *to;
    double area, inverse;
};

Triangle MakeTriangle(const Point *from, const Point *to)
{
    const double area = Cross(from[0], from[1], from[2]);
    return {from, to, area, area != 0.0 ? 1.0 / area : 0.0};
}

// The point carried from the triangle onto its targets; 0 when the
// triangle is unusable or the point lies outside it.
int32_t Carry(const Triangle &t, Point point, Point *out)
{
    if (fabs(t.area) < kUsableArea) {
        return 0;
    }
    const double w0 = Cross(point, t.from[1], t.from[2]) * t.inverse;
    const double w1 = Cross(t.from[0], point, t.from[2]) * t.inverse;
    const double w2 = 1.0 - w0 - w1;
    if (w0 < kInsideSlack || w1 < kInsideSlack || w2 < kInsideSlack) {
        return 0;
    }
    out->x = w0 * t.to[0].x + w1 * t.to[1].x + w2 * t.to[2].x;
    out->y = w0 * t.to[0].y + w1 * t.to[1].y + w2 * t.to[2].y;
    return 1;
}

} // namespace

int32_t MotionFacePairOnScreen(const CaptureFace *before, const CaptureFace *after)
{
    for (int32_t k = 0; k < 4; k++) {
        const uint32_t a = before->projected[k], b = after->projected[k];
        if (!CoordinateOnScreen((int16_t)(a & 0xFFFF), (int16_t)(b & 0xFFFF)) ||
            !CoordinateOnScreen((int16_t)(a >> 16), (int16_t)(b >> 16))) {
            return 0;
        }
    }
    return 1;
}

int32_t ClassicMotionFaceCoordinates(int32_t face, float *xs, float *ys, int32_t count, float t)
{
    const ClassicMotionState &m = g_ClassicMotion;
    if (!m.prepared || face < 0 || face >= MotionFaceCount(m.prev) || !m.faceProjectable[face] || count < 0 ||
        count > 4) {
        return 0;
    }
    const int32_t match = m.faceMatch[face];
    if (match < 0 || match >= MotionFaceCount(m.cur)) {
        return 0;
    }
    Point p[4], q[4];
    for (int32_t k = 0; k < 4; k++) {
        p[k] = Projected(m.prev->faces[face].projected[k]);
        const Point after = Projected(m.cur->faces[match].projected[k]);
        q[k] = {Target(p[k].x, after.x), Target(p[k].y, after.y)};
    }
    const Triangle a = MakeTriangle(&p[0], &q[0]); // (p0, p1, p2)
    const Triangle b = MakeTriangle(&p[1], &q[1]); // (p1, p2, p3)
    Point mapped[4];
    for (int32_t k = 0; k < count; k++) {
        const Point point = {xs[k], ys[k]};
        if (!Carry(a, point, &mapped[k]) && !Carry(b, point, &mapped[k])) {
            return 0;
        }
    }
    for (int32_t k = 0; k < count; k++) {
        xs[k] = (float)(xs[k] + (mapped[k].x - xs[k]) * t);
        ys[k] = (float)(ys[k] + (mapped[k].y - ys[k]) * t);
    }
    return 1;
}

int32_t ClassicMotionCoordinates(int32_t packet, float *xs, float *ys, float t)
{
    const ClassicMotionState &m = g_ClassicMotion;
    const MotionRecord *prev = m.side[kMotionPrev];
    if (!m.prepared || prev == nullptr || packet < 0 || packet >= prev->packetCount || m.held[packet] ||
        !isfinite(t)) {
        return 0;
    }
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    // The partner's vertex count was checked when the pair was prepared.
    const int32_t count = prev->vertexCount[packet];
    if (m.packetMatch[packet] >= 0) {
        for (int32_t k = 0; k < count; k++) {
            xs[k] += (float)m.motion[packet][k][0] * t;
            ys[k] += (float)m.motion[packet][k][1] * t;
        }
        return 1;
    }
    if (!m.followFace[packet] || count == 0) {
        return 0;
    }
    // The face's points are in the capture's screen space; the given ones
    // may carry the draw offset.
    const float dx = xs[0] - (float)prev->points[packet][0][0];
    const float dy = ys[0] - (float)prev->points[packet][0][1];
    float lx[4], ly[4];
    for (int32_t k = 0; k < count; k++) {
        lx[k] = xs[k] - dx;
        ly[k] = ys[k] - dy;
    }
    if (!ClassicMotionFaceCoordinates(prev->sourceFace[packet], lx, ly, count, t)) {
        return 0;
    }
    for (int32_t k = 0; k < count; k++) {
        xs[k] = lx[k] + dx;
        ys[k] = ly[k] + dy;
    }
    return 1;
}
