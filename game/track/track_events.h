// The track event image: start line, crest tables, grid, zones, sound ranges
// and the motion region of scenery, intro camera and path blocks.
#pragma once

#include <stdint.h>

enum {
    kTrackEventMinSize = 7412,
    kTrackEventMotionRegion = 2916, // the motion region's offsets count from here
    kTrackEventMotionSize = 4120,
};

// All null while no valid event image is installed.
extern const uint8_t *g_TrackEventData;
extern const uint8_t *g_FlybySceneryData;
extern const uint8_t *g_RouteSceneryData;
extern const uint8_t *g_RaceIntroCameraScript;
extern const uint8_t *g_PathSceneryPosData;
extern const uint8_t *g_PathSceneryRotData;

int IsValidTrackEventAsset(const uint8_t *image, uint64_t size);
int InstallTrackEventData(const uint8_t *image, uint64_t size);
