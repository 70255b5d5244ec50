// Class progression and custom race selection: the rules worked by hand from
// the class rule table, the prize tables and the named body cars; the
// commit of finished rounds as sequences from the new-game defaults; the
// custom race's selection turned into the race globals.
#include "game/car/car_state.h"
#include "game/car/car_tables.h"
#include "game/race/class_progress.h"
#include "game/race/custom_race.h"
#include "game/race/prize_money.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/save/save_data.h"
#include "game/sound/bgm_order.h"
#include "tests/game/progress_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a course record from the four round places a..d; the remaining fields are fixed at 0, 0
// and 5 for every record here. A 255 in a slot counts as finished: sweep3 is complete with 4
// rounds.
CourseProgress Places(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return CourseProgress{{a, b, c, d}, 0, 0, 5};
}

TEST(ClassRules, GradeCompletionAndBestValues)
{
    // These records feed the cases below. In gap, the second round has place 0, which counts as
    // unfinished.
    const CourseProgress sweep3 = Places(1, 1, 1, 255), mixed = Places(1, 1, 3, 255),
                         seconds = Places(2, 2, 2, 255), sweep4 = Places(1, 1, 1, 1), gap = Places(1, 0, 1, 255);
    // Every call runs while the array is built, so the loop below only compares the stored
    // results.
    const struct {
        const char *what;
        int32_t got, expected;
    } cases[] = {
        {"grade 1,1,1,-", ComputeClassGradeForPlaces(&sweep3, 0), 1},
        {"grade 1,1,3,-", ComputeClassGradeForPlaces(&mixed, 0), 3},
        {"grade 2,2,2,-", ComputeClassGradeForPlaces(&seconds, 0), 0},
        {"grade 1,1,1,1", ComputeClassGradeForPlaces(&sweep4, 0), 1},
        {"grade over-class", ComputeClassGradeForPlaces(&sweep4, 1), 0},
        {"grade no record", ComputeClassGradeForPlaces(nullptr, 0), 0},
        {"complete 3 rounds", GrandPrixClassIsComplete(&sweep3, 3), 1},
        {"complete 255 counts", GrandPrixClassIsComplete(&sweep3, 4), 1},
        {"a round unfinished", GrandPrixClassIsComplete(&gap, 3), 0},
        {"only the first round", GrandPrixClassIsComplete(&gap, 1), 1},
        {"rounds 0", GrandPrixClassIsComplete(&sweep4, 0), 0},
        {"rounds 5", GrandPrixClassIsComplete(&sweep4, 5), 0},
        {"complete no record", GrandPrixClassIsComplete(nullptr, 3), 0},
        {"place (0, 2)", BestRacePlace(0, 2), 2},
        {"place (1, 2)", BestRacePlace(1, 2), 1},
        {"place (2, 4)", BestRacePlace(2, 4), 2},
        {"place (3, 0)", BestRacePlace(3, 0), 3},
        {"place (3, 1)", BestRacePlace(3, 1), 1},
        {"grade (2, 3)", BestClassGrade(2, 3), 2},
        {"grade (3, 1)", BestClassGrade(3, 1), 1},
        {"grade (-1, 1)", BestClassGrade(-1, 1), -1},
        {"grade (0, 0)", BestClassGrade(0, 0), 0},
        {"grade (0, 2)", BestClassGrade(0, 2), 2},
        {"clears (98, 1)", UpdatedClassClearCount(98, 1), 99},
        {"clears (99, 1)", UpdatedClassClearCount(99, 1), 99},
        {"clears (5, 2)", UpdatedClassClearCount(5, 2), 5},
        {"clears (-1, 1)", UpdatedClassClearCount(-1, 1), -1},
    };
    for (const auto &c : cases) {
        // Every case shares this one check, so the streamed name identifies which case failed.
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
}

TEST(PrizeRules, PrizesBonusesStepsAndCredit)
{
    // The middle entry is negative, so a table entry below zero pays nothing.
    const int32_t withNegative[3] = {400, -160, 80};
    const struct {
        const char *what;
        int32_t got, expected;
    } cases[] = {
        {"wins", CountClassWins(nullptr, 11), 0},
        {"first place", PrizeForRacePosition(withNegative, 3, 1), 400},
        {"negative entry", PrizeForRacePosition(withNegative, 3, 2), 0},
        {"third place", PrizeForRacePosition(withNegative, 3, 3), 80},
        {"fourth place", PrizeForRacePosition(withNegative, 3, 4), 0},
        {"place 0", PrizeForRacePosition(withNegative, 3, 0), 0},
        {"no table", PrizeForRacePosition(nullptr, 3, 1), 0},
        {"course 3 class 0", PrizeForRacePosition(g_PrizeMoneyState[3][0], 3, 1), 0},
        {"course 1 class 5", PrizeForRacePosition(g_PrizeMoneyState[1][5], 3, 2), 937500},
        {"bonus class 0", PromotionBonusForClass(g_PromotionBonusTable, 5, 0, 1), 500},
        {"bonus class 4", PromotionBonusForClass(g_PromotionBonusTable, 5, 4, 1), 500000},
        {"bonus index 5", PromotionBonusForClass(g_PromotionBonusTable, 5, 5, 1), 0},
        {"bonus index -1", PromotionBonusForClass(g_PromotionBonusTable, 5, -1, 1), 0},
        {"not promoted", PromotionBonusForClass(g_PromotionBonusTable, 5, 2, 0), 0},
        {"step (79, 80)", PrizeCountStep(79, 80), 1},
        {"step (80, 80)", PrizeCountStep(80, 80), 1},
        {"step (500, 250)", PrizeCountStep(500, 250), 2},
        {"step (-5, 0)", PrizeCountStep(-5, 0), 1},
        {"step (12500, 80)", PrizeCountStep(12500, 80), 156},
        {"credit to the limit", CreditPrizeMoney(999999900, 400), 999999999},
        {"credit a negative purse", CreditPrizeMoney(-7, 10), 10},
        {"credit nothing", CreditPrizeMoney(1000, -50), 1000},
        {"credit over the limit", CreditPrizeMoney(2000000000, 1), 999999999},
        {"credit the largest", CreditPrizeMoney(999999998, 2147483647), 999999999},
        {"clamp", ClampPrizeMoney(-1), 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
}

// Every test here starts from the new-game defaults in the grand prix, its
// first class begun, and leaves the defaults behind.
class ClassProgressTest : public ::testing::Test {
protected:
    // Selection 0, direction 0, class 0: the first grand prix class of a new game.
    void SetUp() override { zvtest::BeginGrandPrixClass(0, 0, 0); }
    void TearDown() override
    {
        // Restoring progress and the session here keeps one test's commits from leaking into the
        // next.
        zvtest::ResetGrandPrixProgress();
        g_RaceSession = RaceSession{};
    }

    // Moves every class global to classIndex and clears its course places, so rounds from the
    // previous class do not count toward this one.
    void EnterClass(int32_t classIndex)
    {
        g_GrandPrixClass = classIndex;
        g_RaceProgress->classIndex = classIndex;
        g_RaceProgress->classReached = classIndex;
        ResetCourseProgressState(g_CourseProgress, classIndex);
    }
    void Race(int32_t course, int32_t position, int32_t car)
    {
        // The series sits above the two course bits. For example, course 2 in series 1 gives 2 | 4
        // = 6.
        g_CourseIndex = course | (g_GrandPrixSeries << 2);
        g_PlayerCar.racePosition = (int16_t)position;
        g_PlayerCarIndex = car;
        CommitClassProgress();
    }
};

// One row a round: where it was raced and how, then what the commit left.
// Cars by unlock class at stage 0: car 3 class 0, car 0 class 1, car 10
// class 5.
TEST_F(ClassProgressTest, RoundsCommitPlacesGradesAndUnlocks)
{
    // Expected results follow the inputs. The place is read back for the raced course, and -1 for
    // nextGrade means the opened class stays locked.
    struct Row {
        const char *what;
        int fresh; // start from the defaults with this selection, direction and class
        int16_t selection, direction;
        int32_t classIndex, course, position, car;
        int32_t place, completed, promoted, result, cleared, extra;
        int32_t grade, clears, nextGrade; // of the class's record and the one it opens
        int32_t tracks;
    };
    // Rows run in order, and a row with fresh 0 continues from the previous row's state. A fourth
    // place records place 0. The best place and best grade survive worse retries, and each further
    // grade-1 finish adds a clear: the worse retry leaves grade 1 with clears 2. An all-second
    // class completes without promotion, and one round in a class-1 car holds the class result at
    // 0.
    const Row rows[] = {
        {"sweep: first round", 1, 0, 0, 0, 0, 1, 3, 1, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"sweep: second", 0, 0, 0, 0, 1, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"sweep: second again, better", 0, 0, 0, 0, 1, 1, 3, 1, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"sweep: third off the podium", 0, 0, 0, 0, 2, 4, 3, 0, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"sweep: third won", 0, 0, 0, 0, 2, 1, 3, 1, 1, 1, 1, 0, 0, 1, 1, 0, 9},
        {"1, 1, 3: first", 1, 0, 0, 0, 0, 1, 3, 1, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"1, 1, 3: second", 0, 0, 0, 0, 1, 1, 3, 1, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"1, 1, 3: third", 0, 0, 0, 0, 2, 3, 3, 3, 1, 1, 3, 0, 0, 3, 0, 0, 9},
        {"1, 1, 3: third retried and won", 0, 0, 0, 0, 2, 1, 3, 1, 1, 1, 1, 0, 0, 1, 1, 0, 9},
        {"1, 1, 3: a worse retry keeps grade 1", 0, 0, 0, 0, 2, 2, 3, 1, 1, 1, 1, 0, 0, 1, 2, 0, 9},
        {"2, 2, 2: first", 1, 0, 0, 0, 0, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"2, 2, 2: second", 0, 0, 0, 0, 1, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"2, 2, 2: third", 0, 0, 0, 0, 2, 2, 3, 2, 1, 1, 0, 0, 0, 0, 0, 0, 9},
        {"over-class: a class-1 car", 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"over-class: second", 0, 0, 0, 0, 1, 1, 3, 1, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"over-class: third", 0, 0, 0, 0, 2, 1, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 9},
        {"sixth class in reverse", 1, 1, 1, 5, 0, 1, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9},
        {"final class: first", 1, 0, 0, 4, 0, 1, 9, 1, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"final class: second", 0, 0, 0, 4, 1, 1, 9, 1, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"final class: third", 0, 0, 0, 4, 2, 1, 9, 1, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"final class: fourth", 0, 0, 0, 4, 3, 1, 9, 1, 1, 0, 1, 1, 1, 1, 1, 0, 9},
        {"extra sixth class: first", 1, 1, 0, 5, 3, 2, 10, 2, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"extra sixth class: second", 0, 1, 0, 5, 0, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"extra sixth class: third", 0, 1, 0, 5, 1, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0, -1, 9},
        {"extra sixth class: fourth", 0, 1, 0, 5, 2, 1, 10, 1, 1, 0, 2, 1, 1, 2, 0, -1, 9},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Only rows marked fresh restart from the defaults with their own selection, direction and
        // class.
        if (r.fresh) {
            zvtest::BeginGrandPrixClass(r.selection, r.direction, r.classIndex);
        }
        Race(r.course, r.position, r.car);
        EXPECT_EQ(g_CourseProgress->place[r.course], r.place);
        EXPECT_EQ(g_ClassCompleted, r.completed);
        EXPECT_EQ(g_ClassPromoted, r.promoted);
        EXPECT_EQ(g_ClassResultPlace, r.result);
        EXPECT_EQ(g_SeriesCleared, r.cleared);
        EXPECT_EQ(g_ExtraGrandPrixUnlocked, r.extra);
        EXPECT_EQ(g_BgmTrackCount, r.tracks);
        // Some direction and class pairs have no record, so for those rows only the globals above
        // are checked.
        const int32_t record = GrandPrixClassRecordIndex(r.direction, r.classIndex);
        if (record < 0) {
            continue;
        }
        EXPECT_EQ(g_ClassRecords[record].grade, r.grade);
        EXPECT_EQ(g_ClassRecords[record].clears, r.clears);
        // The opened class is checked only when a following record exists.
        const int32_t next = NextUnlockedClassRecord(record);
        if (next >= 0) {
            EXPECT_EQ(g_ClassRecords[next].grade, r.nextGrade);
        }
    }
}

// Grade 1 in classes 0..4 of the grand prix: the fifth opens the tenth
// track.
TEST_F(ClassProgressTest, FivePerfectClassesGiveTenTracks)
{
    // Car 3 unlocks at class 0, so winning every round with it earns grade 1 in each of classes
    // 0..4.
    for (int32_t classIndex = 0; classIndex <= 4; classIndex++) {
        SCOPED_TRACE(classIndex);
        EnterClass(classIndex);
        for (int32_t course = 0; course < GrandPrixCourseCount(classIndex); course++) {
            Race(course, 1, 3);
        }
        EXPECT_EQ(g_ClassResultPlace, 1);
        EXPECT_EQ(g_ClassRecords[classIndex].grade, 1);
        // The music track count rises from 9 to 10 only when the fifth class is finished.
        EXPECT_EQ(g_BgmTrackCount, classIndex < 4 ? 9 : 10);
    }
    EXPECT_EQ(g_SeriesCleared, 1);
    EXPECT_EQ(g_ClassRecords[6].grade, 0) << "the extra grand prix opens";
}

TEST_F(ClassProgressTest, CustomRaceSelectionSetsTheRaceGlobals)
{
    struct Row {
        const char *what;
        int32_t classIndex, courseValue, selection;
        int32_t sessionClass, sessionValue, sessionSelection;
        int32_t courseIndex, series, car;
    };
    // In these rows, a class is clamped to 0..5 and a negative selection becomes 0. The selection
    // is also capped per class: 20 becomes 16 in class 5 and 30 becomes 23 in class 4. A course
    // not open in the class falls back to the first course of its direction, so 3 becomes 0 in
    // class 0 and 7 becomes 4 in class 1. Custom values 41 and 70 map to course indexes 9 and 38
    // in series 1, while 72 maps to 8 in series 0.
    const Row rows[] = {
        {"class 1 course 3 reversed", 1, 7, 3, 1, 4, 3, 4, 1, 3},
        {"class 0 course 3", 0, 3, 2, 0, 0, 2, 0, 0, 2},
        {"class 3 keeps course 3", 3, 3, 15, 3, 3, 15, 3, 0, 2},
        {"class 5 keeps course 3", 5, 3, 15, 5, 3, 15, 3, 0, 10},
        {"class 5 limits the list", 5, 0, 20, 5, 0, 16, 0, 0, 3},
        {"class 2 course 1 named body", 2, 1, 14, 2, 1, 14, 1, 0, 5},
        {"an unnamed body", 4, 2, 17, 4, 2, 17, 2, 0, 3},
        {"class 4 limits the list", 4, 6, 30, 4, 6, 23, 6, 1, 3},
        {"custom slot 1 reversed", 1, 8 + 33, 14, 1, 41, 14, 9, 1, 4},
        {"custom slot 30 reversed", 0, 70, 1, 0, 70, 1, 38, 1, 1},
        {"custom value wraps to slot 0", 0, 72, 1, 0, 72, 1, 8, 0, 1},
        {"class 9 as 5", 9, 2, 14, 5, 2, 14, 2, 0, 11},
        {"class -3 as 0", -3, 1, -4, 0, 1, 0, 1, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        g_RaceSession.kind = kRaceKindCustom;
        g_RaceSession.classIndex = r.classIndex;
        g_RaceSession.courseValue = r.courseValue;
        g_RaceSession.carSelection = r.selection;
        ApplyCustomRaceSelection();
        EXPECT_EQ(g_RaceSession.classIndex, r.sessionClass);
        EXPECT_EQ(g_RaceSession.courseValue, r.sessionValue);
        EXPECT_EQ(g_RaceSession.carSelection, r.sessionSelection);
        EXPECT_EQ(g_CourseIndex, r.courseIndex);
        EXPECT_EQ(g_GrandPrixSeries, r.series);
        EXPECT_EQ(g_GrandPrixClass, r.sessionClass);
        EXPECT_EQ(g_PlayerCarIndex, r.car);
        // Every row checks that the race reads its car table from the session.
        EXPECT_EQ(g_CarTable, &g_RaceSession.cars);
    }
}

// The class less each car's unlock class, within its stages (variant counts
// 4 3 2 5 4 3 2 3 2 1 1 1 1; unlock classes 1 2 3 0 1 2 3 2 3 4 5 5 5).
TEST_F(ClassProgressTest, CustomRaceStagesFollowTheClass)
{
    // Each stage is the class minus the car's unlock class, limited to 0..variants-1. In class 5,
    // car 0 gives 5 - 1 = 4, capped to 3 by its 4 variants. Car 3 gives 5 - 0 = 5, capped to 4. In
    // class 2, car 0 gives 2 - 1 = 1.
    const struct {
        int32_t classIndex;
        uint8_t stages[kCarModelCount];
    } cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, {1, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {5, {3, 2, 1, 4, 3, 2, 1, 2, 1, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.classIndex);
        g_RaceSession.kind = kRaceKindCustom;
        g_RaceSession.classIndex = c.classIndex;
        g_RaceSession.courseValue = 0;
        for (CarSlot &slot : g_RaceSession.cars.cars) {
            // Every stage starts at 9, so a stage the call left untouched would fail the check.
            slot.tuneUpStage = 9;
        }
        ApplyCustomRaceSelection();
        for (int32_t car = 0; car < kCarModelCount; car++) {
            EXPECT_EQ(g_RaceSession.cars.cars[car].tuneUpStage, c.stages[car]) << "car " << car;
        }
    }
}

TEST_F(ClassProgressTest, CustomRaceCarListAndRivalBodies)
{
    g_RaceSession.kind = kRaceKindCustom;
    g_RaceSession.classIndex = 1;
    g_RaceSession.courseValue = 3; // class 1, course 3: 3, 5, 1
    const struct {
        int32_t selection, preview, rivalModel;
    } cases[] = {{11, 11, -1}, {12, 12, -1}, {13, 3, 0}, {14, 5, 1}, {15, 1, 2}, {16, 3, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selection);
        EXPECT_EQ(CustomRacePreviewCar(c.selection), c.preview);
        EXPECT_EQ(CustomRaceRivalModelForSelection(c.selection), c.rivalModel);
        g_RaceSession.carSelection = c.selection;
        EXPECT_EQ(CustomRaceUsesRivalModel(), c.selection > 12 ? 1 : 0);
        EXPECT_EQ(CustomRaceRivalModel(), c.rivalModel);
    }
    // Outside a custom race, no selection uses a rival model.
    g_RaceSession.kind = kRaceKindProgress;
    EXPECT_EQ(CustomRaceUsesRivalModel(), 0);
    EXPECT_EQ(CustomRaceRivalModel(), -1);
    g_RaceSession.classIndex = 7;
    EXPECT_EQ(CustomRacePreviewCar(14), 3) << "a class outside 0..5";
    // These counts match the selection caps above: class 5 allows up to 16 = 17 - 1, and class 4
    // up to 23 = 24 - 1.
    EXPECT_EQ(CustomRaceModelCount(5), 17);
    EXPECT_EQ(CustomRaceModelCount(0), 24);
    EXPECT_EQ(CustomRaceModelCount(4), 24);
}

} // namespace
