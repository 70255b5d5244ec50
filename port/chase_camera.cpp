/*
 * Scales and offsets the chase camera's fixed numbers by four player options. The options are read
 * from the settings by ConfigFloat on the first call of any getter, scaler or setter, and are then
 * cached in s_chase. The setters change only that cache. ChaseCameraForgetOptions empties it, so
 * the next call reads the settings again. Scaled results are rounded to the nearest integer and
 * held inside the 32-bit range.
 */
#include "port/chase_camera.h"

#include "port/base/config_value.h"
#include "port/content_local.h"

#include <math.h>

static constexpr float kChaseScaleMin = 0.25f;
static constexpr float kChaseScaleMax = 4.0f;
static constexpr float kChaseScaleDefault = 1.0f;
static constexpr float kChasePitchMinDegrees = -45.0f;
static constexpr float kChasePitchMaxDegrees = 45.0f;
static constexpr float kChasePitchDefault = 0.0f;
static constexpr float kChaseLookaheadMin = 0.0f;
static constexpr float kChaseLookaheadMax = 1.0f;
static constexpr float kChaseLookaheadDefault = 0.0f;
static constexpr float kChaseYawDivisor = 12.0f;

enum {
    kChaseAngleUnitsPerTurn = 4096,
    kChaseDegreesPerTurn = 360,
    kChaseFullLock = 4096,
    kChaseYawLimit = 341, // a twelfth of a turn: 30 degrees at most
};

struct ChaseCameraOptions {
    float heightScale;
    float distanceScale;
    float pitchDegrees;
    float lookahead;
};

static ChaseCameraOptions s_chase;
static int s_chaseLoaded;

// The flag is set only after all four fields are filled, so each later call returns at once and
// uses the cached values.
static void ChaseCameraLoad(void)
{
    if (s_chaseLoaded) {
        return;
    }
    s_chase.heightScale = ConfigFloat("camera.chase_height", kChaseScaleDefault, kChaseScaleMin, kChaseScaleMax);
    s_chase.distanceScale =
        ConfigFloat("camera.chase_distance", kChaseScaleDefault, kChaseScaleMin, kChaseScaleMax);
    s_chase.pitchDegrees =
        ConfigFloat("camera.chase_pitch", kChasePitchDefault, kChasePitchMinDegrees, kChasePitchMaxDegrees);
    s_chase.lookahead = ConfigFloat("camera.chase_turn_lookahead", kChaseLookaheadDefault, kChaseLookaheadMin,
                                    kChaseLookaheadMax);
    s_chaseLoaded = 1;
}

void ChaseCameraForgetOptions(void)
{
    // The zeroed fields are never read: every reader calls ChaseCameraLoad first, which refills
    // them now that the flag is clear.
    s_chase = ChaseCameraOptions{};
    s_chaseLoaded = 0;
}

// Nearest integer, halves away from zero, held inside the 32-bit range.
static int32_t ChaseRound(double value)
{
    double rounded = round(value);
    if (rounded >= (double)INT32_MAX) {
        return INT32_MAX;
    }
    if (rounded <= (double)INT32_MIN) {
        return INT32_MIN;
    }
    return (int32_t)rounded;
}

// A NaN fails both comparisons and would slip through a plain clamp.
static void ChaseStore(float *field, float value, float min, float max)
{
    if (isnan(value)) {
        return;
    }
    *field = value < min ? min : (value > max ? max : value);
}

int32_t ChaseCameraHeight(int32_t height)
{
    ChaseCameraLoad();
    return ChaseRound((double)height * (double)s_chase.heightScale);
}

int32_t ChaseCameraDistance(int32_t distance)
{
    ChaseCameraLoad();
    return ChaseRound((double)distance * (double)s_chase.distanceScale);
}

int32_t ChaseCameraPitchOffset(void)
{
    ChaseCameraLoad();
    // Converts degrees to angle units; for example, a pitch of 10 gives 4096 x 10 / 360 = 113.8,
    // rounded to 114.
    return ChaseRound((double)kChaseAngleUnitsPerTurn * (double)s_chase.pitchDegrees / (double)kChaseDegreesPerTurn);
}

int32_t ChaseCameraYawOffset(int32_t steer)
{
    ChaseCameraLoad();
    // Steering beyond full lock counts as full lock. With the largest lookahead of 1, the offset
    // then reaches 4096 / 12 = 341.3, which truncates to exactly kChaseYawLimit.
    if (steer < -kChaseFullLock) {
        steer = -kChaseFullLock;
    } else if (steer > kChaseFullLock) {
        steer = kChaseFullLock;
    }
    float offset = (float)steer * s_chase.lookahead / kChaseYawDivisor;
    // With steer -100 and lookahead 0.5, this is -50 / 12 = -4.17, giving -4.
    int32_t units = (int32_t)offset; // truncates towards zero
    if (units < -kChaseYawLimit) {
        return -kChaseYawLimit;
    }
    return units > kChaseYawLimit ? kChaseYawLimit : units;
}

float ChaseCameraHeightScale(void)
{
    ChaseCameraLoad();
    return s_chase.heightScale;
}

float ChaseCameraDistanceScale(void)
{
    ChaseCameraLoad();
    return s_chase.distanceScale;
}

float ChaseCameraLookahead(void)
{
    ChaseCameraLoad();
    return s_chase.lookahead;
}

// The setters change the cached option for this process only; after ChaseCameraForgetOptions the
// settings' value is read again.
void ChaseCameraSetHeightScale(float scale)
{
    ChaseCameraLoad();
    ChaseStore(&s_chase.heightScale, scale, kChaseScaleMin, kChaseScaleMax);
}

void ChaseCameraSetDistanceScale(float scale)
{
    ChaseCameraLoad();
    ChaseStore(&s_chase.distanceScale, scale, kChaseScaleMin, kChaseScaleMax);
}

void ChaseCameraSetLookahead(float lookahead)
{
    ChaseCameraLoad();
    ChaseStore(&s_chase.lookahead, lookahead, kChaseLookaheadMin, kChaseLookaheadMax);
}
