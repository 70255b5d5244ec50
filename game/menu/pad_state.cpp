#include "game/menu/pad_state.h"

#include "tesk/src/tesk/libapi.h"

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

int32_t GameInitPad(void)
{
    return InitPAD(g_PadBuffers[0], kPadBufferSize, g_PadBuffers[1], kPadBufferSize);
}

// Stand-ins until the front end's pad state lands: the held and pressed
// words and the type only; no presets to copy yet.
void ResetPadState(void)
{
    g_PadPressed = 0;
    g_PadHeld = 0;
    g_PadType = 0;
}

void LoadPadButtonMapping(int32_t padPreset, int32_t twistPreset)
{
    (void)padPreset;
    (void)twistPreset;
}
