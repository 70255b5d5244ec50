#include "game/car/car_tables.h"

#include "data/car_catalog.h"

#include <string.h>

// Placeholder values of our own; nothing here is read from the disc.
int32_t g_CarPriceTable[kCarVariantCount];
int32_t g_CarTuneUpPriceTable[kCarTuneUpPriceCount];
const char *g_NativeCarClassNames[kCarModelCount] = {
    "Class 01", "Class 02", "Class 03", "Class 04", "Class 05", "Class 06", "Class 07",
    "Class 08", "Class 09", "Class 10", "Class 11", "Class 12", "Class 13",
};
int32_t g_CarMakerCodes[kCarModelCount];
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

static const char *const kCarMakerNames[kCarMakerCount] = {"Maker 1", "Maker 2", "Maker 3", "Maker 4"};

void SetCarMaker(int32_t car, const char *name)
{
    if (car < 0 || car >= kCarModelCount) {
        return;
    }
    int32_t code = 0;
    for (int32_t i = 0; name != nullptr && i < kCarMakerCount; i++) {
        if (strcmp(name, kCarMakerNames[i]) == 0) {
            code = i;
        }
    }
    g_CarMakerCodes[car] = code;
}

// The variants of a car follow its first one; a stage past the car's last
// variant has none.
int32_t GetCarAssetIndex(int32_t car, int32_t stage)
{
    return CarCatalogVariant(car, stage);
}
