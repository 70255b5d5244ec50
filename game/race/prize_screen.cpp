// The prize screen: the race time slides away, the prize panel slides in,
// and the race prize, then the promotion bonus, count into the money of the
// mode's progress record while the class-clear fanfare plays. A held
// confirm button counts four times as fast.
#include "game/race/prize_screen.h"

#include "data/asset_loader.h"
#include "game/car/car_state.h"
#include "game/draw/draw_2d.h"
#include "game/menu/pad_state.h"
#include "game/race/class_progress.h"
#include "game/race/prize_money.h"
#include "game/race/race_hud.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/race/result_headings.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_cues.h"

#include <stdio.h>

enum {
    kPrizeScreenScene = 19,
    kPrizeFrameSync = 128,
    // The time panel's fade starts from 256 and drops 8 a frame, so it lasts 32 frames. The same
    // step moves the time panel out (8, 16, ... 136) and brings the prize panel in (136 back down
    // to 0, 17 frames).
    kPrizeFadeFull = 256,
    kPrizeFadeStep = 8,
    kPrizeTimeSlideEnd = 128,  // the time panel has left once below this
    // The timer is 0 when counting is reached, so 121 frames pass (0 up to 120) before the first
    // amount moves.
    kPrizeWaitFrames = 121,    // before the race prize starts counting
    kPrizeStepDivisor = 80,    // of the third-place prize
    kBonusStepDivisor = 250,
    kPrizeFadeOutStep = 2,
    kPrizeFadeOutStepCleared = 1, // the ending's fade is slower
    kPrizeFadeTilePage = 0x49,    // darkens
    // The same mask as the race-end screen's confirm. Pressed edges move the steps on; a held
    // button only speeds the counting.
    kConfirmButtons = 0x0860,
    kHeldCountSpeed = 4,
    kCueCount = 15,
    kCueCountFast = 16,
    kCueWaiting = 17,
    kPanelClut = 30738,
    kPanelLabelX = 16,
    kPanelAmountX = 18,
    kPanelPrizeY = 128,
    kPanelMoneyY = 160,
    kPanelBonusY = 192,
    kPanelAmountBelow = 12,
    kPanelTextSize = 16,
};

// The one record that the scene wrappers and PrizeScreenCurrent use.
static PrizeScreenState s_screen;

const PrizeScreenState *PrizeScreenCurrent(void)
{
    return &s_screen;
}

// The mode's money: the progress record's in the grand-prix modes; none
// without a record.
static int32_t *ModeMoney(void)
{
    return g_RaceProgress != nullptr ? &g_RaceProgress->moneyOrDirection : nullptr;
}

// Works out both amounts before the first frame. The money is clamped first. The race prize comes
// from the course's prize row for the class, and the bonus from the class's bonus column, which
// PromotionBonusForClass gets together with g_ClassPromoted.
void EnterPrizeScreenState(PrizeScreenState *screen)
{
    screen->timer = kPrizeFadeFull;
    g_FrameSyncThreshold = kPrizeFrameSync;
    int32_t *money = ModeMoney();
    if (money != nullptr) {
        *money = ClampPrizeMoney(*money);
    }
    // These are the fallbacks for a class out of range or a mode without money: the noPrizes row
    // and bonus index -1. The unsigned casts make negative indices fail the range tests as well.
    const int32_t *row = noPrizes;
    int32_t bonusIndex = -1;
    if ((uint32_t)g_GrandPrixClass < kGrandPrixClassCount) {
        const GrandPrixClassRule &rule = g_GrandPrixClassRules[g_GrandPrixClass];
        const int32_t prizeRow = rule.column[kClassRulePrizeRow];
        if (money != nullptr && (uint32_t)prizeRow < kPrizeClassCount) {
            row = g_PrizeMoneyState[RecordCourseIndex(g_CourseIndex)][prizeRow];
        }
        bonusIndex = rule.column[kClassRulePromotionBonus];
    }
    screen->prizeLeft = PrizeForRacePosition(row, kPrizePlaceCount, g_PlayerCar.racePosition);
    screen->bonusLeft = PromotionBonusForClass(g_PromotionBonusTable, kPromotionBonusCount, bonusIndex,
                                               g_ClassPromoted);
    // The prize step comes from the row's last place, not the player's. So every place counts at
    // the same rate, and a larger prize just takes more frames.
    screen->prizeStep = PrizeCountStep(row[kPrizePlaceCount - 1], kPrizeStepDivisor);
    screen->bonusStep = PrizeCountStep(screen->bonusLeft, kBonusStepDivisor);
    // The fanfare starts here. The done step waits for TickClassClearFanfare to report 0 before it
    // takes a press.
    if (g_ClassResultPlace != 0) {
        StartClassClearFanfare();
    }
    // What the round pays, readable from the log.
    fprintf(stderr, "zorv prize: place %d on course %d, class %d: race prize %d, promotion bonus %d\n",
            (int)g_PlayerCar.racePosition, (int)g_CourseIndex, (int)g_GrandPrixClass, (int)screen->prizeLeft,
            (int)screen->bonusLeft);
    screen->state = kPrizeScreenTimeFadeIn;
    g_SceneId = kPrizeScreenScene;
}

void EnterPrizeScreen(void)
{
    EnterPrizeScreenState(&s_screen);
}

// The buffer holds any int32 amount: at most 11 characters, the sign and the terminator.
static void DrawPanelAmount(int32_t x, int32_t y, int32_t amount)
{
    char text[kPanelTextSize];
    snprintf(text, sizeof(text), "%dv", (int)amount);
    DrawProportionalText(x, y, text, kPanelClut);
}

// "hci", "hebi" and "hji" are label glyphs of the font, "v" its money sign.
void DrawPrizeMoneyPanel(int32_t y, int32_t prize, int32_t bonus)
{
    // y is the slide offset: the arriving panel is drawn with the falling timer, later frames with
    // 0. The money line shows the live value, so it rises as amounts count in; it shows 0 without
    // a record.
    const int32_t *money = ModeMoney();
    DrawProportionalText(kPanelLabelX, kPanelPrizeY + y, "hci", kPanelClut);
    DrawPanelAmount(kPanelAmountX, kPanelPrizeY + kPanelAmountBelow + y, prize);
    DrawProportionalText(kPanelLabelX, kPanelMoneyY + y, "hebi", kPanelClut);
    DrawPanelAmount(kPanelAmountX, kPanelMoneyY + kPanelAmountBelow + y, money != nullptr ? *money : 0);
    if (g_ClassPromoted != 0) {
        DrawProportionalText(kPanelLabelX, kPanelBonusY + y, "hji", kPanelClut);
        DrawPanelAmount(kPanelAmountX, kPanelBonusY + kPanelAmountBelow + y, bonus);
    }
}

// One frame of counting: up to step x speed of what is left moves into the
// money, with its cue. 1 once nothing is left.
static int CountIntoMoney(int32_t *left, int32_t step, int held)
{
    // Example: step 50 with a held button gives 200. With 130 left, all 130 move, left reaches 0
    // and 1 is returned. The product is built in 64 bits. Left drops even when there is no money
    // to credit, and an empty amount returns 1 at once without a cue.
    if (*left > 0) {
        const int64_t most = (int64_t)step * (held ? kHeldCountSpeed : 1);
        const int32_t move = most < *left ? (int32_t)most : *left;
        int32_t *money = ModeMoney();
        if (money != nullptr) {
            *money = CreditPrizeMoney(*money, move);
        }
        *left -= move;
        PlaySoundCue(held ? kCueCountFast : kCueCount);
    }
    return *left <= 0;
}

static int32_t FadeDown(int32_t timer)
{
    return timer - kPrizeFadeStep < 0 ? 0 : timer - kPrizeFadeStep;
}

// The four steps up to the panel's arrival return early and draw their own panel. Every later step
// breaks out to draw the panel at rest below.
static void StepPrizeScreen(PrizeScreenState *s, int pressed, int held)
{
    switch (s->state) {
    case kPrizeScreenTimeFadeIn:
        s->timer = FadeDown(s->timer);
        DrawFullscreenFadeTile(s->timer, kPrizeFadeTilePage);
        DrawRaceTimePanel(0);
        if (s->timer == 0) {
            s->state = kPrizeScreenTimeShown;
        }
        return;
    case kPrizeScreenTimeShown:
        DrawRaceTimePanel(0);
        if (pressed) {
            s->state = kPrizeScreenTimeLeaves;
            s->timer = 0;
        }
        return;
    case kPrizeScreenTimeLeaves:
        s->timer += kPrizeFadeStep;
        DrawRaceTimePanel(s->timer);
        if (s->timer > kPrizeTimeSlideEnd) {
            s->state = kPrizeScreenPanelArrives;
        }
        return;
    case kPrizeScreenPanelArrives:
        s->timer = FadeDown(s->timer);
        DrawPrizeMoneyPanel(s->timer, s->prizeLeft, s->bonusLeft);
        if (s->timer == 0) {
            s->state = kPrizeScreenCountPrize;
        }
        return;
    case kPrizeScreenCountPrize:
        // A round without a prize goes on at once.
        if (s->prizeLeft > 0 && s->timer < kPrizeWaitFrames) {
            s->timer++;
        } else if (CountIntoMoney(&s->prizeLeft, s->prizeStep, held)) {
            s->timer = 0;
            s->state = s->bonusLeft > 0 ? kPrizeScreenBonusShown : kPrizeScreenDone;
        }
        break;
    case kPrizeScreenBonusShown:
        PlaySoundCue(kCueWaiting);
        if (pressed) {
            s->state = kPrizeScreenCountBonus;
        }
        break;
    case kPrizeScreenCountBonus:
        TickClassClearFanfare();
        if (CountIntoMoney(&s->bonusLeft, s->bonusStep, held)) {
            s->state = kPrizeScreenDone;
        }
        break;
    // A press is ignored until the fanfare reports 0 left. The select music is requested only when
    // the class is not completed.
    case kPrizeScreenDone: {
        const int32_t fanfareLeft = TickClassClearFanfare();
        PlaySoundCue(kCueWaiting);
        if (pressed && fanfareLeft == 0) {
            if (g_ClassCompleted == 0) {
                RequestSelectBgmAssets();
            }
            s->state = kPrizeScreenFadeOut;
        }
        break;
    }
    case kPrizeScreenFadeOut:
        // The timer is 0 here, so the fade takes 256 / 2 = 128 frames, or 256 frames after the
        // series is cleared. The clamp keeps the last step from passing 256.
        s->timer += g_SeriesCleared != 0 ? kPrizeFadeOutStepCleared : kPrizeFadeOutStep;
        s->timer = s->timer > kPrizeFadeFull ? kPrizeFadeFull : s->timer;
        DrawFullscreenFadeTile(s->timer, kPrizeFadeTilePage);
        // Only at the full fade is the final money logged and the class advanced.
        if (s->timer == kPrizeFadeFull) {
            const int32_t *money = ModeMoney();
            fprintf(stderr, "zorv prize: money %d\n", money != nullptr ? (int)*money : 0);
            AdvanceGrandPrixClass();
        }
        break;
    default:
        return;
    }
    DrawPrizeMoneyPanel(0, s->prizeLeft, s->bonusLeft);
}

void UpdatePrizeMoneyScreenState(PrizeScreenState *screen)
{
    const int pressed = (g_PadPressed & kConfirmButtons) != 0;
    const int held = (g_PadHeld & kConfirmButtons) != 0;
    StepPrizeScreen(screen, pressed, held);
    // The intro's argument turns 1 from the bonus wait onward (steps 5 to 8).
    DrawGrandPrixIntro(screen->state >= kPrizeScreenBonusShown);
}

void UpdatePrizeMoneyScreen(void)
{
    UpdatePrizeMoneyScreenState(&s_screen);
}
