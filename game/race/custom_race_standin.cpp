// Stand-in until custom race selection lands: the rival body of a car
// selection as the race session holds it.
#include "game/race/class_progress.h"
#include "game/race/race_state.h"

// Selections below 12 are the player's own cars and have no rival body.
enum { kFirstRivalSelectionShown = 12 };

int32_t CustomRaceRivalModelForSelection(int32_t selection)
{
    return selection < kFirstRivalSelectionShown ? -1 : selection - kFirstRivalBodySelection;
}

int32_t CustomRaceRivalModel(void)
{
    if (g_RaceSession.kind != kRaceKindCustom) {
        return -1;
    }
    return CustomRaceRivalModelForSelection(g_RaceSession.carSelection);
}

enum {
    kDiscCourseValueLast = 7,
    kDiscCourseReverseBit = 4,
    kCustomSlotMask = 31,
    kCustomReverseBit = 32,
    kStandInRivalBodyCar = 3,
};

void ApplyCustomRaceSelection(void)
{
    // A disc course value 0..7 holds the course in its low two bits and reverse in bit 2. For
    // example, 6 gives course 2, reversed. Any other value, including negatives through the
    // unsigned compare, is read as a custom course: a slot in bits 0..4 and reverse in bit 5 above
    // kFirstCustomCourseValue.
    const int32_t value = g_RaceSession.courseValue;
    if ((uint32_t)value <= kDiscCourseValueLast) {
        g_CourseIndex = value & 3;
        g_GrandPrixSeries = (value & kDiscCourseReverseBit) != 0;
    } else {
        const int32_t custom = value - kFirstCustomCourseValue;
        g_CourseIndex = kFirstCustomCourseValue + (custom & kCustomSlotMask);
        g_GrandPrixSeries = (custom & kCustomReverseBit) != 0;
    }
    g_GrandPrixClass = g_RaceSession.classIndex;
    const int32_t car = g_RaceSession.carSelection;
    // The unsigned compare sends negative selections, like those of kCarModelCount and above, to
    // car kStandInRivalBodyCar.
    g_PlayerCarIndex = (uint32_t)car < kCarModelCount ? car : kStandInRivalBodyCar;
    g_CarTable = &g_RaceSession.cars;
}
