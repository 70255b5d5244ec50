// SDL virtual joysticks for input tests: a gamepad with every standard axis
// and button, optionally recording its rumble requests.
#pragma once

#include <SDL3/SDL_joystick.h>

namespace zvtest {

typedef bool (*VirtualRumble)(void *userdata, Uint16 low, Uint16 high);

// The new joystick's id, 0 on failure (SDL_GetError says why).
SDL_JoystickID AttachVirtualGamepad(const char *name, VirtualRumble rumble = nullptr, void *userdata = nullptr);

} // namespace zvtest
