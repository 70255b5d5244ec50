/*
 * Turns raw axis readings into 0..1 responses, and a curved steering value into the twist
 * controller's steering byte. Each function stands alone and keeps no state. A non-finite input
 * falls back to a neutral setting instead of reaching the result.
 */
#include "port/axis_curve.h"

#include <math.h>

enum { kTwistCentre = 128, kTwistReach = 127, kTwistRangeMax = 128 };

float AxisCurve(float x, float deadzone, float saturation, float linearity, float scaling)
{
    if (!isfinite(x)) {
        return 0.0f;
    }
    if (!isfinite(deadzone)) {
        deadzone = 0.0f;
    }
    if (!isfinite(saturation)) {
        saturation = 1.0f;
    }
    if (!isfinite(scaling)) {
        scaling = 1.0f;
    }
    if (!isfinite(linearity)) {
        linearity = 0.0f;
    }
    // Worked example: deadzone 0.1, saturation 0.9, x 0.5 gives base 0.5. Linearity 0 gives the
    // exponent e^0 = 1, and scaling 1 leaves 0.5. A positive linearity raises the exponent above 1
    // and softens the response near the centre.
    float base;
    if (deadzone >= saturation) {
        // No travel between the two: the axis is a switch.
        base = x <= deadzone ? 0.0f : 1.0f;
    } else {
        base = (x - deadzone) / (saturation - deadzone);
        if (base <= 0.0f) {
            return 0.0f;
        }
        if (base > 1.0f) {
            base = 1.0f;
        }
    }
    float curved = powf(base, expf(linearity)) * scaling;
    // Written as a negated comparison so that a NaN, or a negative result from a negative scaling,
    // also gives 0.
    if (!(curved > 0.0f)) {
        return 0.0f;
    }
    return curved > 1.0f ? 1.0f : curved;
}

int32_t TorvaneTwist(int32_t left, int32_t right, int32_t range, float steering)
{
    int32_t v = 0;
    if (isfinite(steering)) {
        float scaled = steering * (float)kTwistReach;
        // Steering 0.5 scales to 63.5 and truncates to 63, which gives twist 191.
        v = scaled >= (float)kTwistReach ? kTwistReach : scaled <= -(float)kTwistReach ? -kTwistReach : (int32_t)scaled;
    }
    // A range of 0 or below means full reach (127); anything above 128 is held at 128.
    int32_t m = range <= 0 ? kTwistReach : range > kTwistRangeMax ? kTwistRangeMax : range;
    if (left && v > -m) {
        v = -m;
    }
    // RIGHT is checked after LEFT, so with both held v ends at +m.
    if (right && v < m) {
        v = m;
    }
    int32_t twist = v + kTwistCentre;
    // Range 128 with RIGHT gives 256, which is held at 255.
    return twist < 0 ? 0 : twist > 255 ? 255 : twist;
}

float JoystickPedalAxis(int32_t value, int32_t inverted)
{
    if (value < -32768) {
        value = -32768;
    } else if (value > 32767) {
        value = 32767;
    }
    // -32768 maps to 0 and 32767 maps to 1.
    float travel = (float)(value + 32768) / 65535.0f;
    return inverted ? 1.0f - travel : travel;
}
