#include "game/track/track_events.h"

#include "data/le_read.h"

#include <initializer_list>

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

// A scenery motion block [a, b): an 80-byte header whose i16 at +8 and +12
// start two sequences of 12-byte records; a record's i16 at +6 is its frame
// count (at least 1), -1 ends the sequence, which must hold one record at
// least and end before the block does.
static int SceneryBlockValid(const uint8_t *region, int64_t a, int64_t b)
{
    if (b - a < 104) {
        return 0;
    }
    const uint8_t *block = region + a;
    int64_t records = (b - a - 80) / 12;
    for (int field : {8, 12}) {
        int64_t start = LeReadS16(block + field);
        if (start < 0 || start + 1 >= records) {
            return 0;
        }
        for (int64_t j = start;; j++) {
            if (j >= records) {
                return 0;
            }
            int16_t frames = LeReadS16(block + 80 + 12 * j + 6);
            if (frames == -1) {
                if (j == start) {
                    return 0;
                }
                break;
            }
            if (frames < 1) {
                return 0;
            }
        }
    }
    return 1;
}

// The intro camera script [a, b): two i16 starts, then 20-byte records; kind
// 1 (i32 at +12) ends a sequence and needs its i16 at +18 >= 0, kind 0 needs
// it >= 1 and a record after it.
static int CameraScriptValid(const uint8_t *region, int64_t a, int64_t b)
{
    if (b - a - 4 < 40) {
        return 0;
    }
    const uint8_t *block = region + a;
    int64_t records = (b - a - 4) / 20;
    for (int field : {0, 2}) {
        int64_t start = LeReadS16(block + field);
        if (start < 0 || start + 1 >= records) {
            return 0;
        }
        for (int64_t j = start;; j++) {
            if (j >= records) {
                return 0;
            }
            const uint8_t *record = block + 4 + 20 * j;
            int32_t kind = LeReadS32(record + 12);
            int16_t value = LeReadS16(record + 18);
            if (kind == 1) {
                if (value < 0) {
                    return 0;
                }
                break;
            }
            if (kind != 0 || value < 1 || j + 1 >= records) {
                return 0;
            }
        }
    }
    return 1;
}

// A path data block [a, b): two i16 starts, then records of the given size;
// from each start the keys rise strictly from 0 or more until a key of -1,
// past the start, whose u16 loop index is below the sequence's length.
static int PathBlockValid(const uint8_t *region, int64_t a, int64_t b, int64_t recordSize, int64_t minRoom,
                          int keyField, int loopField)
{
    if (b - a - 4 < minRoom) {
        return 0;
    }
    const uint8_t *block = region + a;
    int64_t records = (b - a - 4) / recordSize;
    for (int field : {0, 2}) {
        int64_t start = LeReadS16(block + field);
        if (start < 0 || start + 1 >= records) {
            return 0;
        }
        int32_t previous = -1;
        for (int64_t j = start;; j++) {
            if (j >= records) {
                return 0;
            }
            const uint8_t *record = block + 4 + recordSize * j;
            int16_t key = LeReadS16(record + keyField);
            if (key == -1 && j > start) {
                if (LeRead16(record + loopField) >= j - start) {
                    return 0;
                }
                break;
            }
            if (key <= previous) {
                return 0;
            }
            previous = key;
        }
    }
    return 1;
}

// Checks the motion region: every block offset 4-aligned inside the region,
// then each block's sequences.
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
    return out[kRotation] <= kTrackEventMotionSize - 1 && SceneryBlockValid(region, out[kFlyby], out[kRoute]) &&
           SceneryBlockValid(region, out[kRoute], out[kCamera]) &&
           CameraScriptValid(region, out[kCamera], out[kPosition]) &&
           PathBlockValid(region, out[kPosition], out[kRotation], 20, 40, 16, 12) &&
           PathBlockValid(region, out[kRotation], kTrackEventMotionSize, 12, 24, 8, 6);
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
