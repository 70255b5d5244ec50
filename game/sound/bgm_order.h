// The race music choice: the player's selection, how many tracks may be
// chosen, and the shuffle bag that random selection draws from.
#pragma once

#include <stdint.h>

enum {
    kBgmTrackMax = 10,
    kBgmTrackCountStart = 9,
    kBgmShuffleFree = 255,
};

// 0 random (from the shuffle bag), 1..count a fixed track.
extern int32_t g_BgmSelection;
// Selectable tracks, 0..10: 9, or 10 after five perfect classes.
extern int32_t g_BgmTrackCount;
extern uint8_t g_BgmShuffleOrder[kBgmTrackMax];
extern int32_t g_BgmShuffleIndex;

// Limits the track count to 0..10, refills the bag with the first count
// track indices in random order and starts it from the beginning.
void ShuffleBgmOrder(void);
