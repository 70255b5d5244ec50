// Readers and writers of the track pack's course object table and road.

#include "data/le_read.h"
#include "data/track_pack.h"
#include "game/track/track_points.h"

// A model of -1 means none; any other model must be below the course model count, and flags must
// be at most 15. Example: with 3 course models, -1, 0, 1 and 2 pass, while 3 and -2 fail.
static int PlacementEntryValid(int32_t model, uint32_t flags, uint32_t courseModelCount)
{
    return (model == -1 || (model >= 0 && (uint32_t)model < courseModelCount)) && flags <= kPlacementFlagsMax;
}

int PlacementsOpen(const uint8_t *block, uint64_t size, uint32_t courseModelCount, PlacementView *out)
{
    if (block == nullptr || size < kPlacementHeaderSize || size > kTrackPackMaxSize) {
        return 0;
    }
    uint32_t count = LeRead32(block);
    // The product is taken in 64 bits, so a huge count cannot wrap around. Bytes after the last
    // entry are allowed.
    if ((uint64_t)count * kPlacementEntrySize > size - kPlacementHeaderSize) {
        return 0;
    }
    const uint8_t *entries = block + kPlacementHeaderSize;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *entry = entries + (uint64_t)i * kPlacementEntrySize;
        // Only the model and the flags are checked, so yaw and position take any value. Flags are
        // read as a whole u32, so a nonzero byte in 17..19 makes them exceed 15 and fails the
        // entry.
        if (!PlacementEntryValid(LeReadS16(entry), LeRead32(entry + 16), courseModelCount)) {
            return 0;
        }
    }
    out->entries = entries;
    out->count = count;
    return 1;
}

int PlacementRead(const PlacementView *view, uint32_t index, CourseObjectEntry *out)
{
    // No entry is checked again here, because PlacementsOpen checked every entry when it made the
    // view.
    if (index >= view->count) {
        return 0;
    }
    const uint8_t *entry = view->entries + (uint64_t)index * kPlacementEntrySize;
    out->model = LeReadS16(entry);
    out->yaw = LeRead16(entry + 2);
    out->x = LeReadS32(entry + 4);
    out->y = LeReadS32(entry + 8);
    out->z = LeReadS32(entry + 12);
    out->flags = LeRead32(entry + 16);
    return 1;
}

int PlacementWrite(uint8_t *block, uint64_t size, uint32_t courseModelCount, uint32_t index, const CourseObjectEntry *entry)
{
    PlacementView view;
    // On every write the whole table is validated again, in one pass over all entries, before any
    // byte is changed.
    if (!PlacementsOpen(block, size, courseModelCount, &view) || view.count == 0 || index >= view.count ||
        !PlacementEntryValid(entry->model, entry->flags, courseModelCount)) {
        return 0;
    }
    uint8_t *at = block + kPlacementHeaderSize + (uint64_t)index * kPlacementEntrySize;
    // The model is stored as 16-bit two's complement, so -1 is written as 0xFFFF and reads back as
    // -1 through LeReadS16.
    LeWrite16(at, (uint16_t)entry->model);
    LeWrite16(at + 2, entry->yaw);
    LeWrite32(at + 4, (uint32_t)entry->x);
    LeWrite32(at + 8, (uint32_t)entry->y);
    LeWrite32(at + 12, (uint32_t)entry->z);
    LeWrite32(at + 16, entry->flags); // the flags byte, then three reserved zero bytes
    return 1;
}

// A point's own rules: kind 3 is invalid, the length positive, and an arc
// names an arc centre below the count with bit 15 of its flags clear.
static int RoadPointValid(uint16_t flags, int16_t length, uint32_t arcCount)
{
    // The kind is the low two bits, and kind 0 needs no arc centre. Kinds 1 and 2 name an arc in
    // bits 4..15. Example: flags 0x0021 are kind 1 with arc 2, valid only when there are at least
    // 3 arcs; flags 0x8001 are negative as int16 and fail.
    uint32_t kind = flags & 3u;
    if (kind == 3 || length <= 0) {
        return 0;
    }
    return kind == 0 || ((int16_t)flags >= 0 && (uint32_t)(flags >> 4) < arcCount);
}

int RoadOpen(const uint8_t *block, uint64_t size, RoadView *out)
{
    if (block == nullptr || size < kRoadHeaderSize || size > kTrackPackMaxSize) {
        return 0;
    }
    uint32_t count = LeRead32(block);
    // A road without points is rejected, and the points must fit after the header.
    if (count == 0 || (uint64_t)count * kTrackPointSize > size - kRoadHeaderSize) {
        return 0;
    }
    // Whatever follows the points is the arc table, and a partial arc at the end is dropped.
    // Example: with 2 points and size 82, 30 bytes remain, which gives 2 arcs of 12 bytes with 6
    // bytes unused.
    uint64_t arcBytes = size - kRoadHeaderSize - (uint64_t)count * kTrackPointSize;
    uint32_t arcCount = (uint32_t)(arcBytes / kTrackArcCenterSize);
    const uint8_t *points = block + kRoadHeaderSize;
    int64_t total = 0;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *point = points + (uint64_t)i * kTrackPointSize;
        int16_t length = LeReadS16(point + 22);
        // The total is kept in 64 bits and checked before each addition. Lengths are positive, so
        // the sum only grows and stays within kRoadLengthMax, which fits the int32 length.
        if (!RoadPointValid(LeRead16(point + 20), length, arcCount) || total + length > kRoadLengthMax) {
            return 0;
        }
        total += length;
    }
    out->points = points;
    out->arcs = points + (uint64_t)count * kTrackPointSize;
    out->pointCount = count;
    out->arcCount = arcCount;
    out->length = (int32_t)total;
    return 1;
}

// There is no check of the point itself, since RoadOpen already validated every point.
int RoadRead(const RoadView *view, uint32_t index, TrackPoint *out)
{
    if (index >= view->pointCount) {
        return 0;
    }
    TrackPointDecode(view->points + (uint64_t)index * kTrackPointSize, out);
    return 1;
}

int RoadWrite(uint8_t *block, uint64_t size, uint32_t index, const TrackPoint *point)
{
    RoadView view;
    if (!RoadOpen(block, size, &view) || index >= view.pointCount ||
        !RoadPointValid(point->flags, point->segmentLength, view.arcCount)) {
        return 0;
    }
    uint8_t *at = block + kRoadHeaderSize + (uint64_t)index * kTrackPointSize;
    // Every other point already passed RoadOpen, so only the new sum needs checking: the old
    // point's length is swapped for the new one. Example: total 1000, old length 100 and new
    // length 250 give 1150.
    int64_t total = (int64_t)view.length - LeReadS16(at + 22) + point->segmentLength;
    if (total > kRoadLengthMax) {
        return 0;
    }
    TrackPointEncode(point, at);
    return 1;
}

int RoadArcRead(const RoadView *view, uint32_t index, TrackArcCenter *out)
{
    if (index >= view->arcCount) {
        return 0;
    }
    const uint8_t *arc = view->arcs + (uint64_t)index * kTrackArcCenterSize;
    out->x = LeReadS32(arc);
    out->z = LeReadS32(arc + 4);
    return 1;
}

int RoadArcWrite(uint8_t *block, uint64_t size, uint32_t index, const TrackArcCenter *arc)
{
    RoadView view;
    if (!RoadOpen(block, size, &view) || index >= view.arcCount) {
        return 0;
    }
    // Rebuilding the pointer from the arcs' offset gives a writable address, since the view holds
    // const pointers. Any coordinates are accepted; only the index is checked.
    uint8_t *at = block + (view.arcs - block) + (uint64_t)index * kTrackArcCenterSize;
    LeWrite32(at, (uint32_t)arc->x);
    LeWrite32(at + 4, (uint32_t)arc->z);
    return 1;
}
