// A custom race's choices: how many entries its car list holds, which of
// them are rival bodies and what they drive like, and the selection turned
// into the race globals.
#pragma once

#include <stdint.h>

enum {
    kCustomRaceModelsLowClasses = 24, // classes 0..4
    kCustomRaceModelsTopClass = 17,   // class 5
};

// Entries of the custom race's car list in the class: 17 for class 5, else
// 24.
int32_t CustomRaceModelCount(int32_t classIndex);
// The rival body (a car model number) of a car selection, or -1 for the
// player's own cars (below 12). The second is the current race's: -1
// outside custom races.
int32_t CustomRaceRivalModelForSelection(int32_t selection);
int32_t CustomRaceRivalModel(void);
// 1 in a custom race whose car selection is a rival body (above 12).
int32_t CustomRaceUsesRivalModel(void);
// The car whose performance the selection drives with: the player's car
// itself below 13; for a rival body the named car of the session's class
// and course (selections 13..15), else car 3.
int32_t CustomRacePreviewCar(int32_t selection);

// The race session into the race globals: class and car selection limited
// to what the class offers (written back), courses 3 of classes 0 and 1
// replaced by course 0 of the same direction, g_CourseIndex (0..7 with the
// direction in bit 2, or 8 + custom slot), g_GrandPrixSeries,
// g_GrandPrixClass, g_PlayerCarIndex, every car's tune-up stage for the
// class, and the session's car rows as g_CarTable.
void ApplyCustomRaceSelection(void);
