// The race session and progress records: class rule look-ups, storing a
// selection, the record tables' defaults, repair and insertion, the fastest
// lap and the time as text. Expected values are worked by hand from the
// game's tables (default times, class rules, named body cars) and the
// project's default names.
#include "game/car/car_identity.h"
#include "game/car/car_tables.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"

#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Each call's result is taken when the case table is built, and `what` carries the call's text
// into the failure message.
struct Lookup {
    const char *what;
    int32_t got;
    int32_t expected;
};

// GrandPrixCourseCount gives 3 courses for classes 0 and 1, 4 for classes 2 to 5, and 0 outside
// that range. GrandPrixClassRecordIndex maps first argument 0 with class k to k, and first
// argument 1 with class k to 6 + k up to class 4 (so 1,4 gives 10); anything else gives -1.
// NextUnlockedClassRecord walks 0 to 4, then 6 to 10, then 5, and gives -1 after 5 or out of
// range. RecordDirectionIndex gives 1 for any nonzero input, including -1. NamedBodyCarIndex gives
// 3 when no named car applies.
TEST(RaceRecords, ClassRuleLookupsInAndOutOfRange)
{
    const Lookup cases[] = {
        {"GrandPrixCourseCount(0)", GrandPrixCourseCount(0), 3},
        {"GrandPrixCourseCount(1)", GrandPrixCourseCount(1), 3},
        {"GrandPrixCourseCount(2)", GrandPrixCourseCount(2), 4},
        {"GrandPrixCourseCount(5)", GrandPrixCourseCount(5), 4},
        {"GrandPrixCourseCount(6)", GrandPrixCourseCount(6), 0},
        {"GrandPrixCourseCount(-1)", GrandPrixCourseCount(-1), 0},
        {"GrandPrixClassRecordIndex(0, 0)", GrandPrixClassRecordIndex(0, 0), 0},
        {"GrandPrixClassRecordIndex(1, 0)", GrandPrixClassRecordIndex(1, 0), 6},
        {"GrandPrixClassRecordIndex(1, 4)", GrandPrixClassRecordIndex(1, 4), 10},
        {"GrandPrixClassRecordIndex(0, 5)", GrandPrixClassRecordIndex(0, 5), 5},
        {"GrandPrixClassRecordIndex(1, 5)", GrandPrixClassRecordIndex(1, 5), -1},
        {"GrandPrixClassRecordIndex(2, 0)", GrandPrixClassRecordIndex(2, 0), -1},
        {"GrandPrixClassRecordIndex(-1, 0)", GrandPrixClassRecordIndex(-1, 0), -1},
        {"GrandPrixClassRecordIndex(0, -1)", GrandPrixClassRecordIndex(0, -1), -1},
        {"NextGrandPrixClassForSeries(0, 3)", NextGrandPrixClassForSeries(0, 3), 4},
        {"NextGrandPrixClassForSeries(0, 4)", NextGrandPrixClassForSeries(0, 4), -1},
        {"NextGrandPrixClassForSeries(1, 4)", NextGrandPrixClassForSeries(1, 4), 5},
        {"NextGrandPrixClassForSeries(1, 5)", NextGrandPrixClassForSeries(1, 5), -1},
        {"NextGrandPrixClassForSeries(2, 0)", NextGrandPrixClassForSeries(2, 0), -1},
        {"NextGrandPrixClassForSeries(0, -1)", NextGrandPrixClassForSeries(0, -1), -1},
        {"NextUnlockedClassRecord(0)", NextUnlockedClassRecord(0), 1},
        {"NextUnlockedClassRecord(4)", NextUnlockedClassRecord(4), 6},
        {"NextUnlockedClassRecord(5)", NextUnlockedClassRecord(5), -1},
        {"NextUnlockedClassRecord(6)", NextUnlockedClassRecord(6), 7},
        {"NextUnlockedClassRecord(9)", NextUnlockedClassRecord(9), 10},
        {"NextUnlockedClassRecord(10)", NextUnlockedClassRecord(10), 5},
        {"NextUnlockedClassRecord(11)", NextUnlockedClassRecord(11), -1},
        {"NextUnlockedClassRecord(-1)", NextUnlockedClassRecord(-1), -1},
        {"IsFinalGrandPrixClass(0, 4)", IsFinalGrandPrixClass(0, 4), 1},
        {"IsFinalGrandPrixClass(1, 4)", IsFinalGrandPrixClass(1, 4), 0},
        {"IsFinalGrandPrixClass(0, 5)", IsFinalGrandPrixClass(0, 5), 0},
        {"IsFinalGrandPrixClass(7, 5)", IsFinalGrandPrixClass(7, 5), 1},
        {"IsFinalGrandPrixClass(1, 6)", IsFinalGrandPrixClass(1, 6), 0},
        {"IsFinalGrandPrixClass(1, -1)", IsFinalGrandPrixClass(1, -1), 0},
        {"RecordCourseIndex(2)", RecordCourseIndex(2), 2},
        {"RecordCourseIndex(7)", RecordCourseIndex(7), 3},
        {"RecordCourseIndex(8)", RecordCourseIndex(8), 0},
        {"RecordCourseIndex(71)", RecordCourseIndex(71), 0},
        {"RecordDirectionIndex(0)", RecordDirectionIndex(0), 0},
        {"RecordDirectionIndex(5)", RecordDirectionIndex(5), 1},
        {"RecordDirectionIndex(-1)", RecordDirectionIndex(-1), 1},
        {"NamedBodyCarIndex(0, 3, 14)", NamedBodyCarIndex(0, 3, 14), 6},
        {"NamedBodyCarIndex(1, 7, 15)", NamedBodyCarIndex(1, 7, 15), 1},
        {"NamedBodyCarIndex(1, 8, 14) custom: course 0", NamedBodyCarIndex(1, 8, 14), 4},
        {"NamedBodyCarIndex(5, 2, 15)", NamedBodyCarIndex(5, 2, 15), 10},
        {"NamedBodyCarIndex(5, 2, 16) past the named three", NamedBodyCarIndex(5, 2, 16), 3},
        {"NamedBodyCarIndex(6, 0, 14)", NamedBodyCarIndex(6, 0, 14), 3},
        {"NamedBodyCarIndex(-1, 0, 14)", NamedBodyCarIndex(-1, 0, 14), 3},
    };
    for (const Lookup &c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
    // The class rules' series columns as the car and course select read them.
    const int32_t series[6][2] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 0}};
    for (int32_t k = 0; k < kGrandPrixClassCount; k++) {
        EXPECT_EQ(g_GrandPrixClassRules[k].column[kClassRuleDirection], series[k][0]) << k;
        EXPECT_EQ(g_GrandPrixClassRules[k].column[kClassRuleDirection + 1], series[k][1]) << k;
    }
}

// A return of 1 means the record was written, and 0 means it was left as it was. In a grand prix,
// course, car, class and money go to fields 0, 1, 2 and 4. In time attack, the direction goes into
// the last field instead of the money (777 is ignored). Course 8, car 13, class 6, course -1 (read
// unsigned, so it is huge) and a null record are each refused.
TEST(RaceRecords, StoreRaceSelectionRefusesWhatNoProgressRecordHolds)
{
    struct Case {
        const char *what;
        bool null;
        int32_t grandPrix, course, car, classIndex, money, direction;
        int expected;
        ProgressRecord after;
    };
    // All five fields start at 9, so any write, or any field left alone, shows in the byte
    // compare.
    const ProgressRecord before = {9, 9, 9, 9, 9};
    const Case cases[] = {
        {"grand prix keeps the money", false, 1, 2, 12, 5, 123456, 1, 1, {2, 12, 5, 9, 123456}},
        {"time attack keeps the direction", false, 0, 3, 0, 0, 777, 1, 1, {3, 0, 0, 9, 1}},
        {"custom course", false, 1, 8, 3, 0, 5, 0, 0, before},
        {"rival body", false, 1, 0, 13, 0, 5, 0, 0, before},
        {"class 6", false, 1, 0, 3, 6, 5, 0, 0, before},
        {"course -1 read unsigned", false, 1, -1, 3, 0, 5, 0, 0, before},
        {"no record", true, 1, 0, 3, 0, 5, 0, 0, before},
    };
    for (const Case &c : cases) {
        ProgressRecord record = before;
        EXPECT_EQ(StoreRaceSelection(c.null ? nullptr : &record, c.grandPrix, c.course, c.car, c.classIndex, c.money,
                                     c.direction),
                  c.expected)
            << c.what;
        EXPECT_EQ(memcmp(&record, &c.after, sizeof(record)), 0) << c.what;
    }
}

// The name field is bounded by its array size rather than a terminator, because a full six-letter
// name need not be followed by a zero byte inside the field.
std::string Name(const RaceRecord &r)
{
    return std::string((const char *)r.name, strnlen((const char *)r.name, sizeof(r.name)));
}

struct Row {
    std::string name;
    int32_t time;
    int16_t car;
};

std::vector<Row> Rows(const RaceRecord *list)
{
    std::vector<Row> rows;
    for (int k = 0; k < kRecordEntryCount; k++) {
        rows.push_back({Name(list[k]), list[k].time, list[k].car});
    }
    return rows;
}

// Only the first expected.size() rows are compared, so a shorter list checks just a prefix, as the
// course 3 and course 0 checks below do.
void ExpectRows(const RaceRecord *list, const std::vector<Row> &expected, const char *what)
{
    std::vector<Row> rows = Rows(list);
    for (size_t k = 0; k < expected.size(); k++) {
        EXPECT_EQ(rows[k].name, expected[k].name) << what << " entry " << k;
        EXPECT_EQ(rows[k].time, expected[k].time) << what << " entry " << k;
        EXPECT_EQ(rows[k].car, expected[k].car) << what << " entry " << k;
    }
}

// A new time goes below any entries with an equal time: 3000 lands at rank 3, after THREE. The
// last entry drops off. A returned rank of kRecordEntryCount means nothing was inserted and the
// list is unchanged. That happens for a time equal to the last entry, for times of 0, 600000 or
// negative, for car 13 or car -1, and for a null code buffer or list.
TEST(RaceRecords, InsertPlacesATimeBelowEqualOnesAndDropsTheLast)
{
    struct Case {
        const char *what;
        int32_t time;
        int16_t car;
        bool nullList, nullCodes;
        int32_t rank;
        std::vector<Row> after;
    };
    const std::vector<Row> start = {{"ONE", 1000, 0}, {"TWO", 2000, 1}, {"THREE", 3000, 2},
                                    {"FOUR", 4000, 3}, {"FIVE", 5000, 4}};
    const Case cases[] = {
        {"equal to the third", 3000, 5, false, false, 3,
         {{"ONE", 1000, 0}, {"TWO", 2000, 1}, {"THREE", 3000, 2}, {"AAAAAA", 3000, 5}, {"FOUR", 4000, 3}}},
        {"fastest", 1, 12, false, false, 0,
         {{"AAAAAA", 1, 12}, {"ONE", 1000, 0}, {"TWO", 2000, 1}, {"THREE", 3000, 2}, {"FOUR", 4000, 3}}},
        {"just under the last", 4999, 0, false, false, 4,
         {{"ONE", 1000, 0}, {"TWO", 2000, 1}, {"THREE", 3000, 2}, {"FOUR", 4000, 3}, {"AAAAAA", 4999, 0}}},
        {"equal to the last", 5000, 0, false, false, 5, start},
        {"time 0", 0, 0, false, false, 5, start},
        {"time 600,000", 600000, 0, false, false, 5, start},
        {"negative time", -1, 0, false, false, 5, start},
        {"car 13", 100, 13, false, false, 5, start},
        {"car -1 read unsigned", 100, -1, false, false, 5, start},
        {"no code buffer", 100, 0, false, true, 5, start},
        {"no list", 100, 0, true, false, 5, start},
    };
    for (const Case &c : cases) {
        RaceRecord list[kRecordEntryCount];
        // The whole list is first filled with 0x5A and only the names, times and cars are then
        // set. Any reserved or trailing name byte still holding 0x5A therefore shows that the new
        // entry was not cleared.
        memset(list, 0x5A, sizeof(list));
        for (int k = 0; k < kRecordEntryCount; k++) {
            memset(list[k].name, 0, sizeof(list[k].name));
            memcpy(list[k].name, start[(size_t)k].name.data(), start[(size_t)k].name.size());
            list[k].time = start[(size_t)k].time;
            list[k].car = start[(size_t)k].car;
        }
        uint8_t codes[8];
        // The codes are preset to 0xEE, so bytes that are not written stay visible. On an insert
        // exactly six become 11, and on a refusal none change.
        memset(codes, 0xEE, sizeof(codes));
        EXPECT_EQ(InsertRaceRecord(c.nullList ? nullptr : list, c.time, c.car, c.nullCodes ? nullptr : codes), c.rank)
            << c.what;
        ExpectRows(list, c.after, c.what);
        const uint8_t wanted = c.rank < kRecordEntryCount ? 11 : 0xEE;
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(codes[i], wanted) << c.what << " code " << i;
        }
        EXPECT_EQ(codes[6], 0xEE) << c.what << ": only six codes";
        if (c.rank < kRecordEntryCount) {
            const RaceRecord &entry = list[c.rank];
            EXPECT_EQ(entry.name[6], 0);
            EXPECT_EQ(entry.name[7], 0);
            EXPECT_EQ(entry.reserved, 0) << c.what << ": the new entry is cleared first";
        }
    }
}

TEST(RaceRecords, InitRecordTablesFillsEveryTableFromTheDefaults)
{
    // Every table is filled with 0x5A first, so each slot that init fails to write shows up in a
    // check.
    memset(g_RankingRecords, 0x5A, sizeof(g_RankingRecords));
    memset(g_TimeRecords, 0x5A, sizeof(g_TimeRecords));
    memset(g_BestLapTimes, 0x5A, sizeof(g_BestLapTimes));
    memset(g_BestTotalTimes, 0x5A, sizeof(g_BestTotalTimes));
    memset(g_BestSectorTimes, 0x5A, sizeof(g_BestSectorTimes));
    InitRecordTables();

    // Lap entry k: default lap + 2,000 k; race entry k: default total +
    // 10,000 k; names and cars of entry k.
    ExpectRows(g_RankingRecords[1][2],
               {{"ZORVIK", 128765, 0}, {"VEKARA", 130765, 3}, {"ZEVKOR", 132765, 4}, {"RAVZEK", 134765, 7},
                {"KOVRAZ", 136765, 3}},
               "laps, reverse, course 2");
    ExpectRows(g_TimeRecords[1][2],
               {{"ZORVIK", 394765, 0}, {"VEKARA", 404765, 3}, {"ZEVKOR", 414765, 4}, {"RAVZEK", 424765, 7},
                {"KOVRAZ", 434765, 3}},
               "totals, reverse, course 2");
    ExpectRows(g_RankingRecords[0][3], {{"ZORVIK", 35765, 0}, {"VEKARA", 37765, 3}, {"ZEVKOR", 39765, 4}},
               "laps, normal, course 3");
    ExpectRows(g_TimeRecords[0][0], {{"ZORVIK", 310765, 0}}, "totals, normal, course 0");

    struct Best {
        const char *what;
        int32_t got, expected;
    };
    const Best best[] = {
        {"lap [1][2] slot 0", g_BestLapTimes[1][2][0], 128765},
        {"lap [1][2] slot 1", g_BestLapTimes[1][2][1], 128765},
        {"lap [0][1] slot 1", g_BestLapTimes[0][1][1], 146765},
        {"total [0][1] slot 0", g_BestTotalTimes[0][1][0], 448765},
        {"total [1][3] slot 1", g_BestTotalTimes[1][3][1], 220765},
        {"sector [1][0] 0", g_BestSectorTimes[1][0][0], 97765},
        {"sector [0][2] 2", g_BestSectorTimes[0][2][2], 145765},
    };
    for (const Best &b : best) {
        EXPECT_EQ(b.got, b.expected) << b.what;
    }
    // The checks span every direction, course and entry of both tables. The name bytes past the
    // six letters and the reserved field must be zero, and times must rise strictly from entry to
    // entry, with r[-1] being the previous entry of the same row.
    for (int d = 0; d < kRecordDirectionCount; d++) {
        for (int c = 0; c < kRecordCourseCount; c++) {
            for (int k = 0; k < kRecordEntryCount; k++) {
                for (const RaceRecord *r : {&g_RankingRecords[d][c][k], &g_TimeRecords[d][c][k]}) {
                    EXPECT_EQ(r->name[6] | r->name[7], 0) << d << c << k;
                    EXPECT_EQ(r->reserved, 0) << d << c << k;
                    EXPECT_TRUE(k == 0 || r[-1].time < r->time) << "sorted " << d << c << k;
                }
            }
        }
    }
}

TEST(RaceRecords, RepairReplacesOnlyInvalidTimes)
{
    // Init runs first, so the repaired values can be checked against the known defaults.
    InitRecordTables();
    struct Case {
        const char *what;
        int32_t *time;
        int32_t stored;
        int32_t repaired;
    };
    // Times below 1 or above 599999 are invalid, and each is replaced by its default. For example
    // the best lap at [1][0] slot 1 becomes 97765, and the best total at 600000 becomes 220765. A
    // time of 1 and a total of 599999 are kept.
    const Case cases[] = {
        {"best lap below 1", &g_BestLapTimes[1][0][1], -5, 97765},
        {"best lap of 1 is valid", &g_BestLapTimes[1][0][0], 1, 1},
        {"best total above the limit", &g_BestTotalTimes[0][3][0], 600000, 220765},
        {"best total at the limit", &g_BestTotalTimes[0][3][1], 599999, 599999},
        {"sector 0", &g_BestSectorTimes[1][1][2], 0, 135765},
        {"valid sector", &g_BestSectorTimes[1][1][0], 50, 50},
    };
    for (const Case &c : cases) {
        *c.time = c.stored;
    }
    // A lap record of 0 in entry 3 and a slow valid time in entry 0 that now
    // sits out of order; an invalid race time in entry 4 under another name.
    RaceRecord *laps = g_RankingRecords[0][1];
    laps[0].time = 200000;
    laps[3].time = 0;
    memcpy(laps[3].name, "QQQQQQ", 6);
    laps[3].car = 12;
    RaceRecord *totals = g_TimeRecords[1][3];
    totals[4].time = -1;
    memcpy(totals[4].name, "QQQQQQ", 6);
    memcpy(totals[2].name, "MINE!!", 6);

    RepairRecordTimes();

    for (const Case &c : cases) {
        EXPECT_EQ(*c.time, c.repaired) << c.what;
    }
    // Repair works entry by entry and does not re-sort. Entry 0's valid but slow 200000 stays
    // first. Entry 3's 0 is replaced by the default entry 3 in full: time 146765 + 3 × 2000 =
    // 152765, the default name and car 7.
    ExpectRows(laps,
               {{"ZORVIK", 200000, 0}, {"VEKARA", 148765, 3}, {"ZEVKOR", 150765, 4}, {"RAVZEK", 152765, 7},
                {"KOVRAZ", 154765, 3}},
               "laps, normal, course 1");
    // Only entry 4's invalid -1 is replaced, getting the default name, car 3 and 260765. The
    // renamed entry 2 keeps its valid time, so its name stays.
    ExpectRows(totals,
               {{"ZORVIK", 220765, 0}, {"VEKARA", 230765, 3}, {"MINE!!", 240765, 4}, {"RAVZEK", 250765, 7},
                {"KOVRAZ", 260765, 3}},
               "totals, reverse, course 3");
}

// Only a strictly smaller time replaces the current best, so of two 3000s the one at index 1 wins.
// At most six laps are scanned: with a count of 8, the 1000 at index 6 is never seen. Times are
// compared as signed, so -2 wins. A count of zero or less gives -1 for both index and time.
TEST(RaceRecords, FastestLapKeepsTheEarliestOfEqualTimes)
{
    struct Case {
        const char *what;
        std::vector<int32_t> laps;
        int32_t count;
        int32_t index, time;
    };
    const Case cases[] = {
        {"ties", {5000, 3000, 7000, 3000}, 4, 1, 3000},
        {"count 8 scans 6", {9000, 9000, 9000, 9000, 9000, 9000, 1000, 0}, 8, 0, 9000},
        {"last of six", {4000, 2000, 8000, 3000, 9000, 1000}, 6, 5, 1000},
        {"count below the laps", {4000, 2000, 1000}, 2, 1, 2000},
        {"signed times", {3000, -2, 5000}, 3, 1, -2},
        {"count 0", {1000}, 0, -1, -1},
        {"negative count", {1000}, -3, -1, -1},
    };
    for (const Case &c : cases) {
        FastestLap got = FindFastestLap(c.laps.data(), c.count);
        EXPECT_EQ(got.index, c.index) << c.what;
        EXPECT_EQ(got.time, c.time) << c.what;
    }
}

// Milliseconds are printed as minutes, seconds and thousandths. For example 61005 is 1 minute, 1
// second and 5 ms. From 600000 up the text holds at 9'59"999. A negative time prints zeros, unlike
// the dashed text of FormatTimeValue.
TEST(RaceRecords, LapTimeTextIsLimitedToNineFiftyNine)
{
    struct Case {
        int32_t ms;
        const char *text;
    };
    const Case cases[] = {
        {0, "0'00\"000"},       {61005, "1'01\"005"},     {100765, "1'40\"765"},
        {599999, "9'59\"999"}, {600000, "9'59\"999"},   {-5, "0'00\"000"},
    };
    for (const Case &c : cases) {
        char buffer[kLapTimeTextSize];
        // The buffer is filled with 'X' first, so a missing terminator makes the string compare
        // fail.
        memset(buffer, 'X', sizeof(buffer));
        FormatLapTime(buffer, c.ms);
        EXPECT_STREQ(buffer, c.text) << c.ms;
    }
}

TEST(RaceRecords, StartValuesAndLayouts)
{
    // Before the main menu picks a mode.
    EXPECT_EQ(g_CarTable, nullptr);
    EXPECT_EQ(g_RaceProgress, nullptr);
    // Until a mode is picked, course progress points at the grand prix copy.
    EXPECT_EQ(g_CourseProgress, &g_GrandPrixCourseProgress);
    const CourseProgress start = {{0, 0, 0, 255}, 0, 0, 5};
    EXPECT_EQ(memcmp(&g_ExtraGrandPrixCourseProgress, &start, sizeof(start)), 0);
    EXPECT_EQ(g_GrandPrixSave.classReached, -1);
    EXPECT_EQ(g_TimeAttackSave.classReached, 0);
    EXPECT_EQ(g_ClassRecords[0].grade, 0);
    // Class record 0 starts at grade 0 and record 10 at -1.
    EXPECT_EQ(g_ClassRecords[10].grade, -1);

    // The saved copy's field places.
    EXPECT_EQ(offsetof(CourseProgress, overClass), 4u);
    EXPECT_EQ(offsetof(CourseProgress, retriesLeft), 6u);
    EXPECT_EQ(offsetof(RaceRecord, time), 8u);
    EXPECT_EQ(offsetof(RaceRecord, car), 12u);
    EXPECT_EQ(sizeof(CarSlotTable), 104u);
    EXPECT_EQ(offsetof(RaceSession, cars), 16u);

    // New-game cars: only car 3 owned; every stage below the car's variant
    // count (4, 3, 2, 5, 4, 3, 2, 3, 2, 1, 1, 1, 1).
    const int32_t variants[kCarModelCount] = {4, 3, 2, 5, 4, 3, 2, 3, 2, 1, 1, 1, 1};
    const uint8_t tires[kCarModelCount] = {2, 3, 4, 1, 0, 0, 0, 2, 2, 3, 4, 0, 3};
    const uint8_t manual[kCarModelCount] = {0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 1, 1};
    const uint8_t colours[kCarModelCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
    // Every new-game car has its tune-up stage below its own variant count, its body and second
    // colours equal, and ownership set only for car 3.
    for (int32_t car = 0; car < kCarModelCount; car++) {
        const CarSlot &slot = g_SaveDefaults.cars[car];
        EXPECT_EQ(CarModelVariantCount(car), variants[car]) << car;
        EXPECT_LT(slot.tuneUpStage, variants[car]) << car;
        EXPECT_EQ(slot.tireCompound, tires[car]) << car;
        EXPECT_EQ(slot.transmission, manual[car]) << car;
        EXPECT_EQ(slot.bodyColour, colours[car]) << car;
        EXPECT_EQ(slot.secondColour, colours[car]) << car;
        EXPECT_EQ(slot.owned, car == 3 ? 1 : 0) << car;
    }
    // A car index outside 0 to 12 has no variants.
    EXPECT_EQ(CarModelVariantCount(-1), 0);
    EXPECT_EQ(CarModelVariantCount(13), 0);
    // The time attack cars start byte for byte equal to the new-game defaults.
    EXPECT_EQ(memcmp(&g_TimeAttackCars, &g_SaveDefaults, sizeof(CarSlotTable)), 0);
}

} // namespace
