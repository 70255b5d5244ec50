// The prize screen (scenes 18 and 19): the race time, then the race prize
// and the promotion bonus counted into the player's money, the class-clear
// fanfare, and the step on to the next class.
#pragma once

#include <stdint.h>

enum PrizeScreenStep : int32_t {
    kPrizeScreenTimeFadeIn = 0,
    kPrizeScreenTimeShown = 1,
    kPrizeScreenTimeLeaves = 2,
    kPrizeScreenPanelArrives = 3,
    kPrizeScreenCountPrize = 4,
    kPrizeScreenBonusShown = 5,
    kPrizeScreenCountBonus = 6,
    kPrizeScreenDone = 7,
    kPrizeScreenFadeOut = 8,
};

struct PrizeScreenState {
    int32_t state; // PrizeScreenStep
    int32_t timer;
    int32_t prizeLeft; // race prize still to count
    int32_t bonusLeft; // promotion bonus still to count
    int32_t prizeStep;
    int32_t bonusStep;
};

// Scene 18: the amounts of the round just run, then scene 19.
void EnterPrizeScreen(void);
// Scene 19: one frame of the screen.
void UpdatePrizeMoneyScreen(void);
// The same on a given record.
void EnterPrizeScreenState(PrizeScreenState *screen);
void UpdatePrizeMoneyScreenState(PrizeScreenState *screen);
// The screen's record (tests).
const PrizeScreenState *PrizeScreenCurrent(void);

// The race prize, the money and, when promoted, the bonus, y pixels below
// their place.
void DrawPrizeMoneyPanel(int32_t y, int32_t prize, int32_t bonus);
