#include "game/track/track_events.h"

#include "data/le_read.h"

const uint8_t *g_TrackEventData;
const uint8_t *g_FlybySceneryData;
const uint8_t *g_RouteSceneryData;
const uint8_t *g_RaceIntroCameraScript;
const uint8_t *g_PathSceneryPosData;
const uint8_t *g_PathSceneryRotData;

// The five motion blocks in their order inside the region.
enum { kFlyby, kRoute, kCamera, kPosition, kRotation, kMotionBlockCount };

// The motion region header fields of the five blocks, in block order.
static const int k_MotionHeaderField[kMotionBlockCount] = {20, 0, 4, 8, 12};

// Checks the motion region's header: every block offset 4-aligned inside the
// region, the blocks in order, each long enough for its header and its
// smallest run of records. The records inside the blocks are walked by the
// scenery, camera and path code that reads them.
static int ReadMotionOffsets(const uint8_t *image, uint64_t size, int32_t out[kMotionBlockCount])
{
    if (image == nullptr || size < kTrackEventMinSize || size > INT32_MAX) {
        return 0;
    }
    const uint8_t *region = image + kTrackEventMotionRegion;
    int64_t room = (int64_t)size - kTrackEventMotionRegion;
    for (int i = 0; i < kMotionBlockCount; i++) {
        int32_t offset = LeReadS32(region + k_MotionHeaderField[i]);
        if (offset < 24 || offset % 4 != 0 || offset >= room) {
            return 0;
        }
        out[i] = offset;
    }
    // Scenery blocks: an 80-byte header and two records at least; the camera
    // script and position data: a 4-byte header and two 20-byte records; the
    // rotation data: a 4-byte header and two 12-byte records.
    return out[kRotation] <= kTrackEventMotionSize - 1 && (int64_t)out[kRoute] - out[kFlyby] >= 104 &&
           (int64_t)out[kCamera] - out[kRoute] >= 104 && (int64_t)out[kPosition] - out[kCamera] - 4 >= 40 &&
           (int64_t)out[kRotation] - out[kPosition] - 4 >= 40 && kTrackEventMotionSize - out[kRotation] - 4 >= 24;
}

int IsValidTrackEventAsset(const uint8_t *image, uint64_t size)
{
    int32_t offsets[kMotionBlockCount];
    return ReadMotionOffsets(image, size, offsets);
}

int InstallTrackEventData(const uint8_t *image, uint64_t size)
{
    int32_t offsets[kMotionBlockCount];
    if (!ReadMotionOffsets(image, size, offsets)) {
        g_TrackEventData = nullptr;
        g_FlybySceneryData = nullptr;
        g_RouteSceneryData = nullptr;
        g_RaceIntroCameraScript = nullptr;
        g_PathSceneryPosData = nullptr;
        g_PathSceneryRotData = nullptr;
        return 0;
    }
    const uint8_t *region = image + kTrackEventMotionRegion;
    g_TrackEventData = image;
    g_FlybySceneryData = region + offsets[kFlyby];
    g_RouteSceneryData = region + offsets[kRoute];
    g_RaceIntroCameraScript = region + offsets[kCamera];
    g_PathSceneryPosData = region + offsets[kPosition];
    g_PathSceneryRotData = region + offsets[kRotation];
    return 1;
}
