// Split times and the race position. Outside the grand prix the lap is cut
// into three sectors; each sector end passed compares the lap's time with
// the best lap's split there, and the line compares the whole lap with the
// lap before's reference. The race position counts the rivals present that
// have come further than the player.
#include "game/race/race_scene.h"

#include "game/car/car_state.h"
#include "game/race/race_local.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/rival/rival_ai.h"
#include "game/sound/sound_cues.h"
#include "game/track/track_points.h"

static void ResetSplits(RaceSceneState *s)
{
    s->splitIndex = 0;
    s->splitDisplayTimer = 0;
    s->deltaSign = 0;
    s->shownSector = 0;
    s->shownReference = s->referenceSplits[0];
}

// Between sector ends: the shown split stays a second, then the next
// sector's reference shows.
static void CountSplitDisplay(RaceSceneState *s)
{
    if (s->splitDisplayTimer < 0) {
        s->splitDisplayTimer = 1;
    } else if (s->splitDisplayTimer < kRaceSplitDisplayFrames) {
        s->splitDisplayTimer++;
    }
    if (s->splitDisplayTimer == kRaceSplitDisplayFrames) {
        s->shownSector = (int16_t)s->splitIndex;
        s->shownReference = s->referenceSplits[s->splitIndex];
        s->deltaSign = 0;
    }
}

static void CompareSplit(RaceSceneState *s, int32_t reference, int32_t lapCompleted)
{
    const int32_t time = s->currentLapTime;
    if (time < 0 || time > kRaceTimeShownMax || reference < 1 || reference > kRaceTimeShownMax) {
        s->deltaSign = 0;
        return;
    }
    s->splitDelta = time > reference ? time - reference : reference - time;
    s->deltaSign = time <= reference ? 1 : -1;
    if (!lapCompleted && time != reference) {
        PlaySoundCue(time < reference ? kRaceCueSplitFaster : kRaceCueSplitSlower);
    }
}

void UpdateSplitTimes(RaceSceneState *s, const CarState *car, int32_t grandPrix, int32_t lapResult)
{
    if (s == nullptr || car == nullptr || grandPrix != 0 || lapResult == 2 || g_TrackPointCount <= 0 ||
        g_TrackLength <= 0) {
        return;
    }
    const int32_t lapCompleted = lapResult == 1;
    if (s->splitIndex == -2) {
        if (lapCompleted) {
            s->splitIndex = 0;
            s->deltaSign = 0;
            s->shownSector = 0;
            s->splitDisplayTimer = kRaceSplitDisplayFrames;
            s->shownReference = g_BestSectorTimes[RaceRecordDirection()][RaceRecordCourse()][0];
        }
        return;
    }
    if (s->splitIndex < 0 || s->splitIndex >= kRaceSectorCount) {
        ResetSplits(s);
    }
    const int64_t sectorEnd = ((int64_t)car->lap - 1) * g_TrackLength + s->sectorEnds[s->splitIndex];
    if (!lapCompleted && RivalRaceDistance(car) < sectorEnd) {
        if (car->lap > g_LapCount) {
            ResetSplits(s);
        } else {
            CountSplitDisplay(s);
        }
        return;
    }
    const int32_t passed = s->splitIndex;
    s->splitTimes[passed] = s->currentLapTime;
    CompareSplit(s, lapCompleted ? s->referenceLap : s->referenceSplits[passed], lapCompleted);
    s->splitIndex = (passed + 1) % kRaceSectorCount;
    s->splitDisplayTimer = 0;
    if (lapCompleted) {
        s->shownSector = 2;
        s->shownReference = s->referenceLap;
        s->shownSplitTime = s->splitTimes[2];
        s->referenceLap = s->bestLap;
    } else {
        s->shownSector = (int16_t)passed;
        s->shownReference = s->referenceSplits[passed];
        s->shownSplitTime = s->splitTimes[passed];
    }
}

void UpdateRacePosition(void)
{
    if (g_PlayerCar.lap > g_LapCount) {
        return;
    }
    const int64_t player = RivalRaceDistance(&g_PlayerCar);
    int32_t position = 1;
    for (const CarState &rival : g_Cars) {
        if (rival.route != -1 && RivalRaceDistance(&rival) > player) {
            position++;
        }
    }
    g_PlayerCar.racePosition = (int16_t)position;
}
