// Internal header of the host input: keyboard bindings and masks, the
// gamepad table, and the pad frame as a pure function of what was read.
#pragma once

#include "tesk/src/platform/pad_frame.h"
#include "tesk/src/platform/pad_taps.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>

#include <stdint.h>

enum {
    kKeyboardSlotCount = 16,
    kGamepadSlotCount = 16,
    kGamepadNameSize = 128,
    // A trigger presses its button when it rises past the press threshold
    // and lets go of it only below the release threshold, so that a trigger
    // resting near the first with a little noise gives one press.
    kTriggerPressThreshold = 8000,
    kTriggerReleaseThreshold = kTriggerPressThreshold / 2,
};

struct GamepadSlot {
    SDL_JoystickID id; // 0: free
    SDL_Gamepad *gamepad;
    char name[kGamepadNameSize];
};

struct HostInput {
    int64_t keys[kKeyboardSlotCount]; // SDL scancodes
    uint32_t heldMask;
    // The press serial of the last frame build: keys and buttons pressed
    // after it count as pressed in the next (host_presses.h).
    uint32_t frameSince;
    PadTaps taps[kPadPortCount]; // per port: the presses still to show
    uint8_t hostInputEnabled;
    uint8_t padsInitialised;
    bool testKeyTapDone;
    GamepadSlot gamepads[kGamepadSlotCount];
};
extern HostInput g_hostInput;

// What one gamepad reads this frame.
struct GamepadState {
    bool buttons[SDL_GAMEPAD_BUTTON_COUNT];
    int16_t axes[SDL_GAMEPAD_AXIS_COUNT];
};
// The pad button bit of an SDL gamepad button (0 for buttons the pad has
// not).
uint16_t GamepadButtonBit(int32_t button);
// The button word (1 = pressed) a gamepad state's buttons stand for; the
// triggers' L2 and R2 come from their latch (Tesk_GamepadTriggersHeld).
uint16_t GamepadButtonWord(const GamepadState &state);
void ReadGamepadState(SDL_Gamepad *gamepad, GamepadState *state);

// Everything a port's frame depends on. gamepad is null when the port's
// gamepad slot is free.
struct PadFrameInput {
    int32_t kind;
    int32_t port;
    bool padsInitialised;
    bool hostInputEnabled;
    // The port's buttons as the game reads them: keyboard and gamepad on
    // port 0, gamepad on port 1, through the port's tap queue.
    uint16_t buttons;
    const GamepadState *gamepad; // the sticks
};
void BuildPadFrame(const PadFrameInput &input, PadFrame *frame);

// The keyboard part of port 0: the bound keys down by the current key state
// or the held mask; presses[i] counts the presses of slot i's key since the
// last build.
uint16_t KeyboardButtonWord(const bool *keyDown, int32_t keyCount, uint8_t presses[kKeyboardSlotCount]);
// The event pump's press stamps (host_presses_sdl.cpp): every event passes
// through, taken when the overlay took it (host_presses.h); the reset
// forgets every stamp.
void HostPressesNote(const SDL_Event &event, bool taken);
void HostPressesReset(void);
// The binding slots bound to a scancode, as a mask.
uint32_t KeyboardSlotMask(int64_t scancode);

// How the event pump ends the process after a quit; exit() unless a test
// replaces it (a replacement that returns lets the pump return too).
typedef void (*HostExitFunction)(int status);
extern HostExitFunction g_hostExit;
// Closes every gamepad of the table and frees its slots (before SDL quits).
void HostInput_CloseGamepads(void);
// Starts the host input over: default bindings, empty masks and table.
void HostInput_ResetForTests(void);
