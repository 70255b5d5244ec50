// The screens after a race that ended without a finish, drawn over the last
// race picture: the lost-race screen (scenes 13 and 14), where a grand prix
// with retries left offers TRY AGAIN or END RACE, and the race-end screen
// (scenes 15 and 16), whose banner fades before the menus return. The race
// scene's own end-of-race fade draws the same caption and banner.
#pragma once

#include <stdint.h>

enum {
    kSceneLostRaceEntry = 13,
    kSceneLostRace = 14,
    kSceneRaceEndEntry = 15,
    kSceneRaceEnd = 16,
    kSceneRaceAgain = 11,
    kLostRaceTryAgain = 0,
    kLostRaceEndRace = 1,
    kLostRaceWaiting = -1,       // g_SceneTimer until START
    kRaceEndScreenFrames = 555,  // the race-end screen's countdown
    kRaceEndSkipAfter = 260,     // a confirm counts while the timer is above it
    kRaceEndSkipTimer = 255,     // where a skip puts the countdown
    kRaceEndSkipCdFade = 250,    // frames of the skip's music fade
    kRaceEndFullLevel = 256,     // a level from which caption and banner are at full brightness
    kRaceEndConfirm = 0x0860,    // START, CROSS or CIRCLE
    kLostRaceRetriesMax = 5,
};

// The caption over the lost-race fade and screen, and the banner over the
// race-end fade and screen, at a level (brightness RaceEndBrightness).
void DrawLostRaceCaption(int32_t level);
void DrawRaceEndBanner(int32_t level);

// The screens' rules.
int32_t RaceEndBrightness(int32_t level);                    // 0..127
int32_t UpdateLostRaceChoice(int32_t choice, uint16_t pressed); // DOWN 1, UP or out of range 0
int32_t LostRaceRetryDigitIndex(int32_t retries);            // 0..5
int32_t LostRaceExitScene(int32_t choice);                   // 6 END RACE, 11 TRY AGAIN
int32_t NextLostRaceFadeTimer(int32_t t);                    // +2 up to 256, negative 0
int32_t NextRaceEndScreenTimer(int32_t t);                   // -1 down to 0, at most 554
int32_t CanSkipRaceEndScreen(int32_t t, uint16_t pressed);

// Scenes 13..16.
void EnterLostRaceScreen(void);
void UpdateLostRaceScreen(void);
void EnterRaceEndScreen(void);
void UpdateRaceEndScreen(void);
