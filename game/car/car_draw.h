// Car drawing.
#pragma once

#include "game/car/car_state.h"

// Draws the player's own car (a rival body in a custom race that gives it one).
void DrawRacePlayerCarModel(CarState *car);
