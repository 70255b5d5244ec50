#include "tesk/src/platform/host_events.h"

#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_keyboard.h>

enum { kKeyboardSlotCount = 16 };

// Stand-in until host events land: the bindings are resolved and kept.
static SDL_Scancode s_keyboardKeys[kKeyboardSlotCount];

int Tesk_SetKeyboardKey(int index, const char *name)
{
    if (index < 0 || index >= kKeyboardSlotCount || name == nullptr) {
        return -1;
    }
    SDL_Scancode code = SDL_GetScancodeFromName(name);
    if (code == SDL_SCANCODE_UNKNOWN) {
        return -1;
    }
    s_keyboardKeys[index] = code;
    return 0;
}
