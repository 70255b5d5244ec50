// The active car catalog in the port: profile choice and the default copy,
// start-up messages, and what it writes into the game's tables and into a
// car specification (byte offsets worked by hand from the layout).
#include "data/mod_assets.h"
#include "game/car/car_identity.h"
#include "game/car/car_tables.h"
#include "game/data/game_data.h"
#include "game/menu/menu_text.h"
#include "port/car_catalog.h"
#include "port/car_catalog_profile.h"
#include "tests/port/port_test_state.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// The fixture keeps the game's name and class pointers, its price and tune-up tables and each
// model's maker from before the test, and puts them back afterwards. A catalog applied by one test
// therefore never reaches the next. Overrides and the retail manual-only rule are cleared at both
// ends.
class CarCatalogPortTest : public zvtest::PortTest {
protected:
    void SetUp() override
    {
        PortTest::SetUp();
        ModAssetsShutdown();
        CarCatalogClearOverrides();
        CarCatalogSetRetailManualOnly(0);
        // These are arrays of pointers, so only the pointers are saved. TearDown puts back exactly
        // the strings the game had.
        memcpy(m_names, g_NativeCarNames, sizeof(m_names));
        memcpy(m_classes, g_NativeCarClassNames, sizeof(m_classes));
        memcpy(m_prices, g_CarPriceTable, sizeof(m_prices));
        memcpy(m_tuneUp, g_CarTuneUpPriceTable, sizeof(m_tuneUp));
        for (int32_t car = 0; car < kCarModelCount; car++) {
            // Makers are kept as indices and put back by name through g_CarMakerNames, because
            // SetCarMaker takes a name.
            m_makers[car] = GetCarMaker(car);
        }
    }
    void TearDown() override
    {
        memcpy(g_NativeCarNames, m_names, sizeof(m_names));
        memcpy(g_NativeCarClassNames, m_classes, sizeof(m_classes));
        memcpy(g_CarPriceTable, m_prices, sizeof(m_prices));
        memcpy(g_CarTuneUpPriceTable, m_tuneUp, sizeof(m_tuneUp));
        for (int32_t car = 0; car < kCarModelCount; car++) {
            SetCarMaker(car, g_CarMakerNames[m_makers[car]]);
        }
        // The table is cleared because ManualOnly points g_CarTable at a table on its own stack.
        g_CarTable = nullptr;
        CarCatalogClearOverrides();
        CarCatalogSetRetailManualOnly(0);
        ModAssetsShutdown();
        PortTest::TearDown();
    }

    // Writes the text as work/catalog.toml and loads it. It returns "ok" or the loader's error
    // text, so one comparison checks both the outcome and the message.
    std::string Load(const std::string &text)
    {
        zvtest::WriteFile(work() + "/catalog.toml", text);
        char error[256] = "";
        int ok = CarCatalogLoadFile((work() + "/catalog.toml").c_str(), error, sizeof(error));
        return ok ? "ok" : error;
    }

    const char *m_names[kNativeCarCount];
    const char *m_classes[kCarModelCount];
    int32_t m_prices[kCarVariantCount];
    int32_t m_tuneUp[kCarTuneUpPriceCount];
    int32_t m_makers[kCarModelCount];
};

// A variant is its model's first variant plus the grade. Model 1 starts at variant 4, so grade 2
// is variant 6, and model 12 is variant 31. Entry b sets only variant 6's price, because names and
// classes are per model and taken from grade 0.
TEST_F(CarCatalogPortTest, Metadata)
{
    ASSERT_EQ(Load("[[cars]]\nid = \"a\"\nmodel = 1\ngrade = 0\nname = \"Arrow\"\nclass = \"GT\"\n"
                   "manufacturer = \"Cedar\"\nprice = 500\nupgrade_price = 50\n"
                   "[[cars]]\nid = \"b\"\nmodel = 1\ngrade = 2\nname = \"Not Shown\"\nprice = 700\n"
                   "[[cars]]\nid = \"c\"\nmodel = 12\ngrade = 0\nprice = 900\nupgrade_price = 90\n"),
              "ok");
    const char *before = g_NativeCarNames[1];
    CarCatalogApplyMetadata();
    EXPECT_STREQ(g_NativeCarNames[1], "Arrow");
    EXPECT_STREQ(g_NativeCarClassNames[1], "GT");
    EXPECT_EQ(GetCarMaker(1), 2);
    EXPECT_EQ(g_CarPriceTable[4], 500);
    EXPECT_EQ(g_CarTuneUpPriceTable[4], 50);
    EXPECT_EQ(g_CarPriceTable[6], 700) << "model 1 grade 2 is variant 6";
    EXPECT_EQ(g_CarPriceTable[31], 900);
    EXPECT_NE(before, nullptr);
    // Variant 5, model 1 grade 1, has no entry and keeps the game's price.
    EXPECT_EQ(g_CarPriceTable[5], m_prices[5]);
    // The third argument is returned when no entry gives an unlock class. That is 4 before
    // unlock_class is loaded and again for grade 1, which has no entry.
    EXPECT_EQ(CarCatalogUnlockClass(1, 0, 4), 4);
    EXPECT_EQ(Load("[[cars]]\nid = \"a\"\nmodel = 1\ngrade = 0\nunlock_class = 2\n"), "ok");
    EXPECT_EQ(CarCatalogUnlockClass(1, 0, 4), 2);
    EXPECT_EQ(CarCatalogUnlockClass(1, 1, 4), 4);
    // An entry without id or grade is refused with its index. The catalog loaded before it remains
    // the active one.
    EXPECT_EQ(Load("[[cars]]\nmodel = 1\n"), "entry 0 has invalid override metadata");
    EXPECT_EQ(CarCatalogUnlockClass(1, 0, 4), 2) << "a failed load keeps the active catalog";
}

TEST_F(CarCatalogPortTest, Specification)
{
    ASSERT_EQ(Load("[[cars]]\nid = \"a\"\nmodel = 2\ngrade = 1\ngear_ratio = [1,2,3,4,5,6,-7]\n"
                   "steer_response = 65535\nshift_points = [1,2,3,4,5,6,7,8,9,10,11,-2]\nrev_limit = 258\n"),
              "ok");
    // The 0xAB fill shows every byte that gets written. Grade 0 has no entry, so nothing changes.
    uint8_t record[352];
    memset(record, 0xAB, sizeof(record));
    CarCatalogApplySpecification(2, 0, record);
    for (uint8_t b : record) {
        ASSERT_EQ(b, 0xAB) << "grade 0 has no entry";
    }
    CarCatalogApplySpecification(2, 1, record);
    // The seven gear ratios are four bytes each from offset 228, so the last, -7, fills 252..255
    // as F9 FF FF FF. rev_limit is two bytes at 256, steer_response two at 266, and the twelve
    // shift points two bytes each from 288, which puts -2 at 310..311. Bytes 227, 258 and 312 lie
    // just outside these and stay 0xAB.
    EXPECT_EQ(record[228], 1);
    EXPECT_EQ(record[229], 0);
    EXPECT_EQ(record[252], 0xF9) << "-7, little-endian";
    EXPECT_EQ(record[255], 0xFF);
    EXPECT_EQ(record[256], 2) << "rev_limit 258 = 0x0102";
    EXPECT_EQ(record[257], 1);
    EXPECT_EQ(record[266], 0xFF);
    EXPECT_EQ(record[267], 0xFF);
    EXPECT_EQ(record[288], 1);
    EXPECT_EQ(record[310], 0xFE);
    EXPECT_EQ(record[311], 0xFF);
    EXPECT_EQ(record[227], 0xAB) << "gear_load's range stays";
    EXPECT_EQ(record[258], 0xAB);
    EXPECT_EQ(record[312], 0xAB);
}

TEST_F(CarCatalogPortTest, ManualOnly)
{
    CarSlotTable table = {};
    g_CarTable = &table;
    // Byte 8 of the asset is the availability flag that the catalog rule writes and the retail
    // rule reads.
    uint8_t asset[16] = {};
    asset[8] = 1;
    ASSERT_EQ(Load("[[cars]]\nid = \"a\"\nmodel = 3\ngrade = 0\nmanual_only = true\n"
                   "[[cars]]\nid = \"b\"\nmodel = 4\ngrade = 0\nmanual_only = false\n"),
              "ok");
    // With manual_only true the flag is cleared and the slot's transmission is set to 1. With
    // false the flag is set to 1 and the transmission is 0. A model without an entry gets
    // transmission 0.
    CarCatalogApplyModelAvailability(3, 0, asset);
    EXPECT_EQ(asset[8], 0);
    EXPECT_EQ(table.cars[3].transmission, 1);
    asset[8] = 0;
    CarCatalogApplyModelAvailability(4, 0, asset);
    EXPECT_EQ(asset[8], 1);
    EXPECT_EQ(table.cars[4].transmission, 0);
    CarCatalogApplyModelAvailability(5, 0, asset);
    EXPECT_EQ(table.cars[5].transmission, 0);

    // The retail rule ignores the catalog and follows the asset's flag.
    CarCatalogSetRetailManualOnly(1);
    asset[8] = 1;
    // Under the retail rule the flag decides: a set flag gives transmission 0, a clear one gives
    // 1. The flag itself is left as it was.
    CarCatalogApplyModelAvailability(6, 0, asset);
    EXPECT_EQ(table.cars[6].transmission, 0);
    asset[8] = 0;
    CarCatalogApplyModelAvailability(4, 0, asset);
    EXPECT_EQ(table.cars[4].transmission, 1);
    EXPECT_EQ(asset[8], 0);
    g_CarTable = nullptr;
    CarCatalogApplyModelAvailability(3, 0, asset); // no table: nothing
}

TEST_F(CarCatalogPortTest, ProfilesAndStartUp)
{
    EXPECT_STREQ(CarCatalogProfileNameForRegion("NTSC-J"), "cars.ntscj.toml");
    EXPECT_STREQ(CarCatalogProfileNameForRegion("PAL"), "cars.toml");
    EXPECT_STREQ(CarCatalogProfileNameForRegion(nullptr), "cars.toml");
    char path[4096];
    // An explicit path is returned unchanged. Null with no default files to copy returns 0, and
    // start-up then reports that it cannot copy the profile.
    EXPECT_EQ(CarCatalogPrepareProfile(nullptr, "PAL", "/given/path.toml", path, sizeof(path)), 1);
    EXPECT_STREQ(path, "/given/path.toml");
    EXPECT_EQ(CarCatalogPrepareProfile(nullptr, "PAL", nullptr, path, sizeof(path)), 0) << "nothing to copy";

    zvtest::StderrCapture none;
    CarCatalogStartUp(nullptr);
    EXPECT_EQ(none.take(), "zorv-port: ignoring car catalog override: cannot copy profile\n");

    // The defaults in the working directory are copied into the
    // configuration folder; the working directory's file is then loaded.
    const std::string catalog = "[[cars]]\nid = \"a\"\nmodel = 0\ngrade = 0\nname = \"Default\"\n";
    zvtest::WriteFile(work() + "/cars.toml", catalog);
    zvtest::WriteFile(work() + "/cars.ntscj.toml", catalog);
    // An empty path means the defaults. Both working-directory files are copied into the
    // configuration folder, and the region's file in the working directory is chosen. Once the
    // working copy of cars.toml is gone, the user's copy in the configuration folder is chosen
    // instead.
    ASSERT_EQ(CarCatalogPrepareProfile(nullptr, "NTSC-J", "", path, sizeof(path)), 1);
    EXPECT_STREQ(path, "cars.ntscj.toml");
    EXPECT_EQ(zvtest::ReadFile(configHome() + "/zorv-vekan/cars.toml"), catalog);
    EXPECT_EQ(zvtest::ReadFile(configHome() + "/zorv-vekan/cars.ntscj.toml"), catalog);
    unlink((work() + "/cars.toml").c_str());
    ASSERT_EQ(CarCatalogPrepareProfile(nullptr, "PAL", "", path, sizeof(path)), 1);
    EXPECT_EQ(std::string(path), configHome() + "/zorv-vekan/cars.toml") << "the user's copy";

    // The cars.profile setting names the file start-up loads and applies, so model 5 takes the
    // name Mine.
    Store("cars.profile", (work() + "/mine.toml").c_str());
    zvtest::WriteFile(work() + "/mine.toml", "[[cars]]\nid = \"m\"\nmodel = 5\ngrade = 0\nname = \"Mine\"\n");
    zvtest::StderrCapture loaded;
    CarCatalogStartUp(nullptr);
    EXPECT_EQ(loaded.take(), "zorv-port: car catalog=" + work() + "/mine.toml\n");
    EXPECT_STREQ(g_NativeCarNames[5], "Mine");

    // An entry missing model and grade is refused on start-up. The fallback 3 then comes back, so
    // model 5 grade 0 has no active entry.
    zvtest::WriteFile(work() + "/mine.toml", "[[cars]]\nid = \"m\"\n");
    zvtest::StderrCapture refused;
    CarCatalogStartUp(nullptr);
    EXPECT_EQ(refused.take(), "zorv-port: ignoring car catalog override: entry 0 has invalid override metadata\n");
    EXPECT_EQ(CarCatalogUnlockClass(5, 0, 3), 3);
}

// A configuration folder that cannot take the copies does not cost the
// default catalog: the copy is refused in one line naming the folder and
// why, and the default in the working directory loads as on any start.
// Regular files and folders stand where the copies go, which stops a writer
// running as root too.
TEST_F(CarCatalogPortTest, AFolderThatCannotTakeTheCopiesStillLoadsTheDefault)
{
    const std::string catalog = "[[cars]]\nid = \"a\"\nmodel = 0\ngrade = 0\nname = \"Default\"\n";
    zvtest::WriteFile(work() + "/cars.toml", catalog);
    const std::string folder = configHome() + "/zorv-vekan";
    // Each case puts a blocker in place: a regular file where the folder should be, or a folder
    // where the copy should be. why is the system's error text expected in the message.
    struct Case {
        const char *name;
        void (*block)(const std::string &folder);
        const char *why;
    } cases[] = {
        {"a file where the folder goes", [](const std::string &f) { zvtest::WriteFile(f, "not a folder"); },
         "Not a directory"},
        {"a folder where the copy goes", [](const std::string &f) { zvtest::MakeDirectories(f + "/cars.toml/x"); },
         "Is a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The configuration home is rebuilt for each case so that the previous case's blocker is
        // gone.
        zvtest::RemoveTree(configHome());
        zvtest::MakeDirectories(configHome());
        c.block(folder);
        zvtest::StderrCapture capture;
        CarCatalogStartUp(nullptr);
        // The mod layer may say first that it finds no active build there.
        const std::string said = capture.take();
        const std::string expected = "zorv-port: cannot copy cars.toml into " + folder + ": " + c.why +
                                     "\nzorv-port: car catalog=cars.toml\n";
        // Only the tail of the output is compared, because the mod layer may write first. The
        // guard keeps substr in range when the output is shorter than expected.
        EXPECT_EQ(said.substr(said.size() > expected.size() ? said.size() - expected.size() : 0), expected) << said;
        EXPECT_STREQ(g_NativeCarNames[0], "Default");
        // The name pointer is put back by hand, because TearDown runs only once after every case.
        g_NativeCarNames[0] = m_names[0];
    }
    // The refused copy left no temporary beside the folder in its way.
    DIR *listing = opendir(folder.c_str());
    ASSERT_NE(listing, nullptr);
    std::vector<std::string> names;
    for (const dirent *entry = readdir(listing); entry != nullptr; entry = readdir(listing)) {
        if (entry->d_name[0] != '.') {
            names.push_back(entry->d_name);
        }
    }
    closedir(listing);
    EXPECT_EQ(names, std::vector<std::string>{"cars.toml"});
}

// The default catalogs shipped beside the program load cleanly through the
// real loader, cover every variant, and agree with the program's own car
// tables: loading one changes no name, maker, class, price or unlock class.
TEST_F(CarCatalogPortTest, ShippedCatalogsLoadAndAgreeWithTheCarTables)
{
    // The shipped catalogs sit in the program's own folder, taken as the path up to its last
    // slash.
    const std::string program = ZV_PROGRAM_PATH;
    const std::string folder = program.substr(0, program.rfind('/'));
    // Variants per model, from the first-variant table 0, 4, 7, 9, 14, 18,
    // 21, 23, 26, 28, 29, 30, 31 and 32 in all.
    const int32_t kGrades[kCarModelCount] = {4, 3, 2, 5, 4, 3, 2, 3, 2, 1, 1, 1, 1};
    for (const char *name : {"cars.toml", "cars.ntscj.toml"}) {
        SCOPED_TRACE(name);
        const char *names[kNativeCarCount];
        const char *classes[kCarModelCount];
        memcpy(names, g_NativeCarNames, sizeof(names));
        memcpy(classes, g_NativeCarClassNames, sizeof(classes));
        int32_t prices[kCarVariantCount];
        memcpy(prices, g_CarPriceTable, sizeof(prices));
        int32_t makers[kCarModelCount];
        for (int32_t car = 0; car < kCarModelCount; car++) {
            makers[car] = GetCarMaker(car);
        }

        char error[256] = "";
        ASSERT_EQ(CarCatalogLoadFile((folder + "/" + name).c_str(), error, sizeof(error)), 1) << error;
        CarCatalogApplyMetadata();
        for (int32_t car = 0; car < kCarModelCount; car++) {
            SCOPED_TRACE(car);
            // Names are compared as pointers, so the catalog must leave the game's string in
            // place, not merely an equal one.
            EXPECT_EQ(g_NativeCarNames[car], names[car]) << "names stay the game's";
            EXPECT_STREQ(g_NativeCarClassNames[car], classes[car]);
            EXPECT_EQ(GetCarMaker(car), makers[car]);
            for (int32_t grade = 0; grade < kGrades[car]; grade++) {
                // The fallback -1 makes a missing entry show as -1 and not as a plausible class.
                EXPECT_EQ(CarCatalogUnlockClass(car, grade, -1), g_CarModelUnlockBase[car] + grade)
                    << "grade " << grade << " is in the catalog with the tables' unlock class";
            }
        }
        EXPECT_EQ(memcmp(prices, g_CarPriceTable, sizeof(prices)), 0);
        // Overrides are cleared so that the second file is checked on its own.
        CarCatalogClearOverrides();
    }
}

} // namespace
