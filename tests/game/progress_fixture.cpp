/*
 * Sets the grand-prix globals into the two states the progress tests start from: a class begun in
 * one of the two series, or the menu's defaults. Both start with InitSaveDefaults, so whatever an
 * earlier test left in the save data is overwritten before the mode's pointers are set.
 */
#include "tests/game/progress_fixture.h"

#include "game/car/car_tables.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/save/save_data.h"
#include "game/sound/bgm_order.h"

namespace zvtest {

void BeginGrandPrixClass(int16_t selection, int16_t direction, int32_t classIndex)
{
    InitSaveDefaults();
    g_GrandPrixMode = 1;
    g_SeriesSelection = selection;
    g_GrandPrixSeries = direction;
    // Selection 0 takes the grand prix's progress, course progress and car table. Any other value
    // takes the extra grand prix's.
    g_RaceProgress = selection == 0 ? &g_GrandPrixSave : &g_ExtraGrandPrixSave;
    g_CourseProgress = selection == 0 ? &g_GrandPrixCourseProgress : &g_ExtraGrandPrixCourseProgress;
    g_CarTable = selection == 0 ? &g_GrandPrixCars : &g_ExtraGrandPrixCars;
    g_GrandPrixClass = classIndex;
    g_RaceProgress->classIndex = classIndex;
    g_RaceProgress->classReached = classIndex;
    // The comparison gives slot 0 or 1, so any non-zero selection writes slot 1.
    g_MaxClassReached[selection != 0] = classIndex;
    ResetCourseProgressState(g_CourseProgress, classIndex);
    const int32_t record = GrandPrixClassRecordIndex(direction, classIndex);
    // A negative index means this direction and class have no record, and nothing is opened.
    if (record >= 0) {
        g_ClassRecords[record].grade = 0;
    }
    g_ExtraGrandPrixUnlocked = 0;
    g_BgmTrackCount = kBgmTrackCountStart;
}

void ResetGrandPrixProgress(void)
{
    InitSaveDefaults();
    g_RaceProgress = nullptr;
    g_CourseProgress = &g_GrandPrixCourseProgress; // its start value
    g_CarTable = nullptr;
    g_GrandPrixMode = 0;
    g_SeriesSelection = 0;
    g_GrandPrixSeries = 0;
    g_GrandPrixClass = 0;
    g_CourseIndex = 0;
    g_ExtraGrandPrixUnlocked = 0;
    g_MaxClassReached[0] = g_MaxClassReached[1] = 0;
    g_BgmTrackCount = kBgmTrackCountStart;
}

} // namespace zvtest
