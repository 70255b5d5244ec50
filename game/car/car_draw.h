// Car drawing: the rival cars of the race, one car, the player's car and
// the close-car assembly.
#pragma once

#include "game/car/car_state.h"

// Draws every racing rival (model bank 1) and hands each drawn car to the
// render world.
void DrawCars(void);
// Draws the player's own car (a rival body in a custom race that gives it one).
void DrawRacePlayerCarModel(CarState *car);
