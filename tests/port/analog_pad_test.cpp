// The analog pad on SDL's virtual gamepads and wheels: the packet over the
// first pad buffer, the device choice, the switches, the disconnect latch
// and the settings behind them.
#include "game/menu/pad_state.h"
#include "game/scene/scene_state.h"
#include "port/analog_local.h"
#include "port/analog_pad.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/host_events.h"
#include "tests/port/input_device_kit.h"

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<uint8_t>;
using zvtest::CountOf;
using zvtest::InputDeviceTest;
using zvtest::PushKey;
using zvtest::StderrCapture;

class AnalogPadTest : public InputDeviceTest {};

TEST_F(AnalogPadTest, AGamepadDrivesTheTwistController)
{
    g_TorvaneNeutralI = 0x1234; // the low byte, 52, is added
    g_TorvaneNeutralII = 16;
    g_TorvaneNeutralL = 240;
    g_TorvaneMaxTwist = 2;      // range 75
    SDL_JoystickID pad = AttachGamepad("Zorv Pad");
    StderrCapture err;
    Frame();
    // A virtual gamepad's trigger maps the raw axis onto 0..32767.
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(Device(pad), SDL_GAMEPAD_AXIS_LEFTX, -32768));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(Device(pad), SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(Device(pad), SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 0));
    Frame();
    ASSERT_EQ(SDL_GetGamepadAxis(SDL_GetGamepadFromID(pad), SDL_GAMEPAD_AXIS_LEFT_TRIGGER), 16383);
    // Full left: twist 1. I: full travel 106 + 52. II: 16383 / 32767 x 106
    // = 52.997, truncated, + 16. L: 0 + 240. The triggers also press L2 and R2 in the
    // digital frame the SDK layer built, and those pass through.
    EXPECT_EQ(Packet(), (Bytes{0x00, 0x23, 0xFF, 0xFC, 1, 158, 68, 240}));
    EXPECT_FLOAT_EQ(AnalogSteeringDeflection(), -1.0f);
    EXPECT_EQ(AnalogWheelActive(), 0);
    EXPECT_EQ(AnalogActiveGamepad(), SDL_GetGamepadFromID(pad));
    EXPECT_EQ(AnalogWheelJoystick(), nullptr);

    // Stick centred, no triggers: LEFT on the keyboard forces -75 (53);
    // SELECT stays released; CROSS on the keyboard is I at full travel.
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(Device(pad), SDL_GAMEPAD_AXIS_LEFTX, 0));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(Device(pad), SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, -32768));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(Device(pad), SDL_GAMEPAD_AXIS_LEFT_TRIGGER, -32768));
    PushKey(SDL_SCANCODE_LEFT, true);
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    PushKey(SDL_SCANCODE_X, true);
    Frame();
    EXPECT_EQ(Packet(), (Bytes{0x00, 0x23, 0x7F, 0xFF, 53, 158, 16, 240}));
    EXPECT_FLOAT_EQ(AnalogSteeringDeflection(), 0.0f);

    // The gamepad's SQUARE and L1 become II and L at full travel; CIRCLE
    // and RIGHT (which wins over LEFT) pass as buttons.
    PushKey(SDL_SCANCODE_X, false);
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(Device(pad), SDL_GAMEPAD_BUTTON_WEST, true));
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(Device(pad), SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, true));
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(Device(pad), SDL_GAMEPAD_BUTTON_EAST, true));
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(Device(pad), SDL_GAMEPAD_BUTTON_DPAD_RIGHT, true));
    Frame();
    EXPECT_EQ(Packet(), (Bytes{0x00, 0x23, 0x5F, 0xDF, 203, 52, 122, 90}));
    EXPECT_EQ(CountOf(err.take(), "zorv-port: analog pad active as torvane (Zorv Pad)\n"), 1);
}

TEST_F(AnalogPadTest, WithTheAnalogSwitchOffTheDigitalFrameStays)
{
    SDL_JoystickID pad = AttachGamepad("Zorv Pad");
    Frame(); // the SDK layer opens the gamepad
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(Device(pad), SDL_GAMEPAD_AXIS_LEFTX, -32768));
    PortSetAnalogEnabled(7);
    EXPECT_EQ(PortAnalogEnabled(), 1);
    PortSetAnalogEnabled(0);
    EXPECT_EQ(PortAnalogEnabled(), 0);
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    Frame();
    Bytes expected(kPadBufferSize, 0);
    expected[1] = 0x41;
    expected[2] = 0xFE; // SELECT from the keyboard, as the SDK layer built it
    expected[3] = 0xFF;
    EXPECT_EQ(Bytes(g_PadBuffers[0], g_PadBuffers[0] + kPadBufferSize), expected);
    EXPECT_EQ(AnalogActiveGamepad(), nullptr);
    EXPECT_FLOAT_EQ(AnalogSteeringDeflection(), 0.0f);
}

TEST_F(AnalogPadTest, TheWheelWinsOverTheGamepadUntilItsSwitchIsOff)
{
    g_TorvaneMaxTwist = 9; // out of range: range 25
    SDL_JoystickID pad = AttachGamepad("Zorv Pad");
    SDL_JoystickID wheel = AttachWheel("Zorv Wheel");
    StderrCapture err;
    Frame();
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(Device(pad), SDL_GAMEPAD_BUTTON_SOUTH, true)); // most active
    // Steering 16384: 0.500015 ^ e^0.5 x 127 = 40.5, twist 168. Pedals are
    // inverted by default: throttle at -32768 is full, brake at 32767 none.
    SDL_Joystick *w = Device(wheel);
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(w, 0, 16384));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(w, 2, -32768));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(w, 3, 32767));
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(w, 9, true)); // START
    Frame();
    // The gamepad's CROSS still reaches the packet through the digital frame
    // the SDK layer built (I at full travel).
    EXPECT_EQ(Packet(), (Bytes{0x00, 0x23, 0xF7, 0xFF, 168, 106, 0, 0}));
    EXPECT_EQ(AnalogWheelActive(), 1);
    EXPECT_EQ(AnalogWheelJoystick(), w);
    EXPECT_EQ(AnalogActiveGamepad(), nullptr);

    // Hat left with the wheel centred: -25; wheel button 1 is SQUARE (II).
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(Device(pad), SDL_GAMEPAD_BUTTON_SOUTH, false));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(w, 0, 0));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(w, 2, 32767));
    ASSERT_TRUE(SDL_SetJoystickVirtualHat(w, 0, SDL_HAT_LEFTUP));
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(w, 9, false));
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(w, 1, true));
    Frame();
    EXPECT_EQ(Packet(), (Bytes{0x00, 0x23, 0x6F, 0xFF, 103, 0, 106, 0}));

    PortSetWheelEnabled(0);
    EXPECT_EQ(PortWheelEnabled(), 0);
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(Device(pad), SDL_GAMEPAD_AXIS_LEFTX, 32767));
    Frame();
    EXPECT_EQ(Packet()[4], 255) << "the gamepad drives";
    EXPECT_EQ(AnalogWheelActive(), 0);
    EXPECT_EQ(AnalogActiveGamepad(), SDL_GetGamepadFromID(pad));
    PortSetWheelEnabled(1);
    Frame();
    EXPECT_EQ(AnalogWheelActive(), 1);
    const std::string log = err.take();
    EXPECT_EQ(CountOf(log, "zorv-port: racing wheel active as torvane (Zorv Wheel)\n"), 2) << log;
    EXPECT_EQ(CountOf(log, "zorv-port: analog pad active as torvane (Zorv Pad)\n"), 1) << log;
}

// Buttons tapped between two samples (each edge pumped, as at the VSyncs of
// a slow frame) count as pressed in the next packet only: the wheel's
// buttons and hat, and a gamepad that is not the first (whose buttons do
// not come through the SDK layer's frame of port 0).
TEST_F(AnalogPadTest, ButtonsTappedBetweenTwoSamplesShowInTheNextPacketOnce)
{
    SDL_JoystickID wheel = AttachWheel("Zorv Wheel");
    StderrCapture quiet;
    Frame(); // opens the wheel
    SDL_Joystick *w = Device(wheel);
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(w, 2, 32767)); // no throttle (pedals inverted)
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(w, 3, 32767)); // no brake
    Frame();
    const Bytes rest = {0x00, 0x23, 0xFF, 0xFF, 128, 0, 0, 0};
    ASSERT_EQ(Packet(), rest);

    // Wheel button 0 is CROSS (I at full travel), 9 START; the hat's up is UP.
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(w, 0, true));
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(w, 9, true));
    ASSERT_TRUE(SDL_SetJoystickVirtualHat(w, 0, SDL_HAT_UP));
    PollEvents();
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(w, 0, false));
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(w, 9, false));
    ASSERT_TRUE(SDL_SetJoystickVirtualHat(w, 0, SDL_HAT_CENTERED));
    Frame();
    EXPECT_EQ(Packet(), (Bytes{0x00, 0x23, 0xE7, 0xFF, 128, 106, 0, 0}));
    Frame();
    EXPECT_EQ(Packet(), rest) << "released in the packet after";
    Detach(wheel);
    Frame();

    // Two gamepads: the second, its stick deflected, drives; its SQUARE
    // tapped is II at full travel once.
    AttachGamepad("Zorv Pad One");
    SDL_JoystickID second = AttachGamepad("Zorv Pad Two");
    Frame();
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(Device(second), SDL_GAMEPAD_AXIS_LEFTX, 32767));
    Frame();
    ASSERT_EQ(AnalogActiveGamepad(), SDL_GetGamepadFromID(second));
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(Device(second), SDL_GAMEPAD_BUTTON_WEST, true));
    PollEvents();
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(Device(second), SDL_GAMEPAD_BUTTON_WEST, false));
    Frame();
    EXPECT_EQ(Packet()[6], 106) << "II from the tapped SQUARE";
    Frame();
    EXPECT_EQ(Packet()[6], 0) << "released in the packet after";
}

TEST_F(AnalogPadTest, InvertedSteeringAndPlainPedals)
{
    ASSERT_EQ(Store("input.wheel_steering_inverted", "1"), 1);
    ASSERT_EQ(Store("input.wheel_pedals_inverted", "0"), 1);
    ASSERT_EQ(Store("input.wheel_steering_axis", "1"), 1);
    ASSERT_EQ(Store("input.wheel_brake_axis", "31"), 1); // beyond the wheel's axes: no brake
    ASSERT_EQ(Store("input.wheel_cross_button", "-1"), 1);
    ASSERT_EQ(Store("input.steering_linearity", "0"), 1);
    SDL_JoystickID wheel = AttachWheel("Zorv Wheel");
    Frame();
    SDL_Joystick *w = Device(wheel);
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(w, 1, -32768)); // inverted in 32 bits: full right
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(w, 2, 32767));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(w, 3, 32767));
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(w, 0, true)); // not mapped any more
    Frame();
    EXPECT_EQ(Packet(), (Bytes{0x00, 0x23, 0xFF, 0xFF, 255, 106, 0, 0}));
    EXPECT_FLOAT_EQ(AnalogSteeringDeflection(), 1.0f);
}

TEST_F(AnalogPadTest, ADisconnectInARaceLatchesOnce)
{
    g_SceneId = kSceneRace;
    SDL_JoystickID pad = AttachGamepad("Zorv Pad");
    StderrCapture err;
    Frame();
    Frame();
    EXPECT_EQ(PortTakeDrivingControlLoss(), 0);
    Detach(pad);
    Frame();
    Frame();
    EXPECT_EQ(PortTakeDrivingControlLoss(), 1);
    EXPECT_EQ(PortTakeDrivingControlLoss(), 0) << "taking it clears it";
    Frame();
    EXPECT_EQ(PortTakeDrivingControlLoss(), 0);
    EXPECT_EQ(CountOf(err.take(), "zorv-port: driving controller disconnected\n"), 1);

    // A wheel unplugged in a race counts the same.
    StderrCapture wheelErr;
    SDL_JoystickID wheel = AttachWheel("Zorv Wheel");
    Frame();
    EXPECT_EQ(AnalogWheelActive(), 1);
    Detach(wheel);
    Frame();
    EXPECT_EQ(AnalogWheelActive(), 0);
    EXPECT_EQ(PortTakeDrivingControlLoss(), 1);
    EXPECT_EQ(CountOf(wheelErr.take(), "zorv-port: driving controller disconnected\n"), 1);

    // In a menu nothing is written and nothing latches.
    StderrCapture menuErr;
    g_SceneId = 3;
    SDL_JoystickID second = AttachGamepad("Zorv Pad Two");
    Frame();
    Detach(second);
    Frame();
    EXPECT_EQ(PortTakeDrivingControlLoss(), 0);
    EXPECT_EQ(CountOf(menuErr.take(), "disconnected"), 0);
}

TEST_F(AnalogPadTest, ALatchIsClearedWhenTheSceneChanges)
{
    g_SceneId = kSceneRace;
    SDL_JoystickID pad = AttachGamepad("Zorv Pad");
    Frame();
    Detach(pad);
    Frame();
    g_SceneId = 1;
    Frame();
    EXPECT_EQ(PortTakeDrivingControlLoss(), 0);
}

struct SettingCase {
    const char *key;
    const char *value;
    const char *message; // nullptr: silent
};

TEST_F(AnalogPadTest, SettingsAreReadOnceAndBadOnesReported)
{
    const SettingCase cases[] = {
        {"input.steering_deadzone", "2", "zorv-port: ignoring input.steering_deadzone=2 (expected 0.00..0.99); using 0.00\n"},
        {"input.throttle_saturation", "0.5x", "zorv-port: ignoring input.throttle_saturation=0.5x (expected 0.01..1.00); using 1.00\n"},
        {"input.brake_linearity", "nan", "zorv-port: ignoring input.brake_linearity=nan (expected -2.00..2.00); using 0.00\n"},
        {"input.steering_scaling", "", nullptr},
        {"input.wheel_steering_axis", "32", "zorv-port: ignoring input.wheel_steering_axis=32 (expected 0..31); using 0\n"},
        {"input.wheel_throttle_axis", "1.5", "zorv-port: ignoring input.wheel_throttle_axis=1.5 (expected 0..31); using 2\n"},
        {"input.wheel_brake_axis", "", nullptr},
        {"input.wheel_start_button", "64", "zorv-port: ignoring input.wheel_start_button=64 (expected -1..63); using 9\n"},
        {"input.wheel_r1_button", "-2", "zorv-port: ignoring input.wheel_r1_button=-2 (expected -1..63); using 5\n"},
        {"input.wheel_l1_button", "7", nullptr},
        {"input.throttle_deadzone", "0.25", nullptr},
    };
    for (const SettingCase &c : cases) {
        ASSERT_EQ(Store(c.key, c.value), 1);
    }
    StderrCapture err;
    EXPECT_EQ(PortAnalogEnabled(), 1);
    std::string log = err.take();
    for (const SettingCase &c : cases) {
        if (c.message != nullptr) {
            EXPECT_EQ(CountOf(log, c.message), 1) << c.message << log;
        } else {
            EXPECT_EQ(CountOf(log, std::string(c.key) + "="), 0) << c.key << log;
        }
    }
    EXPECT_EQ(CountOf(log, "zorv-port: steering response deadzone=0.00 saturation=1.00 linearity=0.50 scaling=1.00\n"), 1);
    EXPECT_EQ(CountOf(log, "zorv-port: throttle response deadzone=0.25 saturation=1.00 linearity=0.00 scaling=1.00\n"), 1);
    EXPECT_EQ(CountOf(log, "brake response"), 0);
    EXPECT_EQ(g_analogOptions.wheel.brakeAxis, 3);
    EXPECT_EQ(g_analogOptions.wheel.buttons[4], 7);
    EXPECT_EQ(g_analogOptions.wheel.buttons[6], 9);
    // Read once: a later change is not seen.
    StderrCapture again;
    ASSERT_EQ(Store("input.analog", "off"), 1);
    PortSampleAnalogPad();
    EXPECT_EQ(PortAnalogEnabled(), 1);
    EXPECT_EQ(again.take(), "");

    EXPECT_FLOAT_EQ(PortSteeringLinearity(), 0.5f);
    PortSetSteeringLinearity(3.0f);
    EXPECT_FLOAT_EQ(PortSteeringLinearity(), 2.0f);
    PortSetSteeringLinearity(-9.0f);
    EXPECT_FLOAT_EQ(PortSteeringLinearity(), -2.0f);
    PortSetSteeringLinearity(1.5f);
    EXPECT_FLOAT_EQ(PortSteeringLinearity(), 1.5f);
}

TEST_F(AnalogPadTest, SwitchesOffBySettings)
{
    ASSERT_EQ(Store("input.analog", "no"), 1);
    ASSERT_EQ(Store("input.wheel", "OFF"), 1);
    EXPECT_EQ(PortAnalogEnabled(), 0);
    EXPECT_EQ(PortWheelEnabled(), 0);
}

} // namespace
