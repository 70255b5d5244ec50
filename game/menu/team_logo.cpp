#include "game/menu/team_logo.h"

// Stand-in until the logo editor lands: the records it edits, nothing more.
uint16_t g_TeamLogoClut[kTeamLogoColourCount];
uint32_t g_TeamLogoCanvas[kTeamLogoWordCount];
const uint8_t *g_TeamLogoSampleData;
const RECT g_TeamLogoRect = {656, 48, 16, 64};
const RECT g_TeamLogoClutRect = {16, 480, 16, 1};

uint8_t g_TeamNameChars[kTeamNameCapacity];
uint8_t g_TeamNameLength = kTeamNameStartLength;
