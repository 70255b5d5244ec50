// New-game values of the saved state, the resets the menus use, and the
// play time kept in the save header.
#include "game/race/race_state.h"
#include "game/save/save_data.h"
#include "game/scene/scene_state.h"
#include "game/sound/bgm_order.h"
#include "game/sound/sound_settings.h"

#include <string.h>

enum {
    kStartCar = 3,
    kVolumeStart = 15,
    kRetriesStart = 5,
    kPlaceNone = 255,
    kClearedReservedBytes = 2, // bytes 12 and 13 of the row
    kOneFieldThreshold = 128, // one logic frame per display field
};

uint32_t g_SaveElapsedTicks;

void ResetProgressSlot(CarSlotTable *table, ProgressRecord *record)
{
    if (table != nullptr) {
        *table = g_SaveDefaults;
    }
    if (record != nullptr) {
        *record = ProgressRecord{0, kStartCar, 0, -1, 0};
    }
}

void ResetCourseProgressState(CourseProgress *progress, int32_t classIndex)
{
    if (progress == nullptr) {
        return;
    }
    memset(progress->place, 0, sizeof(progress->place));
    if (classIndex >= 0 && classIndex < kGrandPrixClassCount) {
        for (int32_t round = GrandPrixCourseCount(classIndex); round < kGrandPrixRoundSlots; round++) {
            progress->place[round] = kPlaceNone;
        }
    }
    progress->overClass = 0;
    progress->retriesLeft = kRetriesStart;
}

void InitSaveDefaults(void)
{
    g_GrandPrixCars = g_SaveDefaults;
    g_ExtraGrandPrixCars = g_SaveDefaults;
    g_TimeAttackCars = g_SaveDefaults;
    for (int32_t i = 0; i < kClassRecordCount; i++) {
        g_ClassRecords[i] = ClassRecord{(int16_t)(i == 0 ? 0 : -1), 0};
    }
    g_GrandPrixSave = ProgressRecord{0, kStartCar, 0, -1, 0};
    g_ExtraGrandPrixSave = ProgressRecord{0, kStartCar, 0, -1, 0};
    g_TimeAttackSave = ProgressRecord{0, kStartCar, 0, 0, 0};
    const CourseProgress start = {{0, 0, 0, kPlaceNone}, 0, 0, kRetriesStart};
    g_GrandPrixCourseProgress = start;
    g_ExtraGrandPrixCourseProgress = start;
    g_CourseProgress = &g_GrandPrixCourseProgress;
    g_MaxClassReached[0] = 0;
    g_MaxClassReached[1] = 0;
    g_BgmTrackCount = kBgmTrackCountStart;
    g_BgmSelection = 0;
    ShuffleBgmOrder();
    g_BgmVolumeSetting = kVolumeStart;
    g_SfxVolumeSetting = kVolumeStart;
    ApplyAudioSettings();
}

void ClearSaveHeaderRows(SaveHeaderRow *rows)
{
    for (int32_t i = 0; rows != nullptr && i < kSaveSlotCount; i++) {
        // Length, name codes, play time and the first two reserved bytes.
        rows[i].nameLength = 0;
        memset(rows[i].nameChars, 0, sizeof(rows[i].nameChars));
        rows[i].ticks = 0;
        memset(rows[i].reserved, 0, kClearedReservedBytes);
        rows[i].checksum = 0;
    }
}

void RestartMemoryCard(void)
{
    // The card calls complete before they return: there is no card state to
    // wait for, only the play time starts again.
    g_SaveElapsedTicks = 0;
}

void AdvanceSaveHeaderCounter(void)
{
    g_SaveElapsedTicks += g_FrameSyncThreshold == kOneFieldThreshold ? 1 : 2;
}
