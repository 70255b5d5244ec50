#pragma once

// Tables the game needs that the disc does not carry in a form we read.
// Every value here is our own: authored for this project, not taken from
// any release of the game. Each table says which module reads it.

#include <stdint.h>

// ---------------------------------------------------------------------------
// Car body colours (read by game/car/car_paint): the base colour of each of
// the 16 body colour choices as 5-bit red, green and blue.
enum { kCarBodyColourCount = 16 };
struct CarBodyColour {
    uint8_t red, green, blue;
};
extern const CarBodyColour kCarBodyColours[kCarBodyColourCount];
