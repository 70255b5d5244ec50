#include "game/menu/pad_state.h"

uint16_t g_PadPressed;
uint16_t g_PadHeld;
uint8_t g_PadType = 0x41;

// Stand-in until the front end's pad state lands.
void UpdatePadState(void)
{
}
