// Force feedback on wheels and gamepads from the player car's state.
#pragma once

struct SDL_Joystick;

void PortUpdateForceFeedback(void);
// Releases whatever is bound to joystick before it is closed.
void ForceFeedbackDetachJoystick(SDL_Joystick *joystick);
void ForceFeedbackResetForTests(void);
