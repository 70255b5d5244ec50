// What the showroom screens read of the car tables: the owned neighbours of
// the car that races, the cars in reach to buy (unlock classes set through
// a car catalog), the owned count and which prices are valid. Expected
// values are worked by hand from the screens' rules and the price list.
#include "game/car/car_tables.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/shop_screens.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "port/car_catalog.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

class ShowroomTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        memset(&m_table, 0, sizeof m_table);
        memcpy(m_prices, g_CarPriceTable, sizeof m_prices);
        memcpy(m_tuneUp, g_CarTuneUpPriceTable, sizeof m_tuneUp);
        m_player = g_PlayerCarIndex;
        g_CarTable = &m_table;
        m_progress = ProgressRecord{0, 0, 0, 0, 0};
        g_RaceProgress = &m_progress;
        CarCatalogClearOverrides();
    }
    void TearDown() override
    {
        memcpy(g_CarPriceTable, m_prices, sizeof m_prices);
        memcpy(g_CarTuneUpPriceTable, m_tuneUp, sizeof m_tuneUp);
        g_PlayerCarIndex = m_player;
        g_CarTable = nullptr;
        g_RaceProgress = nullptr;
        CarCatalogClearOverrides();
    }
    // A catalog giving each listed car (stage 0) its unlock class.
    static void LoadUnlockClasses(const std::vector<std::pair<int32_t, int32_t>> &levels)
    {
        std::string text;
        for (const auto &[car, level] : levels) {
            text += "[[cars]]\nid = \"c" + std::to_string(car) + "\"\nmodel = " + std::to_string(car) +
                    "\ngrade = 0\nunlock_class = " + std::to_string(level) + "\n";
        }
        char path[] = "/tmp/zv-showroom-catalog-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        FILE *file = fdopen(fd, "w");
        ASSERT_NE(file, nullptr);
        fputs(text.c_str(), file);
        fclose(file);
        char error[kCarCatalogErrorSize] = "";
        const int loaded = CarCatalogLoadFile(path, error, sizeof error);
        remove(path);
        ASSERT_EQ(loaded, 1) << error;
    }

    CarSlotTable m_table;
    ProgressRecord m_progress;
    int32_t m_prices[kCarVariantCount];
    int32_t m_tuneUp[kCarTuneUpPriceCount];
    int32_t m_player = 0;
};

TEST_F(ShowroomTablesTest, OwnedNeighboursOfThePlayerCar)
{
    m_table.cars[2].owned = 1;
    m_table.cars[7].owned = 1;
    struct Case {
        int32_t player;
        bool table;
        int32_t previous, next;
    };
    const Case cases[] = {
        {2, true, -1, 7}, {7, true, 2, -1}, {4, true, 2, 7}, {-1, true, -1, -1}, {13, true, -1, -1},
        {2, false, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.player) + (c.table ? "" : " without a table"));
        g_PlayerCarIndex = c.player;
        g_CarTable = c.table ? &m_table : nullptr;
        CarBrowseState browse{0, -1, 99, 99, 0, -1};
        UpdateOwnedCarNeighbours(&browse);
        EXPECT_EQ(browse.previousCar, c.previous);
        EXPECT_EQ(browse.nextCar, c.next);
    }
    // Any non-zero owned byte is owned.
    m_table.cars[5].owned = 2;
    g_CarTable = &m_table;
    g_PlayerCarIndex = 2;
    CarBrowseState browse{0, -1, 99, 99, 0, -1};
    UpdateOwnedCarNeighbours(&browse);
    EXPECT_EQ(browse.nextCar, 5);
}

// Reach is the class reached plus one up to class 3, the class itself from
// 4 on: -1 -> 0, 3 -> 4, 4 -> 4, 5 -> 5. A negative unlock class is never
// in reach; an owned car is never for sale.
TEST_F(ShowroomTablesTest, UnlockReachFollowsTheClassReached)
{
    LoadUnlockClasses({{0, 0}, {1, 4}, {2, 5}, {4, 1}, {5, 0}, {6, 6}, {7, 6}, {8, 6}, {9, 6}, {10, 6}, {11, 6},
                       {12, 6}, {3, 0}});
    m_table.cars[5].owned = 1;
    struct Case {
        int32_t reached;
        bool car0, car1, car2, car4, car5;
        int32_t first;
    };
    const Case cases[] = {
        {-1, true, false, false, false, false, 0},
        {3, true, true, false, true, false, 0},
        {4, true, true, false, true, false, 0},
        {5, true, true, true, true, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reached);
        m_progress.classReached = c.reached;
        EXPECT_EQ(CarIsPurchasable(0) != 0, c.car0);
        EXPECT_EQ(CarIsPurchasable(1) != 0, c.car1);
        EXPECT_EQ(CarIsPurchasable(2) != 0, c.car2);
        EXPECT_EQ(CarIsPurchasable(4) != 0, c.car4);
        EXPECT_EQ(CarIsPurchasable(5) != 0, c.car5) << "owned";
        CarBrowseState browse{0, 99, -1, -1, 0, -1};
        RefreshCarUnlockState(&browse);
        EXPECT_EQ(browse.firstPurchasable, c.first);
    }
    // Around car 1 at class reached 3: car 0 below, car 3 (class 0) above.
    m_progress.classReached = 3;
    CarBrowseState browse{1, -1, 99, 99, 0, -1};
    UpdateCarListCursor(&browse);
    EXPECT_EQ(browse.previousCar, 0);
    EXPECT_EQ(browse.nextCar, 3);
    browse.carShown = 12;
    UpdateCarListCursor(&browse);
    EXPECT_EQ(browse.previousCar, 4) << "cars 6..11 lie beyond class 6's reach, 5 is owned";
    EXPECT_EQ(browse.nextCar, -1);
    // Nothing is for sale without a progress record.
    g_RaceProgress = nullptr;
    RefreshCarUnlockState(&browse);
    EXPECT_EQ(browse.firstPurchasable, -1);
}

TEST_F(ShowroomTablesTest, CountOwnedCarsCountsEveryNonZeroOwnedByte)
{
    EXPECT_EQ(CountOwnedCars(), 0);
    m_table.cars[0].owned = 1;
    m_table.cars[6].owned = 2;
    m_table.cars[12].owned = 255;
    EXPECT_EQ(CountOwnedCars(), 3);
    for (CarSlot &slot : m_table.cars) {
        slot.owned = 1;
    }
    EXPECT_EQ(CountOwnedCars(), 13);
    g_CarTable = nullptr;
    EXPECT_EQ(CountOwnedCars(), 0);
}

// Prices from the price list: variant 0 costs 2,600, variant 31 6,666,666;
// going from variant 0 to the next stage 11,300, from 30 to 31 6,666,666.
TEST_F(ShowroomTablesTest, PriceValidity)
{
    g_CarPriceTable[5] = -1;
    g_CarTuneUpPriceTable[6] = -1;
    struct Case {
        const char *what;
        int32_t variant, stage;
        bool tuneUp;
        int32_t valid, price;
    };
    const Case cases[] = {
        {"variant -1", -1, 0, false, 0, 0},        {"variant 0", 0, 0, false, 1, 2600},
        {"variant 31", 31, 0, false, 1, 6666666},  {"variant 32", 32, 0, false, 0, 0},
        {"negative entry", 5, 0, false, 0, 0},     {"tune-up -1", -1, 0, true, 0, 0},
        {"tune-up 0", 0, 0, true, 1, 11300},       {"tune-up 30", 30, 1, true, 1, 6666666},
        {"tune-up 31", 31, 0, true, 0, 0},         {"tune-up negative entry", 6, 0, true, 0, 0},
        {"tune-up stage 255", 0, 255, true, 0, 0}, {"tune-up stage 254", 0, 254, true, 1, 11300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int32_t price = 77;
        const int32_t valid =
            c.tuneUp ? TuneUpVariantPrice(c.variant, c.stage, &price) : CarVariantPrice(c.variant, &price);
        EXPECT_EQ(valid, c.valid);
        EXPECT_EQ(price, c.price);
    }
    // Through a car: car 1 at stage 2 is variant 6 (329,300); car 9 has its
    // single variant 28 (695,900) at any stage.
    m_table.cars[1].tuneUpStage = 2;
    m_table.cars[9].tuneUpStage = 3;
    int32_t price = 0;
    EXPECT_EQ(CarShopPrice(1, &price), 1);
    EXPECT_EQ(price, 329300);
    EXPECT_EQ(CarShopPrice(9, &price), 1);
    EXPECT_EQ(price, 695900);
    EXPECT_EQ(CarShopPrice(13, &price), 0);
    EXPECT_EQ(price, 0);
    EXPECT_EQ(EngineerShopPrice(1, &price), 0) << "variant 6's tune-up entry is negative here";
}

} // namespace
