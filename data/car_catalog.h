// Car catalogs ("cars.toml", "cars.ntscj.toml"): per car variant, overrides
// of the game's car metadata and driving specification, in a small subset
// of TOML. The parser, validator, merger and writer; the port applies them.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kCarCatalogModels = 13,
    kCarCatalogVariants = 32,
    kCarCatalogTextSize = 32,
    kCarCatalogFieldCount = 28,
    kCarCatalogFileMax = 1048576,
};

struct CarCatalogEntry {
    int32_t model;
    int32_t grade;
    int32_t price;
    int32_t upgrade_price;
    int32_t unlock_class;
    int32_t manual_only;
    char id[kCarCatalogTextSize];
    char name[kCarCatalogTextSize];
    char manufacturer[kCarCatalogTextSize];
    char carClass[kCarCatalogTextSize];
    uint64_t setMask;
    int32_t torque_curve[16];
    int32_t torque_band[16];
    int32_t torque_loss_value[10];
    int32_t torque_loss_rpm[9];
    int32_t gear_load[6];
    int32_t gear_ratio[7];
    int16_t rev_limit;
    int16_t automatic_acceleration_scale;
    int16_t top_gear;
    int16_t redline;
    int16_t steering_grip_response;
    uint16_t steer_response;
    int16_t reference_turn_radius;
    int16_t torvane_steering_assist_scale;
    int16_t speed_drag_divisor;
    int16_t base_steering_grip;
    int16_t torque_scale[6];
    int16_t shift_points[12];
};

struct CarCatalog {
    CarCatalogEntry entries[kCarCatalogVariants];
    uint64_t count;
};

enum CarCatalogKind : int32_t {
    kCarFieldText = 0,
    kCarFieldInt32 = 1,
    kCarFieldBool = 2,
    kCarFieldInt16 = 3,
    kCarFieldUint16 = 4,
};

struct CarCatalogField {
    const char *key;
    uint64_t mask;
    int32_t kind;
    uint32_t count;  // elements, or bytes for text
    size_t offset;   // in CarCatalogEntry
    int32_t specificationOffset; // byte offset in the car specification, -1 none
};

// Field masks the code tests by name.
enum : uint64_t {
    kCarSetId = 0x1,
    kCarSetModel = 0x2,
    kCarSetGrade = 0x4,
    kCarSetName = 0x8,
    kCarSetManufacturer = 0x10,
    kCarSetClass = 0x20,
    kCarSetPrice = 0x40,
    kCarSetUpgradePrice = 0x80,
    kCarSetUnlockClass = 0x100,
    kCarSetManualOnly = 0x200,
    kCarSetRevLimit = 0x40000,
    kCarSetAutomaticScale = 0x80000,
    kCarSetTopGear = 0x100000,
};

int CarCatalogParse(const char *text, CarCatalog *catalog, char *error, size_t errorSize);
// The same over length bytes that may not hold a NUL.
int CarCatalogParseBytes(const char *text, size_t length, CarCatalog *catalog, char *error, size_t errorSize);
int CarCatalogReadFile(const char *path, CarCatalog *catalog, char *error, size_t errorSize);
// Reads root + "/" + relative through the mod file opener (no links).
int CarCatalogReadBelow(const char *root, const char *relative, CarCatalog *catalog, char *error,
                        size_t errorSize);
int CarCatalogValidate(const CarCatalog *catalog, char *error, size_t errorSize);
int CarCatalogMerge(CarCatalog *base, const CarCatalog *overlay, char *error, size_t errorSize);
int CarCatalogWriteFile(const char *path, const CarCatalog *catalog, char *error, size_t errorSize);
int32_t CarCatalogVariant(int32_t model, int32_t grade);
const CarCatalogField *CarCatalogFields(size_t *count);
