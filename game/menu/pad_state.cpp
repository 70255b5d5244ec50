#include "game/menu/pad_state.h"

uint8_t g_PadBuffers[kPadBufferCount][kPadBufferSize];

uint16_t g_TorvaneMaxTwist;
const int16_t g_TorvaneSteerRange[kTorvaneSteerRangeCount] = {25, 38, 75, 113};
uint16_t g_TorvaneNeutralI;
uint16_t g_TorvaneNeutralII;
uint16_t g_TorvaneNeutralL;

uint16_t g_PadPressed;
uint16_t g_PadHeld;
uint8_t g_PadType = 0x41;

// Stand-in until the front end's pad state lands.
void UpdatePadState(void)
{
}
