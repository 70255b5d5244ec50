// Classic motion's state, shared by its files (prepare, keys, draws,
// components, moving); nothing outside classic motion includes this.
#pragma once

#include "render/classic_motion.h"

#include <stdint.h>

enum {
    kMotionVerticesMax = kCaptureMaxPackets * 4,
    // Keys are grouped by owner: a draw of the current capture, or a bucket
    // of terrain owners. Vertices are grouped by vertex space.
    kMotionKeyGroups = kCaptureMaxDraws * 2,
    kMotionSpaces = kCaptureMaxDraws * 2 + 2,
    kMotionGroupsMax = kMotionSpaces,
    kMotionContested = -2,        // a current packet two previous ones claim
    kMotionFollowUnknown = 2,     // a matched packet's following, not worked out
    kMotionPrev = 0,              // sides of the pair
    kMotionCur = 1,
    kMotionNoGroup = 0xFFFF,      // an entry without a key
};

// Screen points beyond it are not trusted: the geometry unit pins a point
// it cannot place (far off to a side, or at or behind the camera's near
// plane) to the ends of its -1024..1023 range.
constexpr int32_t kMotionCoordinateLimit = 999;
// The geometry registers a capture keeps: rotation 3,1 and 3,2 in one, 3,3
// in the next; the z translation.
constexpr int32_t kMotionRotationRow3 = 3;
constexpr int32_t kMotionTranslationZ = 7;
// Nor moves longer than it on either axis between two logic frames, by a
// match or by following a face: half the 320-pixel screen. A car passing
// close by the camera jumps that far in one frame, and crossing the screen
// takes twice as far; drawn in between, such a primitive stands where it
// never was, smeared across the screen over whatever lies there. Held, it
// stays where the presented frame has it until the next one.
constexpr int32_t kMotionMoveLimit = 160;

// A run of entries of one group, next to each other in a capture.
struct MotionRun {
    int32_t first, end;
    int32_t group;
};

// One side's runs in order of their groups: the runs of group g are
// runs[start[g] .. start[g + 1]). Captures keep a draw's entries together,
// so a group is a run or a few.
struct MotionGroups {
    int32_t start[kMotionGroupsMax + 1];
    MotionRun runs[kCaptureMaxFaces];
};

// A draw's world position, and its place in a capture's draws sorted by
// identity and world x for the nearest-draw lookup.
struct MotionDrawPoint {
    int64_t p[3];
};

struct MotionDrawEntry {
    uint64_t identity;
    int64_t x;
    int32_t draw;
};

// A capture's keys of one kind (faces or packets) found by group: group
// g's slots are slots[base[g] .. base[g] + mask[g]], each 0 (empty), the
// entry + 1, or minus that for a key two entries share (the first kept to
// compare keys with). A group's slots are filled only when a pair looks
// in them (filled[g]). unique[g]: whether no key of the group is shared,
// or not known yet; it is known without the slots when the group has, place
// by place, the keys of a group whose answer is known.
enum : uint8_t {
    kMotionShared = 0,
    kMotionUnique = 1,
    kMotionUniqueUnknown = 2,
};

struct MotionIndex {
    uint32_t base[kMotionKeyGroups];
    uint32_t mask[kMotionKeyGroups];
    uint8_t unique[kMotionKeyGroups];
    uint8_t filled[kMotionKeyGroups];
    // Each group at most half full in a power of two of at least 16.
    int32_t slots[4 * kCaptureMaxFaces + 16 * kMotionKeyGroups];
};

// What one capture brings to every pair it is part of, worked out once: in
// the game a capture is the current one of a pair and then the previous
// one of the next. It stands for its capture while the capture's address,
// its sources' address and its header (frame, scene, timer, counts) stay
// the same; a capture is rewritten only for a new frame.
struct MotionRecord {
    const CaptureSnapshot *snapshot;
    const CaptureClassicSource *sources;
    uint32_t frame;
    int32_t scene, timer, drawCount, terrainCount, faceCount, packetCount;
    int32_t valid;
    int32_t linked; // the vertex links below are worked out

    // Faces and packets: keys (0 none), groups (their own draw, or a
    // bucket of terrain owners; kMotionNoGroup without a key) and the
    // entries in runs by group. The keys leave a draw face's draw out: a
    // draw's entries are matched only with those of the draw it maps to.
    uint64_t faceKey[kCaptureMaxFaces];
    uint16_t faceGroup[kCaptureMaxFaces];
    uint64_t packetKey[kCaptureMaxPackets];
    uint16_t packetGroup[kCaptureMaxPackets];
    MotionGroups faceRuns, packetRuns;
    MotionIndex faceIndex, packetIndex;
    // Per face its packets' vertex space (model draws) and whether it is a
    // course face.
    uint16_t faceSpace[kCaptureMaxFaces];
    uint8_t faceCourse[kCaptureMaxFaces];
    // Per packet: its source face (-1), whether it is a 3D polygon, its
    // vertex count (0 for no polygon), whether every point is on screen
    // (within the coordinate limit), screen points (zero past the count)
    // and vertex space (no group when no 3D polygon).
    int32_t sourceFace[kCaptureMaxPackets];
    uint8_t polygon3d[kCaptureMaxPackets];
    uint8_t vertexCount[kCaptureMaxPackets];
    uint8_t onScreen[kCaptureMaxPackets];
    int16_t points[kCaptureMaxPackets][4][2];
    uint16_t packetSpace[kCaptureMaxPackets];
    // Draws' world points and the sorted draws.
    MotionDrawPoint drawPoints[kCaptureMaxDraws];
    MotionDrawEntry sortedDraws[kCaptureMaxDraws];
    // Packets sharing a screen vertex in a vertex space: per packet vertex
    // the vertex entry (packet << 2 | vertex) that had the point first, -1
    // for the first; per packet the root of its component.
    int32_t firstVertex[kCaptureMaxPackets][4];
    int32_t root[kCaptureMaxPackets];
};

struct ClassicMotionState {
    // The prepared pair; a new pair clears everything below.
    const CaptureSnapshot *prev, *cur;
    uint32_t prevFrame, curFrame;
    int32_t prepared;
    int32_t clean; // the tables hold no pair's results (zero at start: unknown)
    const MotionRecord *side[2]; // the pair's captures' records, null until matched

    int32_t packetMatch[kCaptureMaxPackets]; // previous packet -> current, -1
    int32_t matchOwner[kCaptureMaxPackets];  // current packet -> previous, -1, contested
    int32_t faceMatch[kCaptureMaxFaces];     // previous face -> current, -1
    uint8_t faceProjectable[kCaptureMaxFaces];
    // Per previous packet, when matched its partner's points less its own
    // (zeroed for unmatched packets before the components compare them).
    int16_t motion[kCaptureMaxPackets][4][2];
    uint8_t followFace[kCaptureMaxPackets]; // 0, 1 or not worked out (matched)
    uint8_t held[kCaptureMaxPackets];
    int32_t drawMap[kCaptureMaxDraws];        // previous draw -> current, -1
    int32_t reverseDrawMap[kCaptureMaxDraws]; // current draw -> previous, -1
    uint8_t componentHeld[kCaptureMaxPackets];

    // The records of the last two captures seen.
    MotionRecord records[2];

    // Scratch of the capture records: face bases for their packets' keys,
    // runs found in capture order, vertex spaces in runs, union-find.
    uint64_t faceBase[kCaptureMaxFaces];
    MotionRun found[kCaptureMaxFaces];
    MotionGroups spaces;
    int32_t parent[kCaptureMaxPackets];

    // The vertex links' table, one vertex space at a time: mask + 1 slots,
    // emptied for the next space by a new stamp, so a small space's table
    // stays in the cache. A slot's tag is the stamp (high half) and the key
    // (low half): a slot is filled only when its stamp is the table's, and
    // one comparison finds a key there.
    uint64_t tags[kMotionVerticesMax * 2];
    int32_t entries[kMotionVerticesMax * 2];
    uint32_t mask;
    uint32_t stamp;

    int32_t matchCount, faceMatchCount;
    ClassicMotionStats stats;
};

extern ClassicMotionState g_ClassicMotion;

// A capture's counts, read from a record that may come from a dump.
inline int32_t MotionDrawCount(const CaptureSnapshot *s)
{
    return s->drawCount < 0 ? 0 : s->drawCount > kCaptureMaxDraws ? kCaptureMaxDraws : s->drawCount;
}

inline int32_t MotionPacketCount(const CaptureSnapshot *s)
{
    return s->packetCount < 0 ? 0 : s->packetCount > kCaptureMaxPackets ? kCaptureMaxPackets : s->packetCount;
}

inline int32_t MotionFaceCount(const CaptureSnapshot *s)
{
    return s->faceCount < 0 ? 0 : s->faceCount > kCaptureMaxFaces ? kCaptureMaxFaces : s->faceCount;
}

// A terrain face's record when the face names one of the capture's
// records and a cell of it, else null.
inline const CaptureTerrain *MotionFaceTerrain(const CaptureSnapshot *s, const CaptureFace *face)
{
    if (face->ownerIndex < 0 || face->ownerIndex >= s->terrainCount || face->ownerIndex >= kCaptureMaxTerrain) {
        return nullptr;
    }
    const CaptureTerrain &t = s->terrain[face->ownerIndex];
    const int32_t cells = t.cellCount < (int32_t)kCaptureMaxCells ? t.cellCount : (int32_t)kCaptureMaxCells;
    return face->cell >= 0 && face->cell < cells ? &t : nullptr;
}

// A packet's source face when it names one of the capture's faces, else -1.
inline int32_t MotionSourceFace(const CaptureSnapshot *s, const CaptureClassicSource *sources, int32_t packet)
{
    const int32_t face = sources[packet].face;
    return face >= 0 && face < MotionFaceCount(s) ? face : -1;
}

// GPU commands: polygons and their bits.
constexpr uint32_t kMotionCodeTextured = 0x04;
constexpr uint32_t kMotionCodeQuad = 0x08;
constexpr uint32_t kMotionCodeGouraud = 0x10;
constexpr uint32_t kMotionPolygonFirst = 0x20;
constexpr uint32_t kMotionPolygonLast = 0x3F;

inline uint32_t MotionCommand(const CapturePacket *p)
{
    return p->words[0] >> 24;
}

inline int32_t MotionIsPolygon(uint32_t command)
{
    return command >= kMotionPolygonFirst && command <= kMotionPolygonLast;
}

// A 3D packet with a polygon command.
inline int32_t MotionIs3dPolygon(const CapturePacket *packet)
{
    return (packet->flags & kCapturePacket3d) != 0 && MotionIsPolygon(MotionCommand(packet));
}

// The word count a packet really has; a count beyond the record is none.
inline int32_t MotionWordCount(const CapturePacket *p)
{
    return p->wordCount <= kCaptureMaxPacketWords ? p->wordCount : 0;
}

// Eight 16-bit lanes: a packet's four screen points, x and y; and the
// four 32-bit words they are read from.
using MotionLanes = int16_t __attribute__((vector_size(16)));
using MotionUnsignedLanes = uint16_t __attribute__((vector_size(16)));
using MotionWords = uint32_t __attribute__((vector_size(16)));

// A polygon packet's xy words (zero past its vertex count) and its vertex
// count; 0 for any other packet or one with too few words. The words are
// gathered straight into a vector: built up in memory a word at a time,
// they would be read back before the writes could be forwarded.
inline int32_t MotionPolygonXyWords(const CapturePacket *packet, MotionWords *xy)
{
    // The word indices of the xy words by command bits gouraud and
    // textured; the fourth is used by quads only.
    static constexpr int32_t kXyWords[4][4] = {{1, 2, 3, 4}, {1, 3, 5, 7}, {1, 3, 5, 7}, {1, 4, 7, 10}};
    const uint32_t command = MotionCommand(packet);
    *xy = MotionWords{0, 0, 0, 0};
    if (!MotionIsPolygon(command)) {
        return 0;
    }
    const int32_t count = (command & kMotionCodeQuad) ? 4 : 3;
    const int32_t shape = ((command & kMotionCodeGouraud) ? 1 : 0) + ((command & kMotionCodeTextured) ? 2 : 0);
    const int32_t *words = kXyWords[shape];
    if (MotionWordCount(packet) <= words[count - 1]) {
        return 0;
    }
    const uint32_t *w = packet->words;
    *xy = MotionWords{w[words[0]], w[words[1]], w[words[2]], count == 4 ? w[words[3]] : 0u};
    return count;
}

// ClassicMotionPolygonCoordinates, for the preparation's loops.
inline int32_t MotionPolygonCoordinates(const CapturePacket *packet, ClassicMotionPolygon *out)
{
    MotionWords xy;
    const int32_t count = MotionPolygonXyWords(packet, &xy);
    for (int32_t k = 0; k < count; k++) {
        // Signed 11-bit fields, as the GPU reads them.
        out->x[k] = (int32_t)(xy[k] << 21) >> 21;
        out->y[k] = (int32_t)(xy[k] << 5) >> 21;
    }
    return count;
}

// Hashing of keys: a word at a time, then the finish (never 0).

// One word into the key: a bijection of the key for every word and of the
// word for every key, so keys differing in one word never meet.
inline uint64_t MotionKeyStep(uint64_t key, uint64_t word)
{
    key = (key ^ word) * 0x9E3779B97F4A7C15ull;
    return key ^ key >> 29;
}

// The final mix spreads every bit over the table slots' bits.
inline uint64_t MotionKeyFinish(uint64_t key)
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ull;
    key ^= key >> 33;
    return key == 0 ? 1 : key;
}

// The record that stands for a capture with its sources, or null.
const MotionRecord *MotionRecordFind(const CaptureSnapshot *s, const CaptureClassicSource *sources);
// The record of a capture with its sources, reused when it stands for
// them, else worked out again in the slot that `keep` does not use; its
// vertex links only when `linked` is asked.
MotionRecord *MotionRecordFor(const CaptureSnapshot *s, const CaptureClassicSource *sources,
                              const MotionRecord *keep, int32_t linked);
// Forgets every capture record.
void MotionRecordsForget(void);
// A record's keys and groups (their index laid out, not filled), its
// draws' positions, and its vertex links.
void MotionKeyCapture(MotionRecord *c, const CaptureSnapshot *s, const CaptureClassicSource *sources);
void MotionDrawsOfCapture(MotionRecord *c, const CaptureSnapshot *s);
void MotionLinkVertices(MotionRecord *c);

// Lays out an index for the groups' runs, no group filled; fills one group
// with its entries' keys; finds the entry of a key in a filled group: -1
// when missing or shared.
void MotionIndexLayout(MotionIndex *index, const MotionGroups *groups);
void MotionIndexFill(MotionIndex *index, const MotionGroups *groups, const uint64_t *keys, int32_t group);

inline uint32_t MotionIndexSlot(uint64_t key)
{
    return (uint32_t)(key >> 32); // keys are finished: every bit is mixed
}

inline int32_t MotionIndexLookup(const MotionIndex *index, const uint64_t *keys, int32_t group, uint64_t key)
{
    const int32_t *slots = index->slots + index->base[group];
    const uint32_t mask = index->mask[group];
    for (uint32_t slot = MotionIndexSlot(key) & mask;; slot = (slot + 1) & mask) {
        const int32_t v = slots[slot];
        if (v == 0) {
            return -1;
        }
        const int32_t entry = (v > 0 ? v : -v) - 1;
        if (keys[entry] == key) {
            return v > 0 ? entry : -1;
        }
    }
}

// Puts a side's entries in runs in order of their groups (kMotionNoGroup
// left out).
void MotionGroupEntries(MotionGroups *out, const uint16_t *groups, int32_t count, int32_t groupCount);
// The entries in the runs of group g.
int32_t MotionGroupSize(const MotionGroups *groups, int32_t g);
// Empties the table for a group of at most `entries` keys (at most
// kMotionVerticesMax).
void MotionTableBegin(int32_t entries);

constexpr uint64_t kMotionSlotMix = 0x9E3779B97F4A7C15ull;

// The tag of `key` in the table as it stands.
inline uint64_t MotionTableTag(uint32_t key)
{
    return (uint64_t)g_ClassicMotion.stamp << 32 | key;
}

// The slot of `key`, or the empty slot it would take (its stamp not the
// table's).
inline uint32_t MotionTableSlot(uint32_t key)
{
    const ClassicMotionState &m = g_ClassicMotion;
    const uint64_t tag = MotionTableTag(key);
    uint32_t slot = (uint32_t)((uint64_t)key * kMotionSlotMix >> 32) & m.mask;
    while (m.tags[slot] != tag && (uint32_t)(m.tags[slot] >> 32) == m.stamp) {
        slot = (slot + 1) & m.mask;
    }
    return slot;
}

// Whether face `face` of prev and its match in cur can move on screen: all
// four corners before the camera's near plane in both captures, and each
// coordinate of their projections in the geometry unit's trusted range in
// both or in neither.
int32_t MotionFacePairOnScreen(const CaptureSnapshot *prev, int32_t face, const CaptureSnapshot *cur, int32_t match);

// Preparation steps after the gates.
void MotionMapDraws(const MotionRecord *prev, const CaptureSnapshot *prevSnapshot, const MotionRecord *cur,
                    const CaptureSnapshot *curSnapshot);
void MotionJoinComponents(const MotionRecord *prev);
