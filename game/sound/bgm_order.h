// The race music choice: the player's selection, how many tracks may be
// chosen, the shuffle bag that random selection draws from, and the CD
// track each entry of the list plays.
#pragma once

#include <stdint.h>

enum {
    kBgmTrackMax = 10,
    kBgmTrackCountStart = 9,
    kBgmShuffleFree = 255,
    kBgmFirstCdTrack = 3,      // entry i plays CD track i + 3 ...
    kBgmLastEntryCdTrack = 17, // ... except the tenth, which plays 17
};

// 0 random (from the shuffle bag), 1..count a fixed track.
extern int32_t g_BgmSelection;
// Selectable tracks, 0..10: 9, or 10 after five perfect classes.
extern int32_t g_BgmTrackCount;
extern uint8_t g_BgmShuffleOrder[kBgmTrackMax];
extern int32_t g_BgmShuffleIndex;
// The list entry 0..9 chosen for the race.
extern int32_t g_BgmTrack;

// The CD track of a list entry; an entry outside 0..9 plays the first track.
int32_t BgmCdTrack(int32_t entry);
// index modulo count made non-negative; 0 for a count of 0 or less.
int32_t WrapBgmTrackIndex(int32_t index, int32_t count);
// count limited to 0..10.
int32_t ClampBgmTrackCount(int32_t count);
// The bag's entry at position (wrapped into the first count entries, count
// capped at 10); 0 without a bag, for a count below 1, or for an entry that
// is not below the count.
int32_t BgmShuffleTrackAt(const uint8_t *bag, int32_t count, int32_t position);
// selection modulo (count + 1) made non-negative, count limited to 0..10.
int32_t WrapRoundBgmSelection(int32_t selection, int32_t count);

struct BgmChoice {
    int32_t track;    // list entry
    int32_t position; // the bag position after the choice
};
// The round's music: a fixed selection gives its track and leaves the bag
// position; selection 0 takes the bag entry at the position and advances it
// by one with wrap-around (the bag is never refilled here); without a bag
// or tracks, track 0 at position 0.
BgmChoice ChooseRoundBgm(int32_t selection, const uint8_t *bag, int32_t count, int32_t position);

// Limits the track count to 0..10, refills the bag with the first count
// track indices in random order and starts it from the beginning.
void ShuffleBgmOrder(void);
// Refills the bag; one of more than one entry that would open with the
// entry playing swaps its first and last entries.
void RefillBgmShuffleBagAfter(int32_t played);
// Moves the bag past the entry just played (taken at the bag's position):
// the position goes one on, and past the last entry the bag is refilled,
// its first and last entries swapped when it would open with that entry
// again. The position is 0 without tracks.
void AdvanceBgmShuffleBag(int32_t played);
