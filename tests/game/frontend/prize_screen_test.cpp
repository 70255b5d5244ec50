// The prize screen and the closing still through real main-loop passes:
// the round committed as the race does, then scene 18 entered as the replay
// will, with a pad script. What each pass counted into the money, the cues
// it played and where the screen went are read from the globals; the
// amounts, steps and timings are worked by hand from the prize tables.
#include "data/asset_loader.h"
#include "data/disc_stream_table.h"
#include "game/car/car_state.h"
#include "game/car/car_tables.h"
#include "game/menu/pad_state.h"
#include "game/movie/fmv_state.h"
#include "game/race/class_progress.h"
#include "game/race/prize_screen.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/save/save_data.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_state.h"
#include "tests/game/frontend/frontend_harness.h"
#include "tests/game/progress_fixture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include <vector>

namespace {

using zvtest::DecodedPrim;
using zvtest::FrontendHarness;
using zvtest::PrimKind;

class PrizeScreenTest : public ::testing::Test {
protected:
    void SetUp() override { m_harness.Start(zvtest::FrontendDisc().cuePath); }
    void TearDown() override { zvtest::ResetGrandPrixProgress(); }

    // A grand-prix round of the class on the course finished in position,
    // committed as the race does, with the class's other rounds already
    // at the given places.
    void FinishRound(int32_t classIndex, int32_t course, int32_t position, uint8_t otherPlaces, int32_t money)
    {
        FinishRoundOf(0, 0, classIndex, classIndex, course, position, otherPlaces, money);
    }
    // The same in the series selection and direction, with the class reached
    // before the round.
    void FinishRoundOf(int16_t selection, int16_t direction, int32_t classIndex, int32_t reached, int32_t course,
                       int32_t position, uint8_t otherPlaces, int32_t money)
    {
        zvtest::BeginGrandPrixClass(selection, direction, classIndex);
        g_RaceProgress->classReached = reached;
        g_MaxClassReached[selection != 0] = reached;
        g_RaceProgress->course = course;
        g_RaceProgress->moneyOrDirection = money;
        for (int32_t round = 0; round < GrandPrixCourseCount(classIndex); round++) {
            g_CourseProgress->place[round] = otherPlaces;
        }
        g_CourseProgress->place[course] = 0;
        g_CourseIndex = course;
        g_PlayerCarIndex = 3;
        g_PlayerCar.racePosition = (int16_t)position;
        CommitClassProgress();
        g_SceneId = 18;
        m_harness.Pass(0);
        ASSERT_EQ(g_SceneId, 19);
    }

    int32_t State() const { return PrizeScreenCurrent()->state; }
    int32_t Money() const { return g_RaceProgress->moneyOrDirection; }

    // One pass; the cues it played.
    std::vector<int32_t> Pass(uint16_t buttons)
    {
        const int32_t before = g_SoundCueLog.count;
        m_harness.Pass(buttons);
        std::vector<int32_t> cues;
        for (int32_t n = before; n < g_SoundCueLog.count; n++) {
            cues.push_back(g_SoundCueLog.cues[n % kSoundCueLogSize]);
        }
        return cues;
    }
    // Passes with the buttons held until the screen reaches the state.
    int32_t PassUntilState(int32_t state, uint16_t buttons, int32_t limit)
    {
        int32_t passes = 0;
        while (State() != state && passes < limit && g_SceneId == 19) {
            Pass(buttons);
            passes++;
        }
        EXPECT_EQ(State(), state);
        return passes;
    }
    // Confirms wherever the screen waits for one, until it reaches the
    // state; counting runs with no button held.
    void ConfirmThrough(int32_t state)
    {
        for (int32_t guard = 0; State() != state && g_SceneId == 19 && guard < 3000; guard++) {
            const bool waits = State() == 1 || State() == 5;
            Pass(waits && guard % 2 == 0 ? kPadCross : 0);
        }
        ASSERT_EQ(State(), state);
    }
    // The fanfare over, a confirm ends the screen.
    void FinishScreen()
    {
        m_harness.RunUntil([] { return g_ClassFanfareTimer == 0; }, 300);
        Press();
        ASSERT_EQ(State(), 8);
    }
    // A new press, seen by the pass after the one that holds it.
    void Press()
    {
        Pass(0);
        Pass(kPadCross);
        Pass(0);
    }

    // Rows of the prize panel's font glyphs (colour table 30738) that start
    // at x: the labels at 16, the amounts at 18. The grand-prix heading
    // above the panel draws its own label in that colour at (16, 80).
    std::vector<int32_t> PanelRows(int32_t x) const
    {
        std::vector<int32_t> ys;
        for (const DecodedPrim &prim : m_harness.lastFrame()) {
            if (prim.kind == PrimKind::Sprite && prim.clut == 30738 && prim.x == x && prim.y > 80) {
                ys.push_back(prim.y);
            }
        }
        std::sort(ys.begin(), ys.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
        return ys;
    }

    // What counting in the state did: passes that moved money, the amount
    // per pass, and passes waited before the first.
    struct Counted {
        int32_t waited = 0, passes = 0, total = 0;
        std::vector<int32_t> amounts, cues;
    };
    Counted CountWhile(int32_t state, uint16_t buttons)
    {
        Counted counted;
        for (int32_t guard = 0; State() == state && guard < 2000; guard++) {
            const int32_t before = Money();
            const std::vector<int32_t> cues = Pass(buttons);
            if (Money() == before && counted.passes == 0) {
                counted.waited++;
                continue;
            }
            counted.passes++;
            counted.total += Money() - before;
            counted.amounts.push_back(Money() - before);
            counted.cues.insert(counted.cues.end(), cues.begin(), cues.end());
        }
        return counted;
    }

    FrontendHarness m_harness;
};

// Class 0, course 0, first place, class won and promoted: the time panel
// fades in (32 passes), a confirm sends it away; 400 counts at one a pass
// after 121 passes, then 500 at two a pass while the fanfare plays; the
// fade-out leads to the class movie of class 0 with class 1 set up.
TEST_F(PrizeScreenTest, FirstPlaceCountsPrizeAndBonusIntoTheNextClass)
{
    FinishRound(0, 0, 1, 1, 0);
    ASSERT_EQ(g_ClassCompleted, 1);
    ASSERT_EQ(g_ClassPromoted, 1);
    ASSERT_EQ(g_ClassResultPlace, 1);
    EXPECT_EQ(PassUntilState(1, 0, 100), 32);
    Press();
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(PassUntilState(4, 0, 100), 17 + 17);
    EXPECT_EQ(PanelRows(16), (std::vector<int32_t>{128, 160, 192})) << "prize, money and bonus labels";
    EXPECT_EQ(PanelRows(18), (std::vector<int32_t>{140, 172, 204}));
    const Counted prize = CountWhile(4, 0);
    EXPECT_EQ(prize.waited, 121);
    EXPECT_EQ(prize.passes, 400);
    EXPECT_EQ(prize.total, 400);
    EXPECT_EQ(prize.amounts.front(), 1);
    EXPECT_EQ(prize.cues, std::vector<int32_t>(400, 15));
    EXPECT_EQ(State(), 5);
    EXPECT_EQ(Pass(0), std::vector<int32_t>{17});
    EXPECT_EQ(g_ClassFanfareTimer, 210) << "the fanfare waits for the bonus";

    Press();
    ASSERT_EQ(State(), 6);
    Counted bonus;
    int32_t fanfareCuePass = -1;
    for (int32_t pass = 1; State() == 6 && pass < 400; pass++) {
        const int32_t before = Money();
        const std::vector<int32_t> cues = Pass(0);
        bonus.passes++;
        bonus.amounts.push_back(Money() - before);
        for (int32_t cue : cues) {
            fanfareCuePass = cue == 66 ? pass : fanfareCuePass;
        }
    }
    EXPECT_EQ(bonus.passes, 250);
    EXPECT_EQ(bonus.amounts, std::vector<int32_t>(250, 2));
    EXPECT_EQ(fanfareCuePass, 30) << "cue 66 on the fanfare's 30th frame";
    EXPECT_EQ(Money(), 900);
    EXPECT_EQ(State(), 7);
    EXPECT_EQ(g_ClassFanfareTimer, 0);

    const int32_t requestBefore = g_AssetRequestType;
    Press();
    EXPECT_EQ(State(), 8);
    EXPECT_EQ(g_AssetRequestType, requestBefore) << "a completed class asks for no menu assets";
    EXPECT_EQ(m_harness.RunUntil([] { return g_SceneId != 19; }, 300), 128);
    EXPECT_EQ(g_SceneId, kSceneFmv);
    EXPECT_EQ(g_Fmv.returnScene, 7);
    EXPECT_EQ(g_StreamLoc, &g_StreamCdEntries[1]) << "class 0's movie";
    EXPECT_EQ(g_GrandPrixClass, 1);
    EXPECT_EQ(g_GrandPrixSave.classIndex, 1);
    EXPECT_EQ(g_GrandPrixSave.course, 0);
    EXPECT_EQ(g_GrandPrixSave.classReached, 1);
    EXPECT_EQ(g_MaxClassReached[0], 1);
    const uint8_t places[4] = {0, 0, 0, 255};
    EXPECT_EQ(memcmp(g_GrandPrixCourseProgress.place, places, 4), 0);
    EXPECT_EQ(g_ClassRecords[1].grade, 0);
    EXPECT_EQ(m_harness.errors().find("scene-unhandled"), std::string::npos);
}

// A held confirm counts four times as fast: 400 in 100 passes, 500 in 63
// (62 of 8, then 4), with cue 16.
TEST_F(PrizeScreenTest, HeldConfirmCountsFourTimesAsFast)
{
    FinishRound(0, 0, 1, 1, 0);
    PassUntilState(1, 0, 100);
    Press();
    PassUntilState(4, kPadCross, 100);
    const Counted prize = CountWhile(4, kPadCross);
    EXPECT_EQ(prize.waited, 121);
    EXPECT_EQ(prize.passes, 100);
    EXPECT_EQ(prize.cues, std::vector<int32_t>(100, 16));
    ASSERT_EQ(State(), 5);
    Pass(0);
    Pass(kPadCross);
    Pass(kPadCross);
    ASSERT_EQ(State(), 6);
    const Counted bonus = CountWhile(6, kPadCross);
    EXPECT_EQ(bonus.passes, 63);
    EXPECT_EQ(bonus.amounts.back(), 4);
    EXPECT_EQ(Money(), 900);
}

// Money at the limit stays there; a round without a prize (course 3 of
// class 0) leaves counting on its first pass.
TEST_F(PrizeScreenTest, LimitAndNoPrize)
{
    FinishRound(0, 0, 1, 1, 999999900);
    PassUntilState(1, 0, 100);
    Press();
    PassUntilState(4, kPadCross, 100);
    CountWhile(4, kPadCross);
    EXPECT_EQ(Money(), 999999999);
    Press();
    CountWhile(6, kPadCross);
    EXPECT_EQ(Money(), 999999999);

    FinishRound(0, 3, 2, 0, 1234);
    EXPECT_EQ(g_ClassCompleted, 0);
    PassUntilState(1, 0, 100);
    Press();
    PassUntilState(4, 0, 100);
    EXPECT_EQ(PanelRows(16), (std::vector<int32_t>{128, 160})) << "no bonus label without a promotion";
    const std::vector<int32_t> cues = Pass(0);
    EXPECT_EQ(State(), 7);
    EXPECT_EQ(Money(), 1234);
    EXPECT_EQ(cues, std::vector<int32_t>{}) << "nothing counted";
}

// An incomplete class asks for the menu assets on the last confirm and
// goes to the menus; so does a completed class that leads nowhere (class 5
// of the grand prix, from a loaded save), whose assets come at the end.
TEST_F(PrizeScreenTest, MenusFollowAClassThatLeadsNowhere)
{
    const struct {
        int32_t classIndex;
        uint8_t otherPlaces;
        int32_t completed, requestedOnConfirm;
    } cases[] = {{1, 0, 0, 1}, {5, 1, 1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.classIndex);
        FinishRound(c.classIndex, 0, 1, c.otherPlaces, 0);
        ASSERT_EQ(g_ClassCompleted, c.completed);
        ConfirmThrough(7);
        g_AssetRequestType = kAssetRequestNone;
        FinishScreen();
        EXPECT_EQ(g_AssetRequestType == kAssetRequestMusicSelect, c.requestedOnConfirm == 1);
        m_harness.RunUntil([] { return g_SceneId != 19; }, 300);
        EXPECT_EQ(g_SceneId, kSceneMenuModeEntry);
        EXPECT_EQ(g_AssetRequestType, kAssetRequestMusicSelect);
        EXPECT_EQ(g_GrandPrixClass, c.classIndex);
        m_harness.Pass(0); // scene 6 takes over
    }
}

// Replaying a class below the one reached pays its race prize alone and
// leaves the class reached where it was; only finishing the highest class
// reached promotes. Prizes from the tables: class 1 course 0 second place
// 1,000; class 0 first 400; class 4 first 375,000 with the class-4 bonus
// 500,000. The extra series' class 4 (raced reversed, record 10) opens
// record 5 and leads to class 5.
TEST_F(PrizeScreenTest, OnlyTheHighestClassReachedPromotes)
{
    const struct {
        const char *name;
        int16_t selection, direction;
        int32_t classIndex, reached, position;
        int32_t paid, reachedAfter, nextClass;
    } cases[] = {
        {"class 1 again, class 3 reached", 0, 0, 1, 3, 2, 1000, 3, 2},
        {"class 0 again, class 1 reached", 0, 0, 0, 1, 1, 400, 1, 1},
        {"extra series, class 4 to 5", 1, 1, 4, 4, 1, 375000 + 500000, 5, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FinishRoundOf(c.selection, c.direction, c.classIndex, c.reached, 0, c.position, 1, 0);
        ASSERT_EQ(g_ClassCompleted, 1);
        ConfirmThrough(7);
        FinishScreen();
        m_harness.RunUntil([] { return g_SceneId != 19; }, 400);
        EXPECT_EQ(g_SceneId, kSceneFmv) << "the class movie";
        EXPECT_EQ(Money(), c.paid);
        EXPECT_EQ(g_RaceProgress->classReached, c.reachedAfter);
        EXPECT_EQ(g_MaxClassReached[c.selection], c.reachedAfter);
        EXPECT_EQ(g_GrandPrixClass, c.nextClass);
        EXPECT_EQ(g_RaceProgress->classIndex, c.nextClass);
        if (c.selection == 1) {
            EXPECT_EQ(g_ClassRecords[10].grade, 1);
            EXPECT_EQ(g_ClassRecords[5].grade, 0) << "the sixth class opens";
        }
        m_harness.Pass(0);
    }
}

// The final class of the grand prix: the slower fade (256 passes), the mode
// reset to its defaults but for the class reached, the money at its limit,
// and the ending movie.
TEST_F(PrizeScreenTest, FinalClassLeadsToTheEnding)
{
    g_CarTable = &g_GrandPrixCars;
    FinishRound(4, 3, 1, 1, 5000);
    ASSERT_EQ(g_SeriesCleared, 1);
    g_GrandPrixCars.cars[5].owned = 1;
    g_GrandPrixCars.cars[3].tuneUpStage = 2;
    ConfirmThrough(7);
    FinishScreen();
    EXPECT_EQ(m_harness.RunUntil([] { return g_SceneId != 19; }, 400), 256);
    EXPECT_EQ(g_SceneId, kSceneFmv);
    EXPECT_EQ(g_Fmv.returnScene, 33);
    EXPECT_EQ(g_StreamLoc, &g_StreamCdEntries[kFmvEndingRow]);
    EXPECT_EQ(memcmp(&g_GrandPrixCars, &g_SaveDefaults, sizeof g_SaveDefaults), 0);
    EXPECT_EQ(g_GrandPrixSave.classReached, 4);
    EXPECT_EQ(g_GrandPrixSave.classIndex, 0);
    EXPECT_EQ(g_GrandPrixSave.moneyOrDirection, 999999999);
    const uint8_t places[4] = {0, 0, 0, 255};
    EXPECT_EQ(memcmp(g_GrandPrixCourseProgress.place, places, 4), 0);
    EXPECT_EQ(g_ExtraGrandPrixUnlocked, 1);
}

bool StillDrawn(const std::vector<DecodedPrim> &frame)
{
    int32_t halves = 0;
    for (size_t i = 1; i < frame.size(); i++) {
        const DecodedPrim &mode = frame[i - 1], &sprite = frame[i];
        if (mode.kind != PrimKind::Mode || sprite.kind != PrimKind::Sprite || sprite.clut != 16347 ||
            sprite.h != 240 || sprite.y != 0) {
            continue;
        }
        halves += (sprite.x == 0 && sprite.w == 256) || (sprite.x == 256 && sprite.w == 64);
    }
    return halves == 2;
}

// From the ending movie (scene 33): 64 passes of fade-in, a hold that a
// confirm during the fade-in does not cut, the fade-out at the 300th frame
// or on a confirm, and the front end after 64 more.
TEST_F(PrizeScreenTest, ClosingStillFadesInHoldsAndLeaves)
{
    const struct {
        int32_t pressAt; // scene-34 pass that holds a confirm (0 none)
        int32_t passes;  // scene-34 passes until the front end
    } cases[] = {{0, 300 + 64}, {10, 300 + 64}, {100, 101 + 64}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pressAt);
        g_SceneId = 33;
        m_harness.Pass(0);
        ASSERT_EQ(g_SceneId, 34);
        EXPECT_EQ(g_FadeStep, 4);
        int32_t passes = 0, fadeInEnd = 0;
        while (g_SceneId == 34 && passes < 500) {
            m_harness.Pass(passes + 1 == c.pressAt ? kPadCross : 0);
            passes++;
            if (passes == 1) {
                EXPECT_TRUE(StillDrawn(m_harness.lastFrame()));
                EXPECT_EQ(g_FadeLevel, 4);
            }
            if (fadeInEnd == 0 && g_FadeStep == 0) {
                fadeInEnd = passes;
                EXPECT_EQ(g_FadeLevel, 256);
            }
        }
        EXPECT_EQ(fadeInEnd, 64);
        EXPECT_EQ(passes, c.passes);
        EXPECT_EQ(g_SceneId, kSceneFrontendEntry);
        EXPECT_EQ(g_FadeLevel, 0);
        m_harness.Pass(0);
    }
}

} // namespace
