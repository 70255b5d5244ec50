// The player's car: start-up, the frame order, pedals, gears, steering
// target, control feedback, body offset, landing and tilt.
#include "game/car/player_car.h"

#include "data/le_read.h"
#include "game/car/car_drivetrain.h"
#include "game/car/car_mechanics.h"
#include "game/car/car_motion.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/car/car_tables.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/menu/pad_state.h"
#include "game/race/race_hud.h"
#include "game/race/race_state.h"
#include "game/sound/sound_cues.h"
#include "game/track/track_events.h"
#include "game/track/track_points.h"

const CarHullPoint g_CarCornerOffsets[kPlayerCornerCount] = {{-15, 20}, {15, 20}, {-8, -10}, {8, -10}};
const CarHullPoint g_PlayerHullPoints[kPlayerHullPointCount] = {{-32, 64}, {32, 64},  {-24, -72},
                                                                {24, -72},  {-32, 16}, {32, 16}};
const CarHullPoint g_OpponentHullCorners[kOpponentHullCornerCount] = {{-26, 96}, {26, 96}, {-26, -16}, {26, -16}};

int32_t g_AutoShiftCooldown;
int32_t g_EngineRpm;
int32_t g_EngineRpmJitter;
int32_t g_EngineRpmSnapshot;
int32_t g_TachoShiftLightOn;
int16_t g_HudGlyphClut;
int16_t g_PlayerAutoSteer;

namespace {

enum {
    kStartRecordsForward = 852,
    kStartRecordsReverse = 996,
    // A hop longer than this many frames plays the hard-landing cue during the race, and after the
    // race it forces a recovery.
    kLandingCueFrames = 18,
    kCueHardLanding = 14,
    kAnalogFullScale = 106,
};

// Start record 0 of the race's direction: x, z and the start point.
void PlaceOnStartRecord(CarState *car)
{
    // The record lies at a fixed byte offset of the track event data, with a different offset in
    // the reverse series. It holds x and z as 32-bit values and the start point as a 16-bit value.
    const uint8_t *record = g_TrackEventData + (g_RaceSeries != 0 ? kStartRecordsReverse : kStartRecordsForward);
    car->x = LeReadS32(record);
    car->z = LeReadS32(record + 4);
    // InitPlayerCar calls this only when the point count is non-zero, so the wrap never divides by
    // zero.
    const int32_t start = IntModNonNeg(LeReadS16(record + 8), g_TrackPointCount);
    const int32_t found = FindTrackSegment(car, start);
    if (found >= 0) {
        car->trackPoint = found;
    } else {
        const TrackPoint p = TrackPointAt(start);
        car->trackPoint = start;
        car->x = p.x;
        car->z = p.z;
    }
    car->pitch = 0;
    car->roll = 0;
    car->rollRate = 0;
    car->startPoint = car->trackPoint;
    // g_RaceSeries is 0 or 1, so the reverse series adds half a turn. For example, a point heading
    // of 1024 gives 2048 going forward and 0 in reverse.
    const int32_t h = (3072 - TrackPointAt(car->trackPoint).heading - 2048 * g_RaceSeries) & kAngleMask;
    car->heading = h;
    car->travelHeading = h;
    car->player.steerTarget = h;
    SeedCarLapProgress(car, 0);
    const TrackEdgeMargins none = {0, 0, 0, 0};
    UpdateCarTrackState(car, car->trackPoint, &none);
    // This is set after UpdateCarTrackState so that the previous lap position matches the freshly
    // computed one.
    car->previousLapPosition = car->lapPosition;
    CarKeepPreviousPose(car);
    // From here on, x and z include the body offset; UpdatePlayerCar takes it off and puts it back
    // each frame.
    CalculatePlayerBodyOffset(car);
    car->x += car->bodyOffsetX;
    car->z += car->bodyOffsetZ;
    car->backwards = (int16_t)IsCarFacingBackwards(car);
}

int32_t IsTwist(void)
{
    return g_PadType == kPadTypeTorvane ? 1 : 0;
}

// Scales the reading so that 106 is the full pedal value of 256; for example, 53 gives 128.
int32_t AnalogPedal(uint16_t analog)
{
    return (int32_t)analog * 256 / kAnalogFullScale;
}

int32_t ShiftRunning(const CarPlayerBlock *b)
{
    return b->shiftFrames > 0 ? 1 : 0;
}

// Shift buttons are read when pressed, not while held. Upshifts wait for a running shift to end,
// but downshifts do not. Pressing both buttons while an upshift is allowed leaves the gear
// unchanged but still resets the steering hold count.
void ShiftManual(CarPlayerBlock *b, int32_t top, int32_t twist)
{
    const uint16_t *half = twist != 0 ? g_PadButtonMapping.torvane : g_PadButtonMapping.digital;
    const int32_t up = (g_PadPressed & half[kPadSlotShiftUp]) != 0;
    const int32_t down = (g_PadPressed & half[kPadSlotShiftDown]) != 0;
    if (up && b->gear < top && !ShiftRunning(b)) {
        b->gear++;
        g_SteerHoldFrames = 0;
        if (down) {
            b->gear--;
        }
    } else if (down && b->gear > 1) {
        b->gear--;
        g_SteerHoldFrames = 0;
    }
}

// Shift points come from the specification, four bytes per gear starting at gear 1: first the
// speed below which it shifts down, then the speed above which it shifts up. Gear 3 reads entry
// plus 8 and plus 10. A shift happens only on the ground, with the cooldown run out and no shift
// running.
void ShiftAutomatic(CarState *car, int32_t top)
{
    CarPlayerBlock *b = &car->player;
    if (car->hopState == 0 && g_AutoShiftCooldown < 1 && !ShiftRunning(b)) {
        const int32_t entry = kCarSpecShiftPoints + 4 * (b->gear - 1);
        const int32_t downSpeed = CarSpecI16(g_CarSpec, entry);
        const int32_t upSpeed = CarSpecI16(g_CarSpec, entry + 2);
        int32_t shifted = 0;
        if (car->speed < downSpeed) {
            if (b->gear > 1) {
                b->gear--;
                shifted = 1;
            }
        } else if (car->speed > upSpeed && b->gear < top) {
            b->gear++;
            shifted = 1;
        }
        if (shifted) {
            g_SteerHoldFrames = 0;
            g_AutoShiftCooldown = kAutoShiftCooldownFrames;
        }
    }
    if (g_AutoShiftCooldown >= 1) {
        // Braking harder than 128 drains the cooldown twice as fast.
        g_AutoShiftCooldown -= car->brake > 128 ? 2 : 1;
    }
    // Stopping in a higher gear drops straight to first, except during the standing start.
    if (car->speed == 0 && b->gear > 1 && b->motionState != kCarMotionStandingStart) {
        b->gear = 1;
        g_AutoShiftCooldown = 0;
        b->shiftFrames = 0;
    }
}

} // namespace

void InitPlayerCar(CarState *car)
{
    g_RacePhase = 2;
    // Only the low bit of the grand-prix series picks the race direction.
    g_RaceSeries = g_GrandPrixSeries & 1;
    BuildTachoNeedleQuad();
    g_AutoShiftCooldown = 0;
    g_ShiftSoundLevel = 0;
    g_RoadGrade = 0;

    // The car table's transmission is used when the table exists and the player index is valid;
    // otherwise the record's own value is kept.
    int16_t transmission = car->player.transmission;
    if (g_CarTable != nullptr && g_PlayerCarIndex >= 0 && g_PlayerCarIndex < kCarModelCount) {
        transmission = g_CarTable->cars[g_PlayerCarIndex].transmission != 0 ? 1 : 0;
    }
    // Tires and transmission survive the zeroing of the record below; every other field starts
    // from zero.
    const int32_t tires = car->player.tires;
    *car = CarState{};
    car->player.tires = tires;
    car->player.transmission = transmission;
    car->model = kPlayerCarModel;
    car->active = 1;
    car->player.motionState = kCarMotionStandingStart;
    car->player.gear = 1;
    car->racePosition = 1;
    car->lapPanelMark = -1;
    car->player.driveScale = 1;
    car->player.lastGear = 1;

    // Without track points or event data, the car keeps its zeroed position and heading.
    if (g_TrackPointCount > 0 && g_TrackEventData != nullptr) {
        PlaceOnStartRecord(car);
    }

    g_ShiftTargetRpm = 0;
    PrepareCarPerformance(&car->player);
    g_EngineRpmJitter = 0;
    g_EngineRpm = 0;
    g_SteerHoldFrames = 0;
    g_EngineRpmSnapshot = 0;
    g_StandingStartSpin = 0;
    g_GripLossTimer = 0;
    g_WrongWayTimer = 0;
    g_PlayerAutoSteer = 0;
    g_DragScale = 1000;
    g_HudGlyphClut = (int16_t)(transmission == 0 ? kHudGlyphClutAutomatic : kHudGlyphClutManual);
}

// Runs one frame in a fixed order: gears, roll, steering target, pedals, drivetrain and feedback
// first. Then come movement, lap progress, road-edge resolution and car collisions. Last come the
// pose, landing, tilt, contact response and engine presentation. Facing is refreshed before the
// specification check, so it stays current even when nothing else runs.
void UpdatePlayerCar(CarState *car)
{
    car->backwards = (int16_t)IsCarFacingBackwards(car);
    if (g_CarSpec == nullptr) {
        return;
    }
    CarPlayerBlock *b = &car->player;
    ShiftPlayerGears(car, IsTwist());
    UpdateCarBodyRoll(car);
    if (car->hopState == 0) {
        UpdatePlayerSteeringTarget(car);
    }
    ReadPlayerCarInput(car);
    UpdateCarDrivetrain(car);
    UpdatePlayerControlFeedback(car);

    // The old body offset is taken off before the rotation changes, then the new offset is added
    // along with the velocity step. For example, a velocityX of 12800 moves x by 60.
    car->x -= car->bodyOffsetX;
    car->z -= car->bodyOffsetZ;
    CalculatePlayerBodyOffset(car);
    car->x = IntWrap32((int64_t)car->x + car->bodyOffsetX + (int64_t)b->velocityX * 6 / 1280);
    car->z = IntWrap32((int64_t)car->z + car->bodyOffsetZ + (int64_t)b->velocityZ * 6 / 1280);

    AccumulateLapProgress(car);
    const int32_t edge = ResolvePlayerTrackContact(car);

    if (b->shiftFrames > 0) {
        // During a shift, the pitch jitters by a random share of how far the shift target rpm lies
        // below the midpoint of the rev limit and the redline. For example, a gap of 1000 with
        // Random15 at 16384 adds 5.
        const int64_t e = ((int64_t)CarSpecI16(g_CarSpec, kCarSpecRevLimit) + CarSpecI16(g_CarSpec, kCarSpecRedline)) / 2 -
                          g_ShiftTargetRpm;
        if (e > 0) {
            car->pitch = IntWrap32(car->pitch + e * Random15() / 3276700);
        }
    }

    const int32_t hit = CollidePlayerWithCars(car);
    if (edge != 0 || hit != 0) {
        StartCarBodyKick(car, kCarKickImpact);
    }

    // The previous pose is taken after the shift jitter but before roll, jump and tilt change the
    // pose.
    CarKeepPreviousPose(car);
    car->roll = IntWrap32((int64_t)car->roll + car->rollRate);

    UpdatePlayerJump(car, car->y - 8);
    UpdatePlayerTilt(car);
    UpdateCarCrestHop(car);
    ApplyPlayerContactResponse(car, edge, hit);
    UpdatePlayerEnginePresentation(car);
}

// Without a specification, six gears are allowed and an automatic car is never shifted. The gear
// is clamped to 1..top before either path runs.
void ShiftPlayerGears(CarState *car, int32_t twist)
{
    CarPlayerBlock *b = &car->player;
    int32_t top = g_CarSpec != nullptr ? CarSpecI16(g_CarSpec, kCarSpecTopGear) : 6;
    top = IntClamp(top, 1, 6);
    b->gear = (int16_t)IntClamp(b->gear, 1, top);
    if (b->transmission != 0) {
        ShiftManual(b, top, twist);
    } else if (g_CarSpec != nullptr) {
        ShiftAutomatic(car, top);
    }
}

void ReadPlayerCarInput(CarState *car)
{
    int32_t throttle = 0;
    int32_t br = 0;
    if (g_RacePhase <= 3) {
        if (g_PadType == kPadTypeDigital || g_PadType == kPadTypeTorvane) {
            const uint16_t *half = g_PadType == kPadTypeTorvane ? g_PadButtonMapping.torvane : g_PadButtonMapping.digital;
            throttle = (g_PadHeld & half[kPadSlotAccelerate]) != 0 ? 256 : 0;
            br = (g_PadHeld & half[kPadSlotBrake]) != 0 ? 256 : 0;
        }
        if (g_PadType == kPadTypeTorvane) {
            switch (g_TorvaneMappingIndex) {
            case 0:
            case 5:
                throttle = AnalogPedal(g_TorvaneAnalogI);
                br = AnalogPedal(g_TorvaneAnalogII);
                break;
            case 1:
            case 6:
                throttle = AnalogPedal(g_TorvaneAnalogII);
                br = AnalogPedal(g_TorvaneAnalogI);
                break;
            case 2:
                br = AnalogPedal(g_TorvaneAnalogL);
                break;
            case 3:
                throttle = AnalogPedal(g_TorvaneAnalogII);
                br = AnalogPedal(g_TorvaneAnalogL);
                break;
            default:
                break;
            }
        }
    }
    car->player.throttle = (int16_t)throttle;
    car->brake = (int16_t)br;
}

void UpdatePlayerSteeringTarget(CarState *car)
{
    CarPlayerBlock *b = &car->player;
    // Example: a steer of 4096 with a grip of 256 gives s = 4915, bend = 1258240 and a normal turn
    // of 19. Below speed 256 while driving, the turn scales with speed, giving 9 at speed 128.
    // During the standing start the slope is halved, so the turn reaches 19 at speed 512.
    const int64_t s = (int64_t)IntWrap32((int64_t)b->steer * 6 / 5);
    const int64_t bend = IntWrap32(s * b->steeringGrip);
    int64_t turn;
    if (car->speed < 256 && b->motionState == kCarMotionDriving) {
        turn = car->speed * (bend / 256) / 65536;
    } else if (car->speed < 512 && b->motionState == kCarMotionStandingStart) {
        turn = (bend / 256) * car->speed / 131072;
    } else {
        turn = bend / 65536;
    }
    b->steerTarget = IntWrap32(b->steerTarget + turn);
}

void UpdatePlayerControlFeedback(CarState *car)
{
    UpdateCarWheelRotation(car);
    const int32_t twist = IsTwist();
    // Inside full lock, the hold count resets to -10 on the twist controller and to 0 otherwise.
    if (car->wheelAngle >= -4095 && car->wheelAngle <= 4095) {
        g_SteerHoldFrames = (int16_t)(twist != 0 ? -10 : 0);
        return;
    }
    const int32_t positive = car->wheelAngle > 0;
    car->wheelAngle = positive ? 4096 : -4096;
    // At full lock the wheel is clamped to ±4096. On the twist controller, the count only grows
    // while the steer input itself is past lock on the same side.
    const int32_t steerPast = positive ? car->player.steer > 4095 : car->player.steer < -4095;
    if (twist == 0 || steerPast) {
        g_SteerHoldFrames = IntWrap16(g_SteerHoldFrames + 1);
    }
}

void CalculatePlayerBodyOffset(CarState *car)
{
    GteMatrix m = {};
    GteMatrix r = {};
    BuildRotMatrixY(&m, car->heading);
    BuildRotMatrixX(&r, car->pitch);
    MulMatrix2(&r, &m);
    BuildRotMatrixZ(&r, car->roll);
    MulMatrix2(&r, &m);
    GteMatrix t = {};
    TransposeMatrix(&m, &t);
    // The offset is a vector whose length is the spin intensity plus 50, along the car's local -z
    // and turned by the transposed rotation; only x and z are kept. At zero angles with no spin,
    // it is (0, -50).
    GteShortVector v = {0, 0, IntWrap16(-((int32_t)car->player.spinIntensity + 50)), 0};
    GteVector out = {};
    ApplyMatrix(&t, &v, &out);
    car->bodyOffsetX = out.x;
    car->bodyOffsetZ = out.z;
}

void UpdatePlayerJump(CarState *car, int32_t groundY)
{
    // Nothing happens on the ground, and nothing more happens until the arc ends the hop.
    if (car->hopState == 0) {
        return;
    }
    AdvanceCarJumpArc(car, groundY);
    if (car->hopState != 0) {
        return;
    }
    ApplyCarLandingPose(car, groundY);
    g_ShiftSoundLevel = 0;
    const int32_t n = car->hopFrames;
    if (n > kLandingCueFrames && g_RacePhase <= 2) {
        PlaySoundCue(kCueHardLanding);
    }
    // A long fall after the race ends recovers in any motion state.
    const int32_t recover = (car->player.motionState == kCarMotionDriving && n > 2) ||
                            (n > kLandingCueFrames && g_RacePhase > 2);
    if (recover) {
        CarPlayerBlock *b = &car->player;
        // Recovery starts with a shift sound level taken from the airborne frame count, no turn or
        // spin, a heading along the travel direction, and momentum of speed / 1048576.
        g_ShiftSoundLevel = n & 63;
        b->recoveryTurn = 0;
        b->spinRate = 0;
        b->recoveryDirection = car->travelHeading;
        b->recoveryMomentum = car->speed / 1048576;
        PrepareAirborneDrivetrain(car);
    }
}

void UpdatePlayerTilt(CarState *car)
{
    const CarPlayerBlock *b = &car->player;
    const int32_t shifting = ShiftRunning(b);
    int32_t tilt = car->tilt;
    // Before race phase 2 the tilt is held at 8. In the air, and when coasting or slow, it loses a
    // quarter: 20 becomes 15 and -45 becomes -33. At redline with throttle over 128, it falls by 4
    // each frame down to -45 with transmission 0 or -40 with 1. Braking over 128, or shifting
    // above speed 80, raises it by 2 up to 8.
    if (g_RacePhase < 2) {
        tilt = 8;
    } else if (car->hopState != 0) {
        tilt = tilt * 3 / 4;
    } else if (g_CarSpec != nullptr && b->engineRpm >= CarSpecI16(g_CarSpec, kCarSpecRedline) && b->throttle > 128 &&
               !shifting) {
        const int32_t floor = b->transmission * 5 - 45;
        tilt = tilt - 4 > floor ? tilt - 4 : floor;
    } else if ((car->brake <= 128 && !shifting) || car->speed <= 80) {
        tilt = tilt * 3 / 4;
    } else {
        tilt = tilt + 2 < 8 ? tilt + 2 : 8;
    }
    car->tilt = IntWrap16(tilt);
}
