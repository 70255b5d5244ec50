// One frame of the rivals: the race frame and the background frame, and the
// steps both share after the decisions: thrust and speed, movement, the
// track projection and the body's motion.
#include "game/car/car_mechanics.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/race/race_state.h"
#include "game/rival/rival_local.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "tesk/src/tesk/libgte.h"

namespace {

int32_t Abs32(int32_t v)
{
    return v < 0 ? -v : v;
}

// The brake lights: on while the car runs faster than its target holds.
void SetRivalBrake(CarState *car)
{
    const int64_t t = car->rival.targetThrust;
    // The target is in thrust units (speed × 6 / 100), so this compares speed in those units
    // against the target plus one: with a target of 70, speed 1183 gives 7098, which is not above
    // 7100, so the lights stay off, and 1184 turns them on (256).
    car->brake = car->speed > 0 && (int64_t)car->speed * 6 > t * 100 + 100 ? 256 : 0;
}

void FinishAcceleration(CarState *car)
{
    // The speed settles where thrust equals 6% of speed, so thrust is kept in speed × 6 / 100
    // units: thrust 70 holds speed 1166 (70 + 1166 × 94 / 100 = 1166). The heading closes one
    // fifth of its gap to the steering heading each frame.
    car->speed = IntSat32((int64_t)car->thrust + (int64_t)car->speed * 94 / 100);
    car->heading = IntWrap32((int64_t)car->heading + GetAngleDelta(car->heading, car->rival.steerHeading) / 5);
}

// The drawn body sits behind the physics point by d along the body's own
// axis: transpose(Z(roll) X(pitch) Y(heading)) applied to (0, 0, -d).
void RivalBodyOffset(CarState *car, int32_t d)
{
    GteMatrix z = {};
    GteMatrix x = {};
    GteMatrix m = {};
    // The product is built as m = Z × (X × Y); only x and z of the result are kept, so the offset
    // never moves the car up or down.
    BuildRotMatrixZ(&z, car->roll);
    BuildRotMatrixX(&x, car->pitch);
    BuildRotMatrixY(&m, car->heading);
    MulMatrix2(&x, &m);
    MulMatrix2(&z, &m);
    GteMatrix t;
    TransposeMatrix(&m, &t);
    // The length is wrapped to 16 bits for the short vector.
    GteShortVector v = {0, 0, IntWrap16(-(int64_t)d), 0};
    GteVector out;
    ApplyMatrix(&t, &v, &out);
    car->bodyOffsetX = out.x;
    car->bodyOffsetZ = out.z;
}

// Steps 4 and 5 of both frames: contact, then each rival's own decisions.
void CollideAndSteer(void)
{
    // CollideRivalCars is called with every car number except the last; all contact runs before
    // any car's decisions below.
    for (int32_t i = 0; i < kRivalCarCount - 1; i++) {
        CollideRivalCars(i);
    }
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        CarState *car = &g_Cars[i];
        if (!RivalPresent(car)) {
            continue;
        }
        // Fixed order: target speed, then the hint may shift targetLateral, then the clamp, and
        // the route steering last reads the resulting targetLateral.
        UpdateCarAiTargetSpeed(car, i);
        ApplyCarRacingLineHint(car, i);
        ClampCarLateralOffset(car, i);
        SteerCarAlongRoute(car);
    }
}

} // namespace

void AccelerateRaceRivals(void)
{
    for (CarState &car : g_Cars) {
        if (!RivalPresent(&car)) {
            continue;
        }
        CarRivalBlock *r = &car.rival;
        const int32_t t = r->targetThrust;
        SetRivalBrake(&car);
        // After a hit: while the countdown is above coastFrames and the speed is above 800, thrust
        // stays 0; after that, thrust climbs by recoveryStep. With a countdown of 20 and
        // coastFrames of 5, the car coasts for 15 frames and then ramps for 5.
        if (r->recoveryCountdown > 0) {
            if (r->recoveryCountdown > r->coastFrames && car.speed > kRivalHitRecoveryFloor) {
                car.thrust = 0;
            } else {
                // A step may carry thrust past the target for one frame; on the next frame the
                // else branch drops it to the target.
                car.thrust = t >= car.thrust ? IntSat32((int64_t)car.thrust + r->recoveryStep) : t;
            }
            r->recoveryCountdown--;
        } else {
            car.thrust = t >= car.thrust ? IntSat32((int64_t)car.thrust + r->thrustStep) : t;
        }
        FinishAcceleration(&car);
    }
}

void AccelerateAttractRivals(void)
{
    for (CarState &car : g_Cars) {
        if (!RivalPresent(&car)) {
            continue;
        }
        const int32_t t = car.rival.targetThrust;
        SetRivalBrake(&car);
        // Unlike the race frame, there is no hit recovery, and a thrust that is already at the
        // target is set to the target rather than stepped up.
        car.thrust = car.thrust < t ? IntSat32((int64_t)car.thrust + car.rival.thrustStep) : t;
        FinishAcceleration(&car);
    }
}

void MoveRivalCars(void)
{
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        CarState *car = &g_Cars[i];
        if (!RivalPresent(car)) {
            continue;
        }
        CarRivalBlock *r = &car->rival;
        // The heading is saved before this frame's slide yaw is added; the next frame begins from
        // this saved heading, so slide yaw tilts only the pose of the frame it is added in.
        r->baseHeading = car->heading;
        // rsin and rcos give 4096 for one, so the velocity is speed × 16 along the travel heading.
        // At speed 1000 and travel heading 0, velocityZ is 16000 and z advances 16000 × 6 / 1280 =
        // 75.
        r->velocityX = IntWrap32((int64_t)car->speed * rsin(car->travelHeading) / 256);
        r->velocityZ = IntWrap32((int64_t)car->speed * rcos(car->travelHeading) / 256);
        if (i < kRivalContenderCount) {
            // For contenders, the old body offset is taken out and a new one is put in, from the
            // current pose with a length of 50 + |slideYaw| / 6, so a slide yaw of 60 sets the
            // drawn body 60 behind.
            car->x = IntWrap32((int64_t)car->x - car->bodyOffsetX);
            car->z = IntWrap32((int64_t)car->z - car->bodyOffsetZ);
            RivalBodyOffset(car, 50 + Abs32(r->slideYaw) / 6);
            car->x = IntWrap32((int64_t)car->x + car->bodyOffsetX);
            car->z = IntWrap32((int64_t)car->z + car->bodyOffsetZ);
        }
        car->x = IntWrap32((int64_t)car->x + (int64_t)r->velocityX * 6 / 1280);
        car->z = IntWrap32((int64_t)car->z + (int64_t)r->velocityZ * 6 / 1280);
        // A wheel angle past ±64 pushes the roll rate against it by 6, and the rate decays to 7/8
        // each frame; truncation brings small rates to 0 (1 × 7 / 8 = 0).
        if (car->wheelAngle > 64) {
            car->rollRate -= 6;
        } else if (car->wheelAngle < -64) {
            car->rollRate += 6;
        }
        if (car->rollRate != 0) {
            car->rollRate = car->rollRate * 7 / 8;
        }
        car->heading = IntWrap32((int64_t)car->heading + r->slideYaw);
        car->wheelAngle = (int32_t)IntClamp(IntSat32((int64_t)car->wheelAngle + r->slideYaw), -300, 300);
    }
}

void PlaceRivalCarsOnTrack(void)
{
    // Every present car's lap progress is accumulated before any car is knocked back or
    // re-projected.
    for (CarState &car : g_Cars) {
        if (RivalPresent(&car)) {
            AccumulateLapProgress(&car);
        }
    }
    for (CarState &car : g_Cars) {
        if (RivalPresent(&car)) {
            ApplyCarKnockback(&car);
            UpdateCarTrackState(&car, car.trackPoint, &kRivalFrameMargins);
        }
    }
}

void UpdateRivalBodyMotion(void)
{
    for (CarState &car : g_Cars) {
        if (!RivalPresent(&car)) {
            continue;
        }
        UpdateCarWheelRotation(&car);
        // The previous pose is stored before roll and hop change the pose this frame.
        car.previousPitch = car.pitch;
        car.previousHeading = car.heading;
        car.previousRoll = car.roll;
        car.previousY = car.y;
        car.roll = IntWrap32((int64_t)car.roll + car.rollRate);
        if (car.hopState != 0) {
            // The ground for the jump arc is 8 below the car's current height.
            const int32_t ground = IntWrap32((int64_t)car.y - 8);
            AdvanceCarJumpArc(&car, ground);
            if (car.hopState == 0) {
                ApplyCarLandingPose(&car, ground);
            }
        }
        if (car.contact != 0) {
            // In contact, speed is cut twice by 3%: 1000 becomes 970, then 940. Body kick and
            // crest hop run only when there is no contact.
            car.speed = (int32_t)((int64_t)car.speed * 97 / 100 * 97 / 100);
        } else {
            UpdateCarBodyKick(&car);
            UpdateCarCrestHop(&car);
        }
    }
}

void UpdateRaceCars(void)
{
    for (CarState &car : g_Cars) {
        // Only bit 0 of contact carries over between race frames, and each frame restarts from the
        // base heading.
        car.contact &= 1;
        car.heading = car.rival.baseHeading;
    }
    RankContenders();
    const int32_t odd = g_AnimTimer & 1;
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        CarState *car = &g_Cars[i];
        // Contenders avoid traffic on every frame; the other rivals avoid it every second frame,
        // with even and odd numbers taking turns by g_AnimTimer.
        if (RivalPresent(car) && (i < kRivalContenderCount || (i & 1) == odd)) {
            UpdateCarTrafficAvoidance(car, i, 1);
        }
    }
    CollideAndSteer();
    UpdateRivalRubberBand();
    // Contender pairs are checked from the closest contender ahead of the player up to the leader:
    // with rank 2, pairs (1, 2) and then (0, 1). Rank 0 or -1 checks none.
    if (g_ClosestRivalRank > 0) {
        for (int32_t r = g_ClosestRivalRank < 3 ? g_ClosestRivalRank : 3; r >= 1; r--) {
            SlowRivalAhead(r);
        }
    }
    AccelerateRaceRivals();
    MoveRivalCars();
    PlaceRivalCarsOnTrack();
    UpdateRivalBodyMotion();
}

void UpdateAttractCars(void)
{
    for (CarState &car : g_Cars) {
        // Background frames clear contact fully, and they keep lapBase within 0 to track length −
        // 1 when a track is loaded. There is no ranking and no catch-up.
        car.contact = 0;
        car.heading = car.rival.baseHeading;
        if (g_TrackLength > 0) {
            car.lapBase = IntModNonNeg(car.lapBase, g_TrackLength);
        }
    }
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        if (RivalPresent(&g_Cars[i])) {
            UpdateCarTrafficAvoidance(&g_Cars[i], i, 0);
        }
    }
    CollideAndSteer();
    AccelerateAttractRivals();
    MoveRivalCars();
    PlaceRivalCarsOnTrack();
    UpdateRivalBodyMotion();
}
