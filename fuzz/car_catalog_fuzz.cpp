// Car catalogs on arbitrary bytes. Whatever parses must merge with itself,
// and when it can be written, read back into the same catalog.
#include "data/car_catalog.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CarCatalog *s_catalog = (CarCatalog *)malloc(sizeof(CarCatalog));
    static CarCatalog *s_back = (CarCatalog *)malloc(sizeof(CarCatalog));
    static char s_folder[] = "/tmp/zv-catalog-fuzz-XXXXXX";
    static int s_ready = mkdtemp(s_folder) != nullptr;
    char error[256];
    if (!CarCatalogParseBytes((const char *)data, size, s_catalog, error, sizeof(error))) {
        return 0;
    }
    *s_back = *s_catalog;
    if (!CarCatalogMerge(s_back, s_catalog, error, sizeof(error))) {
        abort(); // a valid catalog always merges with itself
    }
    char path[128];
    snprintf(path, sizeof(path), "%s/cars.toml", s_folder);
    unlink(path);
    if (s_ready && CarCatalogWriteFile(path, s_catalog, error, sizeof(error))) {
        if (!CarCatalogReadFile(path, s_back, error, sizeof(error)) ||
            memcmp(s_back->entries, s_catalog->entries, sizeof(CarCatalogEntry) * s_catalog->count) != 0) {
            abort(); // what was written must read back the same
        }
        unlink(path);
    }
    return 0;
}
