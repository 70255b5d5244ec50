// Car select's pieces shared by its idle and leaving halves.
#pragma once

#include "game/draw/draw_scripts.h"

#include <stdint.h>

// Screen 4's states.
enum {
    kCarSelectIdle = 0,
    kCarSelectToRound = 1,
    kCarSelectToCustomize = 2,
    kCarSelectToCarShop = 3,
    kCarSelectToEngineerShop = 4,
    kCarSelectBack = 5,
    kCarSelectShopUnavailable = -1,
    kCarSelectEngineerUnavailable = -2,
    kCarSelectRoundScene = 9, // the round screen, where the race row leads
};

// The menu script of the mode: five rows in the grand-prix modes, else
// three.
DrawScript CarSelectMenuScript(void);
// The arrows, the counter, the menu rows and the menu script stepped by
// step; 1 once the script has run to its end.
int32_t CarSelectDrawMenu(int32_t step);
// The car that must be on show for the race row: the player's car, or in a
// custom race the preview car of the session's selection.
int32_t CarSelectShownCar(void);
// The series of the race the race row starts: outside the grand prix the
// course value's reverse bit; in it, the class rule's direction for
// g_SeriesSelection, or (class or series out of range) the series kept for
// a class below 5 and 0 otherwise.
int32_t CarSelectRaceSeries(int32_t courseValue, int32_t classIndex, int32_t series, int32_t grandPrix);
// The course value the race runs: a disc course keeps bits 0..1, a custom
// course its slot (value - 8) mod 32 plus 8.
int32_t CarSelectNormalisedCourse(int32_t courseValue);
// One frame of leaving state 1..5.
void UpdateCarSelectLeaving(int32_t state);
