// Car drawing's internal helpers, shared by its files.
#pragma once

#include "game/car/car_draw.h"
#include "tesk/src/tesk/libgte.h"

#include <stdint.h>

// Y(2048 - heading) x X(pitch): a car's rotation before its roll.
void CarBaseRotation(int32_t heading, int32_t pitch, GteMatrix *out);
// out = m x Z(angle).
void CarRollAfter(const GteMatrix *m, int32_t angle, GteMatrix *out);
// Queues a model at a world position with the car-side rotation (the
// camera matrix is put in front of it), or with a matrix that already
// holds the camera's rotation.
void CarSubmitPart(int32_t x, int32_t y, int32_t z, const GteMatrix *rotation, int32_t model);
void CarSubmitPlaced(int32_t x, int32_t y, int32_t z, const GteMatrix *placed, int32_t model);
// Applies the car's track zone lighting to its light matrix when the zone
// has a weight: 1 when the colour matrix was changed.
int32_t CarApplyZoneLighting(const CarState *car, GteMatrix *light);
// The render world's pass of what is drawn now: 1 in the mirror's view.
int32_t CarDrawPass(void);
