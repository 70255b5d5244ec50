// Class progression: the commit of a finished round, the class-clear
// fanfare, the step to the next class or the ending, and the closing still.
#include "game/race/class_progress.h"

#include "data/asset_loader.h"
#include "game/car/car_identity.h"
#include "game/car/car_state.h"
#include "game/draw/draw_2d.h"
#include "game/menu/pad_state.h"
#include "game/movie/fmv_state.h"
#include "game/race/prize_money.h"
#include "game/race/race_end_screens.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/save/save_data.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "game/sound/bgm_order.h"
#include "game/sound/sound_cues.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>

enum {
    kStillClut = 16347,
    kStillLeftWidth = 256,
    kStillRightWidth = 64,
    kStillHeight = 240,
    kStillLeftPage = 6,
    kStillRightPage = 7,
    kUnmodulatedLevel = 128, // modulating by 128 leaves the texture as it is
    kPlaceNoRound = 255,     // a round the class does not have
    kGradeBase = 3,          // three wins in a row of four grade 1
    kGradeCount = 3,
    kPodiumPlaces = 3,
    kClassFanfareCue = 66,
    kClassMovieReturnScene = 7,
    kEndingMovieReturnScene = 33,
    kStillFadeMax = 256,
    kStillFadeOutStep = -4,
    kStillDisplayOnFrame = 2,
    kStillHoldLastFrame = 299,
    kConfirmButtons = 0x0860,
};

int32_t g_ClassCompleted;
int32_t g_ClassPromoted;
int32_t g_ClassResultPlace;
int32_t g_SeriesCleared;
int32_t g_ClassFanfareTimer;

int32_t BestRacePlace(int32_t old, int32_t place)
{
    if (place >= 1 && place <= kPodiumPlaces && (old == 0 || place < old)) {
        return place;
    }
    return old;
}

int32_t GrandPrixClassIsComplete(const CourseProgress *progress, int32_t rounds)
{
    if (progress == nullptr || rounds < 1 || rounds > kGrandPrixRoundSlots) {
        return 0;
    }
    for (int32_t round = 0; round < rounds; round++) {
        if (progress->place[round] == 0) {
            return 0;
        }
    }
    return 1;
}

int32_t ComputeClassGradeForPlaces(const CourseProgress *progress, int32_t overClass)
{
    if (progress == nullptr || overClass != 0) {
        return 0;
    }
    int32_t sum = 0;
    for (uint8_t place : progress->place) {
        sum += place == kPlaceNoRound ? 1 : place;
    }
    const int32_t grade = sum - kGradeBase;
    return grade >= 1 && grade <= kGradeCount ? grade : 0;
}

int32_t BestClassGrade(int32_t old, int32_t grade)
{
    if (grade == 0 || (old != 0 && grade >= old)) {
        return old;
    }
    return grade;
}

int32_t UpdatedClassClearCount(int32_t clears, int32_t grade)
{
    return grade == 1 && (uint32_t)clears < kClassClearsMax ? clears + 1 : clears;
}

int32_t CountClassWins(const ClassRecord *records, int32_t n)
{
    if (records == nullptr || n <= 0) {
        return 0;
    }
    const int32_t count = n < kClassRecordCount ? n : kClassRecordCount;
    int32_t wins = 0;
    for (int32_t i = 0; i < count; i++) {
        wins += records[i].grade == 1 ? 1 : 0;
    }
    return wins;
}

int32_t BgmTrackCountForClassWins(int32_t wins)
{
    return wins < kClassWinsForExtraBgm ? kBgmTrackCountStart : kBgmTrackMax;
}

void RefreshClassWinState(void)
{
    g_BgmTrackCount = BgmTrackCountForClassWins(CountClassWins(g_ClassRecords, kClassRecordCount));
}

// The next record opens when still locked; records without a successor
// answer -1 and open nothing.
static void UnlockNextClassRecord(int32_t record)
{
    const int32_t next = NextUnlockedClassRecord(record);
    if (next >= 0 && next < kClassRecordCount && g_ClassRecords[next].grade == -1) {
        g_ClassRecords[next].grade = 0;
    }
}

void CommitClassProgress(void)
{
    g_ClassCompleted = 0;
    g_ClassPromoted = 0;
    g_ClassResultPlace = 0;
    g_SeriesCleared = 0;
    const int32_t classIndex = g_GrandPrixClass;
    const int32_t record = GrandPrixClassRecordIndex(g_GrandPrixSeries, classIndex);
    CourseProgress *progress = g_CourseProgress;
    if (progress == nullptr || g_RaceProgress == nullptr || record < 0) {
        return;
    }
    const int32_t round = RecordCourseIndex(g_CourseIndex);
    progress->place[round] = (uint8_t)BestRacePlace(progress->place[round], g_PlayerCar.racePosition);
    if (classIndex < GetCarUnlockLevel(g_PlayerCarIndex)) {
        progress->overClass = 1;
    }
    g_ClassCompleted = GrandPrixClassIsComplete(progress, GrandPrixCourseCount(classIndex));
    if (g_ClassCompleted == 0) {
        return;
    }
    UnlockNextClassRecord(record);
    ClassRecord *classRecord = &g_ClassRecords[record];
    g_ClassResultPlace = ComputeClassGradeForPlaces(progress, progress->overClass);
    if (g_ClassResultPlace != 0) {
        classRecord->grade = (int16_t)BestClassGrade(classRecord->grade, g_ClassResultPlace);
    }
    RefreshClassWinState();
    classRecord->clears = (int16_t)UpdatedClassClearCount(classRecord->clears, g_ClassResultPlace);
    if (IsFinalGrandPrixClass(g_SeriesSelection, classIndex)) {
        g_SeriesCleared = 1;
        g_ExtraGrandPrixUnlocked = 1;
    } else if (g_RaceProgress->classReached < classIndex + 1) {
        g_ClassPromoted = 1;
    }
    // One line a completed class: what a player achieved, readable from the log.
    fprintf(stderr, "zorv class: class %d complete, grade %d, clears %d%s\n", (int)classIndex,
            (int)g_ClassResultPlace, (int)classRecord->clears,
            g_SeriesCleared != 0 ? ", series cleared" : g_ClassPromoted != 0 ? ", promoted" : "");
}

void StartClassClearFanfare(void)
{
    g_ClassFanfareTimer = kClassFanfareFrames;
}

int32_t TickClassClearFanfare(void)
{
    if (g_ClassFanfareTimer <= 0) {
        g_ClassFanfareTimer = 0;
        return 0;
    }
    if (g_ClassFanfareTimer == kClassFanfareCueFrame) {
        PlaySoundCue(kClassFanfareCue);
    }
    return --g_ClassFanfareTimer;
}

static void RaiseClassReached(int32_t selection, int32_t classIndex)
{
    if (g_MaxClassReached[selection] < classIndex) {
        g_MaxClassReached[selection] = classIndex;
    }
}

// The cars and progress of the mode start over, keeping only the class
// reached, with the money at its limit for the next run.
static void ResetModeAfterEnding(void)
{
    const int32_t reached = g_RaceProgress->classReached;
    ResetProgressSlot(g_CarTable, g_RaceProgress);
    g_RaceProgress->classReached = reached;
    g_RaceProgress->moneyOrDirection = kPrizeMoneyMax;
    ResetCourseProgressState(g_CourseProgress, 0);
}

// The class n that follows gets its movie (the finished class's), the
// final class the ending; anything else goes back to the menus.
static int AdvanceToNextClassOrEnding(int32_t selection, int32_t classIndex)
{
    if (g_SeriesCleared == 0) {
        const int32_t next = NextGrandPrixClassForSeries(selection, classIndex);
        if (next < 0) {
            return 0;
        }
        fprintf(stderr, "zorv class: the class movie, then class %d\n", (int)next);
        BeginClassFmv(kClassMovieReturnScene);
        g_GrandPrixClass = next;
        g_RaceProgress->classIndex = next;
        g_RaceProgress->course = 0;
        if (g_ClassPromoted != 0) {
            g_RaceProgress->classReached = next;
            RaiseClassReached(selection, next);
        }
        ResetCourseProgressState(g_CourseProgress, next);
        return 1;
    }
    if (IsFinalGrandPrixClass(selection, classIndex) == 0 || g_CarTable == nullptr) {
        return 0;
    }
    fputs("zorv class: the series is cleared; on to the ending\n", stderr);
    ResetModeAfterEnding();
    BeginEndingFmv(kEndingMovieReturnScene);
    return 1;
}

void AdvanceGrandPrixClass(void)
{
    const int32_t selection = g_SeriesSelection;
    if ((selection == 0 || selection == 1) && g_ClassCompleted != 0 && g_RaceProgress != nullptr &&
        g_CourseProgress != nullptr && AdvanceToNextClassOrEnding(selection, g_GrandPrixClass) != 0) {
        return;
    }
    // The prize screen asks for the menu assets only after an incomplete
    // class; a completed one that leads nowhere (a loaded save can hold
    // one) needs them too.
    if (g_ClassCompleted != 0) {
        RequestSelectBgmAssets();
    }
    g_SceneId = kSceneMenuModeEntry;
}

// Fades in from the ending movie, holds until frame 300 or a confirm, fades
// out and goes to the front end. The banner rides on the fade level.
void UpdateEndingStill(void)
{
    g_SceneTimer++;
    if (g_SceneTimer == kStillDisplayOnFrame) {
        SetDispMask(1);
    }
    const int32_t stepAtStart = g_FadeStep;
    int32_t level = g_FadeLevel + g_FadeStep;
    level = level < 0 ? 0 : (level > kStillFadeMax ? kStillFadeMax : level);
    g_FadeLevel = level;
    if (level == 0 && g_FadeStep != 0) {
        g_SceneId = kSceneFrontendEntry;
    } else if (level == kStillFadeMax) {
        g_FadeStep = 0;
    }
    if (stepAtStart == 0 && (g_SceneTimer > kStillHoldLastFrame || (g_PadPressed & kConfirmButtons) != 0)) {
        g_FadeLevel = kStillFadeMax;
        g_FadeStep = kStillFadeOutStep;
    }
    DrawRaceEndBanner(g_FadeLevel);
    DrawEndingStill();
}

// Each half is queued just before the draw-mode packet that selects its
// page, so the page is set when the sprite is drawn.
void DrawEndingStill(void)
{
    if (g_DrawBuffer == nullptr || g_RenderState.primWrite == nullptr) {
        return;
    }
    PacketTag *entry = &g_DrawBuffer->ot0[0];
    uint8_t *at = g_RenderState.primWrite;
    at = GameQueueShadedSprite(entry, at, 0, 0, kStillLeftWidth, kStillHeight, 0, 0, kStillClut, kUnmodulatedLevel);
    at = QueueDrawModePrim(entry, at, kStillLeftPage);
    at = GameQueueShadedSprite(entry, at, kStillLeftWidth, 0, kStillRightWidth, kStillHeight, 0, 0, kStillClut,
                               kUnmodulatedLevel);
    at = QueueDrawModePrim(entry, at, kStillRightPage);
    g_RenderState.primWrite = at;
}
