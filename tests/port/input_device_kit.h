// Test kit for the analog pad and force feedback on SDL's virtual
// joysticks: a gamepad, and a wheel with four axes, a hat and twelve
// buttons that SDL does not take for a gamepad; the frame as the main loop
// runs it; and the rumble requests that reach a virtual gamepad.
#pragma once

#include "tests/port/port_test_state.h"
#include "tests/support/test_environment.h"
#include "tests/video/video_cpu_fixture.h"

#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_scancode.h>

#include <stdint.h>
#include <string>
#include <utility>
#include <vector>

namespace zvtest {

using RumbleRequest = std::pair<uint16_t, uint16_t>; // low, high

// A key event on SDL's queue, as the keyboard would send it (no repeat).
void PushKey(SDL_Scancode code, bool down);

class InputDeviceTest : public VideoCpuTest {
protected:
    void SetUp() override;
    void TearDown() override;

    SDL_JoystickID AttachGamepad(const char *name);
    SDL_JoystickID AttachWheel(const char *name);
    void Detach(SDL_JoystickID id);
    static SDL_Joystick *Device(SDL_JoystickID id) { return SDL_GetJoystickFromID(id); }

    // One frame of the main loop from VSync(0) on: the event pump and the
    // pad frames, their delivery into the game's buffers, the analog pad.
    static void Frame();
    // The same, then force feedback.
    static void FrameWithFeedback();
    static std::vector<uint8_t> Packet();

    std::vector<RumbleRequest> m_rumble; // what reached the virtual gamepads
    std::vector<SDL_JoystickID> m_attached;
};

} // namespace zvtest
