// Class progression, the prize screens and the closing still.
#pragma once

#include <stdint.h>

// The full-screen 320 x 240 still held in video memory (texture pages 6 and
// 7), into entry 0 of ordering table 0.
void DrawEndingStill(void);

// The custom race's rival body (a car model number 0..10) for a car
// selection, or -1 for the player's own cars (below 12). The second is the
// current race's: -1 outside custom races.
int32_t CustomRaceRivalModelForSelection(int32_t selection);
int32_t CustomRaceRivalModel(void);
