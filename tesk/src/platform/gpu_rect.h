// The console's rectangle record, shared by the GPU library and its backend.
#pragma once

#include <stdint.h>

// A rectangle of the 1024 x 512 video memory of 16-bit pixels (or of the
// screen): signed 16-bit x, y, width and height.
struct RECT {
    int16_t x;
    int16_t y;
    int16_t w;
    int16_t h;
};

static_assert(sizeof(RECT) == 8, "RECT is four signed 16-bit values");
