// Classic motion's state, shared by its files (prepare, keys, draws,
// components, moving); nothing outside classic motion includes this.
#pragma once

#include "render/classic_motion.h"

#include <stdint.h>

enum {
    kMotionPacketSlots = 65536,   // packet key table
    kMotionFaceSlots = 131072,    // face key table
    kMotionVertexSlots = 262144,  // vertex table
    kMotionVertexShift = 14,      // the top 18 bits of a 32-bit product
    kMotionVertexKeyBits = 35,
    kMotionVerticesMax = kCaptureMaxPackets * 4,
    kMotionShared = -1,           // a key slot two entries share
    kMotionContested = -2,        // a current packet two previous ones claim
    kMotionFollowUnknown = 2,     // a matched packet's following, not worked out
};

constexpr int32_t kMotionCoordinateLimit = 999; // screen points beyond it are not trusted
constexpr int32_t kMotionMoveLimit = 160;        // nor moves longer than it

struct MotionKeySlot {
    uint64_t key; // 0 empty
    int32_t index;
    int32_t pad;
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

    MotionKeySlot packetKeys[kMotionPacketSlots];
    MotionKeySlot faceKeys[kMotionFaceSlots];
    // Per slot a vertex key (35 bits) and, above it, the vertex entry that
    // brought it; 0 empty.
    uint64_t vertices[kMotionVertexSlots];
    // Slots filled for the prepared pair, emptied again for the next.
    int32_t usedPacketSlots[kCaptureMaxPackets];
    int32_t usedFaceSlots[kCaptureMaxFaces];
    int32_t usedVertexSlots[kMotionVerticesMax];
    int32_t usedPacketCount, usedFaceCount, usedVertexCount;
    // Keys of one side, worked out before they go into a table, so the
    // table's slots can be fetched ahead; per slot the entry found.
    uint64_t keys[kCaptureMaxFaces];
    int32_t found[kCaptureMaxFaces];
    // Screen vertices of the previous capture's 3D polygons, in order.
    uint64_t vertexKeys[kMotionVerticesMax];
    int32_t vertexPackets[kMotionVerticesMax];
    int16_t vertexMotion[kMotionVerticesMax][2];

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

// Key tables of `mask` + 1 slots: inserting marks a key two entries share;
// a lookup finds the entry, -1 when missing or shared. Keys 0 are skipped.
void MotionKeyInsertAll(MotionKeySlot *slots, uint32_t mask, int32_t *used, int32_t *usedCount, const uint64_t *keys,
                        int32_t count);
void MotionKeyLookupAll(const MotionKeySlot *slots, uint32_t mask, const uint64_t *keys, int32_t count,
                        int32_t *found);

// Preparation steps after the gates.
void MotionMapDraws(const CaptureSnapshot *prev, const CaptureSnapshot *cur);
void MotionJoinComponents(const CaptureSnapshot *prev);
