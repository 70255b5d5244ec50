// Car catalogs on arbitrary bytes. Whatever parses must merge with itself,
// and when it can be written (into the target's private temporary folder),
// read back into the same catalog.
#include "data/car_catalog.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

static char s_path[4200];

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
    return 0;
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
        unlink(s_path);
    }
    return 0;
}
