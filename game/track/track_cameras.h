// The track camera table and the list chosen for the current use.
#pragma once

#include <stdint.h>

enum {
    kTrackCameraHeaderSize = 12,
    kTrackCameraRecordSize = 36,
    kTrackCameraModeMax = 5,
};

// The selected list of 36-byte camera records; null when none is installed.
extern const uint8_t *g_TrackCameras;

// inRace 1 takes the race list of the current series (g_GrandPrixSeries),
// 0 the list used outside races.
int IsValidTrackCameraTable(const uint8_t *image, uint64_t size, int32_t inRace);
int SelectTrackCameraTable(const uint8_t *image, uint64_t size, int32_t inRace);
