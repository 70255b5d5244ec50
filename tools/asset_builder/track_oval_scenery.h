// The oval's scenery data (track_oval_scenery.cpp): 64 course models and
// two model banks that tell apart which model a scenery kind drew, the
// motion region's scripted scenery, and terrain whose cells show the
// static object and the boards. Every value is named here so tests can
// work the motion out by hand.
#pragma once

#include <stdint.h>
#include <vector>

enum {
    kOvalCourseModels = 64,
    kOvalPrimaryBankModels = 38, // slot 1: route 37, path 35 and 36
    kOvalSecondaryBankModels = 2, // slot 2: flyby 0
    kOvalSquareHalf = 1024, // course models: a square of 2048 GTE units a side

    // Motion region offsets (from the region's start).
    kOvalFlybyBlock = 24,
    kOvalRouteBlock = 152,
    kOvalCameraBlock = 292, // the intro camera script: 4 + 4 keys of 20
    kOvalPathPositionBlock = 376,
    kOvalPathRotationBlock = 460,

    kOvalFlybySectionForward = 3,
    kOvalFlybySectionReverse = 5,
    kOvalFlybyKeys = 3,
    kOvalRouteKeys = 4,
    kOvalPathPositions = 3, // then a terminator looping to 1
    kOvalPathPositionLoop = 1,
    kOvalPathRotations = 2, // then a terminator looping to 0
};

// A key of a flyby or route sequence.
struct OvalSceneryKey {
    int16_t pitch, yaw, roll, frames, speed;
};
// Keys then the terminator (frames -1), whose angles the last key blends
// toward.
extern const OvalSceneryKey g_OvalFlybyKeys[kOvalFlybyKeys + 1];
extern const OvalSceneryKey g_OvalRouteKeys[kOvalRouteKeys + 1];
// Start positions per direction.
extern const int32_t g_OvalFlybyStart[2][3];
extern const int32_t g_OvalRouteStart[2][3];

// A path record: position x, y, z (20-byte records) or pitch, yaw, roll
// (12-byte records), then loop index, key and duration.
struct OvalPathRecord {
    int32_t axis[3];
    uint16_t loop;
    int16_t key;
    uint16_t duration;
};
// Records then the terminator (key -1).
extern const OvalPathRecord g_OvalPathPositions[kOvalPathPositions + 1];
extern const OvalPathRecord g_OvalPathRotations[kOvalPathRotations + 1];

// Course model i's face colour: r = 8 (i AND 31) + 4, g = 8 (31 - (i AND
// 31)) + 4, b = 44 below 32, else 204; each 8n + 4, so its 5-bit store is n.
void TrackOvalCourseModelColour(int32_t index, uint8_t rgb[3]);
std::vector<uint8_t> TrackOvalCourseModels(void);
// A bank of flat models, model i one face of colour (base + i, 0, 0).
std::vector<uint8_t> TrackOvalModelBank(uint32_t models, uint8_t base);
// The minimal terrain with the cells of the static object (20, 6), the
// first board (19, 6) and the second (10, 5) seen from every group.
std::vector<uint8_t> TrackOvalTerrain(void);
// Writes the motion region of an event image.
void TrackOvalPutMotion(std::vector<uint8_t> &events);
