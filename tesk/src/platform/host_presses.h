// Presses the event pump saw, for readers that sample keys and buttons once
// a frame: a key or button pressed and released between two reads still
// shows in the next read. Every press takes the next serial; a reader keeps
// the serial of its last read (0 before its first, when nothing counts).
#pragma once

#include <stdint.h>

// The serial of the latest press (1 before any).
uint32_t Tesk_PressSerial(void);
// 1 when the key (an SDL scancode) went down after serial since, key
// repeats aside.
int Tesk_KeyPressedSince(int scancode, uint32_t since);
// The buttons of a gamepad (SDL joystick instance id) that went down after
// since, as the pad's button word (1 = went down); a trigger counts when it
// crossed the digital pad's press threshold (L2, R2).
uint16_t Tesk_GamepadPressedSince(uint32_t device, uint32_t since);
// 1 when joystick button (0..63) of the device went down after since.
int Tesk_JoystickButtonPressedSince(uint32_t device, int button, uint32_t since);
// The directions of the device's first hat (SDL_HAT_UP, _RIGHT, _DOWN,
// _LEFT bits) that went down after since.
uint8_t Tesk_JoystickHatPressedSince(uint32_t device, uint32_t since);
