// Which draw of one capture is the same model as a draw of the other: the
// same model and state at nearly the same world position, and clearly the
// nearest such draw. A draw's world position is its geometry translation
// turned back through the capture's camera rotation, plus the camera.
//
// Positions and squared distances are 64-bit. Only a nearest draw within
// 4,096 units counts, and then only rivals within 4 m + 1 of squared
// distance, that is within 8,192 units on every axis: an axis farther off
// than that (or than 2^20, which keeps the squares in range) is simply far.
#include "render/classic_motion_local.h"

#include <algorithm>
#include <stdint.h>

namespace {

constexpr int64_t kNearestLimit = (int64_t)1 << 24; // squared 4,096 units
constexpr int64_t kRivalReach = 8192;               // no rival counts beyond it
constexpr int64_t kAxisFar = (int64_t)1 << 20;
constexpr int64_t kFar = INT64_MAX;
constexpr int32_t kTranslation = 5; // control registers 5..7
constexpr int32_t kViewShift = 14;

using DrawPoint = MotionDrawPoint;
using DrawEntry = MotionDrawEntry;

DrawPoint WorldPoint(const CaptureSnapshot *s, const CaptureDraw &d)
{
    DrawPoint out;
    for (int32_t i = 0; i < 3; i++) {
        int64_t sum = 0;
        for (int32_t j = 0; j < 3; j++) {
            sum += (int64_t)s->cameraMatrix.m[j][i] * d.geometry.control[kTranslation + j];
        }
        out.p[i] = (sum >> kViewShift) + s->camera[i];
    }
    return out;
}

int32_t SameModel(const CaptureDraw &a, const CaptureDraw &b)
{
    return a.mode == b.mode && a.modelId == b.modelId && a.modelTable == b.modelTable && a.mirror == b.mirror &&
           a.table == b.table && a.geometry.projection == b.geometry.projection;
}

uint64_t Identity(const CaptureDraw &d)
{
    uint64_t key = MotionKeyStep(0, d.mode | d.mirror << 8 | d.table << 16 | (uint64_t)(uint32_t)d.modelId << 32);
    key = MotionKeyStep(key, d.modelTable);
    return MotionKeyFinish(MotionKeyStep(key, (uint32_t)d.geometry.projection));
}

int64_t Distance2(const DrawPoint &a, const DrawPoint &b)
{
    int64_t sum = 0;
    for (int32_t i = 0; i < 3; i++) {
        const int64_t d = a.p[i] - b.p[i];
        if (d > kAxisFar || d < -kAxisFar) {
            return kFar;
        }
        sum += d * d;
    }
    return sum;
}

// The smallest and second smallest squared distance seen, and the nearest.
struct Nearest {
    int64_t m = kFar, n = kFar;
    int32_t draw = -1;
};

void Consider(Nearest *near, int64_t distance, int32_t draw)
{
    if (distance < near->m) {
        near->n = near->m;
        near->m = distance;
        near->draw = draw;
    } else if (distance < near->n) {
        near->n = distance;
    }
}

int32_t Decide(const Nearest &near)
{
    return near.m <= kNearestLimit && near.n > 4 * near.m + 1 ? near.draw : -1;
}

// Sorted by identity, then by x.
int32_t Before(const DrawEntry &a, uint64_t identity, int64_t x)
{
    return a.identity != identity ? a.identity < identity : a.x < x;
}

// NearestDraw for every draw of a over the sorted sides: only draws of the
// same identity within the rival reach on x can be the nearest or its
// rival. Taken in sorted order, the first of them only moves forward.
void NearestSorted(const CaptureSnapshot *a, const MotionRecord &from, const CaptureSnapshot *b,
                   const MotionRecord &to, int32_t *out)
{
    const DrawEntry *lo = to.sortedDraws, *end = to.sortedDraws + to.drawCount;
    for (int32_t n = 0; n < from.drawCount; n++) {
        const DrawEntry &e = from.sortedDraws[n];
        const CaptureDraw &d = a->draws[e.draw];
        const DrawPoint &point = from.drawPoints[e.draw];
        while (lo < end && Before(*lo, e.identity, e.x - kRivalReach)) {
            lo++;
        }
        Nearest near;
        for (const DrawEntry *it = lo; it < end && it->identity == e.identity && it->x <= e.x + kRivalReach; it++) {
            if (SameModel(d, b->draws[it->draw])) {
                Consider(&near, Distance2(point, to.drawPoints[it->draw]), it->draw);
            }
        }
        out[e.draw] = Decide(near);
    }
}

} // namespace

int32_t ClassicMotionNearestDraw(const CaptureSnapshot *a, int32_t draw, const CaptureSnapshot *b)
{
    if (draw < 0 || draw >= MotionDrawCount(a)) {
        return -1;
    }
    const CaptureDraw &d = a->draws[draw];
    const DrawPoint point = WorldPoint(a, d);
    Nearest near;
    for (int32_t j = 0; j < MotionDrawCount(b); j++) {
        if (SameModel(d, b->draws[j])) {
            Consider(&near, Distance2(point, WorldPoint(b, b->draws[j])), j);
        }
    }
    return Decide(near);
}

void MotionDrawsOfCapture(MotionRecord *c, const CaptureSnapshot *s)
{
    const int32_t count = MotionDrawCount(s);
    for (int32_t i = 0; i < count; i++) {
        c->drawPoints[i] = WorldPoint(s, s->draws[i]);
        c->sortedDraws[i] = {Identity(s->draws[i]), c->drawPoints[i].p[0], i};
    }
    std::sort(c->sortedDraws, c->sortedDraws + count,
              [](const DrawEntry &a, const DrawEntry &b) { return Before(a, b.identity, b.x); });
}

void MotionMapDraws(const MotionRecord *prev, const CaptureSnapshot *prevSnapshot, const MotionRecord *cur,
                    const CaptureSnapshot *curSnapshot)
{
    ClassicMotionState &m = g_ClassicMotion;
    NearestSorted(prevSnapshot, *prev, curSnapshot, *cur, m.drawMap);
    NearestSorted(curSnapshot, *cur, prevSnapshot, *prev, m.reverseDrawMap);
    // Mutual pairs only.
    for (int32_t i = 0; i < prev->drawCount; i++) {
        if (m.drawMap[i] >= 0 && m.reverseDrawMap[m.drawMap[i]] != i) {
            m.drawMap[i] = -1;
        }
    }
    for (int32_t j = 0; j < cur->drawCount; j++) {
        if (m.reverseDrawMap[j] >= 0 && m.drawMap[m.reverseDrawMap[j]] != j) {
            m.reverseDrawMap[j] = -1;
        }
    }
}
