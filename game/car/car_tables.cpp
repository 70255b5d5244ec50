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
