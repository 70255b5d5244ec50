// Press stamps: the event pump stamps every key, gamepad button, joystick
// button and hat direction that goes down with the next serial, so that
// readers sampling once a frame (the pad frames, the analog pad, the
// renderer's keys) see a tap that began and ended between two of their
// reads. Only downs are stamped: a held key or button reads as before.
// Keys and pad buttons keep their last few stamps, so that the pad frames
// can count several taps between two reads. Events the overlay took move
// the press floor and withhold what went down in them (host_presses.h).
#include "tesk/src/platform/host_presses.h"
#include "tesk/src/platform/host_input_local.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_joystick.h>

#include <string.h>

enum {
    kPressDeviceCount = 16,
    kPressJoystickButtons = 64,
    kPressHatDirections = 4,
    kPressPadBits = 16,
    kPressKept = kPressCountMost, // stamps kept per key and pad button, newest first
};

// One joystick or gamepad, by SDL instance id (0: free).
struct PressDevice {
    SDL_JoystickID id;
    uint32_t lastStamp; // the newest of its stamps, to give up the oldest device
    uint32_t padBits[kPressPadBits][kPressKept];
    uint32_t joystickButtons[kPressJoystickButtons];
    uint32_t hat[kPressHatDirections]; // up, right, down, left
    uint8_t hatValue;
    uint16_t triggersHeld; // L2, R2: latched (kTriggerPressThreshold)
    // Went down in an event the overlay took and not let go since.
    uint16_t padWithheld;
    uint64_t joystickWithheld;
    uint8_t hatWithheld;
};

struct PressStamps {
    uint32_t serial; // 1 at start: a reader's 0 stays below every stamp
    uint32_t floor;  // no stamp up to it counts
    uint32_t keys[SDL_SCANCODE_COUNT][kPressKept];
    bool keysWithheld[SDL_SCANCODE_COUNT];
    PressDevice devices[kPressDeviceCount];
};

static const uint8_t kHatDirections[kPressHatDirections] = {SDL_HAT_UP, SDL_HAT_RIGHT, SDL_HAT_DOWN, SDL_HAT_LEFT};

static PressStamps s_presses = {1, 0, {}, {}, {}};

static void Keep(uint32_t *stamps, uint32_t stamp)
{
    memmove(stamps + 1, stamps, (kPressKept - 1) * sizeof(*stamps));
    stamps[0] = stamp;
}

uint32_t Tesk_PressSerial(void)
{
    return s_presses.serial;
}

uint32_t Tesk_PressFloor(void)
{
    return s_presses.floor;
}

// A stamp counts for a reader that has read before (since != 0), when it is
// above the floor.
static int After(uint32_t stamp, uint32_t since)
{
    return since != 0 && stamp > since && stamp > s_presses.floor ? 1 : 0;
}

static PressDevice *FindDevice(SDL_JoystickID id)
{
    for (PressDevice &device : s_presses.devices) {
        if (id != 0 && device.id == id) {
            return &device;
        }
    }
    return nullptr;
}

// The device's record, taking a free one or the one pressed longest ago.
static PressDevice *DeviceFor(SDL_JoystickID id)
{
    PressDevice *device = FindDevice(id);
    if (device != nullptr || id == 0) {
        return device;
    }
    device = &s_presses.devices[0];
    for (PressDevice &candidate : s_presses.devices) {
        if (candidate.id == 0) {
            device = &candidate;
            break;
        }
        if (candidate.lastStamp < device->lastStamp) {
            device = &candidate;
        }
    }
    *device = PressDevice{};
    device->id = id;
    return device;
}

static uint32_t NextStamp(void)
{
    return ++s_presses.serial;
}

static void StampPadBits(PressDevice *device, uint16_t bits)
{
    if (bits == 0) {
        return;
    }
    const uint32_t stamp = NextStamp();
    for (int32_t i = 0; i < kPressPadBits; i++) {
        if (bits & (1u << i)) {
            Keep(device->padBits[i], stamp);
        }
    }
    device->lastStamp = stamp;
}

// A trigger's button is latched when it rises past the press threshold
// and released below the release threshold: one press a squeeze.
static void OnTrigger(const SDL_GamepadAxisEvent &axis, bool taken)
{
    const uint16_t bit = axis.axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER    ? (uint16_t)kPadButtonL2
                         : axis.axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER ? (uint16_t)kPadButtonR2
                                                                       : (uint16_t)0;
    PressDevice *device = bit != 0 ? DeviceFor(axis.which) : nullptr;
    if (device == nullptr) {
        return;
    }
    if (!(device->triggersHeld & bit) && axis.value > kTriggerPressThreshold) {
        device->triggersHeld |= bit;
        device->padWithheld |= taken ? bit : 0;
        StampPadBits(device, bit);
    } else if ((device->triggersHeld & bit) && axis.value < kTriggerReleaseThreshold) {
        device->triggersHeld &= (uint16_t)~bit;
        device->padWithheld &= (uint16_t)~bit;
    }
}

static void OnHat(const SDL_JoyHatEvent &hat, bool taken)
{
    PressDevice *device = hat.hat == 0 ? DeviceFor(hat.which) : nullptr;
    if (device == nullptr) {
        return;
    }
    const uint8_t went = (uint8_t)(hat.value & ~device->hatValue);
    device->hatWithheld &= hat.value;
    device->hatWithheld |= taken ? went : 0;
    device->hatValue = hat.value;
    uint32_t stamp = 0;
    for (int32_t i = 0; i < kPressHatDirections; i++) {
        if (went & kHatDirections[i]) {
            stamp = stamp != 0 ? stamp : NextStamp();
            device->hat[i] = stamp;
            device->lastStamp = stamp;
        }
    }
}

static void OnKey(const SDL_KeyboardEvent &key, bool down, bool taken)
{
    if (key.scancode <= 0 || key.scancode >= SDL_SCANCODE_COUNT) {
        return;
    }
    if (!down) {
        s_presses.keysWithheld[key.scancode] = false;
    } else if (!key.repeat) {
        Keep(s_presses.keys[key.scancode], NextStamp());
        s_presses.keysWithheld[key.scancode] = taken;
    }
}

static void OnGamepadButton(const SDL_GamepadButtonEvent &button, bool down, bool taken)
{
    const uint16_t bit = GamepadButtonBit(button.button);
    PressDevice *device = bit == 0 ? nullptr : down ? DeviceFor(button.which) : FindDevice(button.which);
    if (device == nullptr) {
        return;
    }
    if (!down) {
        device->padWithheld &= (uint16_t)~bit;
        return;
    }
    StampPadBits(device, bit);
    device->padWithheld = (uint16_t)(taken ? device->padWithheld | bit : device->padWithheld & ~bit);
}

static void OnJoystickButton(const SDL_JoyButtonEvent &button, bool down, bool taken)
{
    PressDevice *device = nullptr;
    if (button.button < kPressJoystickButtons) {
        device = down ? DeviceFor(button.which) : FindDevice(button.which);
    }
    if (device == nullptr) {
        return;
    }
    const uint64_t bit = 1ull << button.button;
    device->joystickWithheld &= ~bit;
    if (down) {
        device->lastStamp = device->joystickButtons[button.button] = NextStamp();
        device->joystickWithheld |= taken ? bit : 0;
    }
}

void HostPressesNote(const SDL_Event &event, bool taken)
{
    PressDevice *device = nullptr;
    switch (event.type) {
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP:
        OnKey(event.key, event.type == SDL_EVENT_KEY_DOWN, taken);
        break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
        OnGamepadButton(event.gbutton, event.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN, taken);
        break;
    case SDL_EVENT_GAMEPAD_AXIS_MOTION:
        OnTrigger(event.gaxis, taken);
        break;
    case SDL_EVENT_JOYSTICK_BUTTON_DOWN:
    case SDL_EVENT_JOYSTICK_BUTTON_UP:
        OnJoystickButton(event.jbutton, event.type == SDL_EVENT_JOYSTICK_BUTTON_DOWN, taken);
        break;
    case SDL_EVENT_JOYSTICK_HAT_MOTION:
        OnHat(event.jhat, taken);
        break;
    case SDL_EVENT_JOYSTICK_REMOVED:
        device = FindDevice(event.jdevice.which);
        if (device != nullptr) {
            *device = PressDevice{};
        }
        break;
    default:
        break;
    }
    if (taken) {
        // What the overlay took was its own: no reader counts a press up to
        // here, those made before it included.
        s_presses.floor = s_presses.serial;
    }
}

void HostPressesReset(void)
{
    memset(&s_presses, 0, sizeof(s_presses));
    s_presses.serial = 1;
}

// The kept stamps after since (they are newest first).
static int CountAfter(const uint32_t *stamps, uint32_t since)
{
    int count = 0;
    while (count < kPressKept && After(stamps[count], since)) {
        count++;
    }
    return count;
}

int Tesk_KeyPressesSince(int scancode, uint32_t since)
{
    return scancode > 0 && scancode < SDL_SCANCODE_COUNT ? CountAfter(s_presses.keys[scancode], since) : 0;
}

int Tesk_KeyPressedSince(int scancode, uint32_t since)
{
    return Tesk_KeyPressesSince(scancode, since) > 0 ? 1 : 0;
}

int Tesk_KeyWithheld(int scancode)
{
    return scancode > 0 && scancode < SDL_SCANCODE_COUNT && s_presses.keysWithheld[scancode] ? 1 : 0;
}

void Tesk_GamepadPressesSince(uint32_t device, uint32_t since, uint8_t counts[kPressPadBits])
{
    const PressDevice *found = FindDevice(device);
    for (int32_t i = 0; i < kPressPadBits; i++) {
        counts[i] = found != nullptr ? (uint8_t)CountAfter(found->padBits[i], since) : 0;
    }
}

uint16_t Tesk_GamepadTriggersHeld(uint32_t device)
{
    const PressDevice *found = FindDevice(device);
    return found != nullptr ? found->triggersHeld : 0;
}

uint16_t Tesk_GamepadWithheld(uint32_t device)
{
    const PressDevice *found = FindDevice(device);
    return found != nullptr ? found->padWithheld : 0;
}

int Tesk_JoystickButtonPressedSince(uint32_t device, int button, uint32_t since)
{
    const PressDevice *found = FindDevice(device);
    return found != nullptr && button >= 0 && button < kPressJoystickButtons
               ? After(found->joystickButtons[button], since)
               : 0;
}

int Tesk_JoystickButtonWithheld(uint32_t device, int button)
{
    const PressDevice *found = FindDevice(device);
    return found != nullptr && button >= 0 && button < kPressJoystickButtons
               ? (int)((found->joystickWithheld >> button) & 1u)
               : 0;
}

uint8_t Tesk_JoystickHatPressedSince(uint32_t device, uint32_t since)
{
    const PressDevice *found = FindDevice(device);
    uint8_t went = 0;
    for (int32_t i = 0; found != nullptr && i < kPressHatDirections; i++) {
        went = (uint8_t)(went | (After(found->hat[i], since) ? kHatDirections[i] : 0u));
    }
    return went;
}

uint8_t Tesk_JoystickHatWithheld(uint32_t device)
{
    const PressDevice *found = FindDevice(device);
    return found != nullptr ? found->hatWithheld : 0;
}
