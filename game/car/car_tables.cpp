#include "game/car/car_tables.h"

// The purchase price of each model variant, and the price of going from
// variant i to the next stage (the next variant's price). A car catalog may
// replace them at start.
int32_t g_CarPriceTable[kCarVariantCount] = {
    2600,   11300,  70500,  361500, 14500,  69400,   329300,  143300, 583700, 0,      1600,
    13200,  61900,  310000, 4000,   10600,  69900,   362500,  15200,  62400,  331400, 136700,
    577000, 20000,  77500,  405700, 151600, 559700,  695900,  2143500, 2836800, 6666666,
};
int32_t g_CarTuneUpPriceTable[kCarTuneUpPriceCount] = {
    11300,  70500,  361500, 14500,  69400,  329300,  143300,  583700,  0,       1600,  13200,
    61900,  310000, 4000,   10600,  69900,  362500,  15200,   62400,   331400,  136700, 577000,
    20000,  77500,  405700, 151600, 559700, 695900,  2143500, 2836800, 6666666,
};

// Placeholder values of our own; nothing here is read from the disc.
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
