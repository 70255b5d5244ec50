// The event pump: SDL's events drained at every VSync(0), the overlay's
// event hook with the events it takes, the keyboard bindings with their
// held mask, the press stamps of every key and button
// (host_presses_sdl.cpp), the window keys (F4 fullscreen, F6 video-memory
// view), the gamepad table and the quit path.
#include "tesk/src/platform/host_events.h"
#include "tesk/src/platform/host_input_local.h"
#include "tesk/src/platform/host_presses.h"
#include "tesk/src/platform/sdl3_gpu_window.h"
#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kTeskModule[] = "tesk/src/platform/sdl3_common";

// Slot i is bit i of the button word: L2, R2, L1, R1, triangle, circle,
// cross, square, select, L3, R3, start, up, right, down, left.
static const int64_t kDefaultKeys[kKeyboardSlotCount] = {
    SDL_SCANCODE_W,     SDL_SCANCODE_E,  SDL_SCANCODE_Q,     SDL_SCANCODE_R,
    SDL_SCANCODE_S,     SDL_SCANCODE_D,  SDL_SCANCODE_X,     SDL_SCANCODE_Z,
    SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_1, SDL_SCANCODE_2,  SDL_SCANCODE_RETURN,
    SDL_SCANCODE_UP,    SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT,
};

static HostInput MakeStartInput(void)
{
    HostInput input = {};
    memcpy(input.keys, kDefaultKeys, sizeof(input.keys));
    input.hostInputEnabled = 1;
    input.frameSince = Tesk_PressSerial(); // every press counts for the first build
    return input;
}

HostInput g_hostInput = MakeStartInput();

static void ExitProcess(int status)
{
    exit(status);
}

HostExitFunction g_hostExit = ExitProcess;

static bool InputDebug(void)
{
    return getenv("ZORV_PORT_INPUT_DEBUG") != nullptr;
}

uint32_t KeyboardSlotMask(int64_t scancode)
{
    uint32_t mask = 0;
    for (int32_t i = 0; i < kKeyboardSlotCount; i++) {
        if (g_hostInput.keys[i] == scancode) {
            mask |= 1u << i;
        }
    }
    return mask;
}

int Tesk_SetKeyboardKey(int index, const char *name)
{
    if (index < 0 || index >= kKeyboardSlotCount || name == nullptr) {
        return 0;
    }
    const SDL_Scancode code = SDL_GetScancodeFromName(name);
    if (code == SDL_SCANCODE_UNKNOWN) {
        return 0;
    }
    g_hostInput.keys[index] = code;
    if (InputDebug()) {
        TESK_LOG(kTeskLogInfo, "keyboard binding index=%d name=%s scancode=%d", index, name, (int)code);
    }
    return 1;
}

void Tesk_SetHostInputEnabled(int on)
{
    g_hostInput.hostInputEnabled = on != 0 ? 1 : 0;
    if (on == 0) {
        g_hostInput.heldMask = 0;
        g_hostInput.frameSince = Tesk_PressSerial(); // the presses so far are forgotten
        memset(g_hostInput.taps, 0, sizeof(g_hostInput.taps));
    }
}

void HostInput_CloseGamepads(void)
{
    for (GamepadSlot &slot : g_hostInput.gamepads) {
        if (slot.gamepad != nullptr) {
            SDL_CloseGamepad(slot.gamepad);
        }
        slot = GamepadSlot{};
    }
}

void HostInput_ResetForTests(void)
{
    HostInput_CloseGamepads();
    HostPressesReset();
    g_hostInput = MakeStartInput();
}

static void PushTestKeyTap(void)
{
    if (g_hostInput.testKeyTapDone) {
        return;
    }
    const char *name = getenv("ZORV_PORT_TEST_KEY_TAP");
    if (name == nullptr || name[0] == '\0') {
        return;
    }
    g_hostInput.testKeyTapDone = true;
    const SDL_Scancode code = SDL_GetScancodeFromName(name);
    if (code == SDL_SCANCODE_UNKNOWN) {
        return;
    }
    for (bool down : {true, false}) {
        SDL_Event event = {};
        event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        event.key.scancode = code;
        event.key.down = down;
        event.key.repeat = false;
        SDL_PushEvent(&event);
    }
}

static void OnKeyDown(const SDL_KeyboardEvent &key)
{
    const uint32_t mask = KeyboardSlotMask(key.scancode);
    g_hostInput.heldMask |= mask;
    if (InputDebug()) {
        TESK_LOG(kTeskLogInfo, "key mapped mask=%04X", mask);
        TESK_LOG(kTeskLogInfo, "key down scancode=%d name=%s repeat=%d", (int)key.scancode,
                 SDL_GetScancodeName(key.scancode), key.repeat ? 1 : 0);
    }
    if (key.scancode == SDL_SCANCODE_F6) {
        g_video.debugView = !g_video.debugView;
    } else if (key.scancode == SDL_SCANCODE_F4 && !key.repeat) {
        Video_ToggleFullscreen();
    }
}

static void OnGamepadAdded(SDL_JoystickID id)
{
    GamepadSlot *free = nullptr;
    for (GamepadSlot &slot : g_hostInput.gamepads) {
        if (slot.id == id) {
            return; // already in the table
        }
        if (slot.id == 0 && free == nullptr) {
            free = &slot;
        }
    }
    if (free == nullptr) {
        TESK_LOG(kTeskLogError, "too many gamepads connected");
        return;
    }
    SDL_Gamepad *gamepad = SDL_OpenGamepad(id);
    if (gamepad == nullptr) {
        TESK_LOG(kTeskLogError, "failed to open gamepad %d", (int)id);
        return;
    }
    const char *name = SDL_GetGamepadName(gamepad);
    free->id = id;
    free->gamepad = gamepad;
    snprintf(free->name, sizeof(free->name), "%s", name != nullptr ? name : "");
    TESK_LOG(kTeskLogInfo, "connected %s", free->name);
}

static void OnGamepadRemoved(SDL_JoystickID id)
{
    for (GamepadSlot &slot : g_hostInput.gamepads) {
        if (slot.id == id && id != 0) {
            SDL_CloseGamepad(slot.gamepad);
            slot = GamepadSlot{};
            return;
        }
    }
    TESK_LOG(kTeskLogWarning, "gamepad already removed");
}

static void HandleEvent(const SDL_Event &event, bool taken)
{
    HostPressesNote(event, taken);
    switch (event.type) {
    case SDL_EVENT_QUIT:
        g_video.quitRequested = true;
        break;
    case SDL_EVENT_WINDOW_RESIZED:
    case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
    case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED:
        Video_ReadPixelSize();
        break;
    case SDL_EVENT_KEY_DOWN:
        OnKeyDown(event.key);
        break;
    case SDL_EVENT_KEY_UP:
        g_hostInput.heldMask &= ~KeyboardSlotMask(event.key.scancode);
        break;
    case SDL_EVENT_GAMEPAD_ADDED:
        OnGamepadAdded(event.gdevice.which);
        break;
    case SDL_EVENT_GAMEPAD_REMOVED:
        OnGamepadRemoved(event.gdevice.which);
        break;
    default:
        break;
    }
}

void PollEvents(void)
{
    PushTestKeyTap();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The overlay sees every event first. One it took is still handled
        // here (the window, the gamepad table, quitting), but its keys and
        // buttons are no presses for the game.
        const bool taken = g_video.overlayEvent != nullptr && g_video.overlayEvent(&event) != 0;
        HandleEvent(event, taken);
    }
    if (g_video.quitRequested) {
        // Everything the GPU holds goes first; exit handlers of other
        // modules then find no device to release.
        QuitPlatform();
        g_hostExit(0);
    }
}
