// Presses the event pump saw, for readers that sample keys and buttons once
// a frame: a key or button pressed and released between two reads still
// shows in the next read. Every press takes the next serial; a reader keeps
// the serial of its last read (0 before its first, when nothing counts).
#pragma once

#include <stdint.h>

enum {
    kPressCountMost = 4, // the most presses the counts below tell apart
};

// The serial of the latest press (1 before any).
uint32_t Tesk_PressSerial(void);
// 1 when the key (an SDL scancode) went down after serial since, key
// repeats aside.
int Tesk_KeyPressedSince(int scancode, uint32_t since);
// How often the key went down after since, up to kPressCountMost.
int Tesk_KeyPressesSince(int scancode, uint32_t since);
// How often each pad button bit (0..15) of a gamepad (SDL joystick instance
// id) went down after since, up to kPressCountMost each; a trigger counts
// when it crossed the digital pad's press threshold (L2, R2).
void Tesk_GamepadPressesSince(uint32_t device, uint32_t since, uint8_t counts[16]);
// 1 when joystick button (0..63) of the device went down after since.
int Tesk_JoystickButtonPressedSince(uint32_t device, int button, uint32_t since);
// The directions of the device's first hat (SDL_HAT_UP, _RIGHT, _DOWN,
// _LEFT bits) that went down after since.
uint8_t Tesk_JoystickHatPressedSince(uint32_t device, uint32_t since);
