/*
 * Each PortSampleAnalogPad call turns one analog device into a torvane packet written over the
 * first eight bytes of g_PadBuffers[0]. When the wheel is enabled, an open non-gamepad joystick is
 * preferred; otherwise the most active gamepad is picked. Its steering, buttons and two pedal
 * travels are read into an AnalogReading, and WritePacket encodes them. g_analogState carries
 * across samples the open wheel, the chosen gamepad, the announcement flags, the press serial that
 * keeps taps between samples, and the driving device, which ObserveDrivingDevice watches to latch
 * a control loss. The getters report what drove the last packet.
 */
#include "port/analog_pad.h"

#include "game/menu/pad_state.h"
#include "game/scene/scene_state.h"
#include "port/analog_local.h"
#include "port/force_feedback.h"
#include "port/input_device_select.h"
#include "tesk/src/platform/host_presses.h"
#include "tesk/src/platform/pad_frame.h"

#include <SDL3/SDL_stdinc.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

AnalogState g_analogState;

// kTorvaneTravel is a pedal byte's full travel above its neutral. kButtonActivity ranks a pressed
// button as full deflection when gamepads are compared against kGamepadActivityThreshold.
enum {
    kTorvaneKind = 0x23,
    kTorvaneTravel = 106,
    kGamepadCandidateLimit = 16,
    kGamepadActivityThreshold = 4096,
    kButtonActivity = 32767,
    kGamepadActivityButtons = 26,
    kGamepadActivityAxes = 6,
    // SELECT, SQUARE, CROSS and L1 always read released: the last three
    // reach the game as the analog I, II and L bytes.
    kTorvaneReleasedButtons = 0x01C4,
};

// What one analog device reads this frame.
struct AnalogReading {
    int32_t steering; // -32768..32768
    uint16_t buttons; // 1 = pressed
    int32_t travelI;  // 0..106 before the buttons
    int32_t travelII;
};

// Bytes 2-3 of the first pad buffer hold active-low bits (0 = pressed), so inverting gives the 1 =
// pressed form of AnalogReading.buttons. This must run before WritePacket overwrites those bytes.
static uint16_t KeyboardButtons(void)
{
    return (uint16_t)~(((uint32_t)g_PadBuffers[0][2] << 8) | g_PadBuffers[0][3]);
}

// Scales a 0..1 curve to 0..106 by truncation and clamps: 0.5 gives 53, 0.999 gives 105, and a
// negative value gives 0.
static int32_t Travel(float curved)
{
    int32_t travel = (int32_t)(curved * (float)kTorvaneTravel);
    return travel < 0 ? 0 : travel > kTorvaneTravel ? kTorvaneTravel : travel;
}

static float CurveOf(int axis, float travel)
{
    const AxisSetup &s = g_analogOptions.axes[axis];
    return AxisCurve(travel, s.deadzone, s.saturation, s.linearity, s.scaling);
}

// An axis value as signed travel through a curve: |v| / 32767 at most 1.
static float SignedCurve(int axis, int32_t value)
{
    // abs(-32768) / 32767 is slightly above 1, so it is clamped before the curve; -32768 therefore
    // gives the negated curve of 1.
    float t = (float)abs(value) / 32767.0f;
    if (t > 1.0f) {
        t = 1.0f;
    }
    float curved = CurveOf(axis, t);
    return value < 0 ? -curved : curved;
}

// Step 2: keeps the wheel open while connected, looks for one when none is.
static void FindWheel(void)
{
    AnalogState &st = g_analogState;
    // A disconnected wheel is detached from force feedback before it is closed, and its
    // announcement is cleared so that the next wheel is logged.
    if (st.wheel != nullptr && !SDL_JoystickConnected(st.wheel)) {
        ForceFeedbackDetachJoystick(st.wheel);
        SDL_CloseJoystick(st.wheel);
        st.wheel = nullptr;
        st.wheelAnnounced = 0;
    }
    if (st.wheel != nullptr) {
        return;
    }
    int count = 0;
    SDL_JoystickID *ids = SDL_GetJoysticks(&count);
    if (ids == nullptr) {
        return;
    }
    // Opens the first joystick the library does not treat as a gamepad, leaving gamepads to
    // ChooseGamepad; a failed open leaves st.wheel null, so the loop tries the next id.
    for (int i = 0; i < count && st.wheel == nullptr; i++) {
        if (!SDL_IsGamepad(ids[i])) {
            st.wheel = SDL_OpenJoystick(ids[i]);
        }
    }
    SDL_free(ids);
}

static int32_t WheelAxis(int32_t index)
{
    SDL_Joystick *wheel = g_analogState.wheel;
    // An index past the device's axes reads 0 (centre) instead of being queried.
    return index < SDL_GetNumJoystickAxes(wheel) ? SDL_GetJoystickAxis(wheel, index) : 0;
}

static void ReadWheel(AnalogReading *r)
{
    AnalogState &st = g_analogState;
    const WheelSetup &setup = g_analogOptions.wheel;
    if (!st.wheelAnnounced) {
        const char *name = SDL_GetJoystickName(st.wheel);
        fprintf(stderr, "zorv-port: racing wheel active as torvane (%s)\n", name != nullptr ? name : "");
        st.wheelAnnounced = 1;
        // Clearing the gamepad announcement makes a later switch back to a gamepad log again.
        st.announcedGamepad = 0;
    }
    r->steering = WheelAxis(setup.steeringAxis);
    if (setup.steeringInverted) {
        r->steering = -r->steering; // 32 bits: -32768 becomes 32768
    }
    uint16_t buttons = 0;
    const SDL_JoystickID id = SDL_GetJoystickID(st.wheel);
    if (SDL_GetNumJoystickHats(st.wheel) > 0) {
        // Withheld hat directions are masked out of the live state, but directions pressed since
        // the last sample's serial are ORed back, so a tap between samples still reads as held for
        // this sample.
        const uint8_t down = (uint8_t)(SDL_GetJoystickHat(st.wheel, 0) & ~Tesk_JoystickHatWithheld(id));
        const uint8_t hat = down | Tesk_JoystickHatPressedSince(id, st.pressSince);
        buttons |= (hat & SDL_HAT_UP) ? kPadButtonUp : 0;
        buttons |= (hat & SDL_HAT_RIGHT) ? kPadButtonRight : 0;
        buttons |= (hat & SDL_HAT_DOWN) ? kPadButtonDown : 0;
        buttons |= (hat & SDL_HAT_LEFT) ? kPadButtonLeft : 0;
    }
    int32_t buttonCount = SDL_GetNumJoystickButtons(st.wheel);
    for (int i = 0; i < kWheelButtonCount; i++) {
        int32_t index = setup.buttons[i];
        // Unmapped (-1) buttons and indexes beyond the device's button count are skipped.
        if (index < 0 || index >= buttonCount) {
            continue;
        }
        // The same rule as the hat applies: held and not withheld, or pressed since the last
        // sample.
        const bool down = SDL_GetJoystickButton(st.wheel, index) && !Tesk_JoystickButtonWithheld(id, index);
        if (down || Tesk_JoystickButtonPressedSince(id, index, st.pressSince)) {
            buttons |= kWheelButtonBits[i];
        }
    }
    r->buttons = buttons | KeyboardButtons();
    int32_t axisCount = SDL_GetNumJoystickAxes(st.wheel);
    // A pedal axis past the device's axis count gives no travel.
    float throttle = setup.throttleAxis < axisCount
                         ? JoystickPedalAxis(SDL_GetJoystickAxis(st.wheel, setup.throttleAxis), setup.pedalsInverted)
                         : 0.0f;
    float brake = setup.brakeAxis < axisCount
                      ? JoystickPedalAxis(SDL_GetJoystickAxis(st.wheel, setup.brakeAxis), setup.pedalsInverted)
                      : 0.0f;
    r->travelI = Travel(CurveOf(kAnalogAxisThrottle, throttle));
    r->travelII = Travel(CurveOf(kAnalogAxisBrake, brake));
}

// Any of the first 26 buttons returns 32767 at once. Otherwise the largest magnitude among the
// first six axes is returned; a stick at -20000 and a trigger at 5000 give 20000.
static int32_t GamepadActivity(SDL_Gamepad *gamepad)
{
    for (int b = 0; b < kGamepadActivityButtons; b++) {
        if (SDL_GetGamepadButton(gamepad, (SDL_GamepadButton)b)) {
            return kButtonActivity;
        }
    }
    int32_t activity = 0;
    for (int a = 0; a < kGamepadActivityAxes; a++) {
        int32_t magnitude = abs((int32_t)SDL_GetGamepadAxis(gamepad, (SDL_GamepadAxis)a));
        activity = magnitude > activity ? magnitude : activity;
    }
    return activity;
}

// Step 4: the most active gamepad the SDK layer has opened, or null.
static SDL_Gamepad *ChooseGamepad(void)
{
    AnalogState &st = g_analogState;
    int count = 0;
    SDL_JoystickID *ids = SDL_GetGamepads(&count);
    if (ids == nullptr) {
        return nullptr;
    }
    InputDeviceCandidate candidates[kGamepadCandidateLimit];
    int32_t listed = 0;
    // Only the first 16 ids are considered, and only those SDL_GetGamepadFromID returns, meaning
    // gamepads already open.
    for (int i = 0; i < count && i < kGamepadCandidateLimit; i++) {
        SDL_Gamepad *gamepad = SDL_GetGamepadFromID(ids[i]);
        if (gamepad != nullptr) {
            candidates[listed++] = InputDeviceCandidate{ids[i], GamepadActivity(gamepad)};
        }
    }
    SDL_free(ids);
    // The previous choice and the threshold go to SelectActiveInputDevice, and its result,
    // possibly 0, becomes the stored choice.
    st.gamepadChoice = SelectActiveInputDevice(candidates, listed, st.gamepadChoice, kGamepadActivityThreshold);
    return st.gamepadChoice != 0 ? SDL_GetGamepadFromID(st.gamepadChoice) : nullptr;
}

static void ReadGamepad(SDL_Gamepad *gamepad, AnalogReading *r)
{
    AnalogState &st = g_analogState;
    // Logs once per change of choice; clearing wheelAnnounced makes a returning wheel log again.
    if (st.gamepadChoice != st.announcedGamepad) {
        const char *name = SDL_GetGamepadName(gamepad);
        fprintf(stderr, "zorv-port: analog pad active as torvane (%s)\n", name != nullptr ? name : "");
        st.announcedGamepad = st.gamepadChoice;
        st.wheelAnnounced = 0;
    }
    // The raw left stick X is kept as it is; WritePacket applies the steering curve.
    r->steering = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTX);
    static const struct {
        SDL_GamepadButton button;
        uint16_t bit;
    } kMap[] = {
        {SDL_GAMEPAD_BUTTON_SOUTH, kPadButtonCross},       {SDL_GAMEPAD_BUTTON_WEST, kPadButtonSquare},
        {SDL_GAMEPAD_BUTTON_EAST, kPadButtonCircle},       {SDL_GAMEPAD_BUTTON_NORTH, kPadButtonTriangle},
        {SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, kPadButtonL1},  {SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, kPadButtonR1},
        {SDL_GAMEPAD_BUTTON_START, kPadButtonStart},       {SDL_GAMEPAD_BUTTON_DPAD_UP, kPadButtonUp},
        {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, kPadButtonRight},  {SDL_GAMEPAD_BUTTON_DPAD_DOWN, kPadButtonDown},
        {SDL_GAMEPAD_BUTTON_DPAD_LEFT, kPadButtonLeft},
    };
    uint8_t presses[kPadTapBits];
    Tesk_GamepadPressesSince(st.gamepadChoice, st.pressSince, presses);
    // What went down in the settings overlay reads released until let go,
    // a trigger squeezed there too.
    const uint16_t withheld = Tesk_GamepadWithheld(st.gamepadChoice);
    uint16_t down = 0;
    uint16_t mapped = 0;
    for (const auto &m : kMap) {
        down |= SDL_GetGamepadButton(gamepad, m.button) ? m.bit : 0;
        mapped |= m.bit;
    }
    down &= (uint16_t)~withheld;
    // Tap bits for buttons outside kMap are dropped, so only mapped buttons can come back from the
    // tap queue.
    for (int32_t i = 0; i < kPadTapBits; i++) {
        presses[i] = (mapped & (1u << i)) != 0 ? presses[i] : 0;
    }
    // The queue is reset when another gamepad becomes the choice, so taps queued for the old one
    // do not appear on the new one.
    if (st.tapsGamepad != st.gamepadChoice) {
        st.gamepadTaps = PadTaps{};
        st.tapsGamepad = st.gamepadChoice;
    }
    r->buttons = PadTapsRead(&st.gamepadTaps, down, presses) | KeyboardButtons();
    const int16_t throttle = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER);
    const int16_t brake = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER);
    // Triggers pass the throttle and brake curves, and a trigger withheld by the overlay gives
    // zero travel.
    r->travelI = (withheld & kPadButtonR2) != 0 ? 0 : Travel(SignedCurve(kAnalogAxisThrottle, throttle));
    r->travelII = (withheld & kPadButtonL2) != 0 ? 0 : Travel(SignedCurve(kAnalogAxisBrake, brake));
}

static int32_t SteerRange(void)
{
    uint16_t setting = g_TorvaneMaxTwist;
    // An out-of-range setting falls back to entry 0, and a range below 1 is raised to 1.
    int32_t range = g_TorvaneSteerRange[setting >= kTorvaneSteerRangeCount ? 0 : setting];
    return range < 1 ? 1 : range;
}

// Steps 5-7: the packet over the first eight bytes of the first pad buffer.
static float WritePacket(const AnalogReading &r)
{
    // Steering is curved here and also returned as the deflection that AnalogSteeringDeflection
    // reports.
    float steering = SignedCurve(kAnalogAxisSteering, r.steering);
    int32_t twist = TorvaneTwist((r.buttons & kPadButtonLeft) != 0, (r.buttons & kPadButtonRight) != 0,
                                 SteerRange(), steering);
    // CROSS, SQUARE and L1 force full travel on the I, II and L bytes, so a digital press acts as
    // a full pedal.
    int32_t travelI = (r.buttons & kPadButtonCross) ? kTorvaneTravel : r.travelI;
    int32_t travelII = (r.buttons & kPadButtonSquare) ? kTorvaneTravel : r.travelII;
    int32_t travelL = (r.buttons & kPadButtonL1) ? kTorvaneTravel : 0;
    // Buttons in kTorvaneReleasedButtons are cleared before inversion, so their bits are always
    // sent as 1 (released).
    uint16_t released = (uint16_t)~(r.buttons & ~kTorvaneReleasedButtons);
    uint8_t *packet = g_PadBuffers[0];
    packet[0] = kPadStatusAnswered;
    packet[1] = kTorvaneKind;
    packet[2] = (uint8_t)(released >> 8);
    packet[3] = (uint8_t)released;
    packet[4] = (uint8_t)twist;
    // Travel is added to the low byte of the neutral value and the sum is cut to eight bits; a
    // neutral of 0x80 with full travel gives 234.
    packet[5] = (uint8_t)(travelI + (g_TorvaneNeutralI & 0xFF));
    packet[6] = (uint8_t)(travelII + (g_TorvaneNeutralII & 0xFF));
    packet[7] = (uint8_t)(travelL + (g_TorvaneNeutralL & 0xFF));
    return steering;
}

static int DeviceStillThere(SDL_JoystickID id)
{
    // An open gamepad counts as present; otherwise only a joystick the library still has and
    // reports connected counts.
    if (SDL_GetGamepadFromID(id) != nullptr) {
        return 1;
    }
    SDL_Joystick *joystick = SDL_GetJoystickFromID(id);
    return joystick != nullptr && SDL_JoystickConnected(joystick);
}

static SDL_JoystickID FirstConnectedGamepad(void)
{
    int count = 0;
    SDL_JoystickID *ids = SDL_GetGamepads(&count);
    // 0 when the list fails or is empty.
    SDL_JoystickID first = ids != nullptr && count > 0 ? ids[0] : 0;
    SDL_free(ids);
    return first;
}

// After every sample: a driving device that vanished in a race latches the
// control loss once.
static void ObserveDrivingDevice(void)
{
    AnalogState &st = g_analogState;
    SDL_JoystickID current = 0;
    if (st.drivingWheel != nullptr) {
        current = SDL_GetJoystickID(st.drivingWheel);
    } else if (st.drivingGamepad != nullptr) {
        current = SDL_GetGamepadID(st.drivingGamepad);
    } else {
        // When nothing drove the packet, the first listed gamepad is watched instead.
        current = FirstConnectedGamepad();
    }
    int inRace = g_SceneId == kSceneRace;
    // drivingId is the device from the previous sample. Its loss latches only in the race scene
    // and is logged once until taken; outside a race the latch is cleared.
    if (st.drivingId != 0 && !DeviceStillThere(st.drivingId)) {
        if (!inRace) {
            st.controlLost = 0;
        } else if (!st.controlLost) {
            fprintf(stderr, "zorv-port: driving controller disconnected\n");
            st.controlLost = 1;
        }
    } else if (!inRace) {
        st.controlLost = 0;
    }
    // Stored after the check, so the next sample checks this sample's device.
    st.drivingId = current;
}

void PortSampleAnalogPad(void)
{
    AnalogLoadOptions();
    AnalogState &st = g_analogState;
    SDL_Joystick *wheel = nullptr;
    SDL_Gamepad *gamepad = nullptr;
    AnalogReading reading = {};
    if (g_analogOptions.analogEnabled) {
        if (g_analogOptions.wheelEnabled) {
            FindWheel();
            wheel = st.wheel;
        }
        // A gamepad is consulted only when no wheel is open.
        if (wheel != nullptr) {
            ReadWheel(&reading);
        } else {
            gamepad = ChooseGamepad();
            if (gamepad != nullptr) {
                ReadGamepad(gamepad, &reading);
            }
        }
    }
    st.drivingWheel = wheel;
    st.drivingGamepad = gamepad;
    st.wheelActive = wheel != nullptr;
    // With no device, the pad buffer is left as it is and the deflection reads 0.
    st.deflection = wheel != nullptr || gamepad != nullptr ? WritePacket(reading) : 0.0f;
    // The serial is taken after reading, so the next sample's pressed-since queries cover taps
    // from this point on.
    st.pressSince = Tesk_PressSerial();
    ObserveDrivingDevice();
}

int32_t PortTakeDrivingControlLoss(void)
{
    AnalogLoadOptions();
    int32_t lost = g_analogState.controlLost;
    // Reading clears the latch, so each loss is reported once.
    g_analogState.controlLost = 0;
    return lost;
}

float AnalogSteeringDeflection(void)
{
    AnalogLoadOptions();
    return g_analogState.deflection;
}

int32_t AnalogWheelActive(void)
{
    AnalogLoadOptions();
    return g_analogState.wheelActive;
}

SDL_Joystick *AnalogWheelJoystick(void)
{
    AnalogLoadOptions();
    return g_analogState.drivingWheel;
}

SDL_Gamepad *AnalogActiveGamepad(void)
{
    AnalogLoadOptions();
    return g_analogState.drivingGamepad;
}

// Closes the wheel in the same way FindWheel does, and zeroing both structs makes the next call
// reload the options.
void AnalogPadResetForTests(void)
{
    if (g_analogState.wheel != nullptr) {
        ForceFeedbackDetachJoystick(g_analogState.wheel);
        SDL_CloseJoystick(g_analogState.wheel);
    }
    g_analogState = AnalogState{};
    g_analogOptions = AnalogOptions{};
}
