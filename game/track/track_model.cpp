// Segment search and the projection of a car onto its segment.
#include "game/track/track_model.h"

#include "data/le_read.h"
#include "game/car/car_state.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/track/track_model_local.h"
#include "game/track/track_points.h"

// Every projection overwrites this, both the arc measure and UpdateCarTrackState, so
// CarTrackLastScratch only shows the latest call.
static CarTrackScratch s_CarTrackScratch;

const CarTrackScratch *CarTrackLastScratch(void)
{
    return &s_CarTrackScratch;
}

int TrackModelHasTrack(void)
{
    return g_TrackPoints != nullptr && g_TrackPointCount > 0;
}

TrackPoint TrackModelPoint(int64_t index)
{
    // Wraps the index: with 100 points, -1 reads point 99 and 100 reads point 0, so the last
    // segment ends at point 0.
    return TrackPointAt(IntModNonNeg(index, g_TrackPointCount));
}

int32_t InterpolateCarTrackValue(int32_t a, int32_t b, int32_t d, int32_t n)
{
    if (n <= 0) {
        return a;
    }
    // Weights b by d and a by n - d: a 10, b 30, d 1, n 4 gives (30 + 30) / 4 = 15. The sum is
    // wrapped to 32 bits before the division, and a d outside 0..n extrapolates.
    return IntWrap32((int64_t)b * d + (int64_t)a * ((int64_t)n - d)) / n;
}

int32_t CarTrackFixed12ToInteger(int32_t v)
{
    return v / 4096;
}

int32_t ProjectCarTrackAxis(int32_t v)
{
    // The division truncates toward zero, then the shift floors: -20480 gives -5, then -2.
    return (v / 4096) >> 2;
}

int32_t InterpolateCarTrackHeading(int32_t a, int32_t b, int32_t d, int32_t n)
{
    if (n <= 0) {
        return a;
    }
    int32_t from = IntWrap16(a);
    int32_t to = IntWrap16(b);
    // Moves one end by a full turn when the two are more than half a turn apart: with a 4000, b
    // 100, d 1 and n 2, from becomes -96 and the result is 2.
    if (to - from > 2048) {
        to -= 4096;
    } else if (from - to > 2048) {
        from -= 4096;
    }
    return IntWrap32((int64_t)to * d + (int64_t)from * ((int64_t)n - d)) / n;
}

// ---- Segment search ----

struct Vertex16 {
    int16_t x, z;
};

static int32_t Pack(Vertex16 v)
{
    return (int32_t)((uint32_t)(uint16_t)v.x | ((uint32_t)(uint16_t)v.z << 16));
}

// The two rim vertices of a point, relative to it: twice the road width on
// each side, the positive lateral side (-sin h, cos h) with the positive-side
// width.
static void RimVertices(const TrackPoint &p, Vertex16 *positive, Vertex16 *negative)
{
    // rcos and rsin return 4096 for 1, so each product divided by 4096 is a world-unit offset; the
    // two sides use the same angle with opposite signs.
    const int64_t kc = rcos(3072 - (int32_t)p.heading);
    const int64_t ks = rsin(3072 - (int32_t)p.heading);
    const int64_t wPos = 2 * (int64_t)p.positiveWidth;
    const int64_t wNeg = 2 * (int64_t)p.negativeWidth;
    positive->x = IntWrap16(IntWrap32(wPos * kc) / 4096);
    positive->z = IntWrap16(-(int64_t)IntWrap32(wPos * ks) / 4096);
    negative->x = IntWrap16(-(int64_t)IntWrap32(wNeg * kc) / 4096);
    negative->z = IntWrap16(IntWrap32(wNeg * ks) / 4096);
}

static Vertex16 Offset(Vertex16 v, Vertex16 by)
{
    return Vertex16{IntWrap16((int64_t)v.x + by.x), IntWrap16((int64_t)v.z + by.z)};
}

// Builds the quadrilateral from p's positive rim, p's negative rim, q's negative rim and q's
// positive rim, all relative to p. It accepts the car's offset from p when NormalClip is
// non-negative for each edge. The far edge needs a strictly positive value, so a car exactly on it
// is left to the next segment, whose near edge accepts zero.
static int SegmentContains(int32_t i, int32_t x, int32_t z)
{
    const TrackPoint p = TrackModelPoint(i);
    const TrackPoint q = TrackModelPoint((int64_t)i + 1);
    const Vertex16 e = {IntWrap16((int64_t)x - p.x), IntWrap16((int64_t)z - p.z)};
    const Vertex16 qAt = {IntWrap16((int64_t)q.x - p.x), IntWrap16((int64_t)q.z - p.z)};
    Vertex16 v0, v1, qPositive, qNegative;
    RimVertices(p, &v0, &v1);
    RimVertices(q, &qPositive, &qNegative);
    const Vertex16 v2 = Offset(qNegative, qAt);
    const Vertex16 v3 = Offset(qPositive, qAt);
    const int32_t pe = Pack(e);
    return NormalClip(Pack(v0), Pack(v1), pe) >= 0 && NormalClip(Pack(v1), Pack(v2), pe) >= 0 &&
           NormalClip(Pack(v2), Pack(v3), pe) > 0 && NormalClip(Pack(v3), Pack(v0), pe) >= 0;
}

int32_t FindTrackSegment(const CarState *car, int32_t start)
{
    if (car == nullptr || !TrackModelHasTrack()) {
        return -1;
    }
    const int32_t count = g_TrackPointCount;
    const int32_t s = IntModNonNeg(start, count);
    for (int32_t k = 0; k < count; k++) {
        // Visits start, start + 1, start - 1, start + 2 and so on, wrapped: with 5 points and
        // start 0 the order is 0, 1, 4, 2, 3.
        const int64_t step = (k + 1) / 2;
        const int32_t i = IntModNonNeg((int64_t)s + (k % 2 == 1 ? step : -step), count);
        if (SegmentContains(i, car->x, car->z)) {
            return i;
        }
    }
    return -1;
}

// ---- Projection ----

void CarTrackMeasureArc(CarTrackScratch *scratch, int32_t arcIndex, int32_t x, int32_t z, const TrackPoint *point,
                        const TrackPoint *next)
{
    // Without an arc table, or with a negative index, the angles and radii are measured around the
    // origin.
    scratch->centerX = 0;
    scratch->centerZ = 0;
    if (g_TrackArcCenters != nullptr && arcIndex >= 0) {
        const uint8_t *arc = g_TrackArcCenters + (uint64_t)arcIndex * kTrackArcCenterSize;
        scratch->centerX = LeReadS32(arc);
        scratch->centerZ = LeReadS32(arc + 4);
    }
    const int32_t xs[3] = {x, point->x, next->x};
    const int32_t zs[3] = {z, point->z, next->z};
    int32_t angles[3];
    int32_t radii[3];
    for (int k = 0; k < 3; k++) {
        const int32_t ox = IntWrap32((int64_t)xs[k] - scratch->centerX);
        const int32_t oz = IntWrap32((int64_t)zs[k] - scratch->centerZ);
        angles[k] = Atan2(ox, oz) & kAngleMask;
        radii[k] = IntWrap32((int64_t)ox * rcos(angles[k]) + (int64_t)oz * rsin(angles[k])) / 4096;
    }
    scratch->carAngle = angles[0];
    scratch->pointAngle = angles[1];
    scratch->nextAngle = angles[2];
    scratch->carRadius = radii[0];
    scratch->pointRadius = radii[1];
    scratch->nextRadius = radii[2];
}

int TrackModelSegmentFrame(const CarState *car, int32_t index, TrackSegmentFrame *out)
{
    out->p = TrackModelPoint(index);
    out->q = TrackModelPoint((int64_t)index + 1);
    out->n = out->p.segmentLength > 0 ? out->p.segmentLength : 1;
    out->h = out->p.heading;
    const int32_t kind = out->p.flags & 3;
    out->arc = kind == 1 || kind == 2;
    out->arcLateral = 0;
    CarTrackScratch &s = s_CarTrackScratch;
    if (out->arc) {
        // The index is flags read as int16 and shifted right, so a set top bit gives a negative
        // index, which the measure treats as having no centre.
        CarTrackMeasureArc(&s, (int16_t)out->p.flags >> 4, car->x, car->z, &out->p, &out->q);
        int32_t span = GetAngleDistance(s.pointAngle, s.nextAngle);
        const int32_t d = GetAngleDistance(s.pointAngle, s.carAngle);
        int32_t reference;
        // A zero or negative span falls back to the point's radius, and the heading is
        // interpolated over a span of 1.
        if (span <= 0) {
            reference = s.pointRadius;
            span = 1;
        } else {
            // The point's radius weighted by the angle already covered.
            reference = IntWrap32((int64_t)d * s.pointRadius + ((int64_t)span - d) * s.nextRadius) / span;
        }
        // Kind 1 counts outward from the reference radius and kind 2 inward: a car radius of 1050
        // against 1000 gives 50 or -50.
        out->arcLateral = IntWrap16(kind == 1 ? (int64_t)s.carRadius - reference : (int64_t)reference - s.carRadius);
        out->h = InterpolateCarTrackHeading(out->p.heading, out->q.heading, d, span);
    }
    // Offsets are taken times 4 and wrapped to 16 bits, and the axis projection divides by 4096
    // and then by 4. At heading 0, where rcos gives 4096 and rsin 0, an x offset of 100 becomes
    // 400, then 1638400, then t = 100.
    const int32_t dx = IntWrap16(((int64_t)car->x - out->p.x) * 4);
    const int32_t dz = IntWrap16(((int64_t)car->z - out->p.z) * 4);
    const int64_t c = rcos(out->h);
    const int64_t sn = rsin(out->h);
    out->t = ProjectCarTrackAxis(IntWrap32(dx * c + dz * sn));
    out->v = out->arc ? out->arcLateral : ProjectCarTrackAxis(IntWrap32(dz * c - dx * sn));
    return 1;
}

int32_t TrackModelBankAngle(const TrackSegmentFrame *f, int32_t width, int32_t g)
{
    const int16_t w = IntWrap16(width);
    // Bank is a rise per 128 units of width. Each end's angle is the Atan2 of the width and that
    // rise, interpolated over g of n.
    const int32_t a = Atan2(w, IntWrap32((int64_t)w * f->p.bank) >> 7);
    const int32_t b = Atan2(w, IntWrap32((int64_t)w * f->q.bank) >> 7);
    return InterpolateCarTrackValue(a, b, g, f->n);
}

void TrackModelPitchRoll(int32_t heading, int32_t h, int32_t grade, int32_t bankAngle, int32_t *pitch, int32_t *roll)
{
    // Splits grade and bank angle by the car's heading relative to the track: where rcos gives
    // 4096 and rsin 0, pitch is the grade and roll is the negated bank angle.
    const int32_t rel = IntWrap16((int64_t)heading + h - 3072);
    const int64_t c = rcos(rel);
    const int64_t s = rsin(rel);
    *pitch = IntWrap32(IntWrap32(grade * c) / 4096 + IntWrap32(bankAngle * s) / 4096);
    *roll = IntWrap32(-(int64_t)IntWrap32(bankAngle * c) / 4096 + IntWrap32(grade * s) / 4096);
}

// Forward races count n - g of the segment and reverse races count g, each added to lapBase modulo
// the length. The section is the position over 256, counted from the far end in reverse: length
// 10000 and position 2500 give section 29.
void TrackModelLapFields(CarState *car, int32_t g, int32_t n)
{
    const int32_t length = g_TrackLength;
    car->previousLapPosition = car->lapPosition;
    if (g_RaceSeries == 0) {
        car->segmentTravel = n - g;
        car->lapPosition = IntModNonNeg((int64_t)n - g + car->lapBase, length);
        car->trackSection = IntWrap16(car->lapPosition >> 8);
    } else {
        car->segmentTravel = g;
        car->lapPosition = IntModNonNeg((int64_t)g + car->lapBase, length);
        car->trackSection = IntWrap16(((int64_t)length - car->lapPosition) >> 8);
    }
}

int32_t UpdateCarTrackState(CarState *car, int32_t pointIndex, const TrackEdgeMargins *margins)
{
    if (car == nullptr || !TrackModelHasTrack() || g_TrackLength <= 0 || margins == nullptr) {
        return 0;
    }
    int32_t code = 0;
    TrackSegmentFrame f;
    TrackModelSegmentFrame(car, pointIndex, &f);
    const int32_t n = f.n;
    CarTrackScratch &s = s_CarTrackScratch;
    const int32_t wNeg = InterpolateCarTrackValue(f.p.negativeWidth, f.q.negativeWidth, f.t, n);
    const int32_t wPos = InterpolateCarTrackValue(f.p.positiveWidth, f.q.positiveWidth, f.t, n);
    s.negativeWidth = wNeg;
    s.positiveWidth = wPos;
    s.pushX = 0;
    s.pushZ = 0;
    int32_t v = f.v;
    // negativeValue is added rather than subtracted. With width 500 and kRivalFrameMargins, the
    // bounds are -440 and 440: v 470 is pushed by 30 and clamped to 440, and v -470 is pushed by
    // -30.
    const int32_t negativeBound = IntWrap32((int64_t)wNeg + margins->negativeValue);
    const int32_t positiveBound = IntWrap32((int64_t)wPos - margins->positiveInset);
    int32_t e = 0;
    int pushed = 0;
    if (v < -(int64_t)negativeBound) {
        e = IntWrap32((int64_t)negativeBound + v);
        code = margins->negativeCode;
        v = IntWrap32(-(int64_t)negativeBound);
        pushed = 1;
    } else if (v > positiveBound) {
        e = IntWrap32((int64_t)v - positiveBound);
        code = margins->positiveCode;
        v = positiveBound;
        pushed = 1;
    }
    if (pushed) {
        GteMatrix m = {};
        // The push (0, 0, e), rotated by the track heading, is subtracted from x and z. The frame
        // is not recomputed afterwards, and only the player car also gets knockback with the
        // side's code.
        BuildRotMatrixY(&m, f.h);
        const GteShortVector push = {0, 0, IntWrap16(e), 0};
        GteVector out = {};
        ApplyMatrix(&m, &push, &out);
        s.pushX = out.x;
        s.pushZ = out.z;
        if (car == &g_PlayerCar) {
            SetTrackBoundaryKnockback(car, out.x, out.z, code);
        }
        car->x = IntWrap32((int64_t)car->x - out.x);
        car->z = IntWrap32((int64_t)car->z - out.z);
    }
    const int32_t g = IntClamp(f.t, 0, n);
    // Runs 0..1024 across the segment: t 50 of n 200 gives 256, and a car before the point gets 0.
    car->segmentFraction = f.t < 0 ? 0 : g * 1024 / n;
    if (v < 0) {
        // v against the width on its own side, times 1024; a zero width gives 0.
        car->lateralFraction = wNeg != 0 ? IntWrap32((int64_t)v * 1024 / wNeg) : 0;
    } else {
        car->lateralFraction = wPos != 0 ? IntWrap32((int64_t)v * 1024 / wPos) : 0;
    }
    const int32_t bank = InterpolateCarTrackValue(f.p.bank, f.q.bank, g, n);
    // Height adds bank times v over 128 by an arithmetic shift: bank 64 and v 200 add 100.
    car->y = IntWrap32((int64_t)InterpolateCarTrackValue(f.p.y, f.q.y, g, n) + (IntWrap32((int64_t)bank * v) >> 7));
    const int32_t grade = InterpolateCarTrackValue(f.p.grade, f.q.grade, g, n);
    const int32_t bankAngle = TrackModelBankAngle(&f, IntWrap32((int64_t)wPos + wNeg), g);
    TrackModelPitchRoll(car->heading, f.h, grade, bankAngle, &car->pitch, &car->roll);
    car->lateralOffset = v;
    car->trackHeading = f.h;
    TrackModelLapFields(car, g, n);
    return code;
}
