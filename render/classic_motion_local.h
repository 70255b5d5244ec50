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
    kMotionShared = -1,           // a key slot two entries share
    kMotionContested = -2,        // a current packet two previous ones claim
    kMotionFollowUnknown = 2,     // a matched packet's following, not worked out
    kMotionPrev = 0,              // sides of the pair
    kMotionCur = 1,
    kMotionNoGroup = 0xFFFF,      // an entry without a key
};

constexpr int32_t kMotionCoordinateLimit = 999; // screen points beyond it are not trusted
constexpr int32_t kMotionMoveLimit = 160;        // nor moves longer than it

// A slot is filled only when its stamp is the table's.
struct MotionKeySlot {
    uint64_t key;
    int32_t index;
    uint32_t stamp;
};

// One side's entries in order of their groups: the entries of group g are
// order[start[g] .. start[g + 1]).
struct MotionGroups {
    int32_t start[kMotionGroupsMax + 1];
    int32_t order[kCaptureMaxFaces];
};

struct ClassicMotionState {
    // The prepared pair; a new pair clears everything below.
    const CaptureSnapshot *prev, *cur;
    uint32_t prevFrame, curFrame;
    int32_t prepared;
    int32_t clean; // the tables hold no pair's results (zero at start: unknown)

    int32_t packetMatch[kCaptureMaxPackets]; // previous packet -> current, -1
    int32_t matchOwner[kCaptureMaxPackets];  // current packet -> previous, -1, contested
    int32_t faceMatch[kCaptureMaxFaces];     // previous face -> current, -1
    uint8_t faceProjectable[kCaptureMaxFaces];
    int32_t sourceFace[kCaptureMaxPackets];  // per previous packet, -1
    // Per previous packet, read once: a 3D polygon, its vertex count (0
    // for no polygon) and screen points, and when matched its partner's
    // points less its own.
    uint8_t polygon3d[kCaptureMaxPackets];
    uint8_t vertexCount[kCaptureMaxPackets];
    int16_t points[kCaptureMaxPackets][4][2];
    int16_t motion[kCaptureMaxPackets][4][2];
    uint8_t followFace[kCaptureMaxPackets]; // 0, 1 or not worked out (matched)
    uint8_t held[kCaptureMaxPackets];
    int32_t drawMap[kCaptureMaxDraws];        // previous draw -> current, -1
    int32_t reverseDrawMap[kCaptureMaxDraws]; // current draw -> previous, -1

    // Per side and face, the key's part shared by the face and its packets
    // (0 no owner) and the face's group; per previous face its vertex space
    // (model draws) and whether it is a course face.
    uint64_t faceBase[2][kCaptureMaxFaces];
    uint16_t faceGroup[2][kCaptureMaxFaces];
    uint16_t faceSpace[kCaptureMaxFaces];
    uint8_t faceCourse[kCaptureMaxFaces];
    // Per side the keys of faces, then of packets, and the packets' groups;
    // per previous packet its vertex space (no group when no 3D polygon).
    uint64_t keys[2][kCaptureMaxFaces];
    uint16_t packetGroup[2][kCaptureMaxPackets];
    uint16_t packetSpace[kCaptureMaxPackets];
    MotionGroups grouped[2];

    // One group's keys at a time: a table of mask + 1 slots, emptied for
    // the next group by a new stamp, so a small group's table stays in
    // the cache.
    MotionKeySlot slots[kMotionVerticesMax * 2];
    uint32_t mask;
    uint32_t stamp;

    int32_t parent[kCaptureMaxPackets]; // components
    uint8_t componentHeld[kCaptureMaxPackets];

    int32_t matchCount, faceMatchCount;
    ClassicMotionStats stats;
};

extern ClassicMotionState g_ClassicMotion;

// A capture's counts, read from a record that may come from a dump.
int32_t MotionDrawCount(const CaptureSnapshot *s);
int32_t MotionPacketCount(const CaptureSnapshot *s);
int32_t MotionFaceCount(const CaptureSnapshot *s);

// A packet's source face when it names one of the capture's faces, else -1.
int32_t MotionSourceFace(const CaptureSnapshot *s, const CaptureClassicSource *sources, int32_t packet);
// A 3D packet with a polygon command.
int32_t MotionIs3dPolygon(const CapturePacket *packet);

// Hashing of keys: a word at a time, then the finish (never 0).
uint64_t MotionKeyStep(uint64_t key, uint64_t word);
uint64_t MotionKeyFinish(uint64_t key);

// A face's owner hashed with its model-space vertices, 0 when it has no
// owner; its group. Faces of the previous capture take their draw through
// the draw map.
uint64_t MotionFaceBase(const CaptureSnapshot *s, const CaptureFace *face, int32_t forPrev, uint16_t *group);
uint64_t MotionFaceKeyOf(uint64_t base, const CaptureFace *face);
// A packet's key from its source face's base; 0 when it has none.
uint64_t MotionPacketKeyOf(uint64_t base, const CapturePacket *packet, const CaptureClassicSource *source);

// Puts a side's entries in order of their groups (kMotionNoGroup left out).
void MotionGroupEntries(MotionGroups *out, const uint16_t *groups, int32_t count, int32_t groupCount);
// Empties the table for a group of at most `entries` keys.
void MotionTableBegin(int32_t entries);
// The slot of `key`, or the empty slot it would take (its stamp not the
// table's).
MotionKeySlot *MotionTableSlot(uint64_t key);
// Inserting marks a key two entries share; a lookup finds the entry, -1
// when missing or shared.
void MotionTableInsert(uint64_t key, int32_t index);
int32_t MotionTableLookup(uint64_t key);

// Preparation steps after the gates.
void MotionMapDraws(const CaptureSnapshot *prev, const CaptureSnapshot *cur);
void MotionJoinComponents(const CaptureSnapshot *prev);
