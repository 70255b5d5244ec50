/*
 * Holds one active car catalog in process state. A file is read into a temporary heap copy, and
 * each entry is copied into the slot of its model-and-grade variant. The apply functions then push
 * only the fields an entry's setMask marks as set into the game's price and name tables, a car's
 * specification record and its model asset. Start-up loads the profile, which clears overrides
 * first, then sets the retail manual-only flag, then applies metadata. That flag survives clearing
 * and, when on, replaces the catalog's manual-only rule.
 */
#include "port/car_catalog.h"

#include "data/car_catalog.h"
#include "data/car_model.h"
#include "data/host_disc.h"
#include "data/mod_assets.h"
#include "game/car/car_tables.h"
#include "game/menu/menu_text.h"
#include "port/base/platform_paths.h"
#include "port/base/runtime_config.h"
#include "port/car_catalog_profile.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// loaded gates every lookup, so slots are ignored until a file has been read.
struct ActiveCarCatalog {
    CarCatalogEntry slots[kCarCatalogVariants]; // indexed by variant
    int loaded;
    int32_t retailManualOnly;
};

static ActiveCarCatalog s_catalog;

void CarCatalogClearOverrides(void)
{
    // Clearing keeps the retail manual-only flag, so a profile reload does not undo the setting.
    int32_t retail = s_catalog.retailManualOnly;
    memset(&s_catalog, 0, sizeof(s_catalog));
    s_catalog.retailManualOnly = retail;
}

void CarCatalogSetRetailManualOnly(int32_t enabled)
{
    s_catalog.retailManualOnly = enabled;
}

int CarCatalogLoadFile(const char *path, char *error, size_t errorSize)
{
    CarCatalog *catalog = (CarCatalog *)malloc(sizeof(CarCatalog));
    if (catalog == nullptr) {
        if (error != nullptr && errorSize > 0) {
            snprintf(error, errorSize, "out of memory reading catalog");
        }
        return 0;
    }
    if (!CarCatalogReadFile(path, catalog, error, errorSize)) {
        free(catalog);
        return 0;
    }
    // Old slots are wiped only after a successful read, so a failed read leaves the previous
    // catalog in force. Entries mapping to the same variant leave the last one in the slot.
    memset(s_catalog.slots, 0, sizeof(s_catalog.slots));
    for (size_t i = 0; i < catalog->count; i++) {
        const CarCatalogEntry &entry = catalog->entries[i];
        s_catalog.slots[CarCatalogVariant(entry.model, entry.grade)] = entry;
    }
    s_catalog.loaded = 1;
    free(catalog);
    return 1;
}

// The loaded entry of a model's grade, or null.
static const CarCatalogEntry *CarCatalogEntryOf(int32_t model, int32_t grade)
{
    int32_t variant = CarCatalogVariant(model, grade);
    // A negative variant, as well as an unloaded catalog, yields null.
    return s_catalog.loaded && variant >= 0 ? &s_catalog.slots[variant] : nullptr;
}

void CarCatalogApplyMetadata(void)
{
    if (!s_catalog.loaded) {
        return;
    }
    // Prices apply to every variant whose mask sets them. The tune-up table is shorter, so
    // variants at or beyond kCarTuneUpPriceCount are skipped. Name, maker and class apply per
    // model, from grade-0 entries only.
    for (int32_t v = 0; v < kCarCatalogVariants; v++) {
        const CarCatalogEntry &entry = s_catalog.slots[v];
        if (entry.setMask & kCarSetPrice) {
            g_CarPriceTable[v] = entry.price;
        }
        if ((entry.setMask & kCarSetUpgradePrice) && v < kCarTuneUpPriceCount) {
            g_CarTuneUpPriceTable[v] = entry.upgrade_price;
        }
        if (entry.setMask == 0 || entry.grade != 0 || entry.model < 0 || entry.model >= kCarModelCount) {
            continue;
        }
        if (entry.setMask & kCarSetName) {
            g_NativeCarNames[entry.model] = entry.name;
        }
        if (entry.setMask & kCarSetManufacturer) {
            SetCarMaker(entry.model, entry.manufacturer);
        }
        if (entry.setMask & kCarSetClass) {
            g_NativeCarClassNames[entry.model] = entry.carClass;
        }
    }
}

void CarCatalogApplySpecification(int32_t model, int32_t grade, void *record)
{
    // A null record or a missing entry leaves the record untouched.
    const CarCatalogEntry *entry = record != nullptr ? CarCatalogEntryOf(model, grade) : nullptr;
    if (entry == nullptr) {
        return;
    }
    size_t count = 0;
    const CarCatalogField *fields = CarCatalogFields(&count);
    uint8_t *out = (uint8_t *)record;
    for (size_t f = 0; f < count; f++) {
        const CarCatalogField &field = fields[f];
        // Fields with a negative specificationOffset are not part of the record, and fields whose
        // bit is clear in setMask keep the record's own value.
        if (field.specificationOffset < 0 || !(entry->setMask & field.mask)) {
            continue;
        }
        const uint8_t *from = (const uint8_t *)entry + field.offset;
        int wide = field.kind == kCarFieldInt32;
        for (uint32_t i = 0; i < field.count; i++) {
            // Elements are written little-endian whatever the host order. An int32 field holding
            // 0x01020304 is stored as bytes 04 03 02 01, and other kinds are written as 2 bytes
            // each.
            uint8_t *to = out + field.specificationOffset + i * (wide ? 4 : 2);
            if (wide) {
                int32_t value;
                memcpy(&value, from + i * 4, 4);
                uint32_t bits = (uint32_t)value;
                for (int b = 0; b < 4; b++) {
                    to[b] = (uint8_t)(bits >> (8 * b));
                }
            } else {
                uint16_t value;
                memcpy(&value, from + i * 2, 2);
                to[0] = (uint8_t)value;
                to[1] = (uint8_t)(value >> 8);
            }
        }
    }
}

void CarCatalogApplyModelAvailability(int32_t model, int32_t grade, uint8_t *carModelAsset)
{
    if (g_CarTable == nullptr || model < 0 || model >= kCarModelCount) {
        return;
    }
    // Retail mode ignores the catalog. It forces transmission 1 for models whose asset
    // availability byte is 0 and never writes the asset.
    if (s_catalog.retailManualOnly) {
        if (carModelAsset != nullptr && carModelAsset[kCarModelHeaderAvailability] == 0) {
            g_CarTable->cars[model].transmission = 1;
        }
        return;
    }
    const CarCatalogEntry *entry = CarCatalogEntryOf(model, grade);
    if (entry == nullptr || !(entry->setMask & kCarSetManualOnly)) {
        return;
    }
    if (carModelAsset != nullptr) {
        // The catalog rule rewrites the availability byte, 0 for manual-only and 1 otherwise, but
        // forces transmission only when manual_only is exactly 1.
        carModelAsset[kCarModelHeaderAvailability] = entry->manual_only ? 0 : 1;
    }
    if (entry->manual_only == 1) {
        g_CarTable->cars[model].transmission = 1;
    }
}

int32_t CarCatalogUnlockClass(int32_t model, int32_t grade, int32_t fallback)
{
    const CarCatalogEntry *entry = CarCatalogEntryOf(model, grade);
    // Falls back when no catalog is loaded, the variant is invalid, or the entry does not set an
    // unlock class.
    return entry != nullptr && (entry->setMask & kCarSetUnlockClass) ? entry->unlock_class : fallback;
}

int CarCatalogLoadProfile(const char *executable, char *path, size_t pathSize, char *error, size_t errorSize)
{
    // Clearing first means every failure path, bad arguments included, leaves no overrides active.
    CarCatalogClearOverrides();
    if (error == nullptr || errorSize == 0 || path == nullptr || pathSize == 0) {
        return 0;
    }
    error[0] = '\0';
    const char *profile = RuntimeConfigGet("cars.profile");
    if (profile == nullptr || profile[0] == '\0') {
        profile = ModAssetsCarProfile();
    }
    if (!CarCatalogPrepareProfile(executable, HostDiscRegion(), profile, path, pathSize)) {
        snprintf(error, errorSize, "cannot copy profile");
        return 0;
    }
    if (!CarCatalogLoadFile(path, error, errorSize)) {
        // A failed load leaves the slots of any earlier catalog intact, so they are cleared again
        // here.
        CarCatalogClearOverrides();
        return 0;
    }
    return 1;
}

void CarCatalogStartUp(const char *executable)
{
    char path[kPlatformPathSize];
    char error[kCarCatalogErrorSize];
    if (CarCatalogLoadProfile(executable, path, sizeof(path), error, sizeof(error))) {
        fprintf(stderr, "zorv-port: car catalog=%s\n", path);
    } else {
        fprintf(stderr, "zorv-port: ignoring car catalog override: %s\n", error);
    }
    // The flag is read after loading so that the profile's clearing step cannot reset it. Metadata
    // is applied last and does nothing if no catalog loaded.
    CarCatalogSetRetailManualOnly(RuntimeConfigEnabled("cars.retail_manual_only"));
    CarCatalogApplyMetadata();
}
