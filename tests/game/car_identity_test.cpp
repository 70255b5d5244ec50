// The cars' identity tables: model assets by level and as owned, unlock
// classes through the catalog's fallback, and maker names. Expected values
// are the tables' own numbers, worked by hand.
#include "game/car/car_identity.h"
#include "game/car/car_tables.h"
#include "game/data/game_data.h"

#include <gtest/gtest.h>

namespace {

class CarIdentityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedTable = g_CarTable;
        m_table = g_SaveDefaults;
        g_CarTable = &m_table;
        for (int32_t car = 0; car < kCarIdentityCount; car++) {
            m_makers[car] = GetCarMaker(car);
        }
    }
    void TearDown() override
    {
        g_CarTable = m_savedTable;
        for (int32_t car = 0; car < kCarIdentityCount; car++) {
            SetCarMaker(car, g_CarMakerNames[m_makers[car]]);
        }
    }
    CarSlotTable *m_savedTable = nullptr;
    CarSlotTable m_table{};
    int32_t m_makers[kCarIdentityCount] = {};
};

TEST_F(CarIdentityTest, AssetIndexByLevelStopsAtTheLastAsset)
{
    struct Row {
        int32_t car, level, asset;
    } rows[] = {
        {0, 0, 0},   {0, 3, 3},    {0, 4, 4}, // not limited by the next car's base
        {0, 31, 31}, {0, 32, -1},  {3, 5, 14}, {11, 1, 31},
        {12, 0, 31}, {12, 1, -1},  // base 31 leaves one level
        {5, -1, -1}, {-1, 0, -1},  {13, 0, -1}, {1, INT32_MAX, -1},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(GetCarAssetIndex(row.car, row.level), row.asset) << row.car << " " << row.level;
    }
}

TEST_F(CarIdentityTest, OwnedAssetIndexFollowsTheTableStage)
{
    struct Row {
        int32_t car, stage, asset;
    } rows[] = {
        {0, 3, 3},   {0, 4, -1},  // car 0 has four stages (next base 4)
        {3, 4, 13},  {3, 5, -1},  {7, 2, 25}, {7, 3, -1},
        {8, 0, 26},  {8, 2, 28},  {8, 5, 28}, // car 8 stops at base + 2
        {9, 7, 28},  {12, 9, 31}, // cars 9..12: their base whatever the stage
    };
    for (const Row &row : rows) {
        m_table.cars[row.car].tuneUpStage = (uint8_t)row.stage;
        EXPECT_EQ(GetOwnedCarAssetIndex(row.car), row.asset) << row.car << " " << row.stage;
    }
    EXPECT_EQ(GetOwnedCarAssetIndex(-1), -1);
    EXPECT_EQ(GetOwnedCarAssetIndex(13), -1);
    g_CarTable = nullptr;
    EXPECT_EQ(GetOwnedCarAssetIndex(0), -1);
    EXPECT_EQ(GetOwnedCarAssetIndex(10), 29) << "cars 9..12 need no table";
}

// No catalog is loaded in this program, so the catalog hands back the
// fallback: the unlock base plus the stage.
TEST_F(CarIdentityTest, UnlockLevelIsTheBasePlusTheStage)
{
    const int32_t bases[kCarIdentityCount] = {1, 2, 3, 0, 1, 2, 3, 2, 3, 4, 5, 5, 5};
    for (int32_t car = 0; car < kCarIdentityCount; car++) {
        m_table.cars[car].tuneUpStage = (uint8_t)(car % 3);
        EXPECT_EQ(GetCarUnlockLevel(car), bases[car] + car % 3) << car;
    }
    EXPECT_EQ(GetCarUnlockLevel(13), -1);
    EXPECT_EQ(GetCarUnlockLevel(-1), -1);
    g_CarTable = nullptr;
    EXPECT_EQ(GetCarUnlockLevel(0), -1);
}

TEST_F(CarIdentityTest, MakerNamesMatchExactly)
{
    const int32_t defaults[kCarIdentityCount] = {1, 1, 1, 0, 2, 2, 2, 3, 3, 3, 1, 2, 3};
    for (int32_t car = 0; car < kCarIdentityCount; car++) {
        EXPECT_EQ(GetCarMaker(car), defaults[car]) << car;
    }
    for (int32_t code = 0; code < kCarMakerNameCount; code++) {
        SetCarMaker(4, g_CarMakerNames[code]);
        EXPECT_EQ(GetCarMaker(4), code) << g_CarMakerNames[code];
    }
    struct Row {
        const char *name;
    } unknown[] = {{"Nobody"}, {"cedar"}, {"Cedar "}, {""}, {nullptr}};
    for (const Row &row : unknown) {
        SetCarMaker(7, "Dogwood");
        ASSERT_EQ(GetCarMaker(7), 3);
        SetCarMaker(7, row.name);
        EXPECT_EQ(GetCarMaker(7), 0) << (row.name ? row.name : "(null)") << " must clear the old code";
    }
    SetCarMaker(13, "Birch");
    SetCarMaker(-1, "Birch");
    EXPECT_EQ(GetCarMaker(13), 0);
    EXPECT_EQ(GetCarMaker(-1), 0);
    EXPECT_EQ(GetCarMaker(12), 3) << "cars outside 0..12 change nothing";
}

} // namespace
