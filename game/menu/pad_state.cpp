#include "game/menu/pad_state.h"

// Stand-in until the front end's pad state lands.
void UpdatePadState(void)
{
}
