// Car drawing: the rival cars of the race, one car, the player's car and
// the close-car assembly.
#pragma once

// Draws every racing rival (model bank 1) and hands each drawn car to the
// render world.
void DrawCars(void);
