// Car catalogs: the grammar and validation rules with their messages, the
// variant table, merging, and the writer, whose files real TOML (Python's
// tomllib) and our reader both read back.
#include "data/car_catalog.h"
#include "tests/data/disc_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// The smallest valid entry: an id, model 0 and grade 0.
const std::string kHead = "[[cars]]\nid = \"a\"\nmodel = 0\ngrade = 0\n";

// Returns "ok" or the parser's message. The error buffer starts as "untouched", so a failure that
// writes no message shows up as that text. out is written only on success.
std::string Parse(const std::string &text, CarCatalog *out = nullptr)
{
    auto catalog = std::make_unique<CarCatalog>();
    char error[256] = "untouched";
    int ok = CarCatalogParse(text.c_str(), catalog.get(), error, sizeof(error));
    if (out != nullptr && ok) {
        *out = *catalog;
    }
    return ok ? "ok" : error;
}

// first[m] is model m's first variant. Model m has first[m+1] - first[m] grades, so model 0 has
// grades 0 to 3 (variants 0 to 3), and model 12 has only variant 31, for 32 variants in all.
TEST(CarCatalog, Variants)
{
    const int32_t first[13] = {0, 4, 7, 9, 14, 18, 21, 23, 26, 28, 29, 30, 31};
    for (int32_t model = 0; model < 13; model++) {
        int32_t next = model < 12 ? first[model + 1] : 32;
        EXPECT_EQ(CarCatalogVariant(model, 0), first[model]);
        // The last grade maps to the variant just before the next model's first. One grade further
        // must give -1 instead of spilling into the next model.
        EXPECT_EQ(CarCatalogVariant(model, next - first[model] - 1), next - 1);
        EXPECT_EQ(CarCatalogVariant(model, next - first[model]), -1) << model;
    }
    EXPECT_EQ(CarCatalogVariant(0, 4), -1);
    EXPECT_EQ(CarCatalogVariant(12, 1), -1);
    EXPECT_EQ(CarCatalogVariant(-1, 0), -1);
    EXPECT_EQ(CarCatalogVariant(13, 0), -1);
    EXPECT_EQ(CarCatalogVariant(0, -1), -1);
    // INT32_MAX must also give -1. Adding it to a model's first variant must not wrap around into
    // range.
    EXPECT_EQ(CarCatalogVariant(0, INT32_MAX), -1);
    size_t count = 0;
    const CarCatalogField *fields = CarCatalogFields(&count);
    // The field table has 28 keys, and key 27's mask is bit 27 (0x8000000).
    ASSERT_EQ(count, 28u);
    EXPECT_STREQ(fields[0].key, "id");
    EXPECT_STREQ(fields[27].key, "base_steering_grip");
    EXPECT_EQ(fields[27].mask, 0x8000000u);
}

TEST(CarCatalog, Grammar)
{
    // The full entry sets its values at the edges of their ranges: steer_response 65535, rev_limit
    // 32767 and torque_scale -32768. Uneven spaces and a tab inside the gear list must also parse.
    std::string full = kHead + "name = \"Fast One\"\nmanufacturer = \"Maker 2\"\nclass = \"B\"\nprice = 9999\n"
                               "upgrade_price = 100\nunlock_class = 3\nmanual_only = true\n"
                               "gear_ratio = [ 1 ,2,\t3, 4 ,5,6, 7 ]\nsteer_response = 65535\nrev_limit = 32767\n"
                               "torque_scale = [-32768, 0, 1, 2, 3, 4]\ntop_gear = 6\n";
    struct Case {
        const char *name;
        std::string text;
        const char *result;
    } cases[] = {
        {"full entry", full, "ok"},
        {"comments and CRLF", "# head\r\n[[cars]] # entry\r\n  id = \"a\"\r\nmodel = 0\r\ngrade = 0 # base\r\n", "ok"},
        {"two entries, same grade", kHead + kHead, "entry 1 has invalid or duplicate grade"},
        {"grade 4 of model 0", "[[cars]]\nid = \"a\"\nmodel = 0\ngrade = 4\n", "entry 0 has invalid or duplicate grade"},
        {"model 12 grade 0", "[[cars]]\nid = \"a\"\nmodel = 12\ngrade = 0\n", "ok"},
        {"model 12 grade 1", "[[cars]]\nid = \"a\"\nmodel = 12\ngrade = 1\n", "entry 0 has invalid or duplicate grade"},
        {"model 13", "[[cars]]\nid = \"a\"\nmodel = 13\ngrade = 0\n", "entry 0 has invalid model"},
        {"six gear ratios", kHead + "gear_ratio = [1,2,3,4,5,6]\n", "invalid value for gear_ratio"},
        {"eight gear ratios", kHead + "gear_ratio = [1,2,3,4,5,6,7,8]\n", "invalid value for gear_ratio"},
        {"empty element", kHead + "gear_ratio = [1,2,,4,5,6,7]\n", "invalid value for gear_ratio"},
        {"steer_response -1", kHead + "steer_response = -1\n", "invalid value for steer_response"},
        {"rev_limit 40000", kHead + "rev_limit = 40000\n", "invalid value for rev_limit"},
        {"rev_limit 0", kHead + "rev_limit = 0\n", "entry 0 has invalid override metadata"},
        {"top_gear 7", kHead + "top_gear = 7\n", "entry 0 has invalid override metadata"},
        {"negative price", kHead + "price = -1\n", "entry 0 has invalid override metadata"},
        {"price beyond 32 bits", kHead + "price = 2147483648\n", "invalid value for price"},
        {"price of -2147483648", kHead + "unlock_class = -2147483648\n", "entry 0 has invalid override metadata"},
        {"hash inside a name", kHead + "name = \"A#1\"\n", "invalid value for name"},
        {"backslash in a name", kHead + "name = \"A\\\\B\"\n", "invalid value for name"},
        {"name of 31", kHead + "name = \"" + std::string(31, 'n') + "\"\n", "ok"},
        {"name of 32", kHead + "name = \"" + std::string(32, 'n') + "\"\n", "invalid value for name"},
        {"manual_only yes", kHead + "manual_only = yes\n", "invalid value for manual_only"},
        {"only comments", "# nothing\n\n", "catalog must contain at least one variant"},
        {"key before an entry", "id = \"a\"\n", "invalid catalog line"},
        {"line without =", kHead + "price\n", "invalid catalog line"},
        {"same key twice", kHead + "price = 1\nprice = 2\n", "invalid value for price"},
        {"unknown key", kHead + "colour = 1\n", "invalid value for colour"},
        {"missing id", "[[cars]]\nmodel = 0\ngrade = 0\n", "entry 0 has invalid override metadata"},
        {"empty id", "[[cars]]\nid = \"\"\nmodel = 0\ngrade = 0\n", "entry 0 has invalid override metadata"},
        {"number with text", kHead + "price = 12abc\n", "invalid value for price"},
        {"bracket header with spaces", "[[ cars ]]\n", "invalid catalog line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE labels each failure with its case name, because the whole table runs in one
        // test.
        EXPECT_EQ(Parse(c.text), c.result);
    }
    // 33 bare headers: the count limit is reported before any entry is checked for a missing id.
    std::string many;
    for (int v = 0; v < 33; v++) {
        many += "[[cars]]\n";
    }
    EXPECT_EQ(Parse(many), "too many cars");
    CarCatalog catalog;
    char error[64];
    // Null text is reported with its own message, not "untouched".
    EXPECT_EQ(CarCatalogParse(nullptr, &catalog, error, sizeof(error)), 0);
    EXPECT_STREQ(error, "catalog text is missing");
    // The length of 9 includes the embedded null. CarCatalogParseBytes rejects it instead of
    // stopping there.
    EXPECT_EQ(CarCatalogParseBytes("[[cars]]\0", 9, &catalog, error, sizeof(error)), 0);
    EXPECT_STREQ(error, "embedded null in car catalog");

    CarCatalog parsed;
    ASSERT_EQ(Parse(full, &parsed), "ok");
    const CarCatalogEntry &e = parsed.entries[0];
    EXPECT_STREQ(e.name, "Fast One");
    EXPECT_EQ(e.price, 9999);
    EXPECT_EQ(e.manual_only, 1);
    EXPECT_EQ(e.gear_ratio[6], 7);
    EXPECT_EQ(e.steer_response, 65535);
    EXPECT_EQ(e.torque_scale[0], -32768);
    // There is one bit for each of the 15 keys the full entry sets.
    EXPECT_EQ(e.setMask, 0x1u | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x8000 | 0x800000 |
                             0x40000 | 0x10000 | 0x100000);
}

// An overlay entry with the same model and grade replaces the base's id and price but keeps fields
// the overlay leaves unset. An entry with a new model and grade is appended, giving 3 entries.
TEST(CarCatalog, Merge)
{
    CarCatalog base;
    CarCatalog overlay;
    ASSERT_EQ(Parse(kHead + "price = 10\nname = \"Base\"\n[[cars]]\nid = \"b\"\nmodel = 1\ngrade = 0\n", &base), "ok");
    ASSERT_EQ(Parse("[[cars]]\nid = \"a2\"\nmodel = 0\ngrade = 0\nprice = 20\n"
                    "[[cars]]\nid = \"c\"\nmodel = 2\ngrade = 1\ntop_gear = 5\n",
                    &overlay),
              "ok");
    char error[128];
    ASSERT_EQ(CarCatalogMerge(&base, &overlay, error, sizeof(error)), 1) << error;
    ASSERT_EQ(base.count, 3u);
    EXPECT_STREQ(base.entries[0].id, "a2");
    EXPECT_EQ(base.entries[0].price, 20);
    EXPECT_STREQ(base.entries[0].name, "Base") << "fields the overlay leaves stay";
    EXPECT_EQ(base.entries[2].model, 2);
    EXPECT_EQ(base.entries[2].top_gear, 5);

    // Every variant once; a bad overlay leaves the base as it was, and the
    // last free variant can be merged in.
    CarCatalog all;
    std::string text;
    // The last element, 32, closes model 12's range so the loop can read first[m + 1] for every
    // model.
    const int32_t first[14] = {0, 4, 7, 9, 14, 18, 21, 23, 26, 28, 29, 30, 31, 32};
    for (int32_t m = 0; m < 13; m++) {
        for (int32_t g = 0; g < first[m + 1] - first[m]; g++) {
            text += "[[cars]]\nid = \"v\"\nmodel = " + std::to_string(m) + "\ngrade = " + std::to_string(g) + "\n";
        }
    }
    // All 32 entries share the id "v" and still parse, so ids need not be unique.
    ASSERT_EQ(Parse(text, &all), "ok");
    CarCatalog before = all;
    // Model 2 has first[3] - first[2] = 9 - 7 = 2 grades, so grade 3 is out of range.
    overlay.entries[1].grade = 3; // model 2 has two grades: this one is invalid
    EXPECT_EQ(CarCatalogMerge(&all, &overlay, error, sizeof(error)), 0);
    EXPECT_STREQ(error, "entry 1 has invalid or duplicate grade");
    // memcmp compares the whole structure byte for byte, unused entries included.
    EXPECT_EQ(memcmp(&all, &before, sizeof(all)), 0) << "a failed merge leaves the base alone";
    // With 31 entries, model 12 grade 0 is free again. Overlay entry 0 now names it and is
    // appended, which brings the count back to 32.
    all.count = 31; // drop model 12's only variant
    overlay.count = 1;
    overlay.entries[0].model = 12;
    EXPECT_EQ(CarCatalogMerge(&all, &overlay, error, sizeof(error)), 1) << error;
    EXPECT_EQ(all.count, 32u);
    // With valid catalogs every merge target is one of the 32 variants, so
    // the merged catalog never needs a 33rd entry.
}

TEST(CarCatalog, WriteReadsBackInBothReaders)
{
    zvtest::TempDir dir;
    CarCatalog catalog;
    ASSERT_EQ(Parse(kHead + "name = \"Fast One\"\nmanual_only = false\ngear_ratio = [1,2,3,4,5,6,7]\nprice = 5\n"
                            "[[cars]]\nid = \"z\"\nmodel = 12\ngrade = 0\nsteer_response = 65535\n",
                    &catalog),
              "ok");
    std::string path = dir.sub("cars.toml");
    char error[128];
    ASSERT_EQ(CarCatalogWriteFile(path.c_str(), &catalog, error, sizeof(error)), 1) << error;
    // The writer puts keys in a fixed order, writes only the keys that were set (including
    // manual_only = false), writes arrays as "[1, 2, ...]", and ends each entry with a blank line.
    EXPECT_EQ(zvtest::ReadFile(path),
              "[[cars]]\nid = \"a\"\nmodel = 0\ngrade = 0\nname = \"Fast One\"\nprice = 5\nmanual_only = false\n"
              "gear_ratio = [1, 2, 3, 4, 5, 6, 7]\n\n"
              "[[cars]]\nid = \"z\"\nmodel = 12\ngrade = 0\nsteer_response = 65535\n\n");
    CarCatalog back;
    ASSERT_EQ(CarCatalogReadFile(path.c_str(), &back, error, sizeof(error)), 1) << error;
    // The catalog read back must be byte-identical to the one that was written.
    EXPECT_EQ(memcmp(&back, &catalog, sizeof(back)), 0);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The file's permission bits must be exactly 0644.
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // The script prints each car's keys in sorted order, so its output can be compared with a
    // fixed string.
    zvtest::WriteFile(dir.sub("read.py"),
                      "import sys, tomllib\nd = tomllib.load(open(sys.argv[1], 'rb'))\n"
                      "for c in d['cars']:\n    print(sorted(c.items()))\n");
    zvtest::ChildResult toml = zvtest::RunTool("python3", {dir.sub("read.py"), path});
    ASSERT_EQ(toml.status, 0) << toml.err;
    EXPECT_EQ(toml.out, "[('gear_ratio', [1, 2, 3, 4, 5, 6, 7]), ('grade', 0), ('id', 'a'), ('manual_only', False), "
                        "('model', 0), ('name', 'Fast One'), ('price', 5)]\n"
                        "[('grade', 0), ('id', 'z'), ('model', 12), ('steer_response', 65535)]\n");

    // Writing to a path that already exists fails with the same message as an uncreatable path,
    // and the file is left as it was.
    EXPECT_EQ(CarCatalogWriteFile(path.c_str(), &catalog, error, sizeof(error)), 0);
    EXPECT_STREQ(error, "cannot create car catalog");
    EXPECT_EQ(zvtest::ReadFile(path).substr(0, 8), "[[cars]]") << "the existing file stays";
    CarCatalog bad = catalog;
    // A double quote cannot be written inside a name.
    strcpy(bad.entries[0].name, "A\"B");
    EXPECT_EQ(CarCatalogWriteFile(dir.sub("bad.toml").c_str(), &bad, error, sizeof(error)), 0);
    EXPECT_STREQ(error, "unsupported profile text character");
    // A name filled with 'x' has no terminating null.
    memset(bad.entries[0].name, 'x', sizeof(bad.entries[0].name));
    EXPECT_EQ(CarCatalogWriteFile(dir.sub("bad.toml").c_str(), &bad, error, sizeof(error)), 0);
    EXPECT_STREQ(error, "unterminated profile text");
    // Neither failed write leaves bad.toml behind.
    EXPECT_FALSE(zvtest::PathExists(dir.sub("bad.toml")));
    EXPECT_EQ(CarCatalogWriteFile(dir.sub("missing/cars.toml").c_str(), &catalog, error, sizeof(error)), 0);
    EXPECT_STREQ(error, "cannot create car catalog");
    // Counts the directory entries whose names contain "tmp", which must be none.
    EXPECT_EQ(zvtest::RunTool("sh", {"-c", "ls " + dir.path() + " | grep -c tmp"}).out, "0\n")
        << "no temporary file is left";

    // 1048577 bytes is one byte over 1 MiB. The file is rejected for its size alone, even though
    // it is all comments.
    zvtest::WriteFile(dir.sub("big.toml"), std::string(1048577, '#'));
    EXPECT_EQ(CarCatalogReadFile(dir.sub("big.toml").c_str(), &back, error, sizeof(error)), 0);
    EXPECT_STREQ(error, "invalid car catalog size");
    EXPECT_EQ(CarCatalogReadFile(dir.sub("none.toml").c_str(), &back, error, sizeof(error)), 0);
    EXPECT_STREQ(error, "cannot open car catalog");
}

} // namespace
