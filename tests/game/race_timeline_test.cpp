// Whole races on the builder's oval: lap times, splits and their cues, the
// best tables, the lap announcements, the rivals' voice gate, the places
// that win or lose at the line, the finished fade to the replay, the
// retirements of time attack and the grand prix's time-out, and the log's
// line for each crossing.
#include "game/cd/cd_audio.h"
#include "game/race/class_progress.h"
#include "game/race/race_local.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/rival/rival_ai.h"
#include "game/scene/scene_state.h"
#include "tests/game/progress_fixture.h"
#include "tests/game/race_timeline_fixture.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

using zvtest::RaceCueAt;
using zvtest::RaceTestJitter;
using zvtest::RaceTestLapMs;
using zvtest::RaceTimelineTest;

// A race time as the log writes it, minutes:seconds.milliseconds.
std::string Clock(int32_t ms)
{
    char text[32];
    snprintf(text, sizeof text, "%d:%02d.%03d", ms / 60000, ms / 1000 % 60, ms % 1000);
    return text;
}

// The captured text's last line, without its end.
std::string LastLine(std::string text)
{
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    const size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// The best tables, to compare whole before and after a race.
struct BestTables {
    int32_t lap[2][4][2], total[2][4][2], sector[2][4][3];
    static BestTables Take()
    {
        BestTables t;
        memcpy(t.lap, g_BestLapTimes, sizeof(t.lap));
        memcpy(t.total, g_BestTotalTimes, sizeof(t.total));
        memcpy(t.sector, g_BestSectorTimes, sizeof(t.sector));
        return t;
    }
};

void ExpectSameTables(const BestTables &a, const BestTables &b)
{
    EXPECT_EQ(memcmp(a.lap, b.lap, sizeof(a.lap)), 0);
    EXPECT_EQ(memcmp(a.total, b.total, sizeof(a.total)), 0);
    EXPECT_EQ(memcmp(a.sector, b.sector, sizeof(a.sector)), 0);
}

TEST_F(RaceTimelineTest, ThreeLapsOfTimeAttack)
{
    // Course value 6 is course 2, raced in reverse. Lap 1's first split
    // equals its reference, its second is slower; the best lap to beat is 20 s.
    const int32_t d = 1, c = 2;
    const int32_t firstSplit = RaceTestLapMs(100, RaceTestJitter(100));
    g_BestSectorTimes[d][c][0] = firstSplit;
    g_BestSectorTimes[d][c][1] = 7000;
    g_BestSectorTimes[d][c][2] = 30000;
    g_BestLapTimes[d][c][0] = 20000;
    BestTables before = BestTables::Take();
    Begin(0, 0, 6, d, 3);

    const std::vector<std::vector<int32_t>> sectors = {{100, 100, 100}, {90, 115, 100}, {95, 100, 110}};
    const std::vector<int64_t> plan = Plan(LapWaypoints(sectors));
    // Frames of each sector end, and each split's time: the lap's frames so
    // far with the jitter of the draw made that frame (one draw per timed
    // frame, from frame 4).
    int32_t at[3][3], split[3][3];
    int32_t start = 3;
    for (int32_t lap = 0; lap < 3; lap++) {
        int32_t frame = start;
        for (int32_t i = 0; i < 3; i++) {
            frame += sectors[lap][i];
            at[lap][i] = frame;
            split[lap][i] = RaceTestLapMs(frame - start, RaceTestJitter(frame - 3));
        }
        start = frame;
    }
    ASSERT_EQ(split[0][0], firstSplit);

    testing::internal::CaptureStderr();
    for (int32_t f = 0; f < (int32_t)plan.size(); f++) {
        const int32_t result = Frame(plan[f]);
        if (f == at[0][0]) { // equal: faster-or-equal, no cue
            EXPECT_EQ(m_state.deltaSign, 1);
            EXPECT_EQ(m_state.splitDelta, 0);
            EXPECT_EQ(m_state.shownSector, 0);
            EXPECT_EQ(m_state.shownSplitTime, firstSplit);
        }
        if (f == at[0][1]) {
            EXPECT_EQ(m_state.deltaSign, -1);
            EXPECT_EQ(m_state.splitDelta, split[0][1] - 7000);
            EXPECT_EQ(m_state.shownSector, 1);
            EXPECT_EQ(m_state.shownReference, 7000);
        }
        if (f == at[0][2]) { // the lap against the old reference lap
            EXPECT_EQ(result, 1);
            EXPECT_EQ(m_state.shownSector, 2);
            EXPECT_EQ(m_state.shownReference, 20000);
            EXPECT_EQ(m_state.shownSplitTime, split[0][2]);
            EXPECT_EQ(m_state.deltaSign, 1);
            EXPECT_EQ(m_state.splitDelta, 20000 - split[0][2]);
            EXPECT_EQ(m_state.referenceLap, split[0][2]);
            EXPECT_EQ(m_state.bestLap, split[0][2]);
        }
        if (f == at[1][2]) { // slower than lap 1
            EXPECT_EQ(m_state.deltaSign, -1);
            EXPECT_EQ(m_state.shownReference, split[0][2]);
        }
    }
    const std::vector<RaceCueAt> cues = {
        {3, 39},           // the first crossing: two laps follow
        {at[0][1], 63},    // lap 1's second split is slower
        {at[0][2], 38},    // lap 1 is a new best lap
        {at[1][0], 62},    // lap 2's first split beats lap 1's
        {at[0][2] + 148, 40},
        {at[1][1], 63},
        {at[1][2], 41},
        {at[2][0], 62},
        {at[2][1], 62},
    };
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_cues, cues);
    EXPECT_EQ(g_PlayerCar.lap, 4);
    const int32_t lapTimes[3] = {split[0][2], split[1][2], split[2][2]};
    // One line a crossing: the lap begun, with the time of the one done.
    EXPECT_EQ(log, "zorv race: lap 1 of 3 begins\n"
                   "zorv race: lap 1 took " + Clock(lapTimes[0]) + "; lap 2 of 3 begins\n"
                   "zorv race: lap 2 took " + Clock(lapTimes[1]) + "; lap 3 of 3 begins\n"
                   "zorv race: lap 3 took " + Clock(lapTimes[2]) + "; finished in " +
                       Clock(lapTimes[0] + lapTimes[1] + lapTimes[2]) + "\n");
    for (int32_t lap = 0; lap < 3; lap++) {
        EXPECT_EQ(g_PlayerCar.lapTimes[lap], lapTimes[lap]) << lap;
    }
    EXPECT_EQ(g_PlayerCar.lapFrames[0], 300);
    EXPECT_EQ(g_PlayerCar.lapFrames[1], 305);
    EXPECT_EQ(g_PlayerCar.lapFrames[2], 305);
    EXPECT_EQ(g_PlayerCar.lapPanelMark, 0);
    EXPECT_EQ(g_RacePhase, kRacePhaseFinished);
    const int32_t total = lapTimes[0] + lapTimes[1] + lapTimes[2];
    EXPECT_EQ(g_RaceTotalTime, total);
    EXPECT_EQ(g_RaceCueFlags & 8, 8);
    EXPECT_EQ(g_Cd.fade, 8);
    EXPECT_EQ(s_FinishFollowupCue, 43);
    // The next frame stores the total; only course 2 reverse, slot 0 changes.
    Frame(plan.back() + 100);
    before.lap[d][c][0] = lapTimes[0];
    before.total[d][c][0] = total;
    before.sector[d][c][0] = split[0][0];
    before.sector[d][c][1] = split[0][1];
    before.sector[d][c][2] = split[0][2];
    ExpectSameTables(BestTables::Take(), before);
}

TEST_F(RaceTimelineTest, SixLapsAnnounceTheLastThreeAndABestLapPostponesIt)
{
    // A grand prix on course 3, six laps; lap 3 (250 frames) beats the
    // 11 s to beat, laps of 300 frames do not.
    g_BestLapTimes[0][3][1] = 11000;
    BestTables before = BestTables::Take();
    Begin(1, 0, 3, 0, 6);
    const std::vector<std::vector<int32_t>> sectors = {{100, 100, 100}, {100, 100, 100}, {80, 85, 85},
                                                       {100, 100, 100}, {100, 100, 100}, {100, 100, 100}};
    const std::vector<int64_t> plan = Plan(LapWaypoints(sectors));
    const int32_t crossing[7] = {3, 303, 603, 853, 1153, 1453, 1753};
    ASSERT_EQ((int32_t)plan.size(), crossing[6] + 1);
    const int32_t announce = crossing[3] + 148;
    const int32_t windowLow = 0x7000, windowHigh = m_length - 0x3000;
    auto inWindow = [&](int32_t f) {
        const int64_t p = plan[f] % m_length;
        return p > windowLow && p < windowHigh;
    };
    ASSERT_FALSE(inWindow(announce)) << "the announcement comes before the window";
    int32_t entered = -1, left = -1;
    for (int32_t f = announce + 1; f < crossing[4] && left < 0; f++) {
        if (entered < 0 && inWindow(f)) {
            entered = f;
        } else if (entered >= 0 && !inWindow(f)) {
            left = f;
        }
    }
    ASSERT_GT(entered, 0);
    ASSERT_GT(left, 0);
    for (int32_t f = 0; f < (int32_t)plan.size(); f++) {
        Frame(plan[f]);
        if (f == announce - 1) {
            EXPECT_EQ(g_RivalCueEnabled, 0) << "closed after lap 4's first window";
        }
        if (f == announce) {
            EXPECT_EQ(g_RivalCueEnabled, 2) << "opened by the announcement";
        }
        if (f == entered - 1) {
            EXPECT_EQ(g_RivalCueEnabled, 2) << "stays open up to the window";
        }
        if (f == entered) {
            EXPECT_EQ(g_RivalCueEnabled, 1);
        }
        if (f == left) {
            EXPECT_EQ(g_RivalCueEnabled, 0);
        }
    }
    const std::vector<RaceCueAt> cues = {
        {crossing[3], 38}, {announce, 39}, {crossing[4], 40}, {crossing[5], 41}};
    EXPECT_EQ(m_cues, cues);
    const int32_t lap3 = RaceTestLapMs(250, RaceTestJitter(crossing[3] - 3));
    EXPECT_EQ(g_PlayerCar.lapTimes[2], lap3);
    EXPECT_EQ(g_PlayerCar.lapPanelMark, 2);
    EXPECT_EQ(g_RacePhase, kRacePhaseFinished);
    // The grand prix's slot takes the best lap; no splits are kept.
    before.lap[0][3][1] = lap3;
    ExpectSameTables(BestTables::Take(), before);
}

// The frame after the finish stores the total in the mode's slot of the
// course and direction raced (slot 1 in a grand prix, 0 otherwise); every
// other total stays. Three laps of 30 frames from the first crossing at
// frame 3: the jitters of frames 33, 63 and 93.
TEST_F(RaceTimelineTest, TheFinishStoresTheTotalInTheModesSlot)
{
    const struct {
        const char *name;
        int32_t grandPrix, courseValue, d, c, slot;
    } cases[] = {
        {"grand prix, course 1", 1, 1, 0, 1, 1},
        {"grand prix, course 2 reversed", 1, 6, 1, 2, 1},
        {"time attack, course 1", 0, 1, 0, 1, 0},
    };
    const int32_t total = RaceTestLapMs(30, RaceTestJitter(30)) + RaceTestLapMs(30, RaceTestJitter(60)) +
                          RaceTestLapMs(30, RaceTestJitter(90));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InitRecordTables();
        BestTables before = BestTables::Take();
        Begin(c.grandPrix, 0, c.courseValue, c.d, 3);
        const std::vector<int64_t> plan = Plan(LapWaypoints({{10, 10, 10}, {10, 10, 10}, {10, 10, 10}}));
        for (int64_t distance : plan) {
            Frame(distance);
        }
        ASSERT_EQ(g_RacePhase, kRacePhaseFinished);
        EXPECT_EQ(g_RaceTotalTime, total);
        Frame(plan.back() + 100);
        before.total[c.d][c.c][c.slot] = total;
        EXPECT_EQ(memcmp(BestTables::Take().total, before.total, sizeof(before.total)), 0);
        EXPECT_EQ(g_BestTotalTimes[c.d][c.c][1 - c.slot], before.total[c.d][c.c][1 - c.slot]);
    }
}

// A lap only as fast as the best is no new best. Laps 1 and 2 both take 127
// frames and the jitters of frames 130 and 257 are equal, so both last the
// same; lap 2's splits differ (40 and 84 frames in against 42 and 84, with
// other jitters). Lap 2 plays no cue 38 and the references stay lap 1's.
TEST_F(RaceTimelineTest, ALapEqualToTheBestIsNoNewBest)
{
    ASSERT_EQ(RaceTestJitter(127), RaceTestJitter(254));
    Begin(0, 0, 0, 0, 3);
    const std::vector<std::vector<int32_t>> sectors = {{42, 42, 43}, {40, 44, 43}, {50, 50, 50}};
    const std::vector<int64_t> plan = Plan(LapWaypoints(sectors));
    const int32_t lap1End = 3 + 127, lap2End = lap1End + 127;
    const int32_t lap = RaceTestLapMs(127, RaceTestJitter(127));
    const int32_t references[3] = {RaceTestLapMs(42, RaceTestJitter(42)), RaceTestLapMs(84, RaceTestJitter(84)), lap};
    for (int32_t f = 0; f <= lap2End; f++) {
        Frame(plan[f]);
        if (f == lap1End) {
            EXPECT_EQ(m_state.bestLap, lap);
        }
    }
    EXPECT_EQ(g_PlayerCar.lapTimes[0], lap);
    EXPECT_EQ(g_PlayerCar.lapTimes[1], lap);
    int32_t bestLapCues = 0;
    for (const RaceCueAt &cue : m_cues) {
        bestLapCues += cue.cue == 38;
        EXPECT_FALSE(cue.cue == 38 && cue.frame == lap2End) << "a best-lap cue for the equal lap";
    }
    EXPECT_EQ(bestLapCues, 1) << "lap 1's";
    EXPECT_EQ(m_state.bestLap, lap);
    EXPECT_EQ(g_PlayerCar.lapPanelMark, 0);
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_EQ(m_state.referenceSplits[i], references[i]) << i;
    }
}

// The lap's split stays on show for 60 frames after the line: the sector,
// the lap time and its sign against the old reference lap; the 60th frame
// shows the first sector's new reference with no sign. Lap 1 (300 frames)
// beats the course's default best lap of 100,765 ms.
TEST_F(RaceTimelineTest, TheLapSplitStaysSixtyFramesAfterTheLine)
{
    Begin(0, 0, 0, 0, 3);
    const std::vector<int64_t> plan = Plan(LapWaypoints({{100, 100, 100}, {100, 100, 100}, {100, 100, 100}}));
    const int32_t line = 303;
    const int32_t lap = RaceTestLapMs(300, RaceTestJitter(300));
    const int32_t firstSplit = RaceTestLapMs(100, RaceTestJitter(100));
    for (int32_t f = 0; f <= line + 61; f++) {
        Frame(plan[f]);
        if (f >= line && f < line + 60) {
            ASSERT_EQ(m_state.shownSector, 2) << "frame " << f;
            ASSERT_EQ(m_state.shownSplitTime, lap) << "frame " << f;
            ASSERT_EQ(m_state.shownReference, 100765) << "frame " << f;
            ASSERT_EQ(m_state.deltaSign, 1) << "frame " << f;
            ASSERT_EQ(m_state.splitDelta, 100765 - lap) << "frame " << f;
        } else if (f >= line + 60) {
            EXPECT_EQ(m_state.shownSector, 0) << "frame " << f;
            EXPECT_EQ(m_state.shownReference, firstSplit) << "frame " << f;
            EXPECT_EQ(m_state.deltaSign, 0) << "frame " << f;
        }
    }
}

TEST_F(RaceTimelineTest, PlacesAtTheLineWinOrLoseByMode)
{
    enum { kTimeAttack, kGrandPrix, kCustom, kDuel };
    struct Case {
        const char *name;
        int32_t mode, ahead, retries, progress;
        int32_t phase, retryCue, fade;
    };
    const Case k_Cases[] = {
        {"grand prix 4th", kGrandPrix, 3, 3, 1, kRacePhaseLost, 1, 60},
        {"grand prix 4th, no retries", kGrandPrix, 3, 0, 1, kRacePhaseLost, 0, 60},
        {"grand prix 3rd", kGrandPrix, 2, 3, 1, kRacePhaseFinished, 0, 8},
        {"custom 4th", kCustom, 3, 0, 0, kRacePhaseFinished, 0, 8},
        {"duel 2nd", kDuel, 1, 0, 0, kRacePhaseLost, 0, 60},
        {"duel 1st", kDuel, 0, 0, 0, kRacePhaseFinished, 0, 8},
        {"time attack 1st", kTimeAttack, 0, 0, 0, kRacePhaseFinished, 0, 8},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        g_GrandPrixCourseProgress.retriesLeft = (int16_t)c.retries;
        g_CourseProgress = c.progress ? &g_GrandPrixCourseProgress : nullptr;
        g_Cd = CdAudioState{};
        Begin(c.mode == kGrandPrix, c.mode == kCustom ? 1 : (c.mode == kDuel ? 2 : 0), 1, 0, 3);
        const BestTables before = BestTables::Take();
        for (int32_t i = 0; i < c.ahead; i++) {
            PlaceRival(i, 50LL * m_length);
        }
        PlaceRival(c.ahead, -5000); // behind
        const std::vector<int64_t> plan = Plan(LapWaypoints({{10, 10, 10}, {10, 10, 10}, {10, 10, 10}}));
        testing::internal::CaptureStderr();
        for (int64_t distance : plan) {
            Frame(distance);
        }
        const std::string last = LastLine(testing::internal::GetCapturedStderr());
        EXPECT_EQ(g_RacePhase, c.phase);
        const std::string lap3 = "zorv race: lap 3 took " + Clock(g_PlayerCar.lapTimes[2]);
        if (c.phase == kRacePhaseLost) {
            EXPECT_EQ(last, lap3 + "; lost at the line in place " + std::to_string(c.ahead + 1));
        } else {
            EXPECT_EQ(last, lap3 + "; finished in " + Clock(g_RaceTotalTime));
        }
        EXPECT_EQ(g_Cd.fade, c.fade);
        int32_t retryCues = 0;
        for (const RaceCueAt &cue : m_cues) {
            retryCues += cue.cue == 61;
        }
        EXPECT_EQ(retryCues, c.retryCue);
        if (c.phase == kRacePhaseLost) {
            EXPECT_EQ(g_FinishCamera.car.speed, 64) << "the finish camera is seeded";
            EXPECT_EQ(g_RaceTotalTime, 0);
            EXPECT_EQ(s_FinishFollowupCue, -1);
            ExpectSameTables(BestTables::Take(), before);
        } else {
            EXPECT_GT(g_RaceTotalTime, 0);
            EXPECT_EQ(s_FinishFollowupCue, 43);
            EXPECT_EQ(g_RaceCueFlags & 8, 8);
        }
        EXPECT_EQ(m_state.fadeTimer, c.phase == kRacePhaseFinished ? 1 : 0);
    }
}

TEST_F(RaceTimelineTest, FinishedFadeCommitsAt63AndLeavesForTheReplayAt131)
{
    struct Case {
        const char *name;
        int32_t grandPrix, cleared, finalRound, track, clearedAfter;
    };
    // The final round is course 0 of grand-prix class 4 with the other
    // three rounds won: the commit clears the series.
    const Case k_Cases[] = {
        {"grand prix round", 1, 1, 0, 12, 0},
        {"grand prix, series cleared", 1, 0, 1, 16, 1},
        {"time attack", 0, 1, 0, 13, 0},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        g_Cd = CdAudioState{};
        g_Cd.requestedTrack = -1;
        g_SeriesCleared = c.cleared;
        zvtest::BeginGrandPrixClass(0, 0, c.finalRound ? 4 : 0);
        if (c.finalRound) {
            g_GrandPrixCourseProgress.place[1] = g_GrandPrixCourseProgress.place[2] = 1;
            g_GrandPrixCourseProgress.place[3] = 1;
        }
        Begin(c.grandPrix, 0, 0, 0, 3);
        const std::vector<int64_t> plan = Plan(LapWaypoints({{10, 10, 10}, {10, 10, 10}, {10, 10, 10}}));
        for (size_t f = 0; f + 1 < plan.size(); f++) {
            Frame(plan[f]);
        }
        std::vector<int32_t> results;
        for (int32_t i = 0; i <= 131; i++) {
            results.push_back(Frame(plan.back() + 40 * i));
            EXPECT_EQ(m_state.fadeTimer, i < 131 ? i + 1 : 131) << i;
            EXPECT_EQ(g_Cd.requestedTrack, i < 62 ? -1 : c.track) << i;
            EXPECT_EQ(g_SceneId, i < 131 ? kSceneRace : 17) << i;
        }
        EXPECT_EQ(g_SeriesCleared, c.clearedAfter);
        EXPECT_EQ(g_Cd.playRequest, kCdRequestPlay) << "the music starts with the replay";
        std::vector<int32_t> expected(132, 2);
        expected[0] = 1;
        expected[1] = 0;
        EXPECT_EQ(results, expected);
    }
    zvtest::ResetGrandPrixProgress();
}

TEST_F(RaceTimelineTest, TimeAttackRetiresAWholeLapBackwards)
{
    for (int32_t grandPrix = 0; grandPrix <= 1; grandPrix++) {
        SCOPED_TRACE(grandPrix);
        g_BestLapTimes[1][1][0] = 4321;
        g_Cd = CdAudioState{};
        Begin(grandPrix, 0, 5, 1, 3);
        int32_t retiredAt = -1;
        const int32_t frames = m_length / 500 + 5;
        for (int32_t f = 0; f < frames; f++) {
            Frame(-60 - 500LL * f);
            if (retiredAt < 0 && g_RacePhase == kRacePhaseLost) {
                retiredAt = f;
            }
        }
        if (grandPrix) {
            EXPECT_EQ(retiredAt, -1) << "no retirement in a grand prix";
            EXPECT_EQ(g_BestLapTimes[1][1][0], 4321);
            continue;
        }
        EXPECT_EQ(retiredAt, (m_length - 60 + 499) / 500) << "the first frame a lap or more behind";
        EXPECT_EQ(g_BestLapTimes[1][1][0], g_RankingRecords[1][1][0].time);
        EXPECT_EQ(g_Cd.fade, 8);
        EXPECT_EQ(g_FinishCamera.car.speed, 64);
        EXPECT_EQ(m_state.fadeTimer, 0);
    }
}

TEST_F(RaceTimelineTest, TimeAttackRetiresAfter60WrongWayFramesBeforeTheLine)
{
    Begin(0, 0, 0, 0, 3);
    int32_t retiredAt = -1;
    for (int32_t f = 0; f < 100 && retiredAt < 0; f++) {
        Frame(-60);
        if (g_RacePhase == kRacePhaseLost) {
            retiredAt = f;
        }
        g_WrongWayTimer = (int16_t)UpdateWrongWayState(g_WrongWayTimer, 1, g_RacePhase, f).timer;
    }
    EXPECT_EQ(retiredAt, 60) << "the frame after the 60th wrong-way frame";
    EXPECT_EQ(g_BestLapTimes[0][0][0], g_RankingRecords[0][0][0].time);
}

TEST_F(RaceTimelineTest, GrandPrixTimesOutAt15000Frames)
{
    Begin(1, 0, 2, 0, 3);
    int32_t timedOutAt = -1;
    for (int32_t f = 1; f <= 15001 && timedOutAt < 0; f++) {
        const RaceClockStep clock = UpdateRaceClock(m_state.timeRemaining, g_RacePhase, 1);
        m_state.timeRemaining = clock.remaining;
        Frame(-60, clock.expired);
        if (g_RacePhase == kRacePhaseLost) {
            timedOutAt = f;
        }
    }
    EXPECT_EQ(timedOutAt, 15000);
    EXPECT_EQ(m_cues, (std::vector<RaceCueAt>{{14999, 61}}));
    EXPECT_EQ(g_Cd.fade, 8);
    EXPECT_EQ(g_FinishCamera.car.speed, 64);
}

TEST_F(RaceTimelineTest, RacePositionCountsPresentRivalsFurtherOn)
{
    Begin(1, 0, 0, 0, 3);
    g_PlayerCar.lapBase = 4000;
    g_PlayerCar.segmentTravel = 1000;
    g_PlayerCar.lap = 1;
    struct Rival {
        int64_t distance;
        int16_t route;
    };
    const Rival k_Rivals[kRivalCarCount] = {
        {6000, 0},   {5000, 1},  {5001, 2},      {4999, 0}, {100000, -1}, {-3000, 0},
        {20000, 3},  {5000, 0},  {5002, -1},     {10, 0},   {7000, 5},
    };
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        PlaceRival(i, k_Rivals[i].distance, k_Rivals[i].route);
    }
    UpdateRacePosition();
    EXPECT_EQ(g_PlayerCar.racePosition, 5) << "6000, 5001, 20000 and 7000 are ahead; ties are not";
    g_PlayerCar.lap = 4; // finished: the place stays
    PlaceRival(9, 90000);
    UpdateRacePosition();
    EXPECT_EQ(g_PlayerCar.racePosition, 5);
    g_PlayerCar.lap = 3;
    UpdateRacePosition();
    EXPECT_EQ(g_PlayerCar.racePosition, 6);
}

} // namespace
