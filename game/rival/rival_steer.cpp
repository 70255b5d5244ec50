/*
 * Steers cars toward a point across the track at a given lateral offset, a few track points from
 * the car's own. CalculateTrackOffsetHeading interpolates the track point, offsets it sideways
 * along its smoothed angle, and returns the heading from the car to that point.
 * SteerCarToTrackLine turns the travel heading part of the way, scaled by the car spec's steer
 * response. SteerCarAlongRoute, for rivals, sets the wheel angle from that heading and, on the
 * ground, snaps every heading to it.
 */
#include "game/rival/rival_steer.h"

#include "game/car/car_drivetrain.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "game/rival/rival_ai.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/track/track_points.h"

int32_t CalculateTrackOffsetHeading(int32_t k, int32_t f, int32_t x, int32_t z, int32_t d)
{
    GteVector p = {};
    InterpolateTrackPoint(k, &p, f);
    int32_t a = SmoothTrackAngle(k, f);
    int64_t px = p.x + (int64_t)d * rsin(4096 - a) / 4096;
    int64_t pz = p.z + (int64_t)d * rcos(4096 - a) / 4096;
    int64_t dx = px - x;
    int64_t dz = pz - z;
    // Keep the direction when the difference passes 32 bits.
    while (dx > INT32_MAX || dx < INT32_MIN || dz > INT32_MAX || dz < INT32_MIN) {
        // Halving both parts keeps their ratio, so Atan2 still gets the same direction.
        dx /= 2;
        dz /= 2;
    }
    return IntWrap16(1024 - (int64_t)Atan2((int32_t)dx, (int32_t)dz));
}

void SteerCarToTrackLine(CarState *car)
{
    if (g_TrackPointCount <= 0 || car->hopState != 0) {
        return;
    }
    // The aim point is two track points beyond the car while spinning backwards, and two before it
    // otherwise.
    int64_t k = (int64_t)car->trackPoint + 2;
    if (car->player.spinBackwards == 0) {
        k -= 4;
    }
    int32_t h = CalculateTrackOffsetHeading(IntModNonNeg(k, g_TrackPointCount), car->segmentFraction, car->x, car->z,
                                            car->lateralOffset);
    int32_t response = CarSpecI16(g_CarSpec, kCarSpecSteerResponse);
    // Only 20 / response of the angle gap is turned per call; a response below 1 counts as 1.
    car->travelHeading += IntSat32((int64_t)GetAngleDelta(car->travelHeading, h) * 20 / (response < 1 ? 1 : response));
}

void SteerCarAlongRoute(CarState *car)
{
    if (g_TrackPointCount <= 0) {
        return;
    }
    // The aim point is two track points ahead in the car's direction: +2 in reverse races, −2
    // forward.
    const int32_t k = IntModNonNeg((int64_t)car->trackPoint + (g_RaceSeries != 0 ? 2 : -2), g_TrackPointCount);
    const TrackPoint point = TrackPointAt(k);
    const int32_t a = car->rival.targetLateral;
    int32_t f = a;
    // A target lane beyond the road's width on that side is replaced by the car's lateral
    // fraction, in 2048ths of that side's width.
    if (a > point.positiveWidth) {
        f = IntWrap32((int64_t)car->lateralFraction * point.positiveWidth / 2048);
    } else if (a < -point.negativeWidth) {
        f = IntWrap32(-((int64_t)point.negativeWidth * car->lateralFraction) / 2048);
    }
    const int32_t g = CalculateTrackOffsetHeading(k, car->segmentFraction, car->x, car->z, f);
    const int32_t forward = g_RaceSeries == 0 ? 1 : 0;
    // The wheel angle is −3 × the gap between the track heading, turned to the race direction, and
    // the aim heading; it is recomputed on every call.
    car->wheelAngle = GetAngleDelta(IntWrap32(5120 - 2048 * forward - (int64_t)car->trackHeading), g) * -3;
    if (car->hopState == 0) {
        car->travelHeading = g;
        car->rival.steerHeading = g;
        car->heading = g;
    }
}
