/*
 * Holds the saved progress records, the ranking, time and best-time tables, the default total and
 * lap times, and the per-class rule table that the race and menu code index into. Tables are laid
 * out as [direction][course], so most helpers first reduce a raw course value or direction to
 * those indices. The rule readers take a class and pick one column of its row. Out-of-range input
 * never indexes a table: such readers answer -1, 0 or the default car instead. g_CourseProgress
 * starts on the grand prix course progress; g_RaceProgress starts null.
 */
#include "game/race/race_records.h"

#include "game/race/race_state.h"

enum {
    kLastCarIndex = kCarModelCount - 1,
    kNamedBodyEntries = 4, // per class and course; the fourth is never read
    kNamedBodyDefaultCar = 3,
    kLastCourse = 3,
    kLastClass = 5,
    kLastGrandPrixRecord = 5,
    kLastClassRecord = 10,
};

ProgressRecord g_GrandPrixSave = {0, 3, 0, -1, 0};
ProgressRecord g_ExtraGrandPrixSave = {0, 3, 0, -1, 0};
ProgressRecord g_TimeAttackSave = {0, 3, 0, 0, 0};
CourseProgress g_GrandPrixCourseProgress = {{0, 0, 0, 255}, 0, 0, 5};
CourseProgress g_ExtraGrandPrixCourseProgress = {{0, 0, 0, 255}, 0, 0, 5};
ClassRecord g_ClassRecords[kClassRecordCount] = {
    {0, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0},
};

ProgressRecord *g_RaceProgress;
CourseProgress *g_CourseProgress = &g_GrandPrixCourseProgress;

RaceRecord g_RankingRecords[kRecordDirectionCount][kRecordCourseCount][kRecordEntryCount];
RaceRecord g_TimeRecords[kRecordDirectionCount][kRecordCourseCount][kRecordEntryCount];
int32_t g_BestLapTimes[kRecordDirectionCount][kRecordCourseCount][kBestTimeSlotCount];
int32_t g_BestTotalTimes[kRecordDirectionCount][kRecordCourseCount][kBestTimeSlotCount];
int32_t g_BestSectorTimes[kRecordDirectionCount][kRecordCourseCount][kBestSectorCount];

const int32_t g_DefaultTotalTimes[kRecordDirectionCount][kRecordCourseCount] = {
    {310765, 448765, 445765, 220765},
    {301765, 415765, 394765, 220765},
};
const int32_t g_DefaultLapTimes[kRecordDirectionCount][kRecordCourseCount] = {
    {100765, 146765, 145765, 35765},
    {97765, 135765, 128765, 35765},
};

// Columns: rounds; class record normal, reverse; next class grand prix,
// extra; record unlocked by clearing a normal, a reverse record; final class
// grand prix, extra; class movie grand prix, extra; direction grand prix,
// extra; prize row; promotion bonus; scenery still, high-class, spinning.
const GrandPrixClassRule g_GrandPrixClassRules[kGrandPrixClassCount] = {
    {{3, 0, 6, 1, 1, 1, 7, 0, 0, 1, 5, 0, 1, 0, 0, 0, 0, 0}},
    {{3, 1, 7, 2, 2, 2, 8, 0, 0, 2, 6, 0, 1, 1, 1, 0, 0, 0}},
    {{4, 2, 8, 3, 3, 3, 9, 0, 0, 3, 7, 0, 1, 2, 2, 0, 0, 1}},
    {{4, 3, 9, 4, 4, 4, 10, 0, 0, 4, 8, 0, 1, 3, 3, 0, 0, 1}},
    {{4, 4, 10, -1, 5, 6, 5, 1, 0, 4, 8, 0, 1, 4, 4, 0, 1, 1}},
    {{4, 5, -1, -1, -1, -1, -1, 0, 1, 4, 8, 0, 0, 5, -1, 1, 1, 1}},
};

// [class][course][selection - 13]: selections 13..15 race with these cars'
// performance.
static const uint8_t s_namedBodyCars[kGrandPrixClassCount][kRecordCourseCount][kNamedBodyEntries] = {
    {{3, 3, 3, 0}, {3, 3, 3, 0}, {3, 3, 3, 0}, {3, 6, 2, 0}},
    {{3, 4, 0, 0}, {3, 4, 0, 0}, {3, 4, 0, 0}, {3, 5, 1, 0}},
    {{3, 5, 1, 0}, {3, 5, 1, 0}, {3, 5, 1, 0}, {3, 5, 1, 0}},
    {{3, 6, 2, 0}, {3, 6, 2, 0}, {3, 6, 2, 0}, {3, 6, 2, 0}},
    {{3, 6, 2, 0}, {3, 6, 2, 0}, {3, 6, 2, 0}, {3, 6, 2, 0}},
    {{11, 11, 10, 0}, {11, 11, 10, 0}, {11, 11, 10, 0}, {11, 11, 10, 0}},
};

// Values at or above the first custom course share index 0. Others keep only their low two bits,
// so a value of 5 reads course 1.
int32_t RecordCourseIndex(int32_t courseValue)
{
    return courseValue >= kFirstCustomCourseValue ? 0 : (courseValue & kLastCourse);
}

// Any non-zero direction, negative included, is the reverse index 1.
int32_t RecordDirectionIndex(int32_t direction)
{
    return direction != 0 ? 1 : 0;
}

// Only the first three entries of each row are read, because entry must be below kNamedBodyEntries
// - 1. Example: class 0, course value 3 and a selection two past the first rival body selection
// give entry 2, which reads 2 from the {3, 6, 2, 0} row.
int32_t NamedBodyCarIndex(int32_t classIndex, int32_t courseValue, int32_t selection)
{
    int32_t entry = selection - kFirstRivalBodySelection;
    // The unsigned cast also sends a negative class to the default car.
    if ((uint32_t)classIndex > kLastClass || entry < 0 || entry >= kNamedBodyEntries - 1) {
        return kNamedBodyDefaultCar;
    }
    return s_namedBodyCars[classIndex][RecordCourseIndex(courseValue)][entry];
}

// Returns 0 and leaves the record untouched if any checked index is out of range. Money and
// direction share one field and are stored without a range check.
int StoreRaceSelection(ProgressRecord *record, int32_t grandPrix, int32_t course, int32_t car, int32_t classIndex,
                       int32_t money, int32_t direction)
{
    if (record == nullptr || (uint32_t)course > kLastCourse || (uint32_t)car > kLastCarIndex ||
        (uint32_t)classIndex > kLastClass) {
        return 0;
    }
    record->course = course;
    record->car = car;
    record->classIndex = classIndex;
    record->moneyOrDirection = grandPrix != 0 ? money : direction;
    return 1;
}

// An out-of-range class has no rounds and answers 0.
int32_t GrandPrixCourseCount(int32_t classIndex)
{
    return (uint32_t)classIndex > kLastClass ? 0 : g_GrandPrixClassRules[classIndex].column[kClassRuleRounds];
}

// Direction 0 reads the normal record column and 1 the column after it; anything else answers -1.
int32_t GrandPrixClassRecordIndex(int32_t direction, int32_t classIndex)
{
    if ((uint32_t)direction > 1 || (uint32_t)classIndex > kLastClass) {
        return -1;
    }
    return g_GrandPrixClassRules[classIndex].column[kClassRuleRecord + direction];
}

// Series 1 reads the extra column. A -1 already in the table also means no next class, as in the
// last class row.
int32_t NextGrandPrixClassForSeries(int32_t series, int32_t classIndex)
{
    if ((uint32_t)series > 1 || (uint32_t)classIndex > kLastClass) {
        return -1;
    }
    return g_GrandPrixClassRules[classIndex].column[kClassRuleNextClass + series];
}

// Records 0..5 read the normal unlock column of their own row, and records 6..10 read the reverse
// column of row record - 6. For example, record 7 reads row 1; anything outside 0..10 answers -1.
int32_t NextUnlockedClassRecord(int32_t record)
{
    if (record >= 0 && record <= kLastGrandPrixRecord) {
        return g_GrandPrixClassRules[record].column[kClassRuleUnlockNormal];
    }
    if (record > kLastGrandPrixRecord && record <= kLastClassRecord) {
        return g_GrandPrixClassRules[record - (kLastGrandPrixRecord + 1)].column[kClassRuleUnlockReverse];
    }
    return -1;
}

// A non-zero extra reads the extra column; an out-of-range class counts as not final.
int32_t IsFinalGrandPrixClass(int32_t extra, int32_t classIndex)
{
    if ((uint32_t)classIndex > kLastClass) {
        return 0;
    }
    return g_GrandPrixClassRules[classIndex].column[extra != 0 ? kClassRuleFinalExtra : kClassRuleFinalGrandPrix];
}
