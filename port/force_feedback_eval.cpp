/*
 * Turns the car's state into a smoothed steering torque and two rumble strengths. Each input is
 * scaled to ±1 by its full value and weighted by a tuning field; the parts are summed, shaped by a
 * soft knee, scaled by gain, optionally inverted and raised to a minimum force. The result is then
 * blended with the previous frame's torque. Non-finite tuning values and inputs count as zero.
 * While disabled or inactive, the target is zero, so the torque eases down instead of dropping.
 */
#include "port/force_feedback.h"

#include <math.h>

// Each frame moves 45% of the remaining way: starting from 0 with target 1, the output goes 0.45,
// then 0.6975.
static constexpr float kSmoothing = 0.45f;
static constexpr float kKnee = 0.75f;
static constexpr float kKneeEnd = 1.5f;
static constexpr float kMinForceThreshold = 0.02f;
static constexpr float kGripLossCentring = 0.35f;
static constexpr float kSoftLockSteer = 0.9f;
static constexpr float kSoftLockEdge = 0.98f;
static constexpr float kSoftLockWidth = 0.02f;

void ForceFeedbackDefaultTuning(ForceFeedbackTuning *tuning)
{
    if (tuning == nullptr) {
        return;
    }
    *tuning = ForceFeedbackTuning{0.55f, 0.80f, 0.70f, 0.75f, 0.25f, 0.20f, 0.06f, 0.85f, 0.0f, 0, 1};
}

static float Finite(float v)
{
    return isfinite(v) ? v : 0.0f;
}

static float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

static float Ratio(int32_t value, float full)
{
    return Clamp((float)value / full, -1.0f, 1.0f);
}

// Past the knee the torque grows ever more slowly and meets 1 at 1.5.
static float Knee(float target)
{
    // Target 1.0 gives x 0.25 and 0.25/1.5 + 0.75 ≈ 0.917; magnitudes of 1.25 and above give 1.
    float magnitude = fabsf(target);
    if (magnitude <= kKnee) {
        return target;
    }
    float x = magnitude - kKnee;
    float shaped = x / (2.0f * x + 1.0f) + kKnee;
    if (shaped > 1.0f || magnitude > kKneeEnd) {
        shaped = 1.0f;
    }
    return target < 0.0f ? -shaped : shaped;
}

ForceFeedbackOutput ForceFeedbackEvaluate(const ForceFeedbackTuning *tuning, const ForceFeedbackInputs *inputs)
{
    ForceFeedbackOutput out = {0.0f, 0.0f, 0.0f};
    if (tuning == nullptr || inputs == nullptr) {
        return out;
    }
    // The previous output is clamped so that a bad value cannot push the blend out of range.
    float b = Clamp(Finite(inputs->previousOutput), -1.0f, 1.0f);
    float torque = 0.0f;
    if (tuning->enabled != 0 && inputs->active != 0) {
        float steer = (float)inputs->steer / 4096.0f;
        // Centring opposes the steering. Steer 2048 at speed 400, with center 0.8, gives -0.5 ×
        // 0.5 × 0.8 = -0.2.
        float centre = -Clamp(steer, -1.0f, 1.0f);
        float spd = inputs->speed <= 0 ? 0.0f : Clamp((float)inputs->speed / 800.0f, 0.0f, 1.0f);
        float s = Clamp(fabsf((float)inputs->slip) / 1024.0f, 0.0f, 1.0f);
        float q = centre * spd * Finite(tuning->center);
        float slideLoss = s * Finite(tuning->slide);
        float k = Ratio(inputs->impact, 64.0f) * Finite(tuning->collision);
        // Surface counts for 65% of road feel and grade for 35%.
        float r = (0.65f * Ratio(inputs->surface, 128.0f) + 0.35f * Ratio(inputs->grade, 64.0f)) * Finite(tuning->road);
        float axisNow = Finite(inputs->axisNow);
        // The damper opposes how far the axis moved since the previous frame.
        float d = -(Clamp(axisNow, -1.0f, 1.0f) - Clamp(Finite(inputs->axisPrevious), -1.0f, 1.0f)) *
                  Finite(tuning->damper);
        float softLock = 0.0f;
        // This applies only near full lock and past 0.98 of axis travel. Axis 0.99 gives
        // -(0.01/0.02) = -0.5, which softLock 0.85 turns into -0.425.
        if (fabsf(steer) > kSoftLockSteer && isfinite(inputs->axisNow)) {
            float a = Clamp(axisNow, -1.0f, 1.0f);
            if (a > kSoftLockEdge) {
                softLock = -(a - kSoftLockEdge) / kSoftLockWidth;
            } else if (a < -kSoftLockEdge) {
                softLock = (-kSoftLockEdge - a) / kSoftLockWidth;
            }
            softLock *= Finite(tuning->softLock);
        }
        float e = spd * Clamp(Finite(inputs->engineWave), -1.0f, 1.0f) * Finite(tuning->engine);
        int gripLost = inputs->gripLossTimer > 0;
        // While grip is lost, centring falls to 35%, after slide loss has already reduced it.
        float target = q * (1.0f - slideLoss) * (gripLost ? kGripLossCentring : 1.0f) + k + r + d + softLock + e;
        target = Knee(target);
        float g = Clamp(Finite(tuning->gain), 0.0f, 1.0f);
        torque = target * g;
        if (tuning->invert) {
            torque = -torque;
        }
        float m = Clamp(Finite(tuning->minForce), 0.0f, 1.0f);
        // Torques between 0.02 and m rise to m; smaller ones stay as they are, so a resting wheel
        // stays quiet. With m 0.06, a torque of 0.03 becomes 0.06.
        if (torque > kMinForceThreshold && torque < m) {
            torque = m;
        } else if (torque < -kMinForceThreshold && torque > -m) {
            torque = -m;
        }
        // Impacts and road feel drive the low motor; slip and engine drive the high one, with a
        // 0.55 floor while grip is lost.
        out.lowRumble = fminf(1.0f, 0.85f * fabsf(k) + 0.5f * fabsf(r)) * g;
        out.highRumble = gripLost ? fminf(1.0f, 0.4f * s + 0.55f + 0.25f * fabsf(e)) * g
                                  : (0.4f * s + 0.25f * fabsf(e)) * g;
    }
    // Smoothing also runs when disabled, so the output decays from b toward 0.
    out.torque = b + (torque - b) * kSmoothing;
    return out;
}

// NaN gives 0; results are clamped to ±32767 and truncated toward zero.
int32_t ForceFeedbackLevel(float torque)
{
    float level = Finite(torque) * 32767.0f;
    return level >= 32767.0f ? 32767 : level <= -32767.0f ? -32767 : (int32_t)level;
}
