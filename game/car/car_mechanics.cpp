/*
 * Turns pad input, or the road under auto-steer, into the player car's steer value, wheel angle
 * and roll rate. It also runs a car's short body effects: a fading kick after a landing or impact,
 * the crest hop and its jump arc, a 15-frame knockback, wheel spin, and a rival's slide yaw and
 * lateral limit. Each effect keeps its own counters in CarState; a Start or Set call arms them and
 * one Update or Apply call per frame advances them. A hop runs from UpdateCarCrestHop through
 * AdvanceCarJumpArc until hopState is 0 again.
 */
#include "game/car/car_mechanics.h"

#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "data/le_read.h"
#include "game/track/track_events.h"
#include "game/track/track_points.h"

namespace {

int32_t PackedX(int32_t p)
{
    return (int16_t)(uint16_t)((uint32_t)p & 0xFFFF);
}

int32_t PackedZ(int32_t p)
{
    return (int16_t)(uint16_t)((uint32_t)p >> 16);
}

// Turn direction of a turn to the left and to the right: compared with the
// arc kind of the segment, which counts the other way in a backwards run.
int16_t LeftTurn(const CarState *car)
{
    return car->backwards != 0 ? 1 : 2;
}

int16_t RightTurn(const CarState *car)
{
    return car->backwards != 0 ? 2 : 1;
}

// Each held frame first snaps steer to 0 if it points the other way, then moves it 1536 toward the
// held side. Held left, steer goes 0, -1536, -3072, -4608 and then stops, because -4608 is below
// -4095. Releasing the pad divides steer by 3 each frame.
void SteerDigital(CarState *car)
{
    CarPlayerBlock *b = &car->player;
    if (g_PadHeld & kPadLeft) {
        b->turnDirection = LeftTurn(car);
        if (b->steer > 0) {
            b->steer = 0;
        } else if (b->steer >= -4095) {
            b->steer -= 1536;
        }
        car->wheelAngle = -b->steer;
        car->rollRate -= 6;
    } else if (g_PadHeld & kPadRight) {
        b->turnDirection = RightTurn(car);
        if (b->steer < 0) {
            b->steer = 0;
        } else if (b->steer < 4096) {
            b->steer += 1536;
        }
        car->wheelAngle = -b->steer;
        car->rollRate += 6;
    } else {
        b->turnDirection = 0;
        b->steer /= 3;
        car->wheelAngle = -b->steer;
    }
}

// The twist is scaled so that a full range reads 6656. Until steer passes f by 256, it grows by
// rcos(steer / 8) / 4, a step that shrinks as steer grows; once past, steer falls to a third.
void SteerTwist(CarState *car)
{
    CarPlayerBlock *b = &car->player;
    int32_t setting = g_TorvaneMaxTwist > 3 ? 0 : g_TorvaneMaxTwist;
    int32_t range = g_TorvaneSteerRange[setting] < 1 ? 1 : g_TorvaneSteerRange[setting];
    int32_t f = g_TorvaneSteer * 6656 / range;
    if (f < 0) {
        b->turnDirection = LeftTurn(car);
        if (b->steer > 0) {
            b->steer = 0;
            car->wheelAngle = 0;
        } else if (b->steer > f - 256) {
            car->wheelAngle += 1536;
            b->steer -= rcos(b->steer / 8) / 4;
        } else {
            b->steer /= 3;
        }
        car->rollRate -= 6;
    } else if (f == 0) {
        b->turnDirection = 0;
        car->wheelAngle /= 2;
        b->steer /= 6;
    } else {
        b->turnDirection = RightTurn(car);
        if (b->steer < 0) {
            b->steer = 0;
            car->wheelAngle = 0;
        } else if (b->steer < f + 256) {
            car->wheelAngle -= 1536;
            b->steer += rcos(b->steer / 8) / 4;
        } else {
            b->steer /= 3;
        }
        car->rollRate += 6;
    }
}

// The heading error to the road direction is weighted by 32; when running backwards that direction
// is turned by 2048. The offset term is (4096 - rcos(2 * lateralOffset)) times 6, or 4 from speed
// 800, and its sign comes from the side of the offset and the running direction. With offset 0,
// only the heading error steers. The sum is held to +-4096.
void SteerAuto(CarState *car)
{
    CarPlayerBlock *b = &car->player;
    int32_t d = GetAngleDelta(car->heading, IntWrap32((int64_t)car->backwards * 2048 - car->trackHeading + 3072));
    int64_t k = rcos(IntWrap32((int64_t)car->lateralOffset * 2));
    if (car->speed <= 80) {
        b->steer = 0;
        car->wheelAngle = 0;
        car->rollRate = 0;
        return;
    }
    int64_t f = (4096 - k) * (car->speed >= 800 ? 4 : 6);
    if ((car->backwards == 0 && car->lateralOffset > 0) || (car->backwards != 0 && car->lateralOffset < 0)) {
        f = -f;
    }
    f += (int64_t)d * 32;
    int32_t s = (int32_t)(f < -4096 ? -4096 : (f > 4096 ? 4096 : f));
    b->steer = s;
    car->wheelAngle = s;
    car->rollRate = s / 128;
}

} // namespace

// Phases 4 and up, or 2 and up with auto-steer, steer from the road. Below phase 2, or with
// another pad type, everything is zeroed. Below speed 800, roll rate is scaled by speed / 800, so
// 32 at speed 400 becomes 16.
void UpdateCarBodyRoll(CarState *car)
{
    CarPlayerBlock *b = &car->player;
    if (g_RacePhase >= 4 || (g_RacePhase >= 2 && g_PlayerAutoSteer != 0)) {
        SteerAuto(car);
    } else if (g_RacePhase < 2 || (g_PadType != kPadTypeDigital && g_PadType != kPadTypeTorvane)) {
        car->wheelAngle = 0;
        b->steer = 0;
        car->rollRate = 0;
        b->turnDirection = 0;
    } else {
        if (g_PadType == kPadTypeDigital) {
            SteerDigital(car);
        } else {
            SteerTwist(car);
        }
        if (car->rollRate != 0) {
            car->rollRate = car->rollRate * 7 / 8;
        }
    }
    if (car->speed < 800) {
        car->rollRate = IntSat32((int64_t)car->rollRate * car->speed / 800);
    }
}

void StartCarBodyKick(CarState *car, int32_t kind)
{
    // 8 per frame of the hop, so 20 frames in the air give 160.
    if (kind == kCarKickLanding) {
        car->kickAmplitude = IntWrap16((int64_t)car->hopFrames * 8);
    } else if (kind == kCarKickImpact) {
        // Folded, so facing along or against the road gives 0 and facing square across gives 1024.
        int32_t a = GetAngleDistance(InterpolateTrackAngle(car->trackPoint, car->segmentFraction), car->heading);
        if (a > 1024) {
            a = 2048 - a;
        }
        // Angle 512 at speed 1344 gives 512 * 1024 / 4096 = 128. Bit 7 of Random15 picks the sign.
        int64_t amplitude = car->speed >= 320 ? (int64_t)a * (car->speed - 320) / 4096 : 0;
        if (Random15() & 0x80) {
            amplitude = -amplitude;
        }
        car->kickAmplitude = IntWrap16(amplitude);
    } else {
        return;
    }
    car->kickKind = (int16_t)kind;
    car->kickFrames = kCarKickFrames;
}

// b falls off linearly with the frames left. w is a sine of b / 128 whose angle, frames * 12288 /
// 30, runs three turns of 4096 over the 30 frames. An impact kick only shakes roll, and not while
// hopping.
void UpdateCarBodyKick(CarState *car)
{
    if (car->kickKind == 0) {
        return;
    }
    if (car->kickFrames > 1) {
        car->kickFrames--;
        int64_t b = (int64_t)car->kickAmplitude * car->kickFrames;
        int32_t w = IntWrap16(rsin(car->kickFrames * 12288 / 30) * (b / 128) / 2048);
        if (car->kickKind == kCarKickLanding) {
            car->pitch = IntWrap16(b / 128 + w + car->pitch);
            car->kickPitch = IntWrap16(b / 256 + w);
            car->roll = IntWrap16(car->kickPitch / 2 + car->roll);
        } else if (car->hopState == 0) {
            car->roll = IntWrap16((int64_t)w + car->roll);
        }
    }
    if (car->kickFrames <= 1) {
        car->kickKind = 0;
        car->kickFrames = 0;
        car->kickPitch = 0;
    }
}

// While hopping, the pitch base grows by hopFrames squared over 6, or over 1536 once it is 300 or
// more; the roll base takes a quarter of that. On the ground, the way's table is read as up to
// eight position and value pairs, ended by value -1.
void UpdateCarCrestHop(CarState *car)
{
    if (car->hopState != 0) {
        int64_t q = (int64_t)car->hopFrames * car->hopFrames;
        q /= car->hopPitchBase < 300 ? 6 : 1536;
        car->hopPitchBase = IntWrap16(car->hopPitchBase + q);
        car->pitch = car->hopPitchBase;
        car->hopRollBase = IntWrap16(car->hopRollBase + q / 4);
        car->roll = car->hopRollBase;
        return;
    }
    if (g_TrackEventData == nullptr || car->speed < 800 || g_TrackPointCount <= 0) {
        return;
    }
    const uint8_t *table = g_TrackEventData + (car->backwards == 0 ? 4 : 68);
    int64_t a = car->lapPosition;
    int64_t b = car->previousLapPosition;
    if (g_RaceSeries != 0) {
        a = (int64_t)g_TrackLength - a;
        b = (int64_t)g_TrackLength - b;
    }
    int64_t lo = a < b ? a : b;
    int64_t hi = a < b ? b : a;
    // A move of 4096 or more between frames is taken as the lap wrapping, so the range is emptied
    // and no crest fires.
    if (hi - lo >= 4096) {
        lo = 0;
        hi = 0;
    }
    int32_t v = 0;
    for (int32_t i = 0; i < 8; i++) {
        int32_t position = LeReadS32(table + 8 * i);
        int32_t value = LeReadS32(table + 8 * i + 4);
        if (value == -1) {
            break;
        }
        if (lo < position && position <= hi) {
            v = value;
            break;
        }
    }
    if (v == 0) {
        return;
    }
    // A positive value launches with y velocity -speed * value / 4800, for example -20 for value
    // 100 at speed 960. A negative value starts a drop of depth -value.
    if (v > 0) {
        car->hopState = 1;
        car->hopVelocity = IntSat16(-((int64_t)car->speed * v / 4800));
    } else {
        car->hopState = 2;
        car->hopVelocity = IntWrap16(-(int64_t)v);
    }
    car->hopFrames = 0;
    car->hopPitchBase = IntWrap16(car->pitch);
    car->hopRollBase = IntWrap16(car->roll);
    car->hopBaseY = IntWrap16(car->y);
}

// n is the hop's frame count. State 1 adds velocity * n plus 0.72 * n squared to y each frame.
// State 2 holds y at the base until groundY is more than hopVelocity past it. State 3 then reuses
// hopVelocity to hold that frame and drops y from the base by 2.16 * (frames since) squared, which
// is 216 after 10 frames.
void AdvanceCarJumpArc(CarState *car, int32_t groundY)
{
    car->hopFrames = IntWrap16((int64_t)car->hopFrames + 1);
    int64_t n = car->hopFrames;
    if (car->hopState == 1) {
        car->y = IntSat32((int64_t)car->hopVelocity * n + car->y + n * n * 72 / 100);
    } else if (car->hopState == 2) {
        car->y = car->hopBaseY;
        if ((int64_t)groundY - car->hopVelocity > car->hopBaseY) {
            car->hopState = 3;
            car->hopVelocity = (int16_t)n;
        }
        return;
    } else if (car->hopState == 3) {
        int64_t d = IntWrap16(n - car->hopVelocity);
        car->y = IntSat32(d * d * 216 / 100 + car->hopBaseY);
    } else {
        return;
    }
    if (car->y >= groundY) {
        car->hopState = 0;
    }
}

void ApplyCarLandingPose(CarState *car, int32_t groundY)
{
    car->y = IntSat32((int64_t)groundY + 8);
    car->hopPitchBase = 0;
    car->hopRollBase = 0;
    StartCarBodyKick(car, kCarKickLanding);
}

void SetCarCollisionKnockback(CarState *car, int32_t dx, int32_t dz)
{
    car->knockbackActive = 1;
    car->knockbackFrames = 15;
    car->knockbackX = IntWrap16(dx / 2);
    car->knockbackZ = IntWrap16(dz / 2);
}

// From the 15 frames set at contact, the offsets are applied 14 times, each 7/8 of the last,
// before the count drops below 2.
void ApplyCarKnockback(CarState *car)
{
    if (car->knockbackActive == 0) {
        return;
    }
    if (car->knockbackFrames < 2) {
        car->knockbackActive = 0;
        car->knockbackFrames = 0;
        return;
    }
    car->knockbackFrames--;
    car->x = IntWrap32((int64_t)car->x - car->knockbackX);
    car->z = IntWrap32((int64_t)car->z - car->knockbackZ);
    car->knockbackX = (int16_t)(car->knockbackX * 7 / 8);
    car->knockbackZ = (int16_t)(car->knockbackZ * 7 / 8);
}

int32_t IsCarFacingBackwards(const CarState *car)
{
    if (g_TrackPointCount <= 0) {
        return 0;
    }
    TrackPoint p = TrackPointAt(IntModNonNeg(car->trackPoint, g_TrackPointCount));
    // The 12-bit sum is read as -2048..2047, and a positive value means backwards. 1000 and 100
    // sum to 1100, giving 1. 3000 and 100 sum to 3100, read as -996, giving 0.
    int32_t v = (int32_t)(((uint32_t)car->travelHeading + (uint32_t)(int32_t)p.heading) & 0xFFF);
    if (v >= 0x800) {
        v -= 0x1000;
    }
    return v > 0 ? 1 : 0;
}

// A step above 4096 is replaced by 585, so speed 1000 steps 3000 and speed 1400 steps 585. Bit 12
// marks speed above 800.
void UpdateCarWheelRotation(CarState *car)
{
    int64_t step = (int64_t)car->speed * 3;
    if (step > 4096) {
        step = 585;
    }
    car->wheelSpin = (int32_t)((step + car->wheelSpin) & 0xFFF) | (car->speed > 800 ? 4096 : 0);
}

void ClampCarLateralOffset(CarState *car, int32_t index)
{
    if (index < 0 || index > 10) {
        return;
    }
    int32_t target = car->rival.targetLateral;
    TrackPoint point = g_TrackPointCount > 0 ? TrackPointAt(IntModNonNeg(car->trackPoint, g_TrackPointCount)) : TrackPoint{};
    // Width 800 gives a limit of 500 for rivals 0..3 and 457 for the others.
    int32_t w = target < 0 ? point.negativeWidth : point.positiveWidth;
    if (w < 0) {
        w = 0;
    }
    int32_t limit = index <= 3 ? w * 5 / 8 : 4 * w / 7;
    car->rival.targetLateral = (int16_t)IntClamp(target, -limit, limit);
}

// Integer decay brings the impulse to 0. After that, the yaw shrinks by 1/16 per frame until it
// reaches 0. A new impulse can start only when both are 0; amount 100 at speed 1600 gives 200.
void UpdateCarSlideAngle(CarState *car, int32_t amount)
{
    CarRivalBlock *r = &car->rival;
    if (r->slideImpulse != 0) {
        int64_t old = r->slideImpulse;
        r->slideImpulse = (int32_t)(old * 31 / 32);
        int64_t angle = (int64_t)r->slideYaw - old * 31 / 64;
        r->slideYaw = (int32_t)(angle < -700 ? -700 : (angle > 700 ? 700 : angle));
    } else if (r->slideYaw != 0) {
        r->slideYaw = r->slideYaw * 15 / 16;
        if (r->slideYaw == 0) {
            r->slideFlag = 0;
        }
    } else if (amount != 0 && car->speed > 960) {
        int64_t impulse = (int64_t)amount * car->speed / 800;
        r->slideImpulse = IntSat32(g_RaceSeries != 0 ? -impulse : impulse);
        r->slideYaw = 0;
    }
}

int32_t CarCollisionPack(int32_t x, int32_t z)
{
    return (int32_t)(((uint32_t)(uint16_t)z << 16) | (uint16_t)x);
}

// Each coordinate is halved before adding, so the sum stays within 16 bits. Truncation gives x
// values -3 and 5 a midpoint of -1 + 2 = 1.
int32_t CarCollisionMidpoint(int32_t a, int32_t b)
{
    return CarCollisionPack(PackedX(a) / 2 + PackedX(b) / 2, PackedZ(a) / 2 + PackedZ(b) / 2);
}

// Points form the outer loop, so an earlier point wins over an earlier quad.
CarQuadHit FindFirstCarCollisionQuad(const int32_t quads[4][4], const int32_t *points, int32_t count)
{
    for (int32_t i = 0; i < count; i++) {
        int32_t p = points[i];
        for (int32_t q = 0; q < 4; q++) {
            const int32_t *v = quads[q];
            int64_t area = (int64_t)NormalClip(v[0], v[2], v[3]) + NormalClip(v[0], v[3], v[1]);
            if (area == 0) {
                continue;
            }
            if (NormalClip(v[2], v[3], p) >= 0 && NormalClip(v[3], v[1], p) >= 0 && NormalClip(v[1], v[0], p) >= 0 &&
                NormalClip(v[0], v[2], p) >= 0) {
                return {q + 1, i, q};
            }
        }
    }
    return {0, -1, -1};
}
