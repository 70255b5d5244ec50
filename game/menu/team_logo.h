// The team logo's palette and picture as the boot load reads them back from
// video memory.
#pragma once

#include <stdint.h>

enum {
    kTeamLogoColours = 16,
    kTeamLogoCanvasBytes = 64 * 64 / 2,
};

extern uint16_t g_TeamLogoClut[kTeamLogoColours];
// The team-logo sample block of the car-select container (42,240 bytes).
extern const uint8_t *g_TeamLogoSampleData;
extern uint8_t g_TeamLogoCanvas[kTeamLogoCanvasBytes];
