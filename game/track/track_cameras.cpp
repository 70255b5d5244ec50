/*
 * Validates a track camera table and points g_TrackCameras at one of its lists. The header offset
 * at +8 is used outside races, +4 for a race in a nonzero series and +0 otherwise; a rejected
 * table leaves the pointer null.
 */
#include "game/track/track_cameras.h"

#include "data/le_read.h"
#include "game/race/race_state.h"

const uint8_t *g_TrackCameras;

// The offset of the chosen list, or -1 when the table is not valid.
static int64_t CameraListOffset(const uint8_t *image, uint64_t size, int32_t inRace)
{
    if (image == nullptr || size < kTrackCameraHeaderSize || size > INT32_MAX) {
        return -1;
    }
    int field = inRace == 0 ? 8 : (g_GrandPrixSeries != 0 ? 4 : 0);
    int64_t offset = LeReadS32(image + field);
    // The list must start past the 12-byte header, be 4-aligned and lie inside the image.
    if (offset < kTrackCameraHeaderSize || offset % 4 != 0 || (uint64_t)offset > size) {
        return -1;
    }
    // Each 36-byte record must fit in the image, and records before the -1 at +34 need a mode at
    // +32 of at most 5. A list that runs off the image is rejected.
    for (uint64_t at = (uint64_t)offset; size - at >= kTrackCameraRecordSize; at += kTrackCameraRecordSize) {
        if (LeReadS16(image + at + 34) == -1) {
            return offset;
        }
        if (LeRead16(image + at + 32) > kTrackCameraModeMax) {
            return -1;
        }
    }
    return -1;
}

int IsValidTrackCameraTable(const uint8_t *image, uint64_t size, int32_t inRace)
{
    return CameraListOffset(image, size, inRace) >= 0;
}

int SelectTrackCameraTable(const uint8_t *image, uint64_t size, int32_t inRace)
{
    int64_t offset = CameraListOffset(image, size, inRace);
    g_TrackCameras = offset >= 0 ? image + offset : nullptr;
    return offset >= 0;
}
