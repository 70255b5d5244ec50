// Car drawing from the car models of the current model bank: a car near the
// camera is assembled part by part (upper and lower body, the axle wheels
// and the two single front wheels, each with its own rotation), a car at
// middle distance is one model, and cars beyond that or behind the camera
// are not drawn. Every drawn car is also handed to the render world.
#pragma once

#include <stdint.h>

struct CarState;

enum {
    kCarRenderTableHead = 12, // the render table's head; one 8-byte row per car-model entry follows
    kCarRenderRowBytes = 8,
    kCarModelsPerBody = 5,    // lower body, upper body, single wheel, axle wheels, middle model
    kCarMiddleModel = 4,
    kCarDrawMenuScene = 8,    // menu mode: close cars without zone lighting
};

// The parts of a car drawn close: model indices in the current bank, the
// lower body's per-object flag word, the front wheels' steer angle, the
// single wheel's offset, and whether zone lighting and the auxiliary
// textures apply.
struct CloseCarParts {
    int32_t upperBody;
    int32_t lowerBody;
    int32_t axleWheels;
    int32_t singleWheel;
    int32_t lowerBodyFlags;
    int32_t steer;
    int16_t wheelX, wheelY;
    int32_t wheelZ;
    int32_t zoneLighting;
    int32_t auxiliaryTextures;
};

// A car-model entry's row of a track render table: the single wheel's
// offset and the ride height the body is raised by.
struct CarRenderRow {
    int16_t wheelX, wheelY, wheelZ;
    int16_t rideHeight;
};
// Row entry 0..10 of a render table (little-endian, at byte 12 + 8 x entry);
// 0 without a table or for another entry.
int32_t TrackRenderTableCarRow(const uint8_t *table, int32_t entry, CarRenderRow *out);

// The eleven rivals from model bank 1: each whose route is not -1 and whose
// rival block is active.
void DrawCars(void);
// Rival 0 from model bank 1, whatever its state (the replay's).
void DrawReplayRivalCar(void);
// One rival-bodied car from the current bank, by distance: assembled,
// one model, or nothing. Nothing without a render table or for a model
// number or entry outside 0..10.
void DrawCar(CarState *car);
// The player's own car model (the current car model asset's bank and
// header), always assembled.
void DrawPlayerCarModel(CarState *car);
// The player's car in a race: its own model, or in a custom race with a
// rival body that body from bank 1 (bank 0 selected after).
void DrawRacePlayerCarModel(CarState *car);
// The custom race's rival body of a car selection from the preview pack
// (bank 13 and its render table), with the auxiliary textures.
void DrawCustomRivalPreview(CarState *car, int32_t selection);
// Draws the assembled parts; 1 when zone lighting changed the colour
// matrix (the caller restores it).
int32_t DrawCloseCarAssembly(CarState *car, const CloseCarParts *assembly);
