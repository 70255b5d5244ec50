#include "game/menu/team_logo.h"

uint16_t g_TeamLogoClut[kTeamLogoColours];
const uint8_t *g_TeamLogoSampleData;
uint8_t g_TeamLogoCanvas[kTeamLogoCanvasBytes];
