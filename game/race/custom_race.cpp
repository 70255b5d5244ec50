// Custom race selection: the session the menus filled, turned into the
// globals the race reads. The session may come from a scenario file, so
// every field is limited before it indexes a table.
#include "game/race/custom_race.h"

#include "game/car/car_identity.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"

enum {
    kCustomLastClass = 5,
    kFirstRivalSelectionShown = 12, // the list shows rival bodies from 12 on
    kRivalBodyFallbackCar = 3,
    kDiscCourseValueLast = 7,
    kDiscCourseMask = 3,
    kDiscCourseReverseShift = 2,
    kCustomSlotMask = 31,
    kCustomReverseShift = 5,
    kCourseWithoutLowClasses = 3, // classes 0 and 1 race course 0 in its place
    kLastClassWithoutCourse3 = 1,
};

int32_t CustomRaceModelCount(int32_t classIndex)
{
    return classIndex == kCustomLastClass ? kCustomRaceModelsTopClass : kCustomRaceModelsLowClasses;
}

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

int32_t CustomRaceUsesRivalModel(void)
{
    return g_RaceSession.kind == kRaceKindCustom && g_RaceSession.carSelection >= kFirstRivalBodySelection;
}

int32_t CustomRacePreviewCar(int32_t selection)
{
    if (selection < kFirstRivalBodySelection) {
        return selection;
    }
    // Any class outside 0..5 gives car 3 too.
    return NamedBodyCarIndex(g_RaceSession.classIndex, g_RaceSession.courseValue, selection);
}

static int32_t LimitTo(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

// Each car at the stage the class reaches: the class less the car's unlock
// class, within the stages the car has.
static void SetCustomRaceStages(CarSlotTable *cars, int32_t classIndex)
{
    for (int32_t car = 0; car < kCarModelCount; car++) {
        const int32_t last = CarModelVariantCount(car) - 1;
        const int32_t stage = LimitTo(classIndex - g_CarModelUnlockBase[car], 0, last < 0 ? 0 : last);
        cars->cars[car].tuneUpStage = (uint8_t)stage;
    }
}

void ApplyCustomRaceSelection(void)
{
    RaceSession *session = &g_RaceSession;
    const int32_t classIndex = LimitTo(session->classIndex, 0, kCustomLastClass);
    session->classIndex = classIndex;
    session->carSelection = LimitTo(session->carSelection, 0, CustomRaceModelCount(classIndex) - 1);
    const int32_t value = session->courseValue;
    if ((uint32_t)value <= kDiscCourseValueLast) {
        const int32_t reverse = (value >> kDiscCourseReverseShift) & 1;
        if (classIndex <= kLastClassWithoutCourse3 && (value & kDiscCourseMask) == kCourseWithoutLowClasses) {
            session->courseValue = reverse << kDiscCourseReverseShift; // course 0, same direction
        }
        g_CourseIndex = session->courseValue;
        g_GrandPrixSeries = (int16_t)reverse;
    } else {
        const uint32_t custom = (uint32_t)value - kFirstCustomCourseValue;
        g_CourseIndex = kFirstCustomCourseValue + (int32_t)(custom & kCustomSlotMask);
        g_GrandPrixSeries = (int16_t)((custom >> kCustomReverseShift) & 1);
    }
    g_GrandPrixClass = classIndex;
    g_PlayerCarIndex = CustomRacePreviewCar(session->carSelection);
    SetCustomRaceStages(&session->cars, classIndex);
    g_CarTable = &session->cars;
}
