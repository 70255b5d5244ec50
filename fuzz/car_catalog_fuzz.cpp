// Car catalogs on arbitrary bytes. Whatever parses must merge with itself,
// and when it can be written (into the target's private temporary folder),
// read back into the same catalog. A catalog written is then loaded as the
// program loads it and applied as the game applies it: prices, tune-up
// prices, names, makers and classes into the car tables; each variant's
// specification fields into a specification record and its manual-only
// rule into a car model's header and the car's row (with the retail rule
// off and on); the unlock classes through car select's reach and shop
// prices over every stage; the names and classes drawn in a record table.
//
// Checked: every value set lands where it belongs and nothing else moves:
// prices, names, makers, classes and unlock classes as the entry gives
// them; specification bytes outside the set fields untouched (the record
// is a buffer of exactly the 312 bytes the fields reach).
//
// Bound: one catalog of at most the input's size, 32 variants; the tables
// are put back from copies made once.
#include "data/car_catalog.h"
#include "data/car_model.h"
#include "fuzz/draw_fuzz_kit.h"
#include "fuzz/fuzz_exact_buffer.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"
#include "game/car/car_identity.h"
#include "game/car/car_tables.h"
#include "game/data/game_data.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/menu_text.h"
#include "game/menu/shop_screens.h"
#include "game/race/race_records.h"
#include "game/race/record_entry.h"
#include "port/car_catalog.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

static char s_path[4200];

enum { kSpecificationReach = 312 };

// The car tables as the game starts with them.
static struct {
    int32_t prices[kCarVariantCount];
    int32_t tuneUpPrices[kCarTuneUpPriceCount];
    const char *names[kCarModelCount];
    const char *classes[kCarModelCount];
    int32_t makers[kCarModelCount];
} s_pristine;

// Seeds: catalogs as the catalog writer writes them, from a lone base car
// to cars that set every kind of field.
static void MakeSeeds(FuzzSeedSink *sink)
{
    static const char *const kTexts[] = {
        "[[cars]]\nid = \"a\"\nmodel = 0\ngrade = 0\n",
        "[[cars]]\nid = \"a\"\nmodel = 0\ngrade = 0\nname = \"Fast One\"\nmanufacturer = \"Maker 2\"\nclass = \"B\"\n"
        "price = 9999\nupgrade_price = 100\nunlock_class = 3\nmanual_only = true\n"
        "gear_ratio = [1, 2, 3, 4, 5, 6, 7]\nsteer_response = 65535\nrev_limit = 32767\n"
        "torque_scale = [-32768, 0, 1, 2, 3, 4]\ntop_gear = 6\n"
        "[[cars]]\nid = \"b\"\nmodel = 12\ngrade = 0\nprice = 1\n",
        "[[cars]]\nid = \"c\"\nmodel = 3\ngrade = 2\nname = \"Third\"\nmanual_only = false\ntop_gear = 5\n",
    };
    std::string path = std::string(sink->folder) + "/catalog.toml";
    std::vector<CarCatalog> catalog(1);
    char error[256];
    for (const char *text : kTexts) {
        if (!CarCatalogParse(text, catalog.data(), error, sizeof(error)) ||
            !CarCatalogWriteFile(path.c_str(), catalog.data(), error, sizeof(error))) {
            fprintf(stderr, "car catalog seed: %s\n", error);
            sink->failed = 1;
            continue;
        }
        FILE *file = fopen(path.c_str(), "rb");
        std::vector<uint8_t> bytes(1 << 16);
        size_t got = file != nullptr ? fread(bytes.data(), 1, bytes.size(), file) : 0;
        if (file != nullptr) {
            fclose(file);
        }
        bytes.resize(got);
        FuzzSeedAdd(sink, bytes);
        unlink(path.c_str());
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    char folder[4096];
    if (!FuzzTempFolder("car-catalog", folder, sizeof(folder))) {
        abort();
    }
    snprintf(s_path, sizeof(s_path), "%s/cars.toml", folder);
    memcpy(s_pristine.prices, g_CarPriceTable, sizeof s_pristine.prices);
    memcpy(s_pristine.tuneUpPrices, g_CarTuneUpPriceTable, sizeof s_pristine.tuneUpPrices);
    for (int32_t car = 0; car < kCarModelCount; car++) {
        s_pristine.names[car] = g_NativeCarNames[car];
        s_pristine.classes[car] = g_NativeCarClassNames[car];
        s_pristine.makers[car] = GetCarMaker(car);
    }
    DrawFuzzResetGraphOnce();
    if (!InitNativeGameData()) {
        abort();
    }
    return 0;
}

static void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "car_catalog: %s\n", what);
        abort();
    }
}

static void RestoreTables(void)
{
    memcpy(g_CarPriceTable, s_pristine.prices, sizeof s_pristine.prices);
    memcpy(g_CarTuneUpPriceTable, s_pristine.tuneUpPrices, sizeof s_pristine.tuneUpPrices);
    for (int32_t car = 0; car < kCarModelCount; car++) {
        g_NativeCarNames[car] = s_pristine.names[car];
        g_NativeCarClassNames[car] = s_pristine.classes[car];
        SetCarMaker(car, g_CarMakerNames[s_pristine.makers[car]]);
    }
}

// The maker code a name gives: its place among the makers, else 0.
static int32_t MakerOf(const char *name)
{
    int32_t maker = 0;
    for (int32_t i = 0; i < kCarMakerNameCount; i++) {
        maker = strcmp(name, g_CarMakerNames[i]) == 0 ? i : maker;
    }
    return maker;
}

static void CheckMetadata(const CarCatalog *catalog)
{
    const CarCatalogEntry *base[kCarModelCount] = {};
    for (size_t i = 0; i < catalog->count; i++) {
        const CarCatalogEntry &e = catalog->entries[i];
        const int32_t v = CarCatalogVariant(e.model, e.grade);
        Check(g_CarPriceTable[v] == ((e.setMask & kCarSetPrice) ? e.price : s_pristine.prices[v]), "a price");
        if (v < kCarTuneUpPriceCount) {
            Check(g_CarTuneUpPriceTable[v] ==
                      ((e.setMask & kCarSetUpgradePrice) ? e.upgrade_price : s_pristine.tuneUpPrices[v]),
                  "a tune-up price");
        }
        base[e.model] = e.grade == 0 ? &e : base[e.model];
    }
    for (int32_t car = 0; car < kCarModelCount; car++) {
        const CarCatalogEntry *e = base[car];
        const uint64_t set = e != nullptr ? e->setMask : 0;
        Check((set & kCarSetName) ? strcmp(g_NativeCarNames[car], e->name) == 0
                                  : g_NativeCarNames[car] == s_pristine.names[car],
              "a name");
        Check((set & kCarSetClass) ? strcmp(g_NativeCarClassNames[car], e->carClass) == 0
                                   : g_NativeCarClassNames[car] == s_pristine.classes[car],
              "a class name");
        Check(GetCarMaker(car) == ((set & kCarSetManufacturer) ? MakerOf(e->manufacturer) : s_pristine.makers[car]),
              "a maker");
    }
}

// The variant's set fields into a record of exactly the bytes they reach;
// every other byte untouched, the set ones little-endian.
static void CheckSpecification(const CarCatalogEntry &e)
{
    static FuzzExactBuffer s_record;
    uint8_t *record = FuzzExactBufferUse(&s_record, kSpecificationReach);
    memset(record, 0xA5, kSpecificationReach);
    CarCatalogApplySpecification(e.model, e.grade, record);
    uint8_t expected[kSpecificationReach];
    memset(expected, 0xA5, sizeof expected);
    size_t count = 0;
    const CarCatalogField *fields = CarCatalogFields(&count);
    for (size_t f = 0; f < count; f++) {
        const CarCatalogField &field = fields[f];
        if (field.specificationOffset < 0 || !(e.setMask & field.mask)) {
            continue;
        }
        const size_t width = field.kind == kCarFieldInt32 ? 4 : 2;
        Check(field.specificationOffset + field.count * width <= kSpecificationReach, "a field past the record");
        for (uint32_t i = 0; i < field.count; i++) {
            uint32_t value = 0;
            memcpy(&value, (const uint8_t *)&e + field.offset + i * width, width);
            for (size_t b = 0; b < width; b++) {
                expected[field.specificationOffset + i * width + b] = (uint8_t)(value >> (8 * b));
            }
        }
    }
    Check(memcmp(record, expected, kSpecificationReach) == 0, "a specification record");
}

// The manual-only rule over a car model's header and the car's row.
static void CheckAvailability(const CarCatalogEntry &e, CarSlotTable *table)
{
    static FuzzExactBuffer s_header;
    for (int32_t retail = 0; retail < 2; retail++) {
        for (uint8_t offered : {0, 1}) {
            uint8_t *header = FuzzExactBufferUse(&s_header, kCarModelHeaderAvailability + 1);
            memset(header, 0x5A, kCarModelHeaderAvailability + 1);
            header[kCarModelHeaderAvailability] = offered;
            table->cars[e.model].transmission = 0;
            CarCatalogSetRetailManualOnly(retail);
            CarCatalogApplyModelAvailability(e.model, e.grade, header);
            const bool rule = !retail && (e.setMask & kCarSetManualOnly);
            const uint8_t shown = rule ? (uint8_t)(e.manual_only ? 0 : 1) : offered;
            const bool manual = retail ? offered == 0 : rule && e.manual_only == 1;
            Check(header[kCarModelHeaderAvailability] == shown && header[0] == 0x5A, "a model's availability");
            Check(table->cars[e.model].transmission == (manual ? 1 : 0), "a manual-only car's transmission");
        }
    }
    CarCatalogSetRetailManualOnly(0);
}

// Car select's reach and the shops' prices over every stage of every car,
// and a record table naming each car.
static void CheckGameReading(const CarCatalog *catalog, CarSlotTable *table)
{
    const CarCatalogEntry *entries[kCarCatalogVariants] = {};
    for (size_t i = 0; i < catalog->count; i++) {
        entries[CarCatalogVariant(catalog->entries[i].model, catalog->entries[i].grade)] = &catalog->entries[i];
    }
    ProgressRecord progress = {};
    g_RaceProgress = &progress;
    for (int32_t car = 0; car < kCarModelCount; car++) {
        for (int32_t stage = 0; stage < CarModelVariantCount(car); stage++) {
            table->cars[car] = CarSlot{};
            table->cars[car].tuneUpStage = (uint8_t)stage;
            const CarCatalogEntry *e = entries[CarCatalogVariant(car, stage)];
            const int32_t fallback = g_CarModelUnlockBase[car] + stage;
            Check(GetCarUnlockLevel(car) == (e != nullptr && (e->setMask & kCarSetUnlockClass) ? e->unlock_class
                                                                                                : fallback),
                  "an unlock class");
            for (int32_t reached = -1; reached <= 5; reached += 3) {
                progress.classReached = reached;
                CarIsPurchasable(car);
            }
            int32_t price = 0;
            CarShopPrice(car, &price);
            Check(price >= 0, "a car's price below 0");
            EngineerShopPrice(car, &price);
            Check(price >= 0, "a tune-up's price below 0");
        }
    }
    g_RaceProgress = nullptr;
    RaceRecord records[kRecordEntryCount] = {};
    FrameContextBegin(0);
    for (int32_t first = 0; first < kCarModelCount; first += kRecordEntryCount) {
        for (int32_t i = 0; i < kRecordEntryCount; i++) {
            memcpy(records[i].name, "ABCDEF", 6);
            records[i].time = 6000 * (i + 1);
            records[i].car = (int16_t)((first + i) % kCarModelCount);
        }
        DrawRecordRows(0, records, first % kRecordEntryCount);
    }
    DrawFuzzCheckChain(&g_DrawBuffer->ot0[0], "record rows, entry 0");
}

static void ApplyAndCheck(const CarCatalog *catalog)
{
    char error[256];
    RestoreTables();
    Check(CarCatalogLoadFile(s_path, error, sizeof(error)) == 1, "a catalog written is refused");
    CarCatalogApplyMetadata();
    CheckMetadata(catalog);
    static CarSlotTable s_table;
    g_CarTable = &s_table;
    for (size_t i = 0; i < catalog->count; i++) {
        CheckSpecification(catalog->entries[i]);
        CheckAvailability(catalog->entries[i], &s_table);
    }
    CheckGameReading(catalog, &s_table);
    g_CarTable = nullptr;
    CarCatalogClearOverrides();
    RestoreTables();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CarCatalog *s_catalog = (CarCatalog *)malloc(sizeof(CarCatalog));
    static CarCatalog *s_back = (CarCatalog *)malloc(sizeof(CarCatalog));
    char error[256];
    if (!CarCatalogParseBytes((const char *)data, size, s_catalog, error, sizeof(error))) {
        return 0;
    }
    *s_back = *s_catalog;
    if (!CarCatalogMerge(s_back, s_catalog, error, sizeof(error))) {
        abort(); // a valid catalog always merges with itself
    }
    unlink(s_path);
    if (CarCatalogWriteFile(s_path, s_catalog, error, sizeof(error))) {
        if (!CarCatalogReadFile(s_path, s_back, error, sizeof(error)) ||
            memcmp(s_back->entries, s_catalog->entries, sizeof(CarCatalogEntry) * s_catalog->count) != 0) {
            abort(); // what was written must read back the same
        }
        ApplyAndCheck(s_catalog);
        unlink(s_path);
    }
    return 0;
}
