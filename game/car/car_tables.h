// The game's car tables: the car rows of each game mode and the table in
// use, and what the car catalog writes at start (prices per variant, tune-up
// prices, class names; maker codes live with the cars' identity).
#pragma once

#include "game/car/car_identity.h"

#include <stdint.h>

enum {
    kCarModelCount = 13,
    kCarVariantCount = 32,
    kCarTuneUpPriceCount = 31,
};

// One car's row of a game mode's car table.
struct CarSlot {
    uint8_t tuneUpStage;  // below the car's variant count
    uint8_t tireCompound; // 0..4
    uint8_t transmission; // 0 or 1 (1 = manual)
    uint8_t bodyColour;   // 0..17
    uint8_t secondColour; // 0..17
    uint8_t owned;        // 0 or 1
    uint8_t reserved[2];  // kept zero
};
static_assert(sizeof(CarSlot) == 8, "a car slot is 8 bytes");

struct CarSlotTable {
    CarSlot cars[kCarModelCount];
};

extern int32_t g_CarPriceTable[kCarVariantCount];
extern int32_t g_CarTuneUpPriceTable[kCarTuneUpPriceCount];
extern const char *g_NativeCarClassNames[kCarModelCount];
// The car rows of each progress mode (saved) and their new-game values,
// where only car 3 is owned.
extern CarSlotTable g_GrandPrixCars;
extern CarSlotTable g_ExtraGrandPrixCars;
extern CarSlotTable g_TimeAttackCars;
extern const CarSlotTable g_SaveDefaults;
// The table in use: one of the three, or the race session's copy in a
// custom race; null until the main menu picks one.
extern CarSlotTable *g_CarTable;
