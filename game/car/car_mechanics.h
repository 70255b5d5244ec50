// Mechanics the player's car and the computer cars share: body kicks, the
// crest hop and jump arc, knockbacks, wheel rotation, the facing test and
// the collision quads; and the player's steering input with body roll.
// Main thread only.
#pragma once

#include <stdint.h>

struct CarState;

enum {
    kCarKickLanding = 1,
    kCarKickImpact = 2,
    kCarKickFrames = 30,
};

// Steering input, wheel angle, turn direction and roll rate of the player's
// car from the pad, or from the road under auto-steer.
void UpdateCarBodyRoll(CarState *car);
// Kinds other than landing and impact are ignored.
void StartCarBodyKick(CarState *car, int32_t kind);
void UpdateCarBodyKick(CarState *car);
// The hop pose while hopping; on the ground, starts a hop when the car
// passed a crest entry of its way's table since the last frame.
void UpdateCarCrestHop(CarState *car);
// One frame of a hop; groundY is the road height under the car.
void AdvanceCarJumpArc(CarState *car, int32_t groundY);
void ApplyCarLandingPose(CarState *car, int32_t groundY);
// A bounce of 15 frames away from a car contact (dx, dz halved).
void SetCarCollisionKnockback(CarState *car, int32_t dx, int32_t dz);
void ApplyCarKnockback(CarState *car);
// 1 when the travel runs against the current point's heading; 0 without a
// track.
int32_t IsCarFacingBackwards(const CarState *car);
void UpdateCarWheelRotation(CarState *car);
// Rival i (0..10): its target lateral offset kept within 5/8 (rivals 0..3)
// or 4/7 (the others) of the road's width on that side.
void ClampCarLateralOffset(CarState *car, int32_t index);
// Rival slide: a running impulse swings the slide yaw (within +-700), a
// yaw without impulse settles back, and a nonzero amount above speed 960
// starts an impulse.
void UpdateCarSlideAngle(CarState *car, int32_t amount);

// Points packed as 16-bit x in the low half and z in the high half.
int32_t CarCollisionPack(int32_t x, int32_t z);
int32_t CarCollisionMidpoint(int32_t a, int32_t b);

struct CarQuadHit {
    int32_t quad; // 1..4, 0 for none
    int32_t point; // -1 for none
    int32_t index; // 0..3, -1 for none
};
// For each point in order and each of the 4 quads (q0..q3 each) in order,
// the first quad of nonzero area holding the point: inside or on the edges
// of the perimeter q0, q2, q3, q1 taken counter-clockwise.
CarQuadHit FindFirstCarCollisionQuad(const int32_t quads[4][4], const int32_t *points, int32_t count);
