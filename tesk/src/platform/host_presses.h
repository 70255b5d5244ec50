// Presses the event pump saw, for readers that sample keys and buttons once
// a frame: a key or button pressed and released between two reads still
// shows in the next read. Every press takes the next serial; a reader keeps
// the serial of its last read (0 before its first, when nothing counts).
//
// Input the settings overlay took is its own: every count starts after the
// last event it took (the press floor), and a key or button that went down
// in an event it took reads released until it is let go, so that neither
// the presses made in the overlay nor the button that closed it reach the
// game. Every reader of keys and buttons honours both.
#pragma once

#include <stdint.h>

enum {
    kPressCountMost = 4, // the most presses the counts below tell apart
};

// The serial of the latest press (1 before any).
uint32_t Tesk_PressSerial(void);
// The serial up to which no press counts: it moves at every event the
// overlay takes.
uint32_t Tesk_PressFloor(void);
// 1 when the key (an SDL scancode) went down after serial since, key
// repeats aside.
int Tesk_KeyPressedSince(int scancode, uint32_t since);
// How often the key went down after since, up to kPressCountMost.
int Tesk_KeyPressesSince(int scancode, uint32_t since);
// 1 while the key reads released because it went down in the overlay.
int Tesk_KeyWithheld(int scancode);
// How often each pad button bit (0..15) of a gamepad (SDL joystick instance
// id) went down after since, up to kPressCountMost each; a trigger counts
// when it rose past the press threshold after it had fallen below the
// release threshold (L2, R2).
void Tesk_GamepadPressesSince(uint32_t device, uint32_t since, uint8_t counts[16]);
// The L2 and R2 bits of a gamepad's triggers that read held: from a rise
// past the press threshold to a fall below the release threshold.
uint16_t Tesk_GamepadTriggersHeld(uint32_t device);
// The pad button bits of a gamepad that read released because they went
// down in the overlay (a trigger: until it falls below the release
// threshold).
uint16_t Tesk_GamepadWithheld(uint32_t device);
// 1 when joystick button (0..63) of the device went down after since.
int Tesk_JoystickButtonPressedSince(uint32_t device, int button, uint32_t since);
// 1 while joystick button (0..63) reads released because it went down in
// the overlay.
int Tesk_JoystickButtonWithheld(uint32_t device, int button);
// The directions of the device's first hat (SDL_HAT_UP, _RIGHT, _DOWN,
// _LEFT bits) that went down after since.
uint8_t Tesk_JoystickHatPressedSince(uint32_t device, uint32_t since);
// The directions of the first hat that read released because they went
// down in the overlay.
uint8_t Tesk_JoystickHatWithheld(uint32_t device);
