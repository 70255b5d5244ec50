// Internal header of force feedback: the devices it drives.
#pragma once

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_haptic.h>
#include <SDL3/SDL_joystick.h>

#include <stdint.h>

// Binds the constant-force effect to joystick (null releases it); takes
// axis as the damper's previous axis on a new binding.
void ForceFeedbackBindWheel(SDL_Joystick *joystick, float *previousAxis, float axis);
void ForceFeedbackReleaseWheel(void);
// Sends the torque to the bound effect when its level changed.
void ForceFeedbackSendTorque(float torque);
// The rumble of the gamepad that drives the packet, or null to forget it.
void ForceFeedbackRumble(SDL_Gamepad *gamepad, float low, float high);
void ForceFeedbackDevicesResetForTests(void);
