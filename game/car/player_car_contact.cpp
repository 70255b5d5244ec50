// The player's car against the road edges and the rival cars: corner
// margins, the footprint quads, slipstream, the hit response and the
// response of the car's own speed to a contact.
#include "game/car/player_car.h"

#include "game/car/car_drivetrain.h"
#include "game/car/car_mechanics.h"
#include "game/car/car_state.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/sound/sound_cues.h"
#include "game/track/track_points.h"

namespace {

// Cue ids go to PlaySoundCue; the distances are in the units of lapPosition, lateralOffset and y.
// kCloseAhead works both ways: a rival less than 200 ahead, or more than track length minus 200
// ahead (so within 200 behind), counts as close.
enum {
    kCueHitStraight = 10,
    kCueHitLeft = 11,
    kCueHitRight = 12,
    kCueHitRear = 13,
    kCloseAhead = 200,
    kSlipstreamAhead = 1000,
    kSlipstreamLateral = 50,
    kContactLateral = 99,
    kCloseHeight = 60,
    kHopHeight = 25,
    kTestPointSets = 3,
};

// Each angle is wrapped to 16 bits before RotMatrix. The player's quads, the rival's corners and
// the track margins all get their matrix here.
GteMatrix RotationOf(int32_t pitch, int32_t heading, int32_t roll)
{
    GteShortVector r = {IntWrap16(pitch), IntWrap16(heading), IntWrap16(roll), 0};
    GteMatrix m = {};
    RotMatrix(&r, &m);
    return m;
}

// Point (x, 0, z) under m, halved.
void RotateHalf(const GteMatrix *m, int32_t x, int32_t z, int32_t *ox, int32_t *oz)
{
    // Only the x-z footprint is rotated, since y is zero. The halving puts hull points on the same
    // scale as the halved position difference in HitRivalQuad.
    GteShortVector v = {IntWrap16(x), 0, IntWrap16(z), 0};
    GteVector out = {};
    ApplyMatrix(m, &v, &out);
    *ox = out.x / 2;
    *oz = out.z / 2;
}

// Splits the player's hull into a two-by-two grid of four quads and reads hull points 0 to 5. The
// first two quads lie between points 0/1 and 4/5. The last two lie between 4/5 and 2/3.
void BuildPlayerQuads(const CarState *car, int32_t quads[4][4])
{
    const GteMatrix m = RotationOf(car->pitch, car->heading, car->roll);
    int32_t p[kPlayerHullPointCount];
    for (int32_t i = 0; i < kPlayerHullPointCount; i++) {
        int32_t x, z;
        RotateHalf(&m, g_PlayerHullPoints[i].x, g_PlayerHullPoints[i].z, &x, &z);
        p[i] = CarCollisionPack(x, z);
    }
    // Midpoints are taken on the packed values from CarCollisionPack, so every grid vertex uses
    // the same packing as the hull points.
    const int32_t front = CarCollisionMidpoint(p[0], p[1]);
    const int32_t middle = CarCollisionMidpoint(p[4], p[5]);
    const int32_t rear = CarCollisionMidpoint(p[2], p[3]);
    const int32_t q[4][4] = {
        {p[0], front, p[4], middle},
        {front, p[1], middle, p[5]},
        {p[4], middle, p[2], rear},
        {middle, p[5], rear, p[3]},
    };
    // The result goes element by element into the caller's array, which is why q is built as a
    // local first.
    for (int32_t i = 0; i < 4; i++) {
        for (int32_t j = 0; j < 4; j++) {
            quads[i][j] = q[i][j];
        }
    }
}

// The rival's corners relative to the player, then two sets of midpoints
// between them: nine points inside its outline and four nearer the ends.
int32_t HitRivalQuad(const CarState *car, const CarState *rival, const int32_t quads[4][4])
{
    // The rival's corners are rotated by the rival's own angles and moved by half the wrapped
    // position difference. For example, a rival 300 units further along x adds 150 to each
    // corner's x. Three point sets are tried in order, and the first set with a hit decides the
    // quad. The result is 0 when no set hits.
    const GteMatrix m = RotationOf(rival->pitch, rival->heading, rival->roll);
    const int32_t dx = IntWrap16((int64_t)rival->x - car->x) / 2;
    const int32_t dz = IntWrap16((int64_t)rival->z - car->z) / 2;
    int32_t r[kOpponentHullCornerCount];
    for (int32_t i = 0; i < kOpponentHullCornerCount; i++) {
        int32_t x, z;
        RotateHalf(&m, g_OpponentHullCorners[i].x, g_OpponentHullCorners[i].z, &x, &z);
        r[i] = CarCollisionPack(x + dx, z + dz);
    }
    const int32_t m01 = CarCollisionMidpoint(r[0], r[1]);
    const int32_t m02 = CarCollisionMidpoint(r[0], r[2]);
    const int32_t m13 = CarCollisionMidpoint(r[1], r[3]);
    const int32_t m23 = CarCollisionMidpoint(r[2], r[3]);
    // Set 0 is the corners, set 1 the edge midpoints plus the midpoint of m01 and m13, and set 2
    // points between corners and side midpoints. counts gives how many entries of each row are
    // passed; a trailing 0 only fills the row.
    const int32_t sets[kTestPointSets][5] = {
        {r[0], r[1], r[2], r[3], 0},
        {m01, m02, m13, m23, CarCollisionMidpoint(m01, m13)},
        {CarCollisionMidpoint(r[0], m02), CarCollisionMidpoint(r[1], m13), CarCollisionMidpoint(r[2], m02),
         CarCollisionMidpoint(r[3], m13), 0},
    };
    const int32_t counts[kTestPointSets] = {4, 5, 4};
    for (int32_t s = 0; s < kTestPointSets; s++) {
        const CarQuadHit hit = FindFirstCarCollisionQuad(quads, sets[s], counts[s]);
        if (hit.quad != 0) {
            return hit.quad;
        }
    }
    return 0;
}

// Gives 1 when backwards equals g_RaceSeries, else 0. The hit code uses it to choose between
// softening and cancelling the player's drive.
int32_t DrivingRaceDirection(const CarState *car)
{
    return car->backwards == g_RaceSeries ? 1 : 0;
}

// Quads 1 and 2 count as front hits. A cue plays only while knockbackFrames is at most 10 and
// g_RacePhase at most 2. Below 30 lateral units it is the straight or rear cue. Otherwise quad
// parity, flipped by g_MirrorMode, picks left or right.
void RespondToRivalHit(CarState *car, CarState *rival, int32_t quad, int32_t lat)
{
    const int32_t front = quad <= 2;
    if (car->knockbackFrames <= 10 && g_RacePhase <= 2) {
        if (lat < 30) {
            PlaySoundCue(front ? kCueHitStraight : kCueHitRear);
        } else {
            PlaySoundCue((quad & 1) != g_MirrorMode ? kCueHitLeft : kCueHitRight);
        }
    }
    g_GripLossTimer = 0;
    // Knockback comes from the velocity difference over 32. A rival at velocityX 640 against the
    // player's 320 gives kx = 10.
    int32_t kx = IntWrap16((int64_t)rival->rival.velocityX - car->player.velocityX) / 32;
    int32_t kz = IntWrap16((int64_t)rival->rival.velocityZ - car->player.velocityZ) / 32;
    CarPlayerBlock *b = &car->player;
    if (front) {
        if (DrivingRaceDirection(car)) {
            // In this direction a front hit keeps 80% of wheel torque (1000 becomes 800) and
            // halves thrust; in the other, both drop to zero.
            b->wheelTorque = IntWrap32((int64_t)b->wheelTorque * 80 / 100);
            car->thrust /= 2;
        } else {
            car->thrust = 0;
            b->wheelTorque = 0;
        }
        // Grip loss runs 30 frames when the player is more than 400 faster than the rival, else
        // 15. The subtraction is done in 64 bits.
        g_GripLossTimer = (int16_t)((int64_t)car->speed - rival->speed > 400 ? 30 : 15);
        // Going the other way above speed 80, the player gets no knockback. The rival is pushed
        // only while g_WrongWayTimer is at most 9.
        if (!DrivingRaceDirection(car) && car->speed > 80) {
            SetCarCollisionKnockback(car, 0, 0);
            if (g_WrongWayTimer <= 9) {
                SetCarCollisionKnockback(rival, kx, kz);
            } else {
                SetCarCollisionKnockback(rival, 0, 0);
            }
        } else {
            if (car->speed > 40) {
                SetCarCollisionKnockback(car, 0, 0);
            } else {
                SetCarCollisionKnockback(car, -kx, -kz);
            }
            SetCarCollisionKnockback(rival, kx, kz);
        }
    } else {
        // A rear hit halves the rival's speed and thrust and restarts its recovery countdown. The
        // rival's current knockback is taken out of kx and kz before the player receives the
        // negated push.
        rival->speed /= 2;
        rival->thrust /= 2;
        rival->rival.recoveryCountdown = rival->rival.recoveryFrames;
        kx -= rival->knockbackX;
        kz -= rival->knockbackZ;
        if (DrivingRaceDirection(car) || car->speed <= 80 || g_WrongWayTimer <= 9) {
            SetCarCollisionKnockback(car, -kx, -kz);
            SetCarCollisionKnockback(rival, 0, 0);
        } else {
            SetCarCollisionKnockback(car, 0, 0);
            SetCarCollisionKnockback(rival, 0, 0);
        }
    }
    // CollidePlayerWithCars clears every rival's contact flag at its start, so this marks only the
    // current frame's hit.
    rival->contact = 1;
}

// Negation is done in 64 bits so that INT32_MIN does not overflow; the result is then saturated
// back to 32 bits.
int32_t Abs32(int64_t v)
{
    return IntSat32(v < 0 ? -v : v);
}

} // namespace

// Each corner offset, scaled by 4, is rotated. The largest positive x and the most negative x are
// kept with the 1-based index of the corner that gave them, and 0 means none. Because of the
// else-if, a corner that raises the positive side is not checked against the negative one.
void MeasurePlayerTrackLimits(const GteMatrix *m, TrackEdgeMargins *margins)
{
    *margins = {-1, -1, 0, 0};
    for (int32_t i = 0; i < kPlayerCornerCount; i++) {
        GteShortVector v = {(int16_t)(4 * g_CarCornerOffsets[i].x), 0, (int16_t)(4 * g_CarCornerOffsets[i].z), 0};
        GteVector out = {};
        ApplyMatrix(m, &v, &out);
        if (out.x > margins->positiveInset) {
            margins->positiveInset = IntWrap16(out.x);
            margins->positiveCode = (int16_t)(i + 1);
        } else if (out.x < margins->negativeValue) {
            margins->negativeValue = IntWrap16(out.x);
            margins->negativeCode = (int16_t)(i + 1);
        }
    }
}

// Only a yaw of the track point's heading plus the car's, less 3072, is used. Knockback is applied
// before UpdateCarTrackState sees the car. Below speed 64, edge results 2 and 3 are dropped to 0.
int32_t ResolvePlayerTrackContact(CarState *car)
{
    const int32_t pointHeading = TrackPointAt(car->trackPoint).heading;
    const GteMatrix m = RotationOf(0, pointHeading + car->heading - 3072, 0);
    TrackEdgeMargins margins;
    MeasurePlayerTrackLimits(&m, &margins);
    ApplyCarKnockback(car);
    int32_t edge = UpdateCarTrackState(car, car->trackPoint, &margins);
    if (car->speed < 64 && (edge == 2 || edge == 3)) {
        edge = 0;
    }
    return edge;
}

// Returns the quad of the first rival hit in g_Cars order and stops there, so at most one hit is
// answered per call. On the way it may set g_DragScale for slipstream. Without a grand prix or
// custom race, or without a track, nothing is tested.
int32_t CollidePlayerWithCars(CarState *car)
{
    if ((g_GrandPrixMode == 0 && g_RaceSession.kind != kRaceKindCustom) || g_TrackPointCount <= 0 ||
        g_TrackLength <= 0) {
        return 0;
    }
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        g_Cars[i].contact = 0;
    }
    int32_t quads[4][4];
    BuildPlayerQuads(car, quads);
    const int32_t length = g_TrackLength;
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        CarState *rival = &g_Cars[i];
        if (rival->route == -1) {
            continue;
        }
        // Forward gap along the lap, wrapped into 0..length-1. With length 10000 and the player at
        // 9900, a rival at 50 gives 150 (close ahead). A rival at 9850 gives 9950, above 9800, so
        // it is 50 behind.
        const int32_t ahead = IntModNonNeg((int64_t)length - car->lapPosition + rival->lapPosition, length);
        const int32_t lat = Abs32((int64_t)car->lateralOffset - rival->lateralOffset);
        const int32_t dy = Abs32((int64_t)car->y - rival->y);
        int32_t test = 0;
        // With equal hop states, a rival more than 99 to the side is skipped, and close rivals
        // need less than 60 height difference. With different hop states the height difference
        // must be at most 25. In both cases a close rival within 50 to the side sets the drag
        // scale to 700.
        if (car->hopState == rival->hopState) {
            if (lat > kContactLateral) {
                continue;
            }
            if (ahead < kCloseAhead) {
                if (dy < kCloseHeight) {
                    if (lat < kSlipstreamLateral) {
                        g_DragScale = 700;
                    }
                    test = 1;
                }
            } else if (ahead > length - kCloseAhead && dy < kCloseHeight) {
                test = 1;
            }
        } else {
            if (dy > kHopHeight || lat > kContactLateral) {
                continue;
            }
            if (ahead < kCloseAhead) {
                if (lat < kSlipstreamLateral) {
                    g_DragScale = 700;
                }
                test = 1;
            } else if (ahead > length - kCloseAhead && dy < kCloseHeight) {
                test = 1;
            }
        }
        // A rival that is not tested can still give slipstream up to 1000 ahead. At 600 ahead the
        // scale is 1000 - 400/4 = 900, so a nearer rival gives a lower value.
        if (!test) {
            if (lat < kSlipstreamLateral && ahead < kSlipstreamAhead) {
                g_DragScale = (int16_t)(1000 - (1000 - ahead) / 4);
            }
            continue;
        }
        // Only rivals that passed the distance checks pay for the quad test.
        const int32_t quad = HitRivalQuad(car, rival, quads);
        if (quad != 0) {
            RespondToRivalHit(car, rival, quad, lat);
            return quad;
        }
    }
    return 0;
}

// With no contact, the y jitter and body kick are applied. A car hit costs 1000 spin energy and,
// above speed 80, trims torque, speed, shift thrust and target rpm.
void ApplyPlayerContactResponse(CarState *car, int32_t edge, int32_t hit)
{
    CarPlayerBlock *b = &car->player;
    if (edge == 0 && hit == 0) {
        car->y = IntWrap32((int64_t)car->y + b->startJitterY);
        UpdateCarBodyKick(car);
        return;
    }
    if (hit != 0) {
        b->spinEnergy = IntWrap32((int64_t)b->spinEnergy - 1000);
        if (car->speed > 80) {
            b->wheelTorque = IntWrap32((int64_t)b->wheelTorque * 98 / 100);
            car->speed = IntWrap32((int64_t)car->speed * 97 / 100);
            b->shiftThrust = IntWrap16((int64_t)b->shiftThrust * 95 / 100);
            g_ShiftTargetRpm = IntWrap32((int64_t)g_ShiftTargetRpm * 95 / 100);
        }
        return;
    }
    if (g_TrackPointCount <= 0) {
        return;
    }
    // s is the sine of the angle between the track point's direction and the travel heading.
    // Torque, shift thrust and target rpm keep 85% minus up to 20 points, and speed keeps 87%
    // minus up to 40. With s = 2048, that is 75% and 67%, so speed 1000 becomes 670.
    const int32_t a = GetAngleDistance(3072 - TrackPointAt(car->trackPoint).heading, car->travelHeading);
    const int64_t s = rsin(a);
    b->spinEnergy = IntWrap32((int64_t)b->spinEnergy - 5000);
    const int64_t k = 85 - s * 20 / 4096;
    b->wheelTorque = IntWrap32(b->wheelTorque * k / 100);
    b->shiftThrust = IntWrap16(b->shiftThrust * k / 100);
    g_ShiftTargetRpm = IntWrap32(g_ShiftTargetRpm * k / 100);
    const int64_t product = (87 - s * 40 / 4096) * car->speed;
    car->speed = IntWrap32(product / 100);
    // Cues need an edge of 1 to 4, a race phase below 3 and more than 14 knockback frames.
    if (g_RacePhase >= 3 || edge < 1 || edge > 4 || car->knockbackFrames <= 14) {
        return;
    }
    // Within this angle band, edges 1 and 2 give the straight cue, and edges 3 and 4 give the rear
    // cue only when the new speed is at least 81 (product of 8100 or more).
    if (a >= 768 && a <= 1024) {
        if (edge <= 2) {
            PlaySoundCue(kCueHitStraight);
        } else if (product >= 8100) {
            PlaySoundCue(kCueHitRear);
        }
        return;
    }
    // Edges 1 and 3 count as left; mirror mode swaps the side of the cue.
    const int32_t left = (edge == 1 || edge == 3) ? 1 : 0;
    PlaySoundCue(left != (g_MirrorMode != 0 ? 1 : 0) ? kCueHitLeft : kCueHitRight);
}
