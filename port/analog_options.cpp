/*
 * Loads the analog pad and racing wheel options from configuration into g_analogOptions once, on
 * the first call of any accessor, and lets settings change analog input, the wheel and steering
 * linearity at run time. Every accessor calls AnalogLoadOptions first, so a value set through a
 * setter is never overwritten by a later load. Each axis's response is read under keys built from
 * its name, and the wheel's axis and button indexes are read with their own bounds.
 */
#include "port/analog_local.h"
#include "port/analog_pad.h"
#include "port/base/config_value.h"
#include "port/base/runtime_config.h"
#include "port/input_settings.h"

#include "tesk/src/platform/pad_frame.h"

#include <stdio.h>

AnalogOptions g_analogOptions;

// Entry i here, in kWheelButtonKeys and in kWheelButtonDefaults describes the same wheel button,
// so the three tables must keep one order.
const uint16_t kWheelButtonBits[kWheelButtonCount] = {
    kPadButtonCross, kPadButtonSquare, kPadButtonCircle, kPadButtonTriangle,
    kPadButtonL1,    kPadButtonR1,     kPadButtonStart,
};

static const char *const kAxisNames[kAnalogAxisCount] = {"steering", "throttle", "brake"};
static const char *const kWheelButtonKeys[kWheelButtonCount] = {
    "input.wheel_cross_button", "input.wheel_square_button", "input.wheel_circle_button",
    "input.wheel_triangle_button", "input.wheel_l1_button", "input.wheel_r1_button",
    "input.wheel_start_button",
};
// Default joystick button index per wheel button, in the same order; START defaults to button 9.
static const int32_t kWheelButtonDefaults[kWheelButtonCount] = {0, 1, 2, 3, 4, 5, 9};

// Only steering defaults to a nonzero linearity; throttle and brake start at 0.
static constexpr float kSteeringLinearityDefault = 0.5f;
// One range for both the loaded value and the clamp in PortSetSteeringLinearity.
static constexpr float kLinearityMin = -2.0f;
static constexpr float kLinearityMax = 2.0f;

// Builds each key as "input.<axis>_<field>", so axis 2 reads "input.brake_saturation", and reads
// every field with its own default and bounds.
static void LoadAxis(int axis)
{
    // 64 bytes holds the longest key, "input.steering_linearity".
    char key[64];
    const char *name = kAxisNames[axis];
    AxisSetup &setup = g_analogOptions.axes[axis];
    snprintf(key, sizeof(key), "input.%s_deadzone", name);
    setup.deadzone = ConfigFloat(key, 0.0f, 0.0f, 0.99f);
    snprintf(key, sizeof(key), "input.%s_saturation", name);
    setup.saturation = ConfigFloat(key, 1.0f, 0.01f, 1.0f);
    snprintf(key, sizeof(key), "input.%s_linearity", name);
    float linearity = axis == kAnalogAxisSteering ? kSteeringLinearityDefault : 0.0f;
    setup.linearity = ConfigFloat(key, linearity, kLinearityMin, kLinearityMax);
    snprintf(key, sizeof(key), "input.%s_scaling", name);
    setup.scaling = ConfigFloat(key, 1.0f, 0.01f, 10.0f);
    // The response is logged only when some field differs from its neutral value (deadzone 0,
    // saturation 1, linearity 0, scaling 1).
    if (setup.deadzone != 0.0f || setup.saturation != 1.0f || setup.scaling != 1.0f || setup.linearity != 0.0f) {
        fprintf(stderr, "zorv-port: %s response deadzone=%.2f saturation=%.2f linearity=%.2f scaling=%.2f\n", name,
                (double)setup.deadzone, (double)setup.saturation, (double)setup.linearity, (double)setup.scaling);
    }
}

void AnalogLoadOptions(void)
{
    if (g_analogOptions.ready) {
        return;
    }
    // Marked ready before reading, so configuration is read once and later config changes are not
    // picked up.
    g_analogOptions.ready = 1;
    g_analogOptions.analogEnabled = InputSettingSwitchDefaultOn("input.analog");
    g_analogOptions.wheelEnabled = InputSettingSwitchDefaultOn("input.wheel");
    for (int axis = 0; axis < kAnalogAxisCount; axis++) {
        LoadAxis(axis);
    }
    WheelSetup &wheel = g_analogOptions.wheel;
    // Axis indexes are bounded to 0..31 and button indexes to -1..63, where -1 leaves a button
    // unmapped; steering inversion and pedal inversion are read through different switches.
    wheel.steeringAxis = InputSettingInt("input.wheel_steering_axis", 0, 0, 31);
    wheel.throttleAxis = InputSettingInt("input.wheel_throttle_axis", 2, 0, 31);
    wheel.brakeAxis = InputSettingInt("input.wheel_brake_axis", 3, 0, 31);
    wheel.steeringInverted = RuntimeConfigEnabled("input.wheel_steering_inverted");
    wheel.pedalsInverted = InputSettingSwitchDefaultOn("input.wheel_pedals_inverted");
    for (int i = 0; i < kWheelButtonCount; i++) {
        wheel.buttons[i] = InputSettingInt(kWheelButtonKeys[i], kWheelButtonDefaults[i], -1, 63);
    }
}

int32_t PortAnalogEnabled(void)
{
    AnalogLoadOptions();
    return g_analogOptions.analogEnabled;
}

void PortSetAnalogEnabled(int32_t enabled)
{
    AnalogLoadOptions();
    // Any nonzero value is stored as 1.
    g_analogOptions.analogEnabled = enabled != 0;
}

int32_t PortWheelEnabled(void)
{
    AnalogLoadOptions();
    return g_analogOptions.wheelEnabled;
}

void PortSetWheelEnabled(int32_t enabled)
{
    AnalogLoadOptions();
    g_analogOptions.wheelEnabled = enabled != 0;
}

float PortSteeringLinearity(void)
{
    AnalogLoadOptions();
    return g_analogOptions.axes[kAnalogAxisSteering].linearity;
}

void PortSetSteeringLinearity(float linearity)
{
    AnalogLoadOptions();
    if (linearity != linearity) {
        return; // NaN: no value to clamp
    }
    // Clamped to the configured bounds, so 3.0 is stored as 2.0.
    if (linearity < kLinearityMin) {
        linearity = kLinearityMin;
    } else if (linearity > kLinearityMax) {
        linearity = kLinearityMax;
    }
    g_analogOptions.axes[kAnalogAxisSteering].linearity = linearity;
}
