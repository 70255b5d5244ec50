// Pad frames: the keyboard and the gamepads turned into the console's
// 34-byte controller responses, built once per frame for both ports.
#include "tesk/src/platform/host_events.h"
#include "tesk/src/platform/host_input_local.h"
#include "tesk/src/platform/host_presses.h"
#include "tesk/src/platform/pad_frames.h"
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_init.h>
#include <SDL3/SDL_keyboard.h>

#include <stdlib.h>
#include <string.h>

static const char kTeskModule[] = "tesk/src/platform/sdl3_common";

static const uint8_t kStickCentre = 0x80;
static const uint8_t kMouseButtonsLow = 0xFC; // no mouse button pressed

struct ButtonMapping {
    SDL_GamepadButton button;
    uint16_t bit;
};

// Each SDL gamepad button the game can see, with its bit in the button word. Buttons left out of
// this table give no bit, and both lookups below pass over them.
static const ButtonMapping kGamepadButtons[] = {
    {SDL_GAMEPAD_BUTTON_SOUTH, kPadButtonCross},
    {SDL_GAMEPAD_BUTTON_EAST, kPadButtonCircle},
    {SDL_GAMEPAD_BUTTON_WEST, kPadButtonSquare},
    {SDL_GAMEPAD_BUTTON_NORTH, kPadButtonTriangle},
    {SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, kPadButtonL1},
    {SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, kPadButtonR1},
    {SDL_GAMEPAD_BUTTON_DPAD_UP, kPadButtonUp},
    {SDL_GAMEPAD_BUTTON_DPAD_DOWN, kPadButtonDown},
    {SDL_GAMEPAD_BUTTON_DPAD_LEFT, kPadButtonLeft},
    {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, kPadButtonRight},
    {SDL_GAMEPAD_BUTTON_LEFT_STICK, kPadButtonL3},
    {SDL_GAMEPAD_BUTTON_RIGHT_STICK, kPadButtonR3},
    {SDL_GAMEPAD_BUTTON_START, kPadButtonStart},
    {SDL_GAMEPAD_BUTTON_BACK, kPadButtonSelect},
};

// A linear search of the table. An unlisted button answers 0, and the press stamps skip any button
// whose bit is 0.
uint16_t GamepadButtonBit(int32_t button)
{
    for (const ButtonMapping &mapping : kGamepadButtons) {
        if (mapping.button == button) {
            return mapping.bit;
        }
    }
    return 0;
}

// Sets the bit of every listed button that the snapshot reads down. The snapshot is indexed by SDL
// button number, so it needs SDL_GAMEPAD_BUTTON_COUNT entries.
uint16_t GamepadButtonWord(const GamepadState &state)
{
    uint16_t word = 0;
    for (const ButtonMapping &mapping : kGamepadButtons) {
        if (state.buttons[mapping.button]) {
            word |= mapping.bit;
        }
    }
    return word;
}

// Samples the gamepad as it is after the event pump ran. A tap that began and ended before this
// call is not in the snapshot; it reaches the game only through the press stamps.
void ReadGamepadState(SDL_Gamepad *gamepad, GamepadState *state)
{
    for (int32_t b = 0; b < SDL_GAMEPAD_BUTTON_COUNT; b++) {
        state->buttons[b] = SDL_GetGamepadButton(gamepad, (SDL_GamepadButton)b);
    }
    for (int32_t a = 0; a < SDL_GAMEPAD_AXIS_COUNT; a++) {
        state->axes[a] = SDL_GetGamepadAxis(gamepad, (SDL_GamepadAxis)a);
    }
}

// A stick axis as the console's byte: the high byte with its top bit flipped.
static uint8_t StickByte(int16_t value)
{
    // Adding 32768 moves -32768..32767 to 0..65535, and the shift keeps the high byte: -32768
    // gives 0x00, 0 gives 0x80 (the centre) and 32767 gives 0xFF.
    return (uint8_t)(((int32_t)value + 32768) >> 8);
}

void BuildPadFrame(const PadFrameInput &input, PadFrame *frame)
{
    memset(frame, 0, sizeof(*frame));
    // A kind of none, or port 1 without a gamepad, answers the no-controller fill of 0xFF
    // throughout. Port 1 needs a gamepad because the keyboard drives only port 0.
    if (input.kind == kPadKindNone || (input.port == 1 && input.gamepad == nullptr)) {
        memset(frame, 0xFF, sizeof(*frame));
        return;
    }
    frame->status = kPadStatusAnswered;
    frame->kind = (uint8_t)input.kind;
    switch (input.kind) {
    case kPadKindDigital:
    case kPadKindAnalog:
    case kPadKindJoystick: {
        if (!input.padsInitialised) {
            TESK_LOG(kTeskLogWarning, "PadInit not called");
        }
        // Buttons reach the game only after PadInit and while host input is enabled; otherwise the
        // frame reads every button released.
        uint16_t word = input.padsInitialised && input.hostInputEnabled ? input.buttons : 0;
        if (input.kind == kPadKindJoystick) {
            // The joystick kind carries no stick-click bits, so L3 and R3 are cleared.
            word &= (uint16_t)~(kPadButtonL3 | kPadButtonR3);
        }
        // Active low, high byte first: a word of 0x0041 (L2 and Cross) gives 0xFFBE, stored as
        // 0xFF and then 0xBE.
        const uint16_t released = (uint16_t)~word;
        frame->buttons[0] = (uint8_t)(released >> 8);
        frame->buttons[1] = (uint8_t)released;
        if (input.kind != kPadKindDigital) {
            // Analog kinds start centred, so a port with no gamepad reads its sticks at rest.
            memset(frame->analog, kStickCentre, sizeof(frame->analog));
            if (input.gamepad != nullptr) {
                const int16_t *axes = input.gamepad->axes;
                frame->analog[0] = StickByte(axes[SDL_GAMEPAD_AXIS_RIGHTX]);
                frame->analog[1] = StickByte(axes[SDL_GAMEPAD_AXIS_RIGHTY]);
                frame->analog[2] = StickByte(axes[SDL_GAMEPAD_AXIS_LEFTX]);
                frame->analog[3] = StickByte(axes[SDL_GAMEPAD_AXIS_LEFTY]);
            }
        }
        break;
    }
    case kPadKindMouse:
        // A mouse frame reports no buttons, and its motion bytes stay zero from the memset.
        frame->buttons[0] = 0xFF;
        frame->buttons[1] = kMouseButtonsLow;
        break;
    case kPadKindKeyboard:
        // A keyboard frame carries only status and kind; the rest stays zero.
        TESK_NOTICE_ONCE("keyboard controller kind not implemented");
        break;
    default:
        TESK_LOG(kTeskLogWarning, "unknown controller kind 0x%02X", (unsigned)input.kind);
        break;
    }
}

uint16_t KeyboardButtonWord(const bool *keyDown, int32_t keyCount, uint8_t presses[kKeyboardSlotCount])
{
    // Starts from g_hostInput.heldMask, then sets bit i for each slot whose scancode the keyboard
    // state reads down. A key of 0 or less, or one at or past keyCount, is skipped.
    uint32_t mask = g_hostInput.heldMask;
    uint32_t pressedMask = 0;
    for (int32_t i = 0; i < kKeyboardSlotCount; i++) {
        const int64_t key = g_hostInput.keys[i];
        if (keyDown != nullptr && key > 0 && key < keyCount && keyDown[key]) {
            mask |= 1u << i;
        }
        // A key that went down in an event the overlay took reads released until it is let go,
        // even while the keyboard state shows it down. This also clears a bit that heldMask set.
        if (Tesk_KeyWithheld((int)key)) {
            mask &= ~(1u << i);
        }
        // Counts the presses since the last poll, up to kPressCountMost. Only the held mask is
        // returned; the counts go out through presses.
        presses[i] = (uint8_t)Tesk_KeyPressesSince((int)key, g_hostInput.frameSince);
        pressedMask |= presses[i] != 0 ? 1u << i : 0u;
    }
    // Logs only while ZORV_PORT_INPUT_DEBUG is set in the environment and some slot is held or was
    // pressed.
    if ((mask | pressedMask) != 0 && getenv("ZORV_PORT_INPUT_DEBUG") != nullptr) {
        TESK_LOG(kTeskLogInfo, "keyboard pad mask=%04X", (mask | pressedMask) & 0xFFFFu);
    }
    return (uint16_t)mask;
}

// A port's buttons for this build: what is down and what went down since
// the last, through the port's tap queue (pad_taps.h). Presses of one button
// on the keyboard and the gamepad add up.
static uint16_t PortButtons(int port, uint16_t keyboardDown, const uint8_t keyboardPresses[kKeyboardSlotCount],
                            const GamepadState *gamepad, SDL_JoystickID gamepadId)
{
    // Tap state lasts across polls. Clearing it while input is off leaves no owed press to replay
    // when input comes back.
    PadTaps *taps = &g_hostInput.taps[port];
    if (!g_hostInput.padsInitialised || !g_hostInput.hostInputEnabled) {
        *taps = PadTaps{};
        return 0;
    }
    // The keyboard drives port 0 only.
    uint16_t down = port == 0 ? keyboardDown : 0;
    uint8_t presses[kPadTapBits] = {};
    if (gamepad != nullptr) {
        // L2 and R2 come from the trigger latch in the press stamps, not from the raw axis.
        // Buttons and triggers that went down in the overlay are masked out until they are
        // released.
        const uint16_t gamepadDown = GamepadButtonWord(*gamepad) | Tesk_GamepadTriggersHeld(gamepadId);
        down |= gamepadDown & ~Tesk_GamepadWithheld(gamepadId);
        Tesk_GamepadPressesSince(gamepadId, g_hostInput.frameSince, presses);
    }
    // Keyboard and gamepad counts add up. Each is at most kPressCountMost, so the sum fits a byte,
    // and PadTapsRead caps what stays owed.
    for (int32_t i = 0; port == 0 && i < kPadTapBits; i++) {
        presses[i] = (uint8_t)(presses[i] + keyboardPresses[i]);
    }
    return PadTapsRead(taps, down, presses);
}

void Tesk_PadsPoll(void)
{
    // Events are pumped first, so this poll's presses are stamped before any count is read.
    PollEvents();
    int keyCount = 0;
    const bool *keyDown = SDL_GetKeyboardState(&keyCount);
    uint8_t keyboardPresses[kKeyboardSlotCount];
    // The keyboard is read once per poll and shared by both ports, though PortButtons uses it for
    // port 0 only.
    const uint16_t keyboardDown = KeyboardButtonWord(keyDown, keyCount, keyboardPresses);
    GamepadState states[kPadPortCount];
    for (int port = 0; port < kPadPortCount; port++) {
        PadFrameInput input = {};
        input.kind = Tesk_PadsSetKind(port, 0, 0);
        input.port = port;
        input.padsInitialised = g_hostInput.padsInitialised != 0;
        input.hostInputEnabled = g_hostInput.hostInputEnabled != 0;
        const GamepadSlot &slot = g_hostInput.gamepads[port];
        // A port without an open gamepad leaves input.gamepad null. Its sticks then read centred,
        // and only the keyboard counts toward its buttons.
        if (slot.id != 0 && slot.gamepad != nullptr) {
            ReadGamepadState(slot.gamepad, &states[port]);
            input.gamepad = &states[port];
        }
        input.buttons = PortButtons(port, keyboardDown, keyboardPresses, input.gamepad, slot.id);
        PadFrame frame;
        BuildPadFrame(input, &frame);
        Tesk_PadsSet(port, (const uint8_t *)&frame, (int32_t)sizeof(frame));
    }
    // Taken after both ports have read, so both count presses against the same serial. The next
    // poll then counts only presses stamped after this point.
    g_hostInput.frameSince = Tesk_PressSerial();
}

void MyPadInit(void)
{
    // Starts the gamepad subsystem only when it is not already running. A failure is logged, but
    // the pads still count as initialised, so keyboard input still reaches port 0.
    if ((SDL_WasInit(SDL_INIT_GAMEPAD) & SDL_INIT_GAMEPAD) == 0 && !SDL_InitSubSystem(SDL_INIT_GAMEPAD)) {
        TESK_LOG(kTeskLogError, "failed to initialize SDL_INIT_GAMEPAD");
    }
    g_hostInput.padsInitialised = 1;
}
