/*
 * Maps each of the 13 cars to a run of model assets and a maker code, and, through the car table's
 * tune-up stage, to the model the player owns and the class at which it unlocks. Each car's run
 * starts at its base index and ends where the next car's starts, or at 32 for the last.
 */
#include "game/car/car_identity.h"

#include "game/car/car_tables.h"
#include "game/data/game_data.h"
#include "port/car_catalog.h"

#include <string.h>

const int32_t g_CarModelBaseIndex[kCarIdentityCount] = {0, 4, 7, 9, 14, 18, 21, 23, 26, 28, 29, 30, 31};
const int32_t g_CarModelUnlockBase[kCarIdentityCount] = {1, 2, 3, 0, 1, 2, 3, 2, 3, 4, 5, 5, 5};

// Written by the car catalog at start-up.
static uint8_t s_makers[kCarIdentityCount] = {1, 1, 1, 0, 2, 2, 2, 3, 3, 3, 1, 2, 3};

static int CarIdentityValid(int32_t car)
{
    return car >= 0 && car < kCarIdentityCount;
}

int32_t CarModelVariantCount(int32_t car)
{
    if (!CarIdentityValid(car)) {
        return 0;
    }
    // Car 0 gives 4 - 0 = 4 variants; car 12 gives 32 - 31 = 1.
    int32_t next = car + 1 < kCarIdentityCount ? g_CarModelBaseIndex[car + 1] : kCarModelAssetCount;
    return next - g_CarModelBaseIndex[car];
}

int32_t GetCarMaker(int32_t car)
{
    return CarIdentityValid(car) ? s_makers[car] : 0;
}

void SetCarMaker(int32_t car, const char *name)
{
    if (!CarIdentityValid(car)) {
        return;
    }
    s_makers[car] = 0;
    // The scan does not stop at a match, so with duplicate names the last one wins; no match
    // leaves 0.
    for (int32_t i = 0; name != nullptr && i < kCarMakerNameCount; i++) {
        if (strcmp(name, g_CarMakerNames[i]) == 0) {
            s_makers[car] = (uint8_t)i;
        }
    }
}

int32_t GetCarAssetIndex(int32_t car, int32_t level)
{
    // Car 4, at base 14, takes levels 0..17.
    if (!CarIdentityValid(car) || level < 0 || level >= kCarModelAssetCount - g_CarModelBaseIndex[car]) {
        return -1;
    }
    return g_CarModelBaseIndex[car] + level;
}

int32_t GetCarUnlockLevel(int32_t car)
{
    if (!CarIdentityValid(car) || g_CarTable == nullptr) {
        return -1;
    }
    const int32_t stage = g_CarTable->cars[car].tuneUpStage;
    // The catalog gets the car, its stage and the base class plus the stage.
    return CarCatalogUnlockClass(car, stage, g_CarModelUnlockBase[car] + stage);
}

int32_t GetOwnedCarAssetIndex(int32_t car)
{
    if (!CarIdentityValid(car)) {
        return -1;
    }
    const int32_t base = g_CarModelBaseIndex[car];
    // Cars 9..12 always give their base and need no car table.
    if (car >= kCarBigCarFirst) {
        return base;
    }
    if (g_CarTable == nullptr) {
        return -1;
    }
    const int32_t stage = g_CarTable->cars[car].tuneUpStage;
    if (car == kCarStageCappedCar) {
        // Car 8, at base 26, gives 27 at stage 1 and 28 from stage 2 up.
        return base + (stage < kCarStageCappedMax ? stage : kCarStageCappedMax);
    }
    // The stage must fall within the car's own run: car 0 at stage 3 gives 3, at stage 4 gives -1.
    if (stage < g_CarModelBaseIndex[car + 1] - base && stage < kCarModelAssetCount - base) {
        return base + stage;
    }
    return -1;
}
