/*
 * Attaches an SDL virtual joystick typed as a gamepad, with every standard axis and button
 * enabled, and forwards rumble requests and userdata to the given callback.
 */
#include "tests/support/virtual_gamepad.h"

#include <SDL3/SDL_gamepad.h>

namespace zvtest {

SDL_JoystickID AttachVirtualGamepad(const char *name, VirtualRumble rumble, void *userdata)
{
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    // Sets one bit for each button below the count.
    desc.button_mask = (1u << SDL_GAMEPAD_BUTTON_COUNT) - 1;
    desc.axis_mask = (1u << SDL_GAMEPAD_AXIS_COUNT) - 1;
    desc.name = name;
    desc.Rumble = rumble;
    desc.userdata = userdata;
    return SDL_AttachVirtualJoystick(&desc);
}

} // namespace zvtest
