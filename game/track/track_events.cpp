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

enum { kStepInvalid, kStepNext, kStepEnd };

// One record of a sequence: j is its index, start the sequence's first
// record, count the block's record count; key carries the last path key.
typedef int (*SequenceStep)(const uint8_t *record, int64_t j, int64_t start, int64_t count, int32_t *key);

// A motion block: two i16 sequence starts in its header at the given fields,
// then count records of recordSize bytes from records. From each start the
// records are stepped until one ends the sequence, which must happen before
// the block's last record is passed.
static int SequencesValid(const uint8_t *header, int field0, int field1, const uint8_t *records, int64_t recordSize,
                          int64_t count, SequenceStep step)
{
    for (int field : {field0, field1}) {
        int64_t start = LeReadS16(header + field);
        if (start < 0 || start + 1 >= count) {
            return 0;
        }
        int32_t key = -1;
        for (int64_t j = start;; j++) {
            int verdict = j < count ? step(records + recordSize * j, j, start, count, &key) : kStepInvalid;
            if (verdict == kStepInvalid) {
                return 0;
            }
            if (verdict == kStepEnd) {
                break;
            }
        }
    }
    return 1;
}

// Scenery motion: i16 frame count at +6, at least 1; -1 ends a sequence of
// one record at least.
static int SceneryStep(const uint8_t *record, int64_t j, int64_t start, int64_t, int32_t *)
{
    int16_t frames = LeReadS16(record + 6);
    if (frames == -1) {
        return j > start ? kStepEnd : kStepInvalid;
    }
    return frames >= 1 ? kStepNext : kStepInvalid;
}

// Intro camera: kind 1 (i32 at +12) ends with its i16 at +18 >= 0; kind 0
// needs that i16 >= 1 and a record after it.
static int CameraStep(const uint8_t *record, int64_t j, int64_t, int64_t count, int32_t *)
{
    int32_t kind = LeReadS32(record + 12);
    int16_t value = LeReadS16(record + 18);
    if (kind == 1) {
        return value >= 0 ? kStepEnd : kStepInvalid;
    }
    return kind == 0 && value >= 1 && j + 1 < count ? kStepNext : kStepInvalid;
}

// Path data: keys rise strictly from 0 or more until a key of -1 past the
// start, whose u16 loop index must be below the sequence's length.
static int PathStep(const uint8_t *record, int keyField, int loopField, int64_t j, int64_t start, int32_t *key)
{
    int16_t value = LeReadS16(record + keyField);
    if (value == -1 && j > start) {
        return LeRead16(record + loopField) < j - start ? kStepEnd : kStepInvalid;
    }
    if (value <= *key) {
        return kStepInvalid;
    }
    *key = value;
    return kStepNext;
}

static int PositionStep(const uint8_t *record, int64_t j, int64_t start, int64_t, int32_t *key)
{
    return PathStep(record, 16, 12, j, start, key);
}

static int RotationStep(const uint8_t *record, int64_t j, int64_t start, int64_t, int32_t *key)
{
    return PathStep(record, 8, 6, j, start, key);
}

// Scenery blocks [a, b): an 80-byte header (starts at +8 and +12) and
// 12-byte records, 104 bytes at least.
static int SceneryBlockValid(const uint8_t *region, int64_t a, int64_t b)
{
    const uint8_t *block = region + a;
    return b - a >= 104 && SequencesValid(block, 8, 12, block + 80, 12, (b - a - 80) / 12, SceneryStep);
}

// Camera script and path blocks [a, b): a 4-byte header of two starts, then
// records, with at least minRoom bytes of them.
static int ShortBlockValid(const uint8_t *region, int64_t a, int64_t b, int64_t recordSize, int64_t minRoom,
                           SequenceStep step)
{
    const uint8_t *block = region + a;
    return b - a - 4 >= minRoom && SequencesValid(block, 0, 2, block + 4, recordSize, (b - a - 4) / recordSize, step);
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
           ShortBlockValid(region, out[kCamera], out[kPosition], 20, 40, CameraStep) &&
           ShortBlockValid(region, out[kPosition], out[kRotation], 20, 40, PositionStep) &&
           ShortBlockValid(region, out[kRotation], kTrackEventMotionSize, 12, 24, RotationStep);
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
