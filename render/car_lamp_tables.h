// Where the lamps sit on each car body: the modern presentation's own data
// (car_lamp_tables.cpp), read only by CarLamps.
//
// Only the player's headlights have lamp rectangles; every other lamp has an
// empty one (all 0), which the lamp-patch code must skip.
#pragma once

#include "render/car_lights.h"

#include <stdint.h>

enum : int32_t {
    kCarLampPlayerRows = 32,    // own-car asset numbers 10, 12, ..., 72
    kCarLampClassTables = 5,    // L0..L4, for track-bank cars
    kCarLampClassRows = 7,      // model base 0, 5, ..., 30
    kCarLampClassRowLamps = 4,
    kCarLampRivalTypes = 5,     // the last class's cars, by model base
};

// The lamps of one body: four, or six with the two inner tail lamps.
struct CarLampBody {
    CarLamp lamps[6];
};
struct CarLampRow {
    CarLamp lamps[kCarLampClassRowLamps];
};

// A table of lamps and what selects it: an asset number (player rows) or a
// model base (rival types).
struct CarLampTable {
    uint32_t key;
    int32_t count; // 4 or 6
    const CarLamp *lamps;
};

extern const CarLampTable g_CarLampPlayerTables[kCarLampPlayerRows];
extern const CarLampRow g_CarLampClassTables[kCarLampClassTables][kCarLampClassRows];
extern const CarLampTable g_CarLampRivalTypeTables[kCarLampRivalTypes];
