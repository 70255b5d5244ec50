// What the player has achieved: the progress record of each game mode, the
// round places of the current class, the class records, the lap and
// race-time record tables with the best times, and the grand-prix class
// rules. Times are milliseconds, valid in 1..599,999.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kRecordDirectionCount = 2, // 0 normal, 1 reverse
    kRecordCourseCount = 4,
    kRecordEntryCount = 5,
    kRecordNameLength = 6,
    kBestTimeSlotCount = 2, // 1 grand prix, 0 the other modes
    kBestSectorCount = 3,   // one third, two thirds, the whole lap
    kClassRecordCount = 11,
    kGrandPrixClassCount = 6,
    kGrandPrixRoundSlots = 4,
    kRaceTimeMax = 599999,
    kRaceRecordNotInserted = 5,
    kRecordNameEntryCodeA = 11, // the name-entry code of the letter A
    kFastestLapScanCount = 6,
    kLapTimeTextSize = 16,
};

// One game mode's progress.
struct ProgressRecord {
    int32_t course; // 0..3
    int32_t car;    // 0..12
    int32_t classIndex;
    int32_t classReached;     // -1 while the mode was never started
    int32_t moneyOrDirection; // money in the grand-prix modes, else direction
};
static_assert(sizeof(ProgressRecord) == 20, "a progress record is five 32-bit fields");

// The current class's rounds in one grand-prix mode.
struct CourseProgress {
    uint8_t place[kGrandPrixRoundSlots]; // best podium place, 0 not yet, 255 no such round
    uint8_t overClass; // raced with a car above the class: no grade
    uint8_t reserved;  // kept zero
    int16_t retriesLeft;
};
static_assert(sizeof(CourseProgress) == 8, "a course progress record is 8 bytes");
static_assert(offsetof(CourseProgress, overClass) == 4 && offsetof(CourseProgress, retriesLeft) == 6,
              "flag at byte 4, retries at byte 6");

struct ClassRecord {
    int16_t grade;  // -1 locked, 0 not graded, 1..3 best grade (1 best)
    int16_t clears; // 0..99 clears with grade 1
};
static_assert(sizeof(ClassRecord) == 4, "a class record is 4 bytes");

struct RaceRecord {
    uint8_t name[kRecordNameLength + 2]; // upper-case ASCII, two zero bytes
    int32_t time;
    int16_t car;
    int16_t reserved;
};
static_assert(sizeof(RaceRecord) == 16, "a race record is 16 bytes");
static_assert(offsetof(RaceRecord, time) == 8 && offsetof(RaceRecord, car) == 12, "time at byte 8, car at 12");

// Columns of a class rule row.
enum {
    kClassRuleRounds = 0,
    kClassRuleRecord = 1,        // + direction
    kClassRuleNextClass = 3,     // + series (0 grand prix, 1 extra)
    kClassRuleUnlockNormal = 5,  // row = record 0..5
    kClassRuleUnlockReverse = 6, // row = record 6..10, less 6
    kClassRuleFinalGrandPrix = 7,
    kClassRuleFinalExtra = 8,
    kClassRuleMovie = 9,       // + series
    kClassRuleDirection = 11,  // + series
    kClassRulePrizeRow = 13,
    kClassRulePromotionBonus = 14,
    kClassRuleSceneryStill = 15,
    kClassRuleSceneryHighClass = 16,
    kClassRuleScenerySpinning = 17,
    kClassRuleColumnCount = 18,
};

struct GrandPrixClassRule {
    int32_t column[kClassRuleColumnCount];
};

extern ProgressRecord g_GrandPrixSave;
extern ProgressRecord g_ExtraGrandPrixSave;
extern ProgressRecord g_TimeAttackSave;
extern CourseProgress g_GrandPrixCourseProgress;
extern CourseProgress g_ExtraGrandPrixCourseProgress;
// Records 0..4 grand-prix classes 0..4, 5 the sixth class, 6..10 the extra
// grand prix's classes 0..4.
extern ClassRecord g_ClassRecords[kClassRecordCount];

// The current mode's records: the progress record (null until the main menu
// picks a mode) and the course progress (null in time attack and custom
// races).
extern ProgressRecord *g_RaceProgress;
extern CourseProgress *g_CourseProgress;

// Sorted by ascending time: best laps and race totals.
extern RaceRecord g_RankingRecords[kRecordDirectionCount][kRecordCourseCount][kRecordEntryCount];
extern RaceRecord g_TimeRecords[kRecordDirectionCount][kRecordCourseCount][kRecordEntryCount];
extern int32_t g_BestLapTimes[kRecordDirectionCount][kRecordCourseCount][kBestTimeSlotCount];
extern int32_t g_BestTotalTimes[kRecordDirectionCount][kRecordCourseCount][kBestTimeSlotCount];
extern int32_t g_BestSectorTimes[kRecordDirectionCount][kRecordCourseCount][kBestSectorCount];
extern const int32_t g_DefaultTotalTimes[kRecordDirectionCount][kRecordCourseCount];
extern const int32_t g_DefaultLapTimes[kRecordDirectionCount][kRecordCourseCount];

extern const GrandPrixClassRule g_GrandPrixClassRules[kGrandPrixClassCount];

// The course index of every table kept per course: custom courses (8 and
// above) share course 0's, otherwise the course is bits 0..1 of the value.
int32_t RecordCourseIndex(int32_t courseValue);
// 1 for any non-zero direction.
int32_t RecordDirectionIndex(int32_t direction);

// The car whose performance rival-body selection (13 and above) uses in a
// custom race of that class on that course.
int32_t NamedBodyCarIndex(int32_t classIndex, int32_t courseValue, int32_t selection);

// Stores course, car, class and money (grand prix) or direction; 1, or 0
// with the record unchanged for no record, a course above 3, a car above 12
// or a class above 5.
int StoreRaceSelection(ProgressRecord *record, int32_t grandPrix, int32_t course, int32_t car, int32_t classIndex,
                       int32_t money, int32_t direction);

// Class rule look-ups; -1 (0 for counts and flags) when out of range.
int32_t GrandPrixCourseCount(int32_t classIndex);
int32_t GrandPrixClassRecordIndex(int32_t direction, int32_t classIndex);
int32_t NextGrandPrixClassForSeries(int32_t series, int32_t classIndex);
int32_t NextUnlockedClassRecord(int32_t record);
int32_t IsFinalGrandPrixClass(int32_t extra, int32_t classIndex);

// Fills every record and best-time table from the defaults.
void InitRecordTables(void);
// Replaces each time outside 1..599,999 by its default, leaving valid ones
// where they are.
void RepairRecordTimes(void);

// Inserts a time below any equal ones, named "AAAAAA", and sets the six
// name-entry codes to A; the rank 0..4, or 5 when nothing was inserted.
int32_t InsertRaceRecord(RaceRecord *list, int32_t time, int16_t car, uint8_t *codes);

struct FastestLap {
    int32_t index; // -1 when there are no laps
    int32_t time;
};
// The earliest fastest of the first count laps (at most 6).
FastestLap FindFastestLap(const int32_t *laps, int32_t count);

// m'ss"mmm of the time limited to 0..599,999, into a 16-byte buffer.
void FormatLapTime(char *buffer, int32_t ms);
