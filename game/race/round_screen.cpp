#include "game/race/round_screen.h"

#include "game/race/race_records.h"

enum {
    kRoundPlaceNone = 0,      // not run yet
    kRoundPlaceNoRound = 255, // the class has no round in this slot
};

int32_t g_GrandPrixRound;

int32_t DetermineGrandPrixRound(const CourseProgress *progress, int32_t classIndex, int32_t course)
{
    if (progress == nullptr || (uint32_t)classIndex >= kGrandPrixClassCount ||
        (uint32_t)course >= kGrandPrixRoundSlots) {
        return 0;
    }
    const int32_t rounds = GrandPrixCourseCount(classIndex);
    int32_t run = 0;
    for (int32_t slot = 0; slot < rounds && slot < kGrandPrixRoundSlots; slot++) {
        const uint8_t place = progress->place[slot];
        run += place != kRoundPlaceNone && place != kRoundPlaceNoRound ? 1 : 0;
    }
    return run + (progress->place[course] == kRoundPlaceNone ? 1 : 0);
}

int32_t IsRoundScreenAssetLoadComplete(int32_t loadState, int32_t failed)
{
    return loadState == 0 && failed == 0 ? 1 : 0;
}

void DrawRoundScreen(void)
{
}
