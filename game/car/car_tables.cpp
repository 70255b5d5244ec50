#include "game/car/car_tables.h"

// Placeholder values of our own; nothing here is read from the disc.
int32_t g_CarPriceTable[kCarVariantCount];
int32_t g_CarTuneUpPriceTable[kCarTuneUpPriceCount];
const char *g_NativeCarClassNames[kCarModelCount] = {
    "Class 01", "Class 02", "Class 03", "Class 04", "Class 05", "Class 06", "Class 07",
    "Class 08", "Class 09", "Class 10", "Class 11", "Class 12", "Class 13",
};
CarSlotTable *g_CarTable;

// Stage, tire, transmission, colour, second colour, owned.
static constexpr CarSlotTable kStartCars = {{
    {0, 2, 0, 0, 0, 0, {}}, {0, 3, 0, 1, 1, 0, {}}, {0, 4, 1, 2, 2, 0, {}}, {0, 1, 0, 3, 3, 1, {}},
    {0, 0, 0, 4, 4, 0, {}}, {0, 0, 0, 5, 5, 0, {}}, {0, 0, 1, 6, 6, 0, {}}, {0, 2, 0, 7, 7, 0, {}},
    {0, 2, 1, 8, 8, 0, {}}, {0, 3, 1, 9, 9, 0, {}}, {0, 4, 0, 0, 0, 0, {}}, {0, 0, 1, 0, 0, 0, {}},
    {0, 3, 1, 0, 0, 0, {}},
}};
const CarSlotTable g_SaveDefaults = kStartCars;
CarSlotTable g_GrandPrixCars = kStartCars;
CarSlotTable g_ExtraGrandPrixCars = kStartCars;
CarSlotTable g_TimeAttackCars = kStartCars;
