// HUD options: edge anchoring on wide screens and two elements that can be
// hidden. The switches load from the settings on the first call of any
// function here. HUD x values are in the console's 320-pixel-wide screen.
#pragma once

#include <stdint.h>

// x of an element drawn against the left, resp. right, edge.
int32_t HudLeftX(int32_t x);
int32_t HudRightX(int16_t x);
// x of an element anchored by where it sits: left of 80 goes with the left
// edge, from 240 on with the right edge, in between it stays.
int32_t HudAnchorX(int32_t x);

int32_t HudShowLapTimes(void);
int32_t HudShowTimeLimit(void);
int32_t HudAnchorEdges(void);

// Non-zero turns a switch on.
void HudSetShowLapTimes(int32_t on);
void HudSetShowTimeLimit(int32_t on);
void HudSetAnchorEdges(int32_t on);

// Fixes the widened decision (0 or 1) whatever the renderer says, for the
// HUD's own tests; -1 asks the renderer again.
void HudOverrideWidened(int32_t widened);

// The decisions behind the functions above, free of the settings and of the
// renderer's state. `aspect` is a PortConfig aspect value.
int32_t HudWidenedFor(int32_t anchorEdges, int32_t presentationActive, int32_t aspect);
int32_t HudAnchorXFor(int32_t x, int32_t widened);
