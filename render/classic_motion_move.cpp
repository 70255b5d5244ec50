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

// A corner off screen in both captures stays where it was.
double Target(double before, double after)
{
    return Trusted((int32_t)after) ? after : before;
}

// Whether every corner of a face lies before the camera's near plane in its
// capture: deeper than half the projection distance H, below which the
// geometry unit's perspective division overflows and pins the point. The
// depth is worked as the unit worked it: the third row of the rotation on
// the model-space corner plus the z translation, of the face's draw, or of
// its terrain record with its cell's place.
int32_t InFront(const CaptureSnapshot *s, const CaptureFace &face)
{
    const CaptureGeometry *g = nullptr;
    int64_t tz = 0;
    if (face.ownerKind == 2) {
        const CaptureTerrain *t = MotionFaceTerrain(s, &face);
        if (t == nullptr) {
            return 0;
        }
        g = &t->geometry;
        tz = t->cells[face.cell].z;
    } else {
        if (face.ownerKind > 1 || face.ownerIndex < 0 || face.ownerIndex >= MotionDrawCount(s)) {
            return 0;
        }
        g = &s->draws[face.ownerIndex].geometry;
        tz = g->control[kMotionTranslationZ];
    }
    // Rotation elements 3,1 and 3,2 share a register, 3,3 has one alone.
    const int64_t r31 = (int16_t)(g->control[kMotionRotationRow3] & 0xFFFF);
    const int64_t r32 = (int16_t)((uint32_t)g->control[kMotionRotationRow3] >> 16);
    const int64_t r33 = (int16_t)(g->control[kMotionRotationRow3 + 1] & 0xFFFF);
    for (const GteShortVector &v : face.vertices) {
        const int64_t z = tz + ((r31 * v.x + r32 * v.y + r33 * v.z) >> 12);
        if (2 * z <= g->projection) {
            return 0;
        }
    }
    return 1;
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

int32_t MotionFacePairOnScreen(const CaptureSnapshot *prev, int32_t face, const CaptureSnapshot *cur, int32_t match)
{
    const CaptureFace &before = prev->faces[face], &after = cur->faces[match];
    if (!InFront(prev, before) || !InFront(cur, after)) {
        return 0;
    }
    // A corner that leaves the unit's range, or comes into it, has no
    // place on screen in one of the frames to move from or to.
    for (int32_t k = 0; k < 4; k++) {
        const Point a = Projected(before.projected[k]), b = Projected(after.projected[k]);
        if (Trusted((int32_t)a.x) != Trusted((int32_t)b.x) || Trusted((int32_t)a.y) != Trusted((int32_t)b.y)) {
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
