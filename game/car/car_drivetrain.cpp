/*
 * Turns the car specification record into per-race tables and runs the player car's drivetrain
 * arithmetic for each frame. PrepareCarPerformance must run first: it writes derived drive factors
 * back into the record and fills g_GearTorqueCurve and the band-end tables. ReadCarEngineTorque
 * uses those band ends to find the torque and loss segments that hold the current rpm.
 * CalculateCarDrivetrainLoads turns torque, loss and an inertia term into load, resistance and
 * drive; UpdateCarGearShiftState zeroes that inertia while a shift starts or a recovery runs.
 * Shifts and recoveries share g_ShiftTargetRpm and g_ShiftTargetSpeed with
 * PrepareAirborneDrivetrain, which starts a recovery.
 */
#include "game/car/car_drivetrain.h"

#include "data/le_read.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/track/track_points.h"

// Row 0 holds each raw torque point divided by 20; rows 1..6 hold it divided by that gear's scaled
// ratio.
int32_t g_GearTorqueCurve[kCarGearRows][kCarTorquePoints];
// Entry i is the first torque point whose band rpm reaches 1000 x (i + 1), or 0 if none does.
int16_t g_TorqueBandEnd[kCarBandEnds];
int16_t g_TorqueLossBandEnd[kCarBandEnds];
int16_t g_PeakOutputValue;
int16_t g_PeakOutputRpm;
int16_t g_RedlineToPeakRpmHalf;
int16_t g_PeakToRevLimitRpmHalf;

int32_t g_StandingStartSpin;
// Starts at 1000, and CalculateCarDrivetrainLoads sets it back to 1000 after each use, so another
// value lasts for a single call.
int16_t g_DragScale = 1000;
int32_t g_RoadGrade;
int32_t g_ShiftTargetRpm;
int32_t g_ShiftTargetSpeed;

namespace {

// Launch energy of each tire compound; spin resistance is 14 times it.
const int32_t s_launchEnergyThresholds[5] = {450, 900, 1000, 1300, 1550};

int32_t TorqueBand(const uint8_t *spec, int32_t j)
{
    return CarSpecI32(spec, kCarSpecTorqueBand + 4 * j);
}

// Loss points 0..10 lie at 168 + 4i (point 9 at 204, point 10 at 208);
// loss values 0..10 at 128 + 4i (value 10 at 168).
int32_t LossRpm(const uint8_t *spec, int32_t i)
{
    return CarSpecI32(spec, kCarSpecLossRpm + 4 * i);
}

int32_t LossValue(const uint8_t *spec, int32_t i)
{
    return CarSpecI32(spec, kCarSpecLossValue + 4 * i);
}

// Steps back one point so a scan that starts here also covers the segment reaching into the band;
// 0 stays 0.
int32_t BandStart(int16_t end)
{
    return end > 0 ? end - 1 : 0;
}

// Floors a divisor at 1 so a zero or negative span cannot divide by zero; large values saturate to
// 32 bits.
int32_t Max1(int64_t v)
{
    return v < 1 ? 1 : IntSat32(v);
}

} // namespace

// Null, negative or overrunning offsets read as 0, which cannot be told apart from a stored 0.
int32_t CarSpecI32(const uint8_t *spec, int32_t offset)
{
    if (spec == nullptr || offset < 0 || offset + 4 > kCarSpecBytes) {
        return 0;
    }
    return LeReadS32(spec + offset);
}

int16_t CarSpecI16(const uint8_t *spec, int32_t offset)
{
    if (spec == nullptr || offset < 0 || offset + 2 > kCarSpecBytes) {
        return 0;
    }
    return LeReadS16(spec + offset);
}

void CarSpecSetI32(uint8_t *spec, int32_t offset, int32_t value)
{
    if (spec != nullptr && offset >= 0 && offset + 4 <= kCarSpecBytes) {
        LeWrite32(spec + offset, (uint32_t)value);
    }
}

void CarSpecSetI16(uint8_t *spec, int32_t offset, int16_t value)
{
    if (spec != nullptr && offset >= 0 && offset + 2 <= kCarSpecBytes) {
        LeWrite16(spec + offset, (uint16_t)value);
    }
}

// Both an out-of-range gear and a stored ratio below 1 give 1, so callers can divide by the
// result.
int32_t CarSpecGearRatio(const uint8_t *spec, int32_t gear)
{
    if (gear < 1 || gear > 6) {
        return 1;
    }
    int32_t ratio = CarSpecI32(spec, kCarSpecGearRatio + 4 * gear);
    return ratio < 1 ? 1 : ratio;
}

int32_t CarSpecDriveFactor(const uint8_t *spec, int32_t gear)
{
    if (gear < 1 || gear > 6) {
        return 0;
    }
    return CarSpecI32(spec, kCarSpecDriveFactor + 4 * gear);
}

// Example: ratio 1000 gives 1000 x 1168 / 160 = 7300, x 3 / 50 = 438, x 131072 = 57409536, / 10000
// = 5740.
int32_t CarDriveFactorOfRatio(int32_t ratio)
{
    uint64_t r = (uint64_t)(ratio < 1 ? 1 : ratio);
    uint64_t f = ((((r * 1168) / 160) * 3) / 50 * (1ull << 17)) / 10000;
    return f > (uint64_t)INT32_MAX ? INT32_MAX : (int32_t)f;
}

void PrepareCarPerformance(CarPlayerBlock *block)
{
    if (g_CarSpec == nullptr) {
        return;
    }
    // The runtime record is ours to rewrite; g_CarSpec only points at it.
    uint8_t *spec = const_cast<uint8_t *>(g_CarSpec);
    // The record's drive factors are replaced by values derived from the ratios, so
    // CarSpecDriveFactor later reads these.
    for (int32_t g = 1; g <= 6; g++) {
        CarSpecSetI32(spec, kCarSpecDriveFactor + 4 * g,
                      CarDriveFactorOfRatio(CarSpecI32(spec, kCarSpecGearRatio + 4 * g)));
    }
    // A top gear outside 1..6 becomes 6, and a base steering grip below 1 becomes 1.
    int16_t topGear = CarSpecI16(spec, kCarSpecTopGear);
    if (topGear < 1 || topGear > 6) {
        CarSpecSetI16(spec, kCarSpecTopGear, 6);
    }
    if (CarSpecI16(spec, kCarSpecBaseSteeringGrip) < 1) {
        CarSpecSetI16(spec, kCarSpecBaseSteeringGrip, 1);
    }

    for (int32_t j = 0; j < kCarTorquePoints; j++) {
        int32_t torque = CarSpecI32(spec, kCarSpecTorqueCurve + 4 * j);
        g_GearTorqueCurve[0][j] = torque / 20;
        for (int32_t g = 1; g <= 6; g++) {
            // The product decides, before the division: a scale that takes
            // the ratio under 100 still counts once the product reaches 100.
            int64_t ratio = CarSpecGearRatio(spec, g);
            int64_t product = ratio * CarSpecI16(spec, kCarSpecTorqueScale + 2 * g);
            // Example: ratio 3000 with scale 5 gives product 15000, so s = 150 and torque 6000
            // becomes 40; ratio 50 with scale 1 gives product 50, so s stays 50.
            int64_t s = product >= 100 ? product / 100 : ratio;
            g_GearTorqueCurve[g][j] = IntSat32(torque / s);
        }
    }

    // Band i starts at 1000 x (i + 1) rpm: band 2 ends at the first point at or above 3000 rpm.
    for (int32_t i = 0; i < kCarBandEnds; i++) {
        int32_t r = 1000 * (i + 1);
        g_TorqueBandEnd[i] = 0;
        for (int32_t j = 0; j < kCarTorquePoints; j++) {
            if (TorqueBand(spec, j) >= r) {
                g_TorqueBandEnd[i] = (int16_t)j;
                break;
            }
        }
        g_TorqueLossBandEnd[i] = 0;
        for (int32_t j = 0; j < kCarLossPoints; j++) {
            if (LossRpm(spec, j) >= r) {
                g_TorqueLossBandEnd[i] = (int16_t)j;
                break;
            }
        }
    }

    // The first point counts only when its raw torque is at least 20, else the peak starts at 0;
    // later points must be strictly higher, so a tie keeps the earlier index.
    int32_t peak = CarSpecI32(spec, kCarSpecTorqueCurve) < 20 ? 0 : g_GearTorqueCurve[0][0];
    int32_t peakIndex = 0;
    for (int32_t j = 1; j < kCarTorquePoints; j++) {
        if (g_GearTorqueCurve[0][j] > peak) {
            peak = g_GearTorqueCurve[0][j];
            peakIndex = j;
        }
    }
    g_PeakOutputValue = IntWrap16(peak);
    g_PeakOutputRpm = IntWrap16(TorqueBand(spec, peakIndex));
    // Half gaps, rounded toward zero: peak 6000 and redline 5000 give 500.
    g_RedlineToPeakRpmHalf = IntWrap16((g_PeakOutputRpm - CarSpecI16(spec, kCarSpecRedline)) / 2);
    g_PeakToRevLimitRpmHalf = IntWrap16((CarSpecI16(spec, kCarSpecRevLimit) - g_PeakOutputRpm) / 2);

    if (block != nullptr) {
        block->topSpeed = IntSat32((int64_t)CarSpecI32(spec, kCarSpecTopSpeed) * 1168 / 160);
        // The tire compound picks a threshold, taken modulo 5 and non-negative: tires 2 gives 1000
        // x 14 = 14000.
        block->spinResistance = s_launchEnergyThresholds[IntModNonNeg(block->tires, 5)] * 14;
        block->steeringGripResponse = CarSpecI16(spec, kCarSpecSteeringGripResponse);
    }
}

void ReadCarEngineTorque(const CarPlayerBlock *block, const uint8_t *spec, const int32_t *row, int32_t *torque,
                         int32_t *loss)
{
    // At or past the rev limit the torque turns negative and no loss applies: limit 8000 at 8100
    // rpm gives -100 x 4 / 5 = -80.
    int32_t rpm = block->engineRpm;
    int32_t revLimit = CarSpecI16(spec, kCarSpecRevLimit);
    if (rpm >= revLimit) {
        *loss = 0;
        *torque = IntSat32(((int64_t)revLimit - rpm) * 4 / 5);
        return;
    }

    // e is the first torque point to scan and f the band: 3500 rpm gives f = 3 and e = the point
    // before band 2's end; rpm below 1000 scans from point 0 in band 0, and above 9999 uses band
    // 9.
    int32_t e = 0;
    int32_t f = 0;
    if (rpm > 9999) {
        e = BandStart(g_TorqueBandEnd[8]);
        f = 9;
    } else if (rpm >= -999) {
        e = rpm / 1000;
        if (e >= 1 && e <= 9) {
            f = e;
            e = BandStart(g_TorqueBandEnd[e - 1]);
        }
    }

    // The scan ends at band end g, after 16 points, or at the last point, whichever comes first.
    int32_t g = g_TorqueBandEnd[f];
    if (e < g) {
        for (int32_t m = e + 1; m <= e + 16 && m < kCarTorquePoints; m++) {
            int64_t lo = TorqueBand(spec, m - 1);
            int64_t hi = TorqueBand(spec, m);
            if (lo <= rpm && rpm <= hi) {
                // Each product fits 64 bits; their sum may not.
                __extension__ typedef __int128 Wide;
                // Interpolates by distance to the other end, divided by span x 10: lo 3000, hi
                // 4000, 3500 rpm, row 200 and 400 give (500 x 200 + 500 x 400) / 10000 = 30.
                Wide sum = (Wide)(hi - rpm) * row[m - 1] + (Wide)(rpm - lo) * row[m];
                Wide v = sum / ((Wide)Max1(hi - lo) * 10);
                *torque = v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : (int32_t)v);
                break;
            }
            if (m >= g) {
                break;
            }
        }
    }
    if (*torque < 0) {
        *torque = 0;
    }

    *loss = 0;
    // The loss scan runs from the previous band's start to this band's end, and the result is
    // clamped to 0..100 percent.
    int32_t i = f > 0 ? BandStart(g_TorqueLossBandEnd[f - 1]) : 0;
    for (; i < g_TorqueLossBandEnd[f]; i++) {
        int64_t lo = LossRpm(spec, i);
        int64_t hi = LossRpm(spec, i + 1);
        if (lo <= rpm && rpm <= hi) {
            int64_t v = ((rpm - lo) * LossValue(spec, i + 1) + (hi - rpm) * LossValue(spec, i)) / Max1(hi - lo);
            *loss = v < 0 ? 0 : (v > 100 ? 100 : (int32_t)v);
            break;
        }
    }
    // In first gear below the redline the loss doubles, capped at 100: 30 becomes 60, 60 becomes
    // 100.
    if (block->gear == 1 && rpm < CarSpecI16(spec, kCarSpecRedline)) {
        *loss = *loss * 2 > 100 ? 100 : *loss * 2;
    }
}

// a = gear factor x rpm - wheel torque. State 1 divides by 4096; below -12500 it divides by 768 in
// state 3, else by 2048; -12500..100000 gives 0; above that a = 256000 gives 1000 x 70 / 200 =
// 350.
int32_t CalculateCarInitialAcceleration(const CarPlayerBlock *block, int32_t gearFactor)
{
    int64_t a = (int64_t)gearFactor * block->engineRpm - block->wheelTorque;
    if (block->motionState == 1) {
        return IntSat32(a / 4096);
    }
    if (a < -12500) {
        return IntSat32(block->motionState == 3 ? a / 768 : a / 2048);
    }
    if (a <= 100000) {
        return 0;
    }
    return IntSat32((a / 256) * 70 / 200);
}

CarDrivetrainLoads CalculateCarDrivetrainLoads(CarState *car, const uint8_t *spec, int32_t torque, int32_t loss,
                                               int32_t inertia)
{
    CarPlayerBlock *b = &car->player;
    CarDrivetrainLoads out = {};
    // driveScale is 0 while a shift glides, which cuts all drive.
    int64_t drive = (int64_t)b->throttle * torque * b->driveScale / 256;
    if (g_GripLossTimer > 0) {
        g_GripLossTimer--;
    }

    // Torque below 1 adds its magnitude's half to the load; positive torque below full throttle
    // (127) adds half of it.
    int64_t load = (int64_t)b->engineRpm * car->brake / 8192 + inertia;
    if (torque < 1) {
        load -= torque / 2;
    } else if (b->throttle < 127) {
        load += torque / 2;
    }

    int64_t resistance = car->hopState == 0 ? b->engineRpm / 256 : 0;
    // The heading slip is folded onto 0..1024: a distance of 1500 becomes 548.
    int32_t slip = GetAngleDistance(car->heading, car->travelHeading);
    if (slip > 1024) {
        slip = 2048 - slip;
    }
    b->slipAngle = slip;
    resistance += slip / 256;

    // With a digital pad, steering adds |steer x 5 / 6 / k| to the resistance, k floored at 1.
    if (g_PadType == kPadTypeDigital && b->motionState != 1) {
        // As for the gear torque divisor, the product is tested, not the quotient.
        int64_t product = (int64_t)CarSpecI16(spec, kCarSpecTorvaneAssistScale) * b->steeringGripResponse;
        int64_t k = product >= 1000 ? product / 1000 : 1;
        int64_t t = (int64_t)b->steer * 5 / 6 / k;
        resistance += t < 0 ? -t : t;
    }

    if (g_TrackPointCount > 0) {
        TrackPoint p = TrackPointAt(IntModNonNeg(car->trackPoint, g_TrackPointCount));
        TrackPoint q = TrackPointAt(IntModNonNeg((int64_t)car->trackPoint + 1, g_TrackPointCount));
        int32_t a = GetAngleDistance(car->travelHeading, 3072 - p.heading);
        int64_t frac = car->segmentFraction;
        // The grade is blended between this point and the next by segmentFraction out of 1024,
        // then weighted by the cosine of the travel heading against the point's heading.
        int64_t gr = ((int64_t)q.grade * frac + (1024 - frac) * p.grade) / 1024;
        int64_t v = gr * rcos(a);
        if (v >= 0) {
            // Uphill and downhill are both capped at 238 in size; the v >= 0 branch divides by
            // 409600 and the other by 40960, so its term is ten times smaller and of opposite
            // sign.
            g_RoadGrade = (int32_t)(v >> 12 > 238 ? 238 : v >> 12);
            resistance += (int64_t)rsin(g_RoadGrade) * -1800 / 409600;
        } else {
            g_RoadGrade = (int32_t)(v / 4096 < -238 ? -238 : v / 4096);
            resistance += (int64_t)rsin(g_RoadGrade) * -1800 / 40960;
        }
    } else {
        g_RoadGrade = 0;
    }

    // A standing start in race phase 2 adds the low 5 bits of the spin times 5 (0..155); state 1
    // keeps 4/5 of the drive instead.
    if (b->motionState == 3 && g_RacePhase == 2) {
        resistance += (g_StandingStartSpin & 31) * 5;
    } else if (b->motionState == 1) {
        drive = drive * 4 / 5;
    }

    // Speed squared over the drag divisor is added to the other resistance, then scaled to (100 -
    // loss) percent: loss 25 keeps 75 percent; a nonzero hopState doubles drive and drops
    // resistance.
    if (car->hopState == 0) {
        int64_t s = (int64_t)car->speed * 160 / 1168;
        int64_t d = Max1((int64_t)CarSpecI16(spec, kCarSpecSpeedDragDivisor) * 1000 / (g_DragScale < 1 ? 1 : g_DragScale));
        resistance = (s * s / d + resistance) * (100 - loss) / 100;
    } else {
        drive *= 2;
        resistance = 0;
    }
    g_DragScale = 1000;

    out.load = IntSat32(load);
    out.resistance = IntSat32(resistance);
    out.drive = IntSat32(drive);
    return out;
}

// Motion states 1 and 3 cancel any shift or recovery.
void UpdateCarGearShiftState(CarState *car, const uint8_t *spec, int32_t *inertia)
{
    CarPlayerBlock *b = &car->player;
    if (b->motionState == 1 || b->motionState == 3) {
        b->shiftFrames = 0;
        b->recoveryFrames = 0;
        return;
    }
    int32_t ratio = CarSpecGearRatio(spec, b->gear);
    if (b->motionState == 2 && b->recoveryFrames >= 0) {
        if (b->recoveryFrames > 0) {
            b->recoveryFrames--;
        }
        *inertia = 0;
        int32_t d;
        int32_t target;
        // An unchanged gear reuses the stored target and gap; a changed gear recomputes the target
        // from speed and ratio.
        if (b->lastGear == b->gear) {
            d = b->recoveryRpmGap;
            target = g_ShiftTargetRpm;
        } else {
            target = IntSat32((int64_t)car->speed * 160 / 1168 * 10000 / ratio);
            g_ShiftTargetRpm = target;
            b->recoveryRpmGap = IntWrap16((int64_t)target - b->engineRpm);
            d = b->recoveryRpmGap;
        }
        // Example: target 4000, gap 500 and 10 frames left give 4000 + 500 = 4500 rpm.
        b->engineRpm = IntSat32(target + (int64_t)b->recoveryFrames * d / 10);
        return;
    }
    // A gear change starts a 10-frame glide toward the target with drive cut; a downshift adds 500
    // rpm to the target.
    if (b->lastGear != b->gear) {
        int64_t thrust = IntWrap16(car->thrust);
        int64_t target = (int64_t)car->speed * 10000 / Max1((int64_t)ratio * 1168 / 160);
        // An upshift into gears 4..6 with transmission set on a falling grade cuts thrust and
        // target: gear 5 at grade -240 gives p = 5, keeping 95 percent.
        if (b->transmission != 0 && b->gear > b->lastGear && g_RoadGrade < 0) {
            int64_t p = 0;
            if (b->gear == 4) {
                p = -(int64_t)g_RoadGrade / 120;
            } else if (b->gear == 5) {
                p = -(int64_t)g_RoadGrade / 48;
            } else if (b->gear == 6) {
                p = -7 * (int64_t)g_RoadGrade / 240;
            }
            thrust = thrust * (100 - p) / 100;
            target = target * (100 - p) / 100;
        }
        *inertia = 0;
        if (b->gear < b->lastGear) {
            target += 500;
        }
        b->shiftThrust = IntWrap16(thrust);
        g_ShiftTargetSpeed = IntSat32(target);
        b->shiftFrames = 10;
        b->driveScale = 0;
        b->shiftRpmGap = IntWrap16((int64_t)g_ShiftTargetSpeed - b->engineRpm);
        return;
    }
    if (b->shiftFrames > 0) {
        b->shiftFrames--;
    }
    // rpm = target - gap x frames / n: gap 1000, 9 frames and n 10 give target - 900; at 0 frames
    // drive returns with driveScale 1.
    if (b->shiftFrames > 0) {
        int32_t n = b->transmission == 0 ? 10 : 15;
        b->engineRpm = IntSat32((int64_t)g_ShiftTargetSpeed - (int64_t)b->shiftRpmGap * b->shiftFrames / n);
    } else {
        b->shiftThrust = 0;
        b->driveScale = 1;
        b->shiftFrames = 0;
    }
}

// In state 1 the bias moves +2 when the turn matches the track kind and -1 otherwise, within
// -30..30; grip = a + base grip - bias x 10.
void UpdateCarSteeringGrip(CarState *car, const uint8_t *spec, int32_t a)
{
    CarPlayerBlock *b = &car->player;
    int32_t hasTrack = g_TrackPointCount > 0;
    TrackPoint point = hasTrack ? TrackPointAt(IntModNonNeg(car->trackPoint, g_TrackPointCount)) : TrackPoint{};
    int32_t kind = point.flags & 3;
    if (b->motionState == 1) {
        if (hasTrack && b->turnDirection != 0) {
            b->spinSteerBias = (int16_t)IntClamp(b->spinSteerBias + (b->turnDirection == kind ? 2 : -1), -30, 30);
        }
        b->steeringGrip =
            IntWrap16((int64_t)a + CarSpecI16(spec, kCarSpecBaseSteeringGrip) - (int64_t)b->spinSteerBias * 10);
        return;
    }
    // Turning against the track kind adds three times the bank, clamped to -50..50, with its sign
    // set by the kind; the scaled result is averaged with the previous grip.
    int64_t t = a;
    if (hasTrack && b->turnDirection != 0 && b->turnDirection != kind) {
        int32_t bank = IntClamp(point.bank, -50, 50);
        t += kind == 1 ? -3 * bank : 3 * bank;
    }
    b->steeringGrip = IntWrap16((t * b->steeringGripResponse / 1000 + b->steeringGrip) / 2);
}

// Wheel torque loses 4 percent per gear above first; a 20-frame recovery begins, with thrust from
// the drive factor x target rpm / 2^17, cut to 98.5 percent when transmission is 0.
void PrepareAirborneDrivetrain(CarState *car)
{
    CarPlayerBlock *b = &car->player;
    const uint8_t *spec = g_CarSpec;
    b->wheelTorque = IntSat32((100 - 4 * ((int64_t)b->gear - 1)) * car->speed * 10000 / 100);
    b->motionState = 2;
    b->recoveryFrames = 20;
    int64_t target = (int64_t)car->speed * 160 / 1168 * 10000 / CarSpecGearRatio(spec, b->gear);
    g_ShiftTargetRpm = IntSat32(target);
    b->recoveryRpmGap = IntWrap16((int64_t)g_ShiftTargetRpm - b->engineRpm);
    int64_t thrust = (int64_t)CarSpecDriveFactor(spec, b->gear) * g_ShiftTargetRpm / (1 << 17);
    if (b->transmission == 0) {
        thrust = thrust * 985 / 1000;
    }
    b->shiftThrust = IntWrap16(IntSat32(thrust));
}
