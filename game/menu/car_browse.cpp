// The cars the showroom screens browse: the player's own cars around the
// car that races, the cars the player may buy, and their prices.
#include "game/car/car_identity.h"
#include "game/car/car_tables.h"
#include "game/menu/shop_screens.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"

enum {
    kReachPlusOneLast = 3,  // up to this class reached, one class more is in reach
    // The stage value for which TuneUpVariantPrice gives no price.
    kTuneUpStageUnknown = 255,
};

// Callers must have range-checked car and checked g_CarTable; neither is tested here.
static int CarOwned(int32_t car)
{
    return g_CarTable->cars[car].owned != 0;
}

// Purchasable means not owned and an unlock level within reach. While classReached is 3 or less,
// reach is one class more: reached 2 gives reach 3, so a level-3 car qualifies. From 4 up, reach
// equals classReached. A negative unlock level never qualifies.
int32_t CarIsPurchasable(int32_t car)
{
    if ((uint32_t)car >= kCarModelCount || g_CarTable == nullptr || g_RaceProgress == nullptr || CarOwned(car)) {
        return 0;
    }
    const int32_t reached = g_RaceProgress->classReached;
    const int32_t reach = reached <= kReachPlusOneLast ? reached + 1 : reached;
    const int32_t level = GetCarUnlockLevel(car);
    return level >= 0 && reach >= level;
}

void UpdateOwnedCarNeighbours(CarBrowseState *browse)
{
    if (browse == nullptr) {
        return;
    }
    browse->previousCar = -1;
    browse->nextCar = -1;
    const int32_t player = g_PlayerCarIndex;
    if (g_CarTable == nullptr || (uint32_t)player >= kCarModelCount) {
        return;
    }
    // Each miss writes -1, which keeps the loop going; the first owned car stops it, giving the
    // nearest owned car below the player and then the nearest above.
    for (int32_t car = player - 1; car >= 0 && browse->previousCar < 0; car--) {
        browse->previousCar = CarOwned(car) ? car : -1;
    }
    for (int32_t car = player + 1; car < kCarModelCount && browse->nextCar < 0; car++) {
        browse->nextCar = CarOwned(car) ? car : -1;
    }
}

void RefreshCarUnlockState(CarBrowseState *browse)
{
    if (browse == nullptr) {
        return;
    }
    browse->firstPurchasable = -1;
    // Scans upward and stops at the lowest purchasable car; -1 if none.
    for (int32_t car = 0; car < kCarModelCount && browse->firstPurchasable < 0; car++) {
        browse->firstPurchasable = CarIsPurchasable(car) ? car : -1;
    }
}

void UpdateCarListCursor(CarBrowseState *browse)
{
    if (browse == nullptr) {
        return;
    }
    browse->previousCar = -1;
    browse->nextCar = -1;
    const int32_t raw = browse->carShown;
    // carShown is clamped to -1..kCarModelCount, so an out-of-range value still scans from an end:
    // a shown index of 1000 makes previousCar the highest purchasable car and nextCar -1.
    const int32_t shown = raw < -1 ? -1 : raw > kCarModelCount ? kCarModelCount : raw;
    for (int32_t car = shown - 1; car >= 0 && browse->previousCar < 0; car--) {
        browse->previousCar = CarIsPurchasable(car) ? car : -1;
    }
    for (int32_t car = shown + 1; car < kCarModelCount && browse->nextCar < 0; car++) {
        browse->nextCar = CarIsPurchasable(car) ? car : -1;
    }
}

int32_t CountOwnedCars(void)
{
    if (g_CarTable == nullptr) {
        return 0;
    }
    int32_t count = 0;
    for (int32_t car = 0; car < kCarModelCount; car++) {
        count += CarOwned(car);
    }
    return count;
}

// *price is written on every path and is 0 on failure. A negative table entry means the variant
// has no price.
int32_t CarVariantPrice(int32_t variant, int32_t *price)
{
    *price = 0;
    if ((uint32_t)variant >= kCarVariantCount || g_CarPriceTable[variant] < 0) {
        return 0;
    }
    *price = g_CarPriceTable[variant];
    return 1;
}

int32_t TuneUpVariantPrice(int32_t variant, int32_t stage, int32_t *price)
{
    *price = 0;
    // The stage only blocks the unknown value; the price itself depends on the variant alone.
    if ((uint32_t)variant >= kCarTuneUpPriceCount || g_CarTuneUpPriceTable[variant] < 0 ||
        stage == kTuneUpStageUnknown) {
        return 0;
    }
    *price = g_CarTuneUpPriceTable[variant];
    return 1;
}

int32_t CarShopPrice(int32_t car, int32_t *price)
{
    *price = 0;
    if ((uint32_t)car >= kCarModelCount || g_CarTable == nullptr) {
        return 0;
    }
    // The shop price is looked up by the car's owned-car asset index, not by its model index.
    return CarVariantPrice(GetOwnedCarAssetIndex(car), price);
}

int32_t EngineerShopPrice(int32_t car, int32_t *price)
{
    *price = 0;
    if ((uint32_t)car >= kCarModelCount || g_CarTable == nullptr) {
        return 0;
    }
    return TuneUpVariantPrice(GetOwnedCarAssetIndex(car), g_CarTable->cars[car].tuneUpStage, price);
}
