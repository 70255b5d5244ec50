// The game's car tables that the car catalog writes at start: prices per
// variant, tune-up prices, class names, maker codes and the car slot table
// in use.
#pragma once

#include <stdint.h>

enum {
    kCarModelCount = 13,
    kCarVariantCount = 32,
    kCarTuneUpPriceCount = 31,
    kCarMakerCount = 4,
};

// One car's row of a game mode's car table.
struct CarSlot {
    uint8_t tuneUpStage;
    uint8_t tireCompound;
    uint8_t transmission; // 1 = manual
    uint8_t bodyColour;
    uint8_t secondColour;
    uint8_t owned;
    uint8_t reserved[2];
};
static_assert(sizeof(CarSlot) == 8, "a car slot is 8 bytes");

struct CarSlotTable {
    CarSlot cars[kCarModelCount];
};

extern int32_t g_CarPriceTable[kCarVariantCount];
extern int32_t g_CarTuneUpPriceTable[kCarTuneUpPriceCount];
extern const char *g_NativeCarClassNames[kCarModelCount];
extern int32_t g_CarMakerCodes[kCarModelCount];
extern CarSlotTable *g_CarTable;

// Sets the maker code of car 0..12 from a maker name: one of the four known
// names gives 0..3, any other 0. Cars above 12 are ignored.
void SetCarMaker(int32_t car, const char *name);

// The variant of car 0..12 at a tune-up stage (>= 0), or -1.
int32_t GetCarAssetIndex(int32_t car, int32_t stage);
