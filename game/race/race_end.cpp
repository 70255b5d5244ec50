// How a race ends and what it leaves: the race's globals, the finish
// camera's seed, the countdown's cues, the cue that follows the finish once
// the announcer is done, the time-out, and the way out to the next scene.
#include "game/race/race_scene.h"

#include "data/asset_loader.h"
#include "game/cd/cd_audio.h"
#include "game/math/int_wrap.h"
#include "game/race/race_hud.h"
#include "game/race/race_local.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/effect_voices.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_reverb.h"
#include "game/sound/sound_state.h"
#include "game/track/track_points.h"
#include "tesk/src/tesk/libspu.h"

int32_t g_RaceTotalTime;
int16_t g_RaceCueDelay;
FinishCamera g_FinishCamera;

int32_t s_RetireCameraActive;
// -1 while no follow-up cue is queued.
int32_t s_FinishFollowupCue = -1;
// Frames already spent waiting for the announcer voice to go silent.
int32_t s_FinishFollowupWaitFrames;

enum {
    // The key status of a voice that is silent; 1 keyed on, 2 keyed off
    // with its release still sounding, 3 keyed on with the envelope at 0.
    kSpuKeyStatusOff = 0,
    kFinishHeadingBase = 5120,
    kFinishHeadingForward = 2048, // taken off unless the car runs backwards
    kCountdownGrandPrixFrame = 271,
};

struct CountdownCue {
    int32_t frame, cue;
};
// Each cue comes one frame after a countdown step begins (steps change every 30 frames from 120).
// The grand-prix start cue follows 60 frames after the last.
static const CountdownCue kCountdownCues[] = {
    {121, kRaceCueCountdownFirst},
    {151, kRaceCueCountdownFirst + 1},
    {181, kRaceCueCountdownFirst + 2},
    {211, kRaceCueCountdownFirst + 3},
};

int32_t RaceRecordDirection(void)
{
    return RecordDirectionIndex(g_RaceSeries);
}

int32_t RaceRecordCourse(void)
{
    return RecordCourseIndex(g_CourseIndex);
}

int32_t RaceTimeStorable(int64_t ms)
{
    // Only 1 to kRaceTimeMax fits; 0, negatives and larger times are refused.
    return ms >= 1 && ms <= kRaceTimeMax;
}

int32_t RaceRetriesLeft(void)
{
    // Missing progress and a negative count both mean no retries.
    if (g_CourseProgress == nullptr || g_CourseProgress->retriesLeft < 0) {
        return 0;
    }
    return g_CourseProgress->retriesLeft;
}

int32_t RaceIsCustom(void)
{
    return g_RaceSession.kind == kRaceKindCustom;
}

int32_t RaceHasRivals(void)
{
    // Grand prix and custom races are the ones with rivals. They get the time limit and the
    // position HUD instead of split times.
    return g_GrandPrixMode != 0 || RaceIsCustom();
}

void PlayRaceRetryCue(void)
{
    if (RaceRetriesLeft() > 0) {
        PlaySoundCue(kRaceCueRetry);
    }
}

void RestoreBestLapFromRecord(void)
{
    const int32_t d = RaceRecordDirection(), c = RaceRecordCourse();
    // Slot 0 of the best laps is the one InitRaceSceneState uses outside the grand prix. Here it
    // is reset to the top ranking time.
    g_BestLapTimes[d][c][0] = g_RankingRecords[d][c][0].time;
}

void EndRaceCommon(RaceSceneState *s)
{
    ForceAllEffectVoicesEnabled(0);
    s->fadeTimer = 0;
    g_RenderState.mirrorVisible = 0;
}

void TimeOutRace(RaceSceneState *s, CarState *car)
{
    PlayRaceRetryCue();
    ForceAllEffectVoicesEnabled(0);
    s->fadeTimer = 0;
    g_RacePhase = kRacePhaseLost;
    // The finish camera starts from the car's state at the moment of the time-out.
    SeedFinishCamera(&g_FinishCamera, car);
    StartCdVolumeFade(kRaceCdFadeFinished);
}

int32_t UpdateRaceRules(RaceSceneState *s, CarState *car, int32_t clockExpired, int32_t drawHud)
{
    const int32_t grandPrix = g_GrandPrixMode != 0;
    // UpdateLapAndFinish decides what the result values mean. Here 2 hides the split times, and
    // anything above 1 hides the lap times and labels.
    const int32_t result = UpdateLapAndFinish(s, car, grandPrix);
    UpdateSplitTimes(s, car, grandPrix, result);
    const int32_t rivals = RaceHasRivals();
    if (drawHud && !rivals && result != 2) {
        DrawSplitTimes(s);
    }
    if (drawHud && result <= 1) {
        DrawLapTimes(s->bestLap);
    }
    // The limit, the time-out and the race position run only before the finished phase.
    if (g_RacePhase < kRacePhaseFinished) {
        if (drawHud && rivals) {
            DrawTimeRemaining(s->timeRemaining);
        }
        if (clockExpired) {
            TimeOutRace(s, car);
        }
        if (rivals) {
            UpdateRacePosition();
            if (drawHud) {
                DrawRacePosition();
            }
        }
    }
    if (drawHud && g_RacePhase <= kRacePhaseFinished && result <= 1) {
        DrawRaceHudLabels(rivals);
    }
    return result;
}

// The HUD of a paused frame: nothing moves.
void DrawPausedRaceHud(const RaceSceneState *s)
{
    const int32_t rivals = RaceHasRivals();
    if (!rivals) {
        DrawSplitTimes(s);
    }
    DrawRaceHudLabels(rivals);
    if (rivals) {
        DrawTimeRemaining(s->timeRemaining);
        DrawRacePosition();
    }
    DrawLapTimes(s->bestLap);
}

int32_t RaceRetireCameraActive(void)
{
    return s_RetireCameraActive;
}

void InitRaceSceneState(RaceSceneState *s, int32_t grandPrix)
{
    // Reads the record indices first, then zeroes every field before seeding the ones below.
    const int32_t d = RaceRecordDirection(), c = RaceRecordCourse();
    *s = RaceSceneState{};
    BuildRaceSectorEnds(g_TrackLength, s->sectorEnds);
    s->splitIndex = -2;
    for (int32_t i = 0; i < kRaceSectorCount; i++) {
        s->referenceSplits[i] = g_BestSectorTimes[d][c][i];
    }
    s->shownReference = s->referenceSplits[0];
    s->splitDisplayTimer = kRaceSplitDisplayFrames;
    s->shownSplitTime = -1;
    s->timeRemaining = kRaceTimeLimitFrames;
    // Slot 1 of the best laps serves the grand prix, slot 0 every other race.
    s->bestLap = g_BestLapTimes[d][c][grandPrix != 0 ? 1 : 0];
    s->referenceLap = s->bestLap;
}

void ResetRaceEndState(void)
{
    s_RetireCameraActive = 0;
    s_FinishFollowupCue = -1;
    s_FinishFollowupWaitFrames = 0;
}

void SeedFinishCamera(FinishCamera *camera, const CarState *car)
{
    // The camera is left untouched when anything it needs is missing or the track has no points.
    if (camera == nullptr || car == nullptr || g_TrackPoints == nullptr || g_TrackPointCount <= 0) {
        return;
    }
    camera->car = *car;
    // Wraps the car's track point into 0 to count - 1, so -1 becomes the last point.
    const int32_t k = IntModNonNeg(car->trackPoint, g_TrackPointCount);
    const TrackPoint point = TrackPointAt(k);
    CarState *copy = &camera->car;
    copy->x = point.x;
    copy->y = point.y - kRaceFinishCameraRise;
    copy->z = point.z;
    // This add saturates, so a fast car's speed stops at the int32 limit.
    copy->speed = IntSat32((int64_t)copy->speed + kRaceFinishCameraSpeedGain);
    // Example: a point heading of 1000 gives 5120 - 2048 - 1000 = 2072 for a forward car, and 4120
    // for one running backwards.
    const int32_t h = kFinishHeadingBase - (car->backwards == 0 ? kFinishHeadingForward : 0) - point.heading;
    copy->heading = h;
    copy->previousHeading = h;
    camera->driveHeading = h;
    camera->referencePoint = k;
    camera->headingCopy = h;
    camera->textureSection = car->trackSection;
}

void PlayCountdownCues(int32_t frame)
{
    for (const CountdownCue &c : kCountdownCues) {
        // Cues fire on exact frames, so each plays once as long as the frame passes each value
        // once.
        if (frame == c.frame) {
            PlaySoundCue(c.cue);
        }
    }
    if (frame == kCountdownGrandPrixFrame && g_GrandPrixMode != 0) {
        PlaySoundCue(kRaceCueGrandPrixStart);
        g_RaceCueDelay = kRaceCueDelayGrandPrixStart;
    }
}

void QueueFinishFollowupCue(int32_t cue)
{
    // A new cue replaces any queued one and restarts the wait.
    s_FinishFollowupCue = cue;
    s_FinishFollowupWaitFrames = 0;
}

int32_t ReleaseFinishFollowupCue(int32_t *slot, int32_t hold)
{
    // Returns -1 with nothing queued or while held. Otherwise it empties the slot, so the cue
    // plays just once.
    if (slot == nullptr || *slot < 0 || hold != 0) {
        return -1;
    }
    const int32_t cue = *slot;
    *slot = -1;
    return cue;
}

void UpdateFinishFollowupCue(void)
{
    if (s_FinishFollowupCue < 0) {
        return;
    }
    // A released voice still sounds its tail: the cue would cut it.
    const int32_t status = SpuGetKeyStatus(1u << kSoundVoiceAnnouncer);
    int32_t hold = 0;
    // The wait ends when the voice is silent or after kRaceFollowupWaitMax frames. After that the
    // cue plays even over a sounding announcer.
    if (status != kSpuKeyStatusOff && s_FinishFollowupWaitFrames < kRaceFollowupWaitMax) {
        s_FinishFollowupWaitFrames++;
        hold = 1;
    }
    const int32_t cue = ReleaseFinishFollowupCue(&s_FinishFollowupCue, hold);
    if (cue >= 0) {
        PlaySoundCue(cue);
    }
}

void ExitRaceScene(int32_t sceneId)
{
    g_SceneId = sceneId;
    ForceAllEffectVoicesEnabled(0);
    SetReverbDepth(0, 0);
    // Only the way out to the menus asks for the select music.
    if (sceneId == kRaceExitMenus) {
        RequestSelectBgmAssets();
    }
}
