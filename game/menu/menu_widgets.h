// The small kit the menu screens share: sliding browse arrows, the light
// burst behind the showroom, the time-attack plate, buttons, cursor boxes
// and arrows, hint captions and the controller-type hint. Each draws into
// entry 0 of ordering table 0, except the light burst (entry 703, behind
// everything), and draws nothing without a draw buffer.
//
// The level widgets share one rule (MenuWidgetStepLevel): a step of 0 parks
// the widget at level 0; a positive step draws at the current level and
// then grows it up to the maximum; a negative step shrinks it first and
// draws at the new level. Level 0 draws nothing.
#pragma once

#include "tesk/src/tesk/libgte.h"

#include <stdint.h>

struct BrowseArrowsState;
struct MenuWidgetState;

enum {
    kBrowseArrowsLevelMax = 25,
    kBrowseArrowsFirstDrawn = 11,
    kLightBurstLevelMax = 512,
    kLightBurstBands = 33,
    kTimeAttackPlateLevelMax = 12,
    kOptionHintCaptionCount = 6,
    kMenuPulseStep = 96,
};

struct OptionHintCaption {
    uint8_t u, v, width, advance;
};

extern const uint16_t g_MenuLightBurstBandY[kLightBurstBands];
extern const uint16_t g_MenuLightBurstBandX[kLightBurstBands];
extern const OptionHintCaption g_OptionHintCaptions[kOptionHintCaptionCount];
// The scale every menu 3D view applies to the render matrix.
extern const GteVector g_MenuViewScale;
extern const GteVector g_TeamNameCharScale;
extern const GteVector g_MenuCarPivotOffset;

// The level rule: steps *level and returns the level to draw at, 0 for
// nothing.
int32_t MenuWidgetStepLevel(int32_t *level, int32_t step, int32_t maximum);
// 191 + sin(phase) / 64: 127..255.
int32_t MenuPulseGreen(int32_t phase);

void DrawBrowseArrows(BrowseArrowsState *arrows, int32_t step, int32_t lowered, int32_t flashLeft,
                      int32_t flashRight);
void DrawMenuLightBurst(struct MenuWidgetState *widgets, int32_t step);
// Steps the plate by its direction field.
void DrawTimeAttackPlate(struct MenuWidgetState *widgets);

// A filled rectangle with a grey outline.
void GameDrawMenuButton(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b);
// Two green outlines; blinking by bit 1 of g_AnimTimer, else pulsing.
void DrawMenuCursorBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t blink);
void ResetMenuButtonAnimation(void);
// The new primitive write pointer, or null without a draw buffer.
uint8_t *DrawMenuCursorArrow(int32_t x, int32_t y);
// Caption 0..5 at the foot of the option pages; any other draws nothing.
void DrawOptionHintBar(int32_t caption);
// The digital pad or twist controller hint; an unknown controller shows the
// last one shown, or the digital pad.
void DrawPadTypeHint(void);
