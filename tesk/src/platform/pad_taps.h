// The tap queue of a port's button word: every press of a key or button
// reaches the game as its own press. The game takes a press from a button
// that reads held after a frame in which it read released, so a second tap
// in the read right after one that showed the button held would merge with
// it; such a tap is held back, the button reads released once, then held,
// each tap in its turn. A press after a released read shows at once.
// Presses still owed when the press floor moves (host_presses.h) are
// dropped with the rest.
#pragma once

#include <stdint.h>

enum {
    kPadTapBits = 16,
    // Presses waiting per button at most: a burst during a long frame does
    // not replay for seconds afterwards.
    kPadTapsOwedMost = 4,
};

struct PadTaps {
    uint16_t shown;               // the word of the last read
    uint8_t owed[kPadTapBits];    // presses not shown yet, per bit
    uint32_t floor;               // the press floor they were counted above
};

// One read: down holds the buttons down now, presses[i] how often bit i went
// down since the last read. Answers the word the game reads (1 = pressed).
uint16_t PadTapsRead(PadTaps *taps, uint16_t down, const uint8_t presses[kPadTapBits]);
