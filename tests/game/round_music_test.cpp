// The race music list and the round's music choice, the round number a
// course makes in its class, and the class wins that open the tenth track.
// Every expected value is worked by hand from the game's rules.
#include "game/race/class_progress.h"
#include "game/race/race_records.h"
#include "game/race/result_headings.h"
#include "game/race/round_screen.h"
#include "game/sound/bgm_order.h"

#include <gtest/gtest.h>

#include <string.h>

#include <initializer_list>

namespace {

// A full bag: position p holds entry kBag[p].
const uint8_t kBag[kBgmTrackMax] = {4, 2, 7, 0, 9, 1, 3, 8, 6, 5};
// Three-track bags.
const uint8_t kShortBag[kBgmTrackMax] = {2, 0, 1};
// The third entry, 7, is not below a count of 3, so a position landing on it must give entry 0
// instead; the positions after the third are zero-filled.
const uint8_t kShortBagHole[kBgmTrackMax] = {2, 0, 7};

// Entries 0 to 8 map to entry + 3 (0 gives 3, 8 gives 11), entry 9 gives 17, and anything outside
// 0..9 falls back to entry 0's track, 3.
TEST(BgmList, CdTrackOfEachEntry)
{
    const struct {
        int32_t entry, track;
    } cases[] = {{0, 3}, {1, 4}, {4, 7}, {8, 11}, {9, 17}, {-1, 3}, {10, 3}, {-2147483647 - 1, 3}};
    for (const auto &c : cases) {
        EXPECT_EQ(BgmCdTrack(c.entry), c.track) << c.entry;
    }
}

TEST(BgmList, WrapsAndClamps)
{
    const struct {
        int32_t index, count, wrapped;
    } wraps[] = {{5, 3, 2}, {-1, 3, 2}, {-3, 3, 0}, {-4, 3, 2}, {9, 10, 9}, {10, 10, 0}, {7, 0, 0}, {7, -2, 0}};
    for (const auto &c : wraps) {
        EXPECT_EQ(WrapBgmTrackIndex(c.index, c.count), c.wrapped) << c.index << " in " << c.count;
    }
    const struct {
        int32_t count, clamped;
    } clamps[] = {{-1, 0}, {0, 0}, {1, 1}, {9, 9}, {10, 10}, {11, 10}};
    for (const auto &c : clamps) {
        EXPECT_EQ(ClampBgmTrackCount(c.count), c.clamped) << c.count;
    }
    // Selections wrap over count + 1 (0 is "random").
    const struct {
        int32_t selection, count, wrapped;
    } selections[] = {{-1, 9, 9}, {11, 10, 0}, {-1, 12, 10}, {10, 9, 0}, {9, 9, 9}, {5, 12, 5}, {11, 12, 0}, {3, -1, 0}};
    for (const auto &c : selections) {
        EXPECT_EQ(WrapRoundBgmSelection(c.selection, c.count), c.wrapped) << c.selection << " of " << c.count;
    }
}

// The position wraps over the clamped count and the bag entry there is returned only if it is
// below the count: with count 5, position 6 wraps to 1 and gives kBag[1] = 2, but -1 wraps to 4
// and kBag[4] = 9 gives 0.
TEST(BgmList, ShuffleTrackAtAPosition)
{
    const struct {
        const char *name;
        const uint8_t *bag;
        int32_t count, position, entry;
    } cases[] = {
        {"first", kBag, 10, 0, 4},
        {"past the end wraps", kBag, 10, 11, 2},
        {"negative from the end", kBag, 10, -1, 5},
        {"far negative", kBag, 10, -11, 5},
        {"a count of 11 is 10", kBag, 11, 10, 4},
        {"short list", kBag, 5, 6, 2},
        {"entry not below the count", kBag, 5, 2, 0},
        {"negative onto an entry not below the count", kBag, 5, -1, 0},
        {"one entry, not below it", kBag, 1, 3, 0},
        {"no tracks", kBag, 0, 1, 0},
        {"no bag", nullptr, 10, 1, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(BgmShuffleTrackAt(c.bag, c.count, c.position), c.entry) << c.name;
    }
}

// Selection 0, after wrapping, draws kBag at the wrapped position and advances it, wrapping at the
// count: position 12 of 10 reads kBag[2] = 7 and moves to 3; any other selection s plays track s -
// 1 and leaves the position untouched, even past the count.
TEST(BgmList, RoundChoiceFixedAndFromTheBag)
{
    const struct {
        const char *name;
        const uint8_t *bag;
        int32_t selection, count, position;
        int32_t track, nextPosition;
    } cases[] = {
        {"bag start", kBag, 0, 10, 0, 4, 1},
        {"bag end wraps, no refill", kBag, 0, 10, 9, 5, 0},
        {"negative position", kBag, 0, 10, -1, 5, 0},
        {"position past the count", kBag, 0, 10, 12, 7, 3},
        {"nine tracks, last position", kBag, 0, 9, 8, 6, 0},
        {"bag entry not below the count", kBag, 0, 5, 2, 0, 3},
        {"selection count + 1 is random", kBag, 11, 10, 6, 3, 7},
        {"ten wraps to random with nine", kBag, 10, 9, 6, 3, 7},
        {"count above 10 is 10", kBag, 11, 12, 6, 3, 7},
        {"fixed track", kBag, 3, 10, 6, 2, 6},
        {"fixed tenth", kBag, 10, 10, 6, 9, 6},
        {"negative selection", kBag, -1, 10, 6, 9, 6},
        {"no tracks", kBag, 0, 0, 4, 0, 0},
        {"fixed with no tracks", kBag, 1, 0, 4, 0, 0},
        {"no bag", nullptr, 0, 9, 4, 0, 0},
        {"short bag, position past it", kShortBag, 0, 3, 5, 1, 0},
        {"short bag, entry 7 not below 3", kShortBagHole, 0, 3, 2, 0, 0},
        {"short bag, fixed", kShortBag, 3, 3, 5, 2, 5},
        {"short bag, no tracks", kShortBag, 0, 0, 5, 0, 0},
    };
    // A null bag or zero count yields track 0 and also resets the position to 0, unlike a fixed
    // choice.
    for (const auto &c : cases) {
        const BgmChoice choice = ChooseRoundBgm(c.selection, c.bag, c.count, c.position);
        EXPECT_EQ(choice.track, c.track) << c.name;
        EXPECT_EQ(choice.position, c.nextPosition) << c.name;
    }
}

TEST(RoundScreen, RoundOfACourseInItsClass)
{
    // One record is reused across cases; only its place array is overwritten each time.
    CourseProgress progress{};
    const struct {
        const char *name;
        uint8_t places[kGrandPrixRoundSlots];
        int32_t classIndex, course, round;
    } cases[] = {
        {"class 0, first run", {0, 0, 0, 255}, 0, 2, 1},
        {"class 0, 255 is no round", {1, 0, 0, 255}, 0, 1, 2},
        {"class 0, course run again", {1, 2, 0, 255}, 0, 0, 2},
        {"class 0, all run, the fourth slot", {1, 2, 3, 255}, 0, 3, 3},
        {"class 1, a place past its three rounds", {0, 1, 1, 2}, 1, 0, 3},
        {"class 2, last round", {2, 0, 3, 1}, 2, 1, 4},
        {"class 2, all run", {2, 1, 3, 1}, 2, 3, 4},
        {"class 5, first", {0, 0, 0, 0}, 5, 0, 1},
        {"class 6", {0, 0, 0, 0}, 6, 0, 0},
        {"class -1", {0, 0, 0, 0}, -1, 0, 0},
        {"course 4", {0, 0, 0, 0}, 2, 4, 0},
        {"course -1", {0, 0, 0, 0}, 2, -1, 0},
        {"three rounds, second course first run", {1, 0, 0, 255}, 0, 1, 2},
        {"three rounds, first course again", {1, 0, 0, 255}, 0, 0, 1},
        {"three rounds, all raced", {1, 3, 2, 255}, 1, 2, 3},
        {"class 6 of a full record", {1, 0, 0, 255}, 6, 1, 0},
        {"course 4 of a full record", {1, 0, 0, 255}, 0, 4, 0},
    };
    // In class 0 with places {1, 0, 0, 255}, course 0, already placed, is round 1 while unplaced
    // course 1 is round 2; a class outside 0..5, a course outside 0..3 or a null record gives 0.
    for (const auto &c : cases) {
        memcpy(progress.place, c.places, sizeof(progress.place));
        EXPECT_EQ(DetermineGrandPrixRound(&progress, c.classIndex, c.course), c.round) << c.name;
    }
    EXPECT_EQ(DetermineGrandPrixRound(nullptr, 0, 0), 0);
}

TEST(RoundScreen, AssetLoadCompleteOnlyIdleWithoutFailure)
{
    // Only 0 for both arguments counts as complete; a nonzero second argument fails even when the
    // first is 0.
    EXPECT_EQ(IsRoundScreenAssetLoadComplete(0, 0), 1);
    EXPECT_EQ(IsRoundScreenAssetLoadComplete(3, 0), 0);
    EXPECT_EQ(IsRoundScreenAssetLoadComplete(0, 1), 0);
    EXPECT_EQ(IsRoundScreenAssetLoadComplete(2, 1), 0);
}

// The screen's small rules, worked by hand from their definitions.
TEST(RoundScreen, TimerFadeAndMirrorRules)
{
    const struct {
        int32_t t, next;
    } timers[] = {{0, 1}, {120, 121}, {9999, 10000}, {10000, 10000}, {-5, 0}};
    for (const auto &c : timers) {
        EXPECT_EQ(NextRoundScreenTimer(c.t), c.next) << c.t;
    }
    const struct {
        int32_t t, start, level;
    } fades[] = {{4, 15, 1}, {40, 15, 127}, {3, 15, 0}, {0, 15, 0}, {70, 256, 24}, {96, 256, 127}, {10000, 15, 127}};
    for (const auto &c : fades) {
        EXPECT_EQ(RoundScreenFadeFromTimer(c.t, c.start), c.level) << c.t << " from " << c.start;
    }
    const struct {
        int32_t level, clamped;
    } clamps[] = {{-1, 0}, {0, 0}, {64, 64}, {127, 127}, {128, 127}};
    for (const auto &c : clamps) {
        EXPECT_EQ(ClampRoundScreenFade(c.level), c.clamped) << c.level;
    }
    const struct {
        uint16_t held;
        int32_t mirror;
    } mirrors[] = {{0x080C, 1}, {0xFFFF, 1}, {0x0808, 0}, {0x0804, 0}, {0x000C, 0}, {0, 0}};
    for (const auto &c : mirrors) {
        EXPECT_EQ(IsRoundMirrorMode(c.held), c.mirror) << std::hex << c.held;
    }
}

TEST(RoundScreen, TableIndicesAndHeadingRules)
{
    const struct {
        int32_t direction, classIndex, grandPrix, valid;
    } tables[] = {{0, 0, 1, 1}, {1, 5, 1, 1}, {1, 6, 1, 0}, {0, -1, 1, 0}, {2, 0, 1, 0},
                  {-1, 0, 0, 0}, {1, 9, 0, 1}, {0, -3, 0, 1}};
    for (const auto &c : tables) {
        EXPECT_EQ(RoundScreenTableIndicesValid(c.direction, c.classIndex, c.grandPrix), c.valid)
            << c.direction << " " << c.classIndex << " " << c.grandPrix;
    }
    const struct {
        int32_t direction, classIndex, name, shown;
    } names[] = {{0, 5, 5, 6}, {1, 4, 10, 5}, {1, 5, -1, 0}, {2, 0, -1, 0},
                 {0, 0, 0, 1}, {1, 0, 6, 1},  {0, 6, -1, 0}, {0, -1, -1, 0}};
    for (const auto &c : names) {
        EXPECT_EQ(GrandPrixNameIndex(c.direction, c.classIndex), c.name) << c.direction << " " << c.classIndex;
        EXPECT_EQ(GrandPrixClassDisplayNumber(c.direction, c.classIndex), c.shown)
            << c.direction << " " << c.classIndex;
    }
    EXPECT_EQ(ResultCourseNameY(1), 60);
    EXPECT_EQ(ResultCourseNameY(0), 57);
    const struct {
        int32_t place, valid;
    } places[] = {{0, 0}, {1, 1}, {3, 1}, {4, 0}, {-1, 0}};
    for (const auto &c : places) {
        EXPECT_EQ(IsValidRaceResultPlace(c.place), c.valid) << c.place;
    }
}

// Records of grades 1 in the given places, the rest graded 2, locked or
// ungraded in turn.
void FillClassRecords(ClassRecord *records, size_t count, std::initializer_list<size_t> wins)
{
    // Grade 3 joins the cycle as one more non-win, so a record at index 7 with grade 3 must not be
    // counted.
    static const int16_t kOthers[] = {2, -1, 0, 3};
    for (size_t i = 0; i < count; i++) {
        records[i] = ClassRecord{kOthers[i % 4], 0};
    }
    for (size_t i : wins) {
        records[i].grade = 1;
    }
}

TEST(ClassWins, CountedOverTheFirstElevenRecords)
{
    ClassRecord records[kClassRecordCount + 1];
    // The extra twelfth record, index 11, is a win that must stay uncounted even when n is 12.
    FillClassRecords(records, kClassRecordCount + 1, {0, 3, 6, 10, 11});
    const struct {
        const ClassRecord *records;
        int32_t n, wins;
    } cases[] = {{records, 11, 4}, {records, 12, 4}, {records, 7, 3}, {records, 1, 1},
                 {records, 0, 0},  {records, -3, 0}, {nullptr, 11, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(CountClassWins(c.records, c.n), c.wins) << c.n;
    }
    const struct {
        int32_t wins, count;
    } counts[] = {{0, 9}, {4, 9}, {5, 10}, {11, 10}};
    // Fewer than five wins unlock nine tracks; five or more unlock ten.
    for (const auto &c : counts) {
        EXPECT_EQ(BgmTrackCountForClassWins(c.wins), c.count) << c.wins;
    }
}

TEST(ClassWins, RefreshSetsTheTrackCount)
{
    ClassRecord saved[kClassRecordCount];
    // The global records and track count are saved here and restored at the end, because the test
    // overwrites state other tests read.
    memcpy(saved, g_ClassRecords, sizeof(saved));
    const int32_t savedCount = g_BgmTrackCount;
    FillClassRecords(g_ClassRecords, kClassRecordCount, {1, 2, 5, 9});
    g_BgmTrackCount = 3;
    // The preset count of 3 is replaced outright: wins at 1, 2, 5 and 9 make four, giving 9.
    RefreshClassWinState();
    EXPECT_EQ(g_BgmTrackCount, 9) << "four wins";
    // A win at index 10, the last counted record, makes five and raises the count to 10.
    g_ClassRecords[10].grade = 1;
    RefreshClassWinState();
    EXPECT_EQ(g_BgmTrackCount, 10) << "five wins";
    memcpy(g_ClassRecords, saved, sizeof(saved));
    g_BgmTrackCount = savedCount;
}

} // namespace
