// The track texture area's page swap: which of the two texture pages each of
// its 256 rows shows.
#pragma once

#include <stdint.h>

enum { kTrackTextureRows = 256 };

struct TrackTextureSwap {
    uint8_t rowPage[kTrackTextureRows];
    int32_t wantedPage;
    int32_t targetRow;
    int32_t cursorRow;
};

extern TrackTextureSwap g_TrackTextureSwap;

// Every row holds page 1; wanted page, target and cursor rows 0. Called after
// a track texture pack is installed.
void ResetTrackTextureSwap(void);

// Once a frame: exchanges rows toward the wanted page until the frame's
// time is spent.
void StepTrackTextureSwap(void);
