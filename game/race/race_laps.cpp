// Laps and the finish: each frame the lap in progress is timed, a crossing
// of the line counts the lap, keeps a faster lap as the best, writes one
// line to the log, and after the last lap either loses the race at the line
// or finishes it with its total and best times stored. After a finish the
// fade runs to the replay; outside the grand prix a car a whole lap
// backwards, or wrong-way before the first crossing, retires. The lap
// announcement and the rivals' voice gate follow.
//
// Distances are taken in 64 bits; a track without points or with no length
// answers 0, as a lap of length 0 would be completed every frame.
#include "game/race/race_scene.h"

#include "game/cd/cd_audio.h"
#include "game/draw/draw_2d.h"
#include "game/math/game_math.h"
#include "game/race/class_progress.h"
#include "game/race/race_local.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/replay/replay.h"
#include "game/rival/rival_ai.h"
#include "game/sound/sound_cues.h"
#include "game/track/track_points.h"

#include <stdio.h>

enum {
    kFinishCueFlag = 0x8,
    kLapCueFlagsKept = 0xF, // bits above 3 are cleared at each lap
    kFadeTileBrighten = 0x29,
    kRemainingLast = 0,
    kRemainingOneMore = 1,
    kRemainingTwoMore = 2,
};

void BuildRaceSectorEnds(int32_t trackLength, int32_t out[kRaceSectorCount])
{
    const int32_t third = trackLength / 3;
    out[0] = third;
    out[1] = third * 2;
    out[2] = trackLength;
}

static int32_t RaceTrackUsable(void)
{
    return g_TrackPoints != nullptr && g_TrackPointCount > 0 && g_TrackLength > 0;
}

// Lap `lap` (1-based) gains a frame and its time is taken again.
static void TimeLap(RaceSceneState *s, CarState *car, int32_t lap)
{
    int32_t *frames = &car->lapFrames[lap - 1];
    const int32_t counted = *frames < 0 ? 0 : *frames;
    *frames = counted >= kRaceLapFramesMax ? kRaceLapFramesMax : counted + 1;
    int32_t ms = FramesToMilliseconds(*frames, Random15() % kRaceLapTimeJitter);
    ms = ms > kRaceTimeMax ? kRaceTimeMax : ms;
    car->lapTimes[lap - 1] = ms;
    s->currentLapTime = ms;
}

static int32_t BestSlot(int32_t grandPrix)
{
    return grandPrix != 0 ? 1 : 0;
}

static int32_t RaceLostAtLine(const CarState *car, int32_t grandPrix)
{
    if (g_DuelRaceActive != 0) {
        return car->racePosition != 1;
    }
    return car->racePosition > 3 && (grandPrix != 0 || !RaceIsCustom());
}

static void FinishRace(RaceSceneState *s, const CarState *car, int32_t grandPrix)
{
    const int32_t d = RaceRecordDirection(), c = RaceRecordCourse();
    int64_t total = g_RaceTotalTime < 0 ? 0 : g_RaceTotalTime;
    const int32_t laps = g_LapCount < kRaceLapSlotsTimed ? g_LapCount : kRaceLapSlotsTimed;
    for (int32_t i = 0; i < laps; i++) {
        total += car->lapTimes[i] > 0 ? car->lapTimes[i] : 0;
    }
    g_RaceTotalTime = total > kRaceTimeMax ? kRaceTimeMax : (int32_t)total;
    int32_t *best = &g_BestLapTimes[d][c][BestSlot(grandPrix)];
    if (RaceTimeStorable(s->bestLap) && s->bestLap < *best) {
        *best = s->bestLap;
    }
    if (grandPrix == 0) {
        int32_t storable = 1;
        for (int32_t i = 0; i < kRaceSectorCount; i++) {
            storable &= RaceTimeStorable(s->referenceSplits[i]);
        }
        for (int32_t i = 0; storable && i < kRaceSectorCount; i++) {
            g_BestSectorTimes[d][c][i] = s->referenceSplits[i];
        }
    }
    g_RacePhase = kRacePhaseFinished;
    StartCdVolumeFade(kRaceCdFadeFinished);
    g_RaceCueFlags |= kFinishCueFlag;
    QueueFinishFollowupCue(kRaceCueFinished);
}

static void LoseRaceAtLine(const CarState *car)
{
    g_RacePhase = kRacePhaseLost;
    SeedFinishCamera(&g_FinishCamera, car);
    StartCdVolumeFade(kRaceCdFadeLost);
    PlayRaceRetryCue();
}

// A time as m:ss.mmm.
static void FormatRaceTime(char *out, size_t size, int32_t ms)
{
    snprintf(out, size, "%d:%02d.%03d", (int)(ms / 60000), (int)(ms / 1000 % 60), (int)(ms % 1000));
}

// One line a crossing, so that a run shows its progress in the log: the
// lap just done and its time, then the lap begun or how the race ended.
static void LogLineCrossing(const CarState *car, int32_t n)
{
    char done[48] = "";
    if (n - 2 >= 0 && n - 2 < kRaceLapSlotsTimed) {
        char time[16];
        FormatRaceTime(time, sizeof time, car->lapTimes[n - 2]);
        snprintf(done, sizeof done, "lap %d took %s; ", (int)(n - 1), time);
    }
    if (n <= g_LapCount) {
        fprintf(stderr, "zorv race: %slap %d of %d begins\n", done, (int)n, (int)g_LapCount);
    } else if (g_RacePhase == kRacePhaseFinished) {
        char total[16];
        FormatRaceTime(total, sizeof total, g_RaceTotalTime);
        fprintf(stderr, "zorv race: %sfinished in %s\n", done, total);
    } else {
        fprintf(stderr, "zorv race: %slost at the line in place %d\n", done, (int)car->racePosition);
    }
}

// One crossing at most per frame.
static void CrossLine(RaceSceneState *s, CarState *car, int32_t grandPrix)
{
    const int32_t lap = car->lap;
    g_RaceCueFlags &= kLapCueFlagsKept;
    const int32_t n = lap + 1;
    car->lap = (int16_t)n;
    if (g_RaceCueDelay == 0) {
        g_RaceCueDelay = kRaceCueDelayAnnounce;
    }
    const int32_t done = n - 2;
    if (done >= 0 && done < kRaceLapSlotsTimed && car->lapTimes[done] < s->bestLap) {
        const int32_t time = car->lapTimes[done];
        car->lapPanelMark = (int16_t)(lap - 1);
        s->bestLap = time;
        s->splitTimes[2] = time;
        if (grandPrix == 0) {
            s->referenceSplits[0] = s->splitTimes[0];
            s->referenceSplits[1] = s->splitTimes[1];
            s->referenceSplits[2] = time;
        }
        if (n <= g_LapCount) {
            PlaySoundCue(kRaceCueBestLap);
            g_RaceCueDelay = kRaceCueDelayBestLap;
        }
    }
    if (n != g_LapCount + 1) {
        LogLineCrossing(car, n);
        return;
    }
    if (RaceLostAtLine(car, grandPrix)) {
        LoseRaceAtLine(car);
    } else {
        FinishRace(s, car, grandPrix);
    }
    LogLineCrossing(car, n);
    EndRaceCommon(s);
}

// The fade after a finish, from its first frame (the finish's own) to the
// replay. 1 when the result is 2.
static int32_t RunFinishedFade(RaceSceneState *s, int32_t grandPrix)
{
    int32_t t = s->fadeTimer;
    t = t < 0 ? 0 : (t > kRaceFinishFadeLast ? kRaceFinishFadeLast : t);
    DrawFullscreenFadeTile(2 * t, kFadeTileBrighten);
    if (t >= kRaceFinishFadeLast) {
        s->fadeTimer = kRaceFinishFadeLast;
        BeginReplay();
        ExitRaceScene(kRaceExitReplay);
        StartCdAudio();
        return 1;
    }
    s->fadeTimer = (int16_t)(t + 1);
    if (s->fadeTimer == kRaceFinishCommitFrame) {
        if (grandPrix != 0) {
            CommitClassProgress();
            RequestCdTrack(g_SeriesCleared != 0 ? kCdTrackSeriesCleared : kCdTrackAfterRound);
        } else {
            g_SeriesCleared = 0;
            RequestCdTrack(kCdTrackAfterRace);
        }
    }
    return t >= kRaceFinishResultFrame;
}

static void RetireRace(RaceSceneState *s, const CarState *car)
{
    g_RacePhase = kRacePhaseLost;
    RestoreBestLapFromRecord();
    StartCdVolumeFade(kRaceCdFadeFinished);
    EndRaceCommon(s);
    SeedFinishCamera(&g_FinishCamera, car);
}

static void AnnounceLap(const CarState *car)
{
    if (g_RaceCueDelay == kRaceCueDelayAnnounce) {
        const int32_t remaining = g_LapCount - car->lap;
        if (remaining == kRemainingLast) {
            PlaySoundCue(kRaceCueLastLap);
        } else if (remaining == kRemainingOneMore) {
            PlaySoundCue(kRaceCueOneLapMore);
        } else if (remaining == kRemainingTwoMore) {
            PlaySoundCue(kRaceCueTwoLapsMore);
        }
    }
    if (g_RaceCueDelay > 0) {
        g_RaceCueDelay--;
        if (g_RaceCueDelay == 1) {
            g_RaceCueDelay = 0;
            g_RivalCueEnabled = 2;
        }
    }
}

int32_t UpdateLapAndFinish(RaceSceneState *s, CarState *car, int32_t grandPrix)
{
    if (s == nullptr || car == nullptr || !RaceTrackUsable()) {
        return 0;
    }
    int32_t result = 0;
    const int32_t lap = car->lap;
    if (lap >= 1 && lap <= g_LapCount && lap <= kRaceLapSlotsTimed) {
        TimeLap(s, car, lap);
    }
    if (lap > g_LapCount) {
        int32_t *best = &g_BestTotalTimes[RaceRecordDirection()][RaceRecordCourse()][BestSlot(grandPrix)];
        if (RaceTimeStorable(g_RaceTotalTime) && g_RaceTotalTime < *best) {
            *best = g_RaceTotalTime;
        }
    }
    if (lap <= kRaceLapSlotsTimed && lap <= g_LapCount &&
        RivalRaceDistance(car) >= (int64_t)lap * g_TrackLength) {
        CrossLine(s, car, grandPrix);
        result = 1;
    }
    const int32_t finishedFade = g_RacePhase == kRacePhaseFinished && car->lap > g_LapCount;
    if (finishedFade && RunFinishedFade(s, grandPrix)) {
        result = 2;
    }
    if (grandPrix == 0 && !finishedFade && g_RacePhase < kRacePhaseFinished &&
        (RivalRaceDistance(car) <= -(int64_t)g_TrackLength || (car->lap == 0 && g_WrongWayTimer >= kRaceWrongWayRetire))) {
        RetireRace(s, car);
    }
    AnnounceLap(car);
    g_RivalCueEnabled = UpdateRivalCueGate(g_RivalCueEnabled, car->lapPosition, g_TrackLength, g_WrongWayTimer);
    return result;
}

int16_t UpdateRivalCueGate(int16_t gate, int32_t lapPosition, int32_t trackLength, int32_t wrongWayTimer)
{
    const int64_t high = (int64_t)trackLength - kRaceCueGateHighMargin;
    if (lapPosition > kRaceCueGateLow && lapPosition < high) {
        gate = 1;
    } else if (gate == 1) {
        gate = 0;
    }
    if (wrongWayTimer >= kRaceWrongWayShown) {
        gate = 0;
    }
    return gate;
}
