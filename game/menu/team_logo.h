// The player's team: the logo drawn in the editor and the team name, both
// saved with the game.
#pragma once

#include "tesk/src/platform/gpu_rect.h"

#include <stdint.h>

enum {
    kTeamLogoColourCount = 16,
    kTeamLogoSize = 64,                                  // pixels a side, 4 bits each
    kTeamLogoWordCount = kTeamLogoSize * kTeamLogoSize / 8, // 8 pixels a word
    kTeamNameCapacity = 16,
    kTeamNameMaxLength = 6,
    kTeamNameStartLength = 5,
    kTeamNameCodeMax = 41,     // "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ.-!?@"
    kTeamNameCodeUnknown = 40, // "?"
    kTeamLogoSampleCount = 20,
};

struct TeamLogoEditorState;

// 16-bit colours, 5 bits each of red, green and blue from the low bits.
extern uint16_t g_TeamLogoClut[kTeamLogoColourCount];
// Pixel (x, y) is bits (x mod 8) * 4 of word y * 8 + x / 8; colour 0 is
// transparent.
extern uint32_t g_TeamLogoCanvas[kTeamLogoWordCount];
// The team-logo sample block of the car-select container (42,240 bytes),
// null until that container is loaded.
extern const uint8_t *g_TeamLogoSampleData;
// Where the canvas and the palette live in video memory.
extern const RECT g_TeamLogoRect;
extern const RECT g_TeamLogoClutRect;

// Keyboard codes 0..41 of the name's characters; length 0..6.
extern uint8_t g_TeamNameChars[kTeamNameCapacity];
extern uint8_t g_TeamNameLength;
// The character of each code 0..41: digits, space (10), A..Z (11..36),
// ".-!?" and "@" (41).
extern const char g_TeamNameAlphabet[kTeamNameCodeMax + 2];

// The logo's 16 colours into its palette rectangle of video memory.
void UploadTeamLogoClut(void);
// Sample logo 0..19 in colour set 0..19 into the canvas and its colours;
// indices of 20 and above (or below 0) are ignored. Until the logo editor
// lands only the editor record notes the sample: nothing is drawn.
void ComposeSampleTeamLogo(TeamLogoEditorState *editor, int32_t sample, int32_t colourSample);
// Up to six characters of the name into the team-name texture area (codes
// of 84 and above draw blank). Until the team-name editor lands nothing is
// drawn.
void UploadTeamNameTexture(const uint8_t *codes, int32_t length);
// Blanks the team-name texture area, so a shop car shows no team name.
// Until the team-name editor lands it does nothing.
void ClearTeamNameTexture(void);
// A blank logo palette (16 transparent colours) into the logo's palette
// rectangle, so a shop car shows no team logo; UploadTeamLogoClut brings
// the logo back.
void RestoreTeamLogoClut(void);
