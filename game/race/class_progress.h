// Class progression: what a finished grand-prix round does to the class
// records, the class-clear fanfare, the step to the next class or the
// series ending, and the closing still. The prize screen between them is
// prize_screen.h's.
#pragma once

#include "game/race/custom_race.h"

#include <stdint.h>

struct ClassRecord;
struct CourseProgress;

enum {
    kClassWinsForExtraBgm = 5, // perfect classes that open the tenth track
    kClassFanfareFrames = 210,
    kClassFanfareCueFrame = 181, // the timer's value when the fanfare's cue sounds
    kClassClearsMax = 99,
};

// What the last committed round did to its class: completed (every round on
// the podium), promoted (the highest class the mode has reached), its grade
// 1..3 or 0, and 1 when it was the series' final class.
extern int32_t g_ClassCompleted;
extern int32_t g_ClassPromoted;
extern int32_t g_ClassResultPlace;
extern int32_t g_SeriesCleared;
// Frames left of the class-clear fanfare.
extern int32_t g_ClassFanfareTimer;

// ---- Rules ----
// The place when it is 1..3 and better than old (or old is 0); else old.
int32_t BestRacePlace(int32_t old, int32_t place);
// 1 when the first rounds (1..4) places are all non-zero; 0 for no record
// or a round count outside 1..4.
int32_t GrandPrixClassIsComplete(const CourseProgress *progress, int32_t rounds);
// Sum of the four places (255 as 1) less 3 when below 4, else 0; 0 with the
// over-class flag set or no record.
int32_t ComputeClassGradeForPlaces(const CourseProgress *progress, int32_t overClass);
// The better of the old grade and a new one (1 best); 0 leaves the old.
int32_t BestClassGrade(int32_t old, int32_t grade);
// One more clear for grade 1, up to 99.
int32_t UpdatedClassClearCount(int32_t clears, int32_t grade);
// How many of the first n class records (at most 11) have grade 1; 0 for no
// table or n of 0 or less.
int32_t CountClassWins(const ClassRecord *records, int32_t n);
// 9 selectable tracks below five class wins, else 10.
int32_t BgmTrackCountForClassWins(int32_t wins);
// g_BgmTrackCount from the class records' wins.
void RefreshClassWinState(void);

// Commits the finished grand-prix round: its place into the course
// progress and, when that completes the class, the unlock of the next
// record, the grade, the clears and the flags above.
void CommitClassProgress(void);

void StartClassClearFanfare(void);
// 0 once the fanfare has ended; else counts a frame (cue 66 at its 30th)
// and returns the frames left.
int32_t TickClassClearFanfare(void);

// After the prize screen: the next class's movie, the series ending or the
// menus.
void AdvanceGrandPrixClass(void);

// Scene 34: the closing still fades in, holds and fades out to the front
// end.
void UpdateEndingStill(void);
// The full-screen 320 x 240 still held in video memory (texture pages 6 and
// 7), into entry 0 of ordering table 0.
void DrawEndingStill(void);
