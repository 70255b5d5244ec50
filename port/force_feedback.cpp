#include "port/force_feedback.h"

// Stand-in until force feedback lands.
void PortUpdateForceFeedback(void)
{
}

void ForceFeedbackDetachJoystick(SDL_Joystick *joystick)
{
    (void)joystick;
}

void ForceFeedbackResetForTests(void)
{
}
