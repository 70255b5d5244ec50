// Design mode: the hub (menu screen 6) and the screens it leads to, the
// team logo screen (7), the sample logo chooser (8) and the team name entry
// (9). Each runs once a frame from the menu runtime's screen table, with
// GameMenuBusy as its sub-state:
// - 6: 0 idle, -1 the paint-denied message, 1..4 leaving for 7, 9, 10, 5;
// - 7: 0 idle, -1 prompt, -2 prompt accepted, -3 editing, -4 leaving the
//   editor, 1 to 8, 2 to 6;
// - 8: 0 idle, -1 choosing the emblem, -2 the background, 1 leaving;
// - 9: 0 entering, 1 leaving.
#pragma once

#include <stdint.h>

struct TeamNameState;

enum {
    kDesignHubRows = 4,
    kTeamLogoRows = 3,
    kLogoSampleRows = 3,
    kTeamNameColumns = 11,
    kTeamNameRows = 4,
    kTeamNameKeyDelete = 42,
    kTeamNameKeyEnd = 43,
    kTeamNameSlideMax = 25,
    kTeamNameSpinAngle = 4096000,
    kDesignPaintLastCar = 9,
};

void UpdateDesignModeScreen(void);
// Transition of screen 6: the labels and the mosaic, sliding away while
// the screen leaves. Returns the new level, 0..508.
int32_t DrawDesignModeScreen(int32_t *level, int32_t step);
void UpdateTeamLogoScreen(void);
void UpdateLogoSampleScreen(void);
void UpdateTeamNameScreen(void);
// The keyboard panel: cursor block, glyph rows, delete and end keys, the
// name so far and its marker; a step of 0 resets the slide.
void DrawTeamNameEntry(TeamNameState *teamName, int32_t step, int32_t cursor);
// The keyboard cursor after one move on the 11 x 4 grid (or, with six
// characters, the toggle between delete and end); the buttons are the
// pad's direction bits.
int32_t MoveTeamNameCursor(int32_t cursor, uint16_t directions, int32_t length);
