/*
 * Advances the player car's drivetrain and motion one frame. UpdateCarDrivetrain updates the pedal
 * states and grip, steps engine rpm through the drivetrain helpers, and sets thrust and a speed
 * loss before dispatching on motionState. Driving switches to spin when a throttle blip or brake
 * stab builds spinEnergy past spinResistance. Spin burns that energy and, once the spin is slow,
 * hands its leftover turn and momentum to the recovery fields. Recovery fades these and returns to
 * driving when recoveryFrames is 0 or less. All four states call UpdateCarTravelVelocity, which
 * mixes thrust into speed and travel heading.
 */
#include "game/car/car_motion.h"

#include "game/car/car_drivetrain.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/race/race_state.h"
#include "game/rival/rival_steer.h"
#include "game/sound/effect_voices.h"

const CarLaunchSpeeds g_LaunchSpeedThresholds[5] = {{960, 320}, {960, 320}, {960, 320}, {960, 320}, {960, 320}};

int32_t g_ShiftSoundLevel;
int16_t g_SteerHoldFrames;

namespace {

int64_t Abs64(int64_t v)
{
    return v < 0 ? -v : v;
}

// Forward speed along the heading from the travel (speed, angle), then the
// velocity along the heading only; div is 4096 when driving.
void ProjectForwardVelocity(CarState *car, int64_t div, int64_t *side)
{
    CarPlayerBlock *b = &car->player;
    int64_t h = car->heading;
    int64_t wx = (int64_t)car->speed * rsin(car->travelHeading) / 256;
    int64_t wz = (int64_t)car->speed * rcos(car->travelHeading) / 256;
    if (side != nullptr) {
        *side = (rcos((int32_t)h) * wx - rsin((int32_t)h) * wz) / 4096;
    }
    // When the heading equals the travel heading, side is 0 and forward is speed * 16 with div
    // 4096, or a quarter of that with 16384.
    int64_t forward = (wx * rsin((int32_t)h) + wz * rcos((int32_t)h)) / div;
    b->velocityX = IntSat32(rsin((int32_t)h) * forward / 4096);
    b->velocityZ = IntSat32(rcos((int32_t)h) * forward / 4096);
}

void TurnTowardSteerTarget(CarState *car)
{
    // A fifth of the remaining angle per frame, so an error of 500 turns 100.
    car->heading += GetAngleDelta(car->heading, car->player.steerTarget) / 5;
}

void Silence(void)
{
    SetIndexedEffectVoice(-1, 0, 0);
}

void EnterSpin(CarState *car, int64_t rate)
{
    CarPlayerBlock *b = &car->player;
    b->spinRate = IntSat32(rate);
    b->motionState = kCarMotionSpin;
    b->spinIntensity = 0;
    b->spinBackwards = car->backwards;
    SetIndexedEffectVoice(0, 0, 0);
}

} // namespace

// 124 and 132 form a hysteresis band. State 1 lasts one frame, so a pedal held at 200 reads 0, 1,
// 2, 2.
int16_t NextCarPedalState(int16_t state, int32_t pedal)
{
    if (state == 0) {
        return pedal > 132 ? 1 : 0;
    }
    if (state == 1) {
        return pedal < 124 ? 0 : 2;
    }
    return pedal < 124 ? 0 : state;
}

// The new travel direction is the direction of speed / 4 along the travel heading plus thrust
// along the heading. Speed gains thrust times cos(travel - heading). Halving both parts keeps the
// angle while bringing them into Atan2's int32 range; a zero sum leaves the travel heading
// unchanged.
void UpdateCarTravelVelocity(CarState *car)
{
    int64_t t = car->travelHeading;
    int64_t h = car->heading;
    int64_t v = car->speed;
    int64_t a = car->thrust;
    int64_t st = rsin((int32_t)t), ct = rcos((int32_t)t);
    int64_t sh = rsin((int32_t)h), ch = rcos((int32_t)h);
    int64_t vx = (st * v / 4 + sh * a) / 100;
    int64_t vz = (ct * v / 4 + ch * a) / 100;
    car->speed = IntSat32(v + (ct * ch + st * sh) / 4096 * a / 4096);
    if (vx != 0 || vz != 0) {
        while (vx > INT32_MAX || vx < INT32_MIN || vz > INT32_MAX || vz < INT32_MIN) {
            vx /= 2;
            vz /= 2;
        }
        car->travelHeading = 1024 - Atan2((int32_t)vx, (int32_t)vz);
    }
}

void UpdateCarDriving(CarState *car)
{
    CarPlayerBlock *b = &car->player;
    const uint8_t *spec = g_CarSpec;
    TurnTowardSteerTarget(car);
    UpdateCarTravelVelocity(car);
    int64_t side = 0;
    ProjectForwardVelocity(car, 4096, &side);

    // The over-rev note plays only in top gear, on the ground, 1000 rpm past the redline and after
    // more than 40 frames at full lock.
    if (b->engineRpm > CarSpecI16(spec, kCarSpecRedline) + 1000 && g_SteerHoldFrames > 40 &&
        b->gear == CarSpecI16(spec, kCarSpecTopGear) && car->hopState == 0) {
        SetIndexedEffectVoice(2, 5376, g_SteerHoldFrames + 24 < 100 ? g_SteerHoldFrames + 24 : 100);
    } else {
        Silence();
    }

    const CarLaunchSpeeds &tire = g_LaunchSpeedThresholds[IntModNonNeg(b->tires, 5)];
    // A throttle blip measures frames off the throttle times speed. The spin rate is -(k * side /
    // 1000) * 2, where k is held at 1000 or more; grip 500 gives k 5000 and a rate of -10 * side.
    if (b->acceleratorState == 1) {
        int64_t measure = (int64_t)b->throttleOffFrames * car->speed;
        b->throttleOffFrames = 0;
        b->spinEnergy = IntSat32(measure);
        if (car->speed > tire.throttleBlip && measure > b->spinResistance) {
            int64_t k = 9000 - 8 * (int64_t)b->steeringGripResponse;
            if (k < 1000) {
                k = 1000;
            }
            EnterSpin(car, -(k * side / 1000) * 2);
        }
    } else if (b->throttle > 127) {
        b->throttleOffFrames = 0;
        b->spinEnergy = 0;
    } else if (b->brakeState != 1) {
        b->throttleOffFrames = IntSat32((int64_t)b->throttleOffFrames + 1);
        b->spinEnergy = 0;
    } else {
        // The sideways speed of a wrecked car can reach 2^35 and more; the
        // product is taken wide and held at the 64-bit limits.
        const __int128 wide = (__int128)Abs64(side) * car->speed / 64;
        const int64_t measure = wide > INT64_MAX ? INT64_MAX : wide < INT64_MIN ? INT64_MIN : (int64_t)wide;
        b->spinEnergy = IntSat32(measure);
        if (car->speed > tire.brake && measure > b->spinResistance) {
            EnterSpin(car, -side);
        }
    }
}

void UpdateCarLaunch(CarState *car)
{
    CarPlayerBlock *b = &car->player;
    int64_t s = Abs64(b->spinRate);
    int32_t slip = GetAngleDistance(car->heading, car->travelHeading);
    int64_t energy = b->spinEnergy;

    // Slip of 1536 or more costs 1% of speed per frame. A nearly aligned, slowly spinning car
    // drains (2048 - |spinRate|) * 4000 / 256 energy, which is 32000 at rate 0.
    if (slip >= 1536) {
        car->speed = IntSat32((int64_t)car->speed * 990 / 1000);
        if (car->hopState == 0) {
            SetIndexedEffectVoice(0, 7680, 127);
        } else {
            Silence();
        }
    } else if (car->hopState != 0) {
        Silence();
    } else if (slip > 512) {
        SetIndexedEffectVoice(0, 7680, 127);
    } else {
        SetIndexedEffectVoice(0, slip * 3 + 6144, slip / 8 + 64);
        if (slip < 128 && s < 2048) {
            energy -= ((2048 - s) * 4000) / 256;
        }
    }
    if (car->speed < 400) {
        energy -= (400 - (int64_t)car->speed) * 100;
    }

    // Once energy is spent, the rate decays until |spinRate|, as read on entry, is under 4096.
    // Then travel snaps to the heading and the leftover angle d becomes recoveryTurn. Momentum is
    // speed times d squared (folded beyond 1024) over 2^20, so d 512 at speed 1000 gives 250.
    if (energy < 1) {
        b->spinEnergy = IntSat32(energy);
        b->spinRate = IntSat32((int64_t)b->spinRate * 15 / 16);
        if (s < 4096) {
            int32_t d = GetAngleDelta(car->travelHeading, car->heading);
            b->recoveryTurn = d;
            b->recoveryDirection = car->travelHeading;
            car->travelHeading = car->heading;
            b->spinRate = 0;
            int64_t ad = Abs64(d);
            int64_t q = ad <= 1024 ? ad * ad : (2048 - ad) * (2048 - ad);
            b->recoveryMomentum = IntSat32((int64_t)car->speed * q / (1 << 20));
            PrepareAirborneDrivetrain(car);
            // Read after PrepareAirborneDrivetrain runs. A gap within +-99 selects the steady skid
            // sound in UpdateCarAirborne.
            g_ShiftSoundLevel = b->recoveryRpmGap >= -99 && b->recoveryRpmGap <= 99 ? 1 : 0;
        }
    } else {
        b->spinIntensity = (int16_t)(b->spinIntensity + 10 > 100 ? 100 : b->spinIntensity + 10);
        // The steer-target error, weighted by slipAngle + 2048, feeds the spin rate. With the
        // wheel near centre and slip under 512, the rate is pulled toward the slip angle instead.
        int64_t w = ((int64_t)GetAngleDelta(car->heading, b->steerTarget) * 98 / 100) * ((int64_t)b->slipAngle + 2048);
        int64_t rate = b->spinRate + (w / 2048) * 16;
        if (Abs64(b->steer) <= 127) {
            if (slip < 512) {
                rate = rate * 31 / 32 + GetAngleDelta(car->heading, car->travelHeading);
            } else if (s < 2048) {
                rate += w / 4096;
            }
        }
        int64_t turn;
        // The rate is held to +-13824, so the heading turns at most 13824 / 256 = 54 per frame.
        if (rate > 13824) {
            rate = 13824;
            turn = 54;
        } else if (rate < -13824) {
            rate = -13824;
            turn = -54;
        } else {
            turn = rate / 256;
        }
        b->spinRate = (int32_t)rate;
        car->heading = IntSat32(car->heading + turn);
        energy -= 64;
        int64_t slip2 = GetAngleDistance(car->heading, car->travelHeading);
        int64_t halfTop = b->topSpeed / 2;
        energy -= (13824 - s) / 64 + slip2 * slip2 / 65536;
        if (car->speed < halfTop) {
            energy -= (halfTop - car->speed) / 8;
        }
        energy -= ((int64_t)car->brake - b->throttle) * 4 + 1024;
        b->spinEnergy = IntSat32(energy);
        // The throttle term is (2560 - throttle * 10) / 256: 10 with the throttle off, 0 at
        // throttle 255.
        car->speed = IntSat32((int64_t)car->speed - (int64_t)car->brake * 10 / 256 - (2560 - (int64_t)b->throttle * 10) / 256);
    }

    // Setting the steer target to the heading clears its error before SteerCarToTrackLine runs.
    b->steerTarget = car->heading;
    SteerCarToTrackLine(car);

    int64_t slip2 = GetAngleDistance(car->heading, car->travelHeading);
    int64_t thrust = car->thrust;
    // Up to slip 1024, thrust scales by (512 - slip) / 512, reaching 0 at 512 and -thrust at 1024.
    // Beyond that, 14155776 is 13824 * 1024, so at spin rate 0 thrust is thrust / 2 plus 4 *
    // thrust * (slip - 1024) / 1024.
    if (slip2 <= 1024) {
        thrust = (512 - slip2) * thrust / 512;
    } else {
        thrust = (13824 - s) * 4 * thrust * (slip2 - 1024) / 14155776 + thrust / 2;
    }
    car->thrust = IntSat32(thrust);

    // Speed takes the thrust, but the travel heading is restored, so velocity keeps to the old
    // sliding line.
    int32_t travel = car->travelHeading;
    UpdateCarTravelVelocity(car);
    car->travelHeading = travel;
    b->velocityX = IntSat32((int64_t)car->speed * rsin(travel) / 256);
    b->velocityZ = IntSat32((int64_t)car->speed * rcos(travel) / 256);
}

void UpdateCarAirborne(CarState *car)
{
    CarPlayerBlock *b = &car->player;
    if (g_ShiftSoundLevel != 0) {
        SetIndexedEffectVoice(0, 6144, g_ShiftSoundLevel + 25);
    } else {
        int64_t turn = Abs64(b->recoveryTurn);
        SetIndexedEffectVoice(0, turn <= 512 ? (int32_t)turn * 3 + 6144 : 7680, b->recoveryFrames * 2 + 80);
    }
    TurnTowardSteerTarget(car);
    UpdateCarTravelVelocity(car);

    int32_t h = car->heading;
    // Velocity is the fading recoveryMomentum along recoveryDirection, plus the part along the
    // heading of the motion in the direction travel + recoveryTurn.
    int32_t d = IntWrap32((int64_t)b->recoveryTurn + car->travelHeading);
    int64_t wx = (int64_t)car->speed * rsin(d) / 256;
    int64_t wz = (int64_t)car->speed * rcos(d) / 256;
    int64_t forward = (rcos(h) * wz + rsin(h) * wx) / 4096;
    b->velocityX = IntSat32((int64_t)b->recoveryMomentum * rsin(b->recoveryDirection) / 256 + rsin(h) * forward / 4096);
    b->velocityZ = IntSat32((int64_t)b->recoveryMomentum * rcos(b->recoveryDirection) / 256 + rcos(h) * forward / 4096);

    if (b->acceleratorState != 1 && b->brakeState != 1 && b->throttle < 128) {
        b->throttleOffFrames = IntSat32((int64_t)b->throttleOffFrames + 1);
    } else {
        b->throttleOffFrames = 0;
    }
    b->spinRate = IntSat32((int64_t)b->spinRate * 31 / 32);
    b->recoveryMomentum = IntSat32((int64_t)b->recoveryMomentum * 31 / 32);
    b->recoveryTurn = IntSat32((int64_t)b->recoveryTurn * 31 / 32);
    b->spinIntensity = (int16_t)(b->spinIntensity * 2 / 3);
    if (Abs64(b->recoveryTurn) > 1536) {
        car->speed = IntSat32((int64_t)car->speed * 4 / 5);
    }

    // recoveryFrames is not changed here. Once it is 0 or less, the leftover spin rate is taken
    // off the heading.
    if (b->recoveryFrames <= 0) {
        Silence();
        car->heading = IntSat32((int64_t)car->heading - b->spinRate);
        b->recoveryMomentum = 0;
        b->recoveryTurn = 0;
        b->motionState = kCarMotionDriving;
        b->recoveryRpmGap = 0;
        b->spinIntensity = 0;
        g_ShiftSoundLevel = 0;
    }
}

void BeginCarStandingStart(CarState *car)
{
    CarPlayerBlock *b = &car->player;
    b->gear = (int16_t)IntClamp(b->gear, 1, 6);
    int32_t revLimit = CarSpecI16(g_CarSpec, kCarSpecRevLimit);
    // e is the rpm above the peak-output rpm, in 1/10000 of the rev limit. Gears above 1 set
    // g_GripLossTimer, which halves thrust in UpdateCarDrivetrain while it is above 0. The divisor
    // gear * 200 + 300 is 500 in first gear and is applied before multiplying by e.
    int64_t e = ((int64_t)g_EngineRpm - g_PeakOutputRpm) * 10000 / (revLimit < 1 ? 1 : revLimit);
    g_GripLossTimer = 0;
    if (e >= 0) {
        b->wheelTorque /= b->gear;
        if (b->gear > 1) {
            g_GripLossTimer = 200;
        }
        g_StandingStartSpin = IntSat32(e * (g_PeakOutputValue / (b->gear * 200 + 300)));
    } else {
        g_StandingStartSpin = g_EngineRpm < 2000 ? 0 : g_EngineRpm - 1000;
    }
}

void UpdateCarStandingStart(CarState *car)
{
    CarPlayerBlock *b = &car->player;
    TurnTowardSteerTarget(car);
    UpdateCarTravelVelocity(car);
    ProjectForwardVelocity(car, 16384, nullptr);
    // The volume uses the low 5 bits of the spin counter, so it pulses as the counter drains.
    SetIndexedEffectVoice(0, 6784, ((48 - (g_StandingStartSpin & 31)) * b->throttle * 2) / 256);
    car->speed /= 10;
    if (g_StandingStartSpin > 10) {
        g_StandingStartSpin = IntSat32((int64_t)g_StandingStartSpin - car->brake * 2);
        int32_t o;
        // The drain o is throttle + 1032 below 2000 rpm, so a low-revving start ends fast. At
        // throttle 200 and 3000 rpm, o is 232.
        if (b->engineRpm < 2000) {
            o = b->throttle + 1032;
        } else if (b->engineRpm == 2000 || b->throttle >= 127) {
            o = b->throttle + 32;
        } else {
            o = b->throttle + 159;
        }
        b->startJitterY = o * (Random15() & 3) / 256;
        b->startJitter = o * (Random15() & 7) / 256;
        g_StandingStartSpin = IntSat32((int64_t)g_StandingStartSpin - o);
        if (g_StandingStartSpin > 0) {
            return;
        }
    }
    b->startJitterY = 0;
    b->startJitter = 0;
    b->motionState = kCarMotionDriving;
    Silence();
}

void UpdateCarDrivetrain(CarState *car)
{
    const uint8_t *spec = g_CarSpec;
    if (spec == nullptr) {
        return;
    }
    CarPlayerBlock *b = &car->player;
    b->gear = (int16_t)IntClamp(b->gear, 1, 6);
    const int32_t *row = g_GearTorqueCurve[b->gear];
    int32_t factor = CarSpecDriveFactor(spec, b->gear);
    // Before the race, row 0 and the first-gear factor are used, and lastGear follows the gear.
    if (g_RacePhase < 2) {
        b->lastGear = b->gear;
        row = g_GearTorqueCurve[0];
        factor = CarSpecDriveFactor(spec, 1);
    }
    if (b->motionState == kCarMotionStandingStart && (b->throttle <= 63 || car->brake >= 128)) {
        row = g_GearTorqueCurve[0];
    }
    // Pedal states update before the motion step, because UpdateCarDriving acts on state 1. Full
    // throttle with no brake gives a grip input of 380 - 99 = 281.
    b->acceleratorState = NextCarPedalState(b->acceleratorState, b->throttle);
    b->brakeState = NextCarPedalState(b->brakeState, car->brake);
    UpdateCarSteeringGrip(car, spec, car->brake * 100 / 256 - b->throttle * 100 / 256 + 380);

    int32_t inertia = CalculateCarInitialAcceleration(b, factor);
    int32_t torque = IntSat32((int64_t)factor * b->engineRpm - b->wheelTorque);
    int32_t loss = 0;
    ReadCarEngineTorque(b, spec, row, &torque, &loss);
    UpdateCarGearShiftState(car, spec, &inertia);
    CarDrivetrainLoads loads = CalculateCarDrivetrainLoads(car, spec, torque, loss, inertia);

    int64_t rpm = b->engineRpm;
    // Rpm changes only while neither shifting nor recovering. The wheelTorque computed from it
    // enters the next frame's torque.
    if (b->shiftFrames <= 0 && b->recoveryFrames <= 0) {
        rpm += (int64_t)loads.drive - loads.load - loads.resistance;
    }
    b->engineRpm = (int32_t)(rpm < 0 ? 0 : (rpm > (int64_t)kCarEngineRpmMax ? (int64_t)kCarEngineRpmMax : rpm));
    b->wheelTorque = IntSat32((int64_t)factor * b->engineRpm);

    // While spinning, thrust is wheelTorque / 2^21, a sixteenth of the grounded value.
    if (b->motionState == kCarMotionSpin) {
        int64_t k = 9979 - 2 * (int64_t)loads.resistance - (int64_t)car->brake * 20 / 256;
        car->speed = IntSat32((int64_t)car->speed * k / 10000);
        car->thrust = b->wheelTorque / (1 << 21);
        if (g_RacePhase < 2) {
            car->speed = 0;
            car->travelHeading = car->heading;
        } else {
            UpdateCarLaunch(car);
        }
    } else {
        if (car->hopState != 0) {
            car->thrust = 0;
            car->speed = IntSat32((int64_t)car->speed * 999 / 1000);
        } else {
            // During a shift or recovery, thrust is the stored shiftThrust. Transmission 0 scales
            // it by the spec factor / 1000.
            int64_t thrust;
            if (b->shiftFrames > 0 || b->recoveryFrames > 0) {
                thrust = b->shiftThrust;
            } else {
                thrust = b->wheelTorque / (1 << 17);
                if (b->transmission == 0) {
                    thrust = thrust * CarSpecI16(spec, kCarSpecAutoAccelScale) / 1000;
                }
            }
            if (g_GripLossTimer > 0) {
                thrust /= 2;
            }
            car->thrust = IntSat32(thrust);
            car->speed = IntSat32((int64_t)car->speed * 94 / 100);
        }
        if (g_RacePhase < 2) {
            car->speed = 0;
            car->travelHeading = car->heading;
        } else if (b->motionState == kCarMotionDriving) {
            UpdateCarDriving(car);
        } else if (b->motionState == kCarMotionRecovery) {
            UpdateCarAirborne(car);
        } else if (b->motionState == kCarMotionStandingStart) {
            UpdateCarStandingStart(car);
        }
    }
    // Below speed 8, the travel heading follows the heading, so a near-still car keeps no old
    // slide direction.
    if (car->speed < 8) {
        car->travelHeading = car->heading;
    }
}
