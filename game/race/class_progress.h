// Class progression, the prize screens and the closing still.
#pragma once

#include <stdint.h>

struct ClassRecord;

enum {
    kClassWinsForExtraBgm = 5, // perfect classes that open the tenth track
};

// How many of the first n class records (at most 11) have grade 1; 0 for no
// table or n of 0 or less.
int32_t CountClassWins(const ClassRecord *records, int32_t n);
// 9 selectable tracks below five class wins, else 10.
int32_t BgmTrackCountForClassWins(int32_t wins);
// g_BgmTrackCount from the class records' wins.
void RefreshClassWinState(void);

// The full-screen 320 x 240 still held in video memory (texture pages 6 and
// 7), into entry 0 of ordering table 0.
void DrawEndingStill(void);

// The custom race's rival body (a car model number 0..10) for a car
// selection, or -1 for the player's own cars (below 12). The second is the
// current race's: -1 outside custom races.
int32_t CustomRaceRivalModelForSelection(int32_t selection);
int32_t CustomRaceRivalModel(void);

// The custom race's selection into the race globals: course (8 + slot for
// a custom course) and direction, class, the player's car and the session's
// car rows as g_CarTable. Stand-in until custom race selection lands: a
// rival body selection drives car 3, and the class rules do not apply.
void ApplyCustomRaceSelection(void);

// What the last committed round did to its class: completed (every round on
// the podium), promoted (the highest class the mode has reached), its grade
// 1..3 or 0, and 1 when it was the series' final class. Stand-in until class
// progression lands: never set.
extern int32_t g_ClassCompleted;
extern int32_t g_ClassPromoted;
extern int32_t g_ClassResultPlace;
extern int32_t g_SeriesCleared;
// Commits the finished grand-prix round to the class records. Stand-in
// until class progression lands: changes nothing.
void CommitClassProgress(void);

// The custom race's car selection. Stand-ins until custom race selection
// lands. Entries a class offers: 17 in class 5, else 24.
int32_t CustomRaceModelCount(int32_t classIndex);
// 1 in a custom race whose car selection is a rival body (above 12).
int32_t CustomRaceUsesRivalModel(void);
// The car whose model the showroom shows for a selection: the selection
// itself below 13, else (for now) car 3.
int32_t CustomRacePreviewCar(int32_t selection);
