// Scenes 20 and 21. Entry places the run in the record tables at once, so
// the new entries stay even when the player leaves without naming them;
// the screen then fades in on the lap records, names the lap entry, slides
// over to the race-time records, names that entry and fades out to the
// menus. Names are rewritten into the tables on every frame of editing.
#include "game/race/record_entry.h"

#include "data/asset_loader.h"
#include "game/car/car_state.h"
#include "game/cd/cd_audio.h"
#include "game/draw/draw_2d.h"
#include "game/menu/pad_state.h"
#include "game/menu/team_logo.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/race/result_headings.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_cues.h"

#include <string.h>

static_assert(kTeamNameCodeMax + 1 == kRecordNameCodeCount, "names and the team name share one alphabet");

enum {
    kRecordFadeFull = 256,
    kRecordFadeInStart = 248, // a timer above full starts here
    kRecordFadeInStep = 8,
    kRecordFadeOutStep = 2,
    kRecordFadeOutFirst = 2, // from a negative timer
    kRecordMusicFadeFrames = 120,
    kRecordNameLastPosition = kRecordNameLength - 1,
    kCueMove = 1,
    kCueAccept = 2,
    kCueBack = 3,
};

// The name alphabet is the team name's: one table for both.
static const char *const s_nameCharacters = g_TeamNameAlphabet;

uint8_t g_RankingNameCodes[kRecordNameLength];
uint8_t g_TimeRecordNameCodes[kRecordNameLength];

static int32_t IsPlaced(int32_t rank)
{
    return rank >= 0 && rank < kRecordEntryCount;
}

static int32_t WrapNameCode(int32_t code)
{
    const int32_t wrapped = code % kRecordNameCodeCount;
    return wrapped < 0 ? wrapped + kRecordNameCodeCount : wrapped;
}

RaceRecord *RecordEntryLapTable(void)
{
    if ((uint32_t)g_RaceSeries >= kRecordDirectionCount) {
        return nullptr;
    }
    return g_RankingRecords[g_RaceSeries][RecordCourseIndex(g_CourseIndex)];
}

RaceRecord *RecordEntryTimeTable(void)
{
    if ((uint32_t)g_RaceSeries >= kRecordDirectionCount) {
        return nullptr;
    }
    return g_TimeRecords[g_RaceSeries][RecordCourseIndex(g_CourseIndex)];
}

// The entry of a table at a rank, null when the rank is not a placing.
static RaceRecord *PlacedEntry(RaceRecord *table, int32_t rank)
{
    return table != nullptr && IsPlaced(rank) ? &table[rank] : nullptr;
}

void WriteRecordDriverName(RaceRecord *record, const uint8_t *codes)
{
    if (record == nullptr || codes == nullptr) {
        return;
    }
    for (int32_t k = 0; k < kRecordNameLength; k++) {
        record->name[k] = codes[k] < kRecordNameCodeCount ? (uint8_t)s_nameCharacters[codes[k]] : 'A';
    }
    record->name[kRecordNameLength] = 0;
    record->name[kRecordNameLength + 1] = 0;
}

// The team name as the starting name: its characters, then spaces.
static void StartNameFromTeam(RaceRecord *entry, uint8_t *codes)
{
    if (entry == nullptr) {
        return;
    }
    const int32_t length = g_TeamNameLength < (int32_t)kRecordNameLength ? g_TeamNameLength : (int32_t)kRecordNameLength;
    for (int32_t k = 0; k < kRecordNameLength; k++) {
        const uint8_t c = g_TeamNameChars[k];
        codes[k] = k < length && c < kRecordNameCodeCount ? c : (uint8_t)kRecordNameCodeSpace;
    }
    WriteRecordDriverName(entry, codes);
}

void EnterRecordEntry(void)
{
    RecordEntrySceneState *s = SceneRuntimeRecordEntry();
    g_SceneTimer = kRecordFadeFull;
    g_FrameSyncThreshold = kFrameSyncOnePerFrame;
    s->state = kRecordEntryFadeIn;
    g_SceneId = kSceneRecordEntry;
    // Only the laps this race ran: the rest of the car's lap table is stale.
    const FastestLap fastest = FindFastestLap(g_PlayerCar.lapTimes, g_LapCount);
    s->fastestLap = fastest.index;
    s->lapRank = kRaceRecordNotInserted;
    s->timeRank = kRaceRecordNotInserted;
    RaceRecord *laps = RecordEntryLapTable();
    RaceRecord *times = RecordEntryTimeTable();
    if (laps == nullptr || times == nullptr) {
        return;
    }
    const int16_t car = (int16_t)g_PlayerCarIndex;
    s->lapRank = InsertRaceRecord(laps, fastest.time, car, g_RankingNameCodes);
    s->timeRank = InsertRaceRecord(times, g_RaceTotalTime, car, g_TimeRecordNameCodes);
    StartNameFromTeam(PlacedEntry(laps, s->lapRank), g_RankingNameCodes);
    StartNameFromTeam(PlacedEntry(times, s->timeRank), g_TimeRecordNameCodes);
}

int32_t UpdateRecordNameEntry(RecordEntrySceneState *state, uint8_t *codes)
{
    if (state->cursor == kRecordNameComplete) {
        return 1;
    }
    if ((uint32_t)state->cursor > kRecordNameLastPosition) {
        state->cursor = 0;
    }
    int32_t code = state->code;
    if (g_PadPressedRepeat & kPadLeft) {
        code = WrapNameCode(code - 1);
    } else if (g_PadPressedRepeat & kPadRight) {
        code = WrapNameCode(code + 1);
    }
    if (code != state->code) {
        PlaySoundCue(kCueMove);
    }
    state->code = WrapNameCode(code);
    codes[state->cursor] = (uint8_t)state->code;
    if (g_PadPressed & kRecordEntryConfirm) {
        PlaySoundCue(kCueAccept);
        state->cursor++;
        if (state->cursor > kRecordNameLastPosition) {
            state->cursor = kRecordNameComplete;
            return 1;
        }
    } else if ((g_PadPressed & kRecordEntryBack) && state->cursor > 0) {
        PlaySoundCue(kCueBack);
        state->cursor--;
    } else {
        return 0;
    }
    state->code = WrapNameCode(codes[state->cursor]);
    return 0;
}

static void StartNameEntry(RecordEntrySceneState *s, int32_t state, const uint8_t *codes)
{
    s->state = state;
    s->cursor = 0;
    s->code = WrapNameCode(codes[0]);
}

// State 0: fade in on the lap records; then name the lap entry, or only
// show the tables when nothing was placed.
static void FadeInRecords(RecordEntrySceneState *s)
{
    g_SceneTimer = g_SceneTimer > kRecordFadeFull ? kRecordFadeInStart : g_SceneTimer - kRecordFadeInStep;
    if (g_SceneTimer < 0) {
        g_SceneTimer = 0;
    }
    DrawFullscreenFadeTile(g_SceneTimer, kDraw2dPageDarken);
    if (g_SceneTimer == 0) {
        if (!IsPlaced(s->lapRank) && !IsPlaced(s->timeRank)) {
            s->state = kRecordEntryRanking;
        } else {
            RequestCdTrack(kCdTrackRecordEntry);
            StartCdAudio();
            if (IsPlaced(s->lapRank)) {
                StartNameEntry(s, kRecordEntryLapName, g_RankingNameCodes);
            } else {
                s->state = kRecordEntryRanking;
            }
        }
    }
    DrawRankingPanel(s, 0);
}

// State 1: the lap entry's name; once done the race-time entry, when
// placed, starts from the same name.
static void NameLapRecord(RecordEntrySceneState *s)
{
    const int32_t done = UpdateRecordNameEntry(s, g_RankingNameCodes);
    WriteRecordDriverName(PlacedEntry(RecordEntryLapTable(), s->lapRank), g_RankingNameCodes);
    if (done) {
        s->state = kRecordEntryRanking;
        RaceRecord *time = PlacedEntry(RecordEntryTimeTable(), s->timeRank);
        if (time != nullptr) {
            memcpy(g_TimeRecordNameCodes, g_RankingNameCodes, sizeof(g_TimeRecordNameCodes));
            WriteRecordDriverName(time, g_TimeRecordNameCodes);
        }
    }
    DrawNameEntryCursor(s->cursor, s->lapRank);
    DrawRankingPanel(s, 0);
}

static void ShowRanking(RecordEntrySceneState *s)
{
    if (g_PadPressed & kRecordEntryConfirm) {
        s->state = kRecordEntrySlide;
        s->offset = 0;
    }
    DrawRankingPanel(s, 0);
}

// State 3: the lap records slide out to the left, the race-time records in
// from the right.
static void SlideToTimes(RecordEntrySceneState *s)
{
    s->offset -= kRecordPanelSlideStep;
    if (s->offset < kRecordPanelSlideEnd) {
        s->offset = kRecordPanelSlideEnd;
    }
    DrawRankingPanel(s, s->offset);
    DrawTimeRecordPanel(s, s->offset - kRecordPanelSlideEnd);
    if (s->offset == kRecordPanelSlideEnd) {
        if (IsPlaced(s->timeRank)) {
            StartNameEntry(s, kRecordEntryTimeName, g_TimeRecordNameCodes);
        } else {
            s->state = kRecordEntryTimes;
        }
    }
}

static void NameTimeRecord(RecordEntrySceneState *s)
{
    if (UpdateRecordNameEntry(s, g_TimeRecordNameCodes)) {
        s->state = kRecordEntryTimes;
    }
    WriteRecordDriverName(PlacedEntry(RecordEntryTimeTable(), s->timeRank), g_TimeRecordNameCodes);
    DrawNameEntryCursor(s->cursor, s->timeRank);
    DrawTimeRecordPanel(s, 0);
}

static void ShowTimes(RecordEntrySceneState *s)
{
    if (g_PadPressed & kRecordEntryConfirm) {
        if (IsPlaced(s->lapRank) || IsPlaced(s->timeRank)) {
            StartCdVolumeFade(kRecordMusicFadeFrames);
            StartCdAudio();
        }
        s->state = kRecordEntryFadeOut;
    }
    DrawTimeRecordPanel(s, 0);
}

// State 6: fade out to the menus. The race-time records stay under the fade
// rather than vanish on its first frame.
static void FadeOutRecords(RecordEntrySceneState *s)
{
    g_SceneTimer = g_SceneTimer < 0 ? kRecordFadeOutFirst : g_SceneTimer + kRecordFadeOutStep;
    if (g_SceneTimer > kRecordFadeFull) {
        g_SceneTimer = kRecordFadeFull;
    }
    DrawFullscreenFadeTile(g_SceneTimer, kDraw2dPageDarken);
    DrawTimeRecordPanel(s, 0);
    if (g_SceneTimer > kRecordFadeFull - 1) {
        RequestSelectBgmAssets();
        g_SceneId = kSceneMenuModeEntry;
    }
}

void UpdateRecordEntry(void)
{
    RecordEntrySceneState *s = SceneRuntimeRecordEntry();
    g_AnimTimer++;
    switch (s->state) {
    case kRecordEntryFadeIn: FadeInRecords(s); break;
    case kRecordEntryLapName: NameLapRecord(s); break;
    case kRecordEntryRanking: ShowRanking(s); break;
    case kRecordEntrySlide: SlideToTimes(s); break;
    case kRecordEntryTimeName: NameTimeRecord(s); break;
    case kRecordEntryTimes: ShowTimes(s); break;
    case kRecordEntryFadeOut: FadeOutRecords(s); break;
    default: break;
    }
    DrawCourseIntro();
}
