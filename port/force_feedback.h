// Force feedback on wheels and gamepads from the player car's state.
#pragma once

void PortUpdateForceFeedback(void);
