// Rivals among traffic: moving the target lane away from slower cars ahead,
// and contact between two rivals' footprints.
#include "game/car/car_mechanics.h"
#include "game/math/int_wrap.h"
#include "game/rival/rival_local.h"
#include "game/track/track_points.h"
#include "tesk/src/tesk/libgte.h"

namespace {

// Lanes relative to the car: 0 its negative side, 1 its own, 2 its positive.
struct TrafficSums {
    int64_t lane[3];
    int64_t nearPositive;
    int64_t nearNegative;
};

// One other car seen from car i. The player comes last, so where its
// candidate list would end the sums are simply done.
void AddTrafficCandidate(CarState *car, TrafficSums *sums, const CarState *other, int isPlayer, int32_t i,
                        int withPlayer, int32_t length)
{
    CarRivalBlock *r = &car->rival;
    // The wrapped distance from this car forward to the other along the lap, in 0..length-1; e.g.
    // length 10000, this car at 9900 and the other at 100 gives (100 + 10000 - 9900) mod 10000 =
    // 200.
    const int64_t ahead = IntModNonNeg((int64_t)other->lapPosition + length - car->lapPosition, length);
    // The look-ahead window shrinks with the player's own speed but grows with this rival's speed;
    // e.g. a rival at speed 500 looks 500 * 2 + 3072 = 4072 ahead.
    const int64_t range = isPlayer ? 6144 - 2 * (int64_t)other->speed : (int64_t)car->speed * 2 + 3072;
    const int64_t diff = (int64_t)other->lateralOffset - car->lateralOffset;
    // Same lane means lateral offsets less than 48 apart, -47..47.
    const int inLane = diff > -48 && diff < 48;
    int slower;
    if (isPlayer) {
        // For any i below kRivalContenderCount the player always counts as slower; otherwise only
        // when its 16-bit wrapped speed is not above this car's.
        slower = i < kRivalContenderCount || (int64_t)IntWrap16(other->speed) - car->speed <= 0;
    } else {
        // A rival counts as slower when it is not faster, or whenever this car is already blocked,
        // so a set blocked flag keeps every car in the lane binned.
        slower = (int64_t)IntWrap16(other->speed) - car->speed <= 0 || r->blocked != 0;
    }
    const int inRange = ahead > 0 && ahead < range;
    if (inRange) {
        r->carsAhead = IntSat16((int64_t)r->carsAhead + 1);
    } else if (ahead >= range && ahead > (int64_t)length - 1024) { // just behind
        r->carsAhead = IntSat16((int64_t)r->carsAhead + 1);
    }
    // Background scenes bin every slower car in the lane and keep the near
    // sums of anything less than 512 ahead; races only cars within range.
    if ((inRange || !withPlayer) && inLane && slower) {
        // The blocked flag is set here. It is cleared only by UpdateCarTrafficAvoidance when the
        // sums come to nothing.
        r->blocked = 1;
        // Maps diff -47..-17 to bin 0, -16..15 to bin 1 and 16..47 to bin 2; e.g. diff 20 gives
        // (20 + 48) / 32 = 2.
        const int64_t bin = (diff + 48) / 32;
        if (isPlayer) {
            sums->lane[bin] += ahead >= 3072 ? 3072 : 3072 - ahead;
            // A binned player more than 511 ahead adds nothing to the near sums.
            if (ahead > 511) {
                return;
            }
        } else {
            // The nearest rivals weigh the most; e.g. range 4072 and 1000 ahead adds 3072.
            sums->lane[bin] += range - ahead;
        }
    }
    // The near sums take only cars at least 65 to one side. In races they need to be within range
    // and at most 511 ahead; in background scenes anything under 512 ahead counts, a car level
    // with this one included.
    if ((withPlayer && inRange && ahead <= 511) || (!withPlayer && ahead < 512)) {
        if (diff >= 65) {
            sums->nearPositive += 3072 - ahead;
        } else if (diff <= -65) {
            sums->nearNegative += 3072 - ahead;
        }
    }
}

// The lane step from the sums, b the blocked flag.
int32_t LaneStep(const TrafficSums &s, int64_t lat, int32_t b)
{
    const int64_t negative = s.lane[0];
    const int64_t centre = s.lane[1];
    const int64_t positive = s.lane[2];
    // Over 80 to the positive side with the negative side clear close by: -8, or -10 when blocked.
    if (lat > 80 && s.nearNegative == 0) {
        return -(4 + b) * 2;
    }
    if (s.nearPositive != 0) {
        const int negativeSmallest = negative <= centre && negative <= positive;
        return negativeSmallest && s.nearNegative == 0 ? -(3 + b) * 2 : 0;
    }
    // Over 80 to the negative side: +8, or +10 when blocked.
    if (lat < -80) {
        return b * 2 + 8;
    }
    // The centre is lighter than the negative bin: hold if it is also lighter than the positive
    // one, else move positive by 6 or 8.
    if (centre < negative) {
        return centre < positive ? 0 : b * 2 + 6;
    }
    // The negative bin is lightest, ties with the positive bin included: move negative unless
    // something is close there; then hold only if it is strictly lighter than the positive bin.
    if (negative <= positive) {
        if (s.nearNegative == 0) {
            return -(3 + b) * 2;
        }
        return negative < positive ? 0 : b * 2 + 6;
    }
    return b * 2 + 6;
}

// A car's footprint corners relative to itself, packed, a quarter scale.
void FootprintCorners(const CarState *car, int32_t dx, int32_t dz, int32_t out[4])
{
    // Rectangle corners in car space: x at ±96, z from -128 to 512.
    static const int16_t k_Corners[4][2] = {{-96, 512}, {96, 512}, {-96, -128}, {96, -128}};
    GteShortVector angles = {(int16_t)car->pitch, (int16_t)car->heading, (int16_t)car->roll, 0};
    GteMatrix m;
    RotMatrix(&angles, &m);
    for (int32_t c = 0; c < 4; c++) {
        GteShortVector v = {k_Corners[c][0], 0, k_Corners[c][1], 0};
        GteVector w;
        ApplyMatrix(&m, &v, &w);
        // Each rotated corner is divided by 4, then shifted by dx and dz before packing.
        out[c] = CarCollisionPack((w.x >> 2) + dx, (w.z >> 2) + dz);
    }
}

} // namespace

// Sums every other present rival, then the player when withPlayer is set, and moves targetLateral
// by the chosen step.
void UpdateCarTrafficAvoidance(CarState *car, int32_t i, int32_t withPlayer)
{
    const int32_t length = g_TrackLength;
    if (car == nullptr || i < 0 || i >= kRivalCarCount || length <= 0 || g_TrackPointCount <= 0) {
        return;
    }
    CarRivalBlock *r = &car->rival;
    // Both are cleared on every call, so each early return leaves a zero step and count.
    r->lateralStep = 0;
    r->carsAhead = 0;
    TrafficSums sums = {};
    for (int32_t j = 0; j < kRivalCarCount; j++) {
        if (j != i && RivalPresent(&g_Cars[j])) {
            AddTrafficCandidate(car, &sums, &g_Cars[j], 0, i, withPlayer, length);
        }
    }
    if (withPlayer) {
        AddTrafficCandidate(car, &sums, &g_PlayerCar, 1, i, withPlayer, length);
    }
    const int64_t total = sums.lane[0] + sums.lane[1] + sums.lane[2];
    // When the sums total below 1 (in a race, no slower car was binned), blocked is cleared and
    // the target stays.
    if (total < 1) {
        r->blocked = 0;
        return;
    }
    const int32_t step = LaneStep(sums, car->lateralOffset, r->blocked);
    if (total > 1000) {
        // Heavy traffic cuts target thrust to 30%; e.g. 2000 becomes 600.
        r->targetThrust = (int16_t)(r->targetThrust * 30 / 100);
    }
    r->lateralStep = (int16_t)step;
    r->targetLateral = IntSat16((int64_t)r->targetLateral + step);
}

// Each pair is checked once, since j starts above i. Only the first contact found is acted on
// before returning.
void CollideRivalCars(int32_t i)
{
    const int32_t length = g_TrackLength;
    if (i < 0 || i > 9 || length <= 0 || !RivalPresent(&g_Cars[i])) {
        return;
    }
    CarState *a = &g_Cars[i];
    int built = 0;
    int32_t quads[4][4];
    for (int32_t j = i + 1; j < kRivalCarCount; j++) {
        CarState *b = &g_Cars[j];
        if (!RivalPresent(b) || b->hopState != a->hopState) {
            continue;
        }
        const int64_t lat = (int64_t)b->lateralOffset - a->lateralOffset;
        const int32_t along = IntModNonNeg((int64_t)b->lapPosition - a->lapPosition, length);
        // Quick reject: more than 99 apart laterally, or 200 or more along the lap in either
        // direction of the wrapped distance.
        if (lat > 99 || lat < -99 || !(along < 200 || along > length - 200)) {
            continue;
        }
        // The quads of car a are built at most once, and only after some car passes the quick
        // reject.
        if (!built) {
            int32_t c[4];
            FootprintCorners(a, 0, 0, c);
            const int32_t m01 = CarCollisionMidpoint(c[0], c[1]);
            const int32_t m02 = CarCollisionMidpoint(c[0], c[2]);
            const int32_t m13 = CarCollisionMidpoint(c[1], c[3]);
            const int32_t m23 = CarCollisionMidpoint(c[2], c[3]);
            const int32_t centre = CarCollisionMidpoint(m01, m23);
            // Car a's footprint is split into four quads at the edge midpoints and centre; the
            // first two hold corners 0 and 1 at z 512.
            const int32_t q[4][4] = {
                {c[0], m01, m02, centre},
                {m01, c[1], centre, m13},
                {m02, centre, c[2], m23},
                {centre, m13, m23, c[3]},
            };
            for (int32_t n = 0; n < 4; n++) {
                for (int32_t v = 0; v < 4; v++) {
                    quads[n][v] = q[n][v];
                }
            }
            built = 1;
        }
        int32_t d[4];
        FootprintCorners(b, IntWrap16((int64_t)b->x - a->x), IntWrap16((int64_t)b->z - a->z), d);
        const int32_t m01 = CarCollisionMidpoint(d[0], d[1]);
        const int32_t m13 = CarCollisionMidpoint(d[1], d[3]);
        const int32_t mids[5] = {m01, CarCollisionMidpoint(d[0], d[2]), m13, CarCollisionMidpoint(d[2], d[3]),
                                 CarCollisionMidpoint(m01, m13)};
        CarQuadHit hit = FindFirstCarCollisionQuad(quads, d, 4);
        if (hit.quad == 0) {
            // The midpoints of b's edges and the midpoint of m01 and m13 are tested only when none
            // of b's corners hit.
            hit = FindFirstCarCollisionQuad(quads, mids, 5);
        }
        if (hit.quad == 0) {
            continue;
        }
        // The velocity of b relative to a, wrapped to 16 bits and divided by 32; e.g. 640 gives
        // 20.
        const int32_t kx = IntWrap16((int64_t)b->rival.velocityX - a->rival.velocityX) / 32;
        const int32_t kz = IntWrap16((int64_t)b->rival.velocityZ - a->rival.velocityZ) / 32;
        // For hit.quad 1 or 2, a gets no knockback, b gets the relative velocity and a's thrust
        // drops to 90%; otherwise the roles swap with the velocity negated.
        if (hit.quad <= 2) {
            SetCarCollisionKnockback(a, 0, 0);
            SetCarCollisionKnockback(b, kx, kz);
            a->thrust = (int32_t)((int64_t)a->thrust * 90 / 100);
        } else {
            SetCarCollisionKnockback(a, -kx, -kz);
            SetCarCollisionKnockback(b, 0, 0);
            b->thrust = (int32_t)((int64_t)b->thrust * 90 / 100);
        }
        a->contact = 1;
        b->contact = 1;
        return;
    }
}
