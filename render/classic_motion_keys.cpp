// Identities of faces and packets across two captures, and the open-
// addressed tables they are found in. A key hashes what makes a primitive
// the same one in the next frame: its owner (the draw it belongs to, mapped
// into the current capture, or its terrain cell's model), its model-space
// vertices and, for packets, where it lies in its face's run of packets and
// its texture words. Screen positions are left out: they are what moves.
//
// Keys are only ever compared with each other, so the fields are hashed
// eight bytes at a time: a full pair hashes some eight million bytes, which a
// byte-serial hash cannot get through in the preparation's budget.
#include "render/classic_motion_local.h"

#include <string.h>

namespace {

constexpr uint64_t kKeySeed = 0xcbf29ce484222325ull;
constexpr uint32_t kTerrainOwner = 0x80000000u;
constexpr uint32_t kCodeTextured = 0x04;
constexpr uint32_t kCodeQuad = 0x08;
constexpr uint32_t kCodeGouraud = 0x10;
constexpr uint32_t kPolygonFirst = 0x20;
constexpr uint32_t kPolygonLast = 0x3F;

// The word indices of the xy words, and of the texture words, by command
// bits gouraud and textured; the fourth is used by quads only.
constexpr int32_t kXyWords[4][4] = {{1, 2, 3, 4}, {1, 3, 5, 7}, {1, 3, 5, 7}, {1, 4, 7, 10}};
constexpr int32_t kTextureWords[2][4] = {{2, 4, 6, 8}, {2, 5, 8, 11}};

uint32_t Command(const CapturePacket *p)
{
    return p->words[0] >> 24;
}

int32_t IsPolygon(uint32_t command)
{
    return command >= kPolygonFirst && command <= kPolygonLast;
}

int32_t ShapeOf(uint32_t command)
{
    return ((command & kCodeGouraud) ? 1 : 0) + ((command & kCodeTextured) ? 2 : 0);
}

// The word count a packet really has; a count beyond the record is none.
int32_t WordCount(const CapturePacket *p)
{
    return p->wordCount <= kCaptureMaxPacketWords ? p->wordCount : 0;
}

// The four model-space vertices as they were captured, pads included.
uint64_t KeyVertices(uint64_t key, const CaptureFace *face)
{
    static_assert(sizeof(face->vertices) == 4 * sizeof(uint64_t));
    for (int32_t k = 0; k < 4; k++) {
        uint64_t word;
        memcpy(&word, &face->vertices[k], sizeof(word));
        key = MotionKeyStep(key, word);
    }
    return key;
}

// The owner of a face: its terrain cell's model, or its draw (for the
// previous capture, the current capture's draw mapped to it). 0 when none.
int32_t OwnerKey(const CaptureSnapshot *s, const CaptureFace *face, int32_t forPrev, uint32_t *out)
{
    if (face->ownerKind == 2) {
        if (face->ownerIndex < 0 || face->ownerIndex >= s->terrainCount || face->ownerIndex >= kCaptureMaxTerrain) {
            return 0;
        }
        const CaptureTerrain &t = s->terrain[face->ownerIndex];
        const int32_t cells = t.cellCount < (int32_t)kCaptureMaxCells ? t.cellCount : (int32_t)kCaptureMaxCells;
        if (face->cell < 0 || face->cell >= cells) {
            return 0;
        }
        *out = kTerrainOwner | (uint32_t)(t.flags & 0xFF) << 24 | t.cells[face->cell].model;
        return 1;
    }
    if (face->ownerKind > 1 || face->ownerIndex < 0 || face->ownerIndex >= MotionDrawCount(s)) {
        return 0;
    }
    const int32_t draw = forPrev ? g_ClassicMotion.drawMap[face->ownerIndex] : face->ownerIndex;
    if (draw < 0) {
        return 0;
    }
    *out = (uint32_t)draw;
    return 1;
}

} // namespace

int32_t MotionDrawCount(const CaptureSnapshot *s)
{
    return s->drawCount < 0 ? 0 : s->drawCount > kCaptureMaxDraws ? kCaptureMaxDraws : s->drawCount;
}

int32_t MotionPacketCount(const CaptureSnapshot *s)
{
    return s->packetCount < 0 ? 0 : s->packetCount > kCaptureMaxPackets ? kCaptureMaxPackets : s->packetCount;
}

int32_t MotionFaceCount(const CaptureSnapshot *s)
{
    return s->faceCount < 0 ? 0 : s->faceCount > kCaptureMaxFaces ? kCaptureMaxFaces : s->faceCount;
}

int32_t MotionSourceFace(const CaptureSnapshot *s, const CaptureClassicSource *sources, int32_t packet)
{
    const int32_t face = sources[packet].face;
    return face >= 0 && face < MotionFaceCount(s) ? face : -1;
}

int32_t MotionIs3dPolygon(const CapturePacket *packet)
{
    return (packet->flags & kCapturePacket3d) != 0 && IsPolygon(Command(packet));
}

int32_t ClassicMotionPolygonCoordinates(const CapturePacket *packet, ClassicMotionPolygon *out)
{
    const uint32_t command = Command(packet);
    if (!IsPolygon(command)) {
        return 0;
    }
    const int32_t count = (command & kCodeQuad) ? 4 : 3;
    const int32_t *xy = kXyWords[ShapeOf(command)];
    if (WordCount(packet) <= xy[count - 1]) {
        return 0;
    }
    for (int32_t k = 0; k < count; k++) {
        const uint32_t word = packet->words[xy[k]];
        // Signed 11-bit fields, as the GPU reads them.
        out->x[k] = (int32_t)(word << 21) >> 21;
        out->y[k] = (int32_t)(word << 5) >> 21;
    }
    return count;
}

uint64_t ClassicMotionFaceKey(const CaptureSnapshot *s, int32_t face, int32_t forPrev)
{
    uint32_t owner;
    if (face < 0 || face >= MotionFaceCount(s) || !OwnerKey(s, &s->faces[face], forPrev, &owner)) {
        return 0;
    }
    const CaptureFace &f = s->faces[face];
    const uint64_t key = MotionKeyStep(kKeySeed, owner | (uint64_t)f.ownerKind << 32 | (uint64_t)f.primitiveType << 40);
    return MotionKeyFinish(KeyVertices(key, &f));
}

uint64_t ClassicMotionPacketKey(const CaptureSnapshot *s, const CaptureClassicSource *sources, int32_t packet,
                                int32_t forPrev)
{
    if (packet < 0 || packet >= MotionPacketCount(s)) {
        return 0;
    }
    const CapturePacket &p = s->packets[packet];
    const int32_t face = MotionSourceFace(s, sources, packet);
    const CaptureClassicSource &source = sources[packet];
    uint32_t owner;
    if (!MotionIs3dPolygon(&p) || face < 0 || source.size == 0 ||
        !OwnerKey(s, &s->faces[face], forPrev, &owner)) {
        return 0;
    }
    const uint32_t command = Command(&p);
    const int32_t quad = (command & kCodeQuad) ? 1 : 0;
    const int32_t gouraud = (command & kCodeGouraud) ? 1 : 0;
    const int32_t *texture = (command & kCodeTextured) ? kTextureWords[gouraud] : nullptr;
    // Every word the key reads must be there.
    const int32_t needed = texture != nullptr ? texture[2 + quad] + 1 : gouraud ? 6 + 2 * quad : 4 + quad;
    if (WordCount(&p) < needed) {
        return 0;
    }
    const CaptureFace &f = s->faces[face];
    uint64_t key = MotionKeyStep(kKeySeed, owner | (uint64_t)f.ownerKind << 32);
    key = KeyVertices(key, &f);
    key = MotionKeyStep(key, (uint32_t)source.offset | (uint64_t)(uint32_t)source.size << 32);
    key = MotionKeyStep(key, p.table | command << 8);
    if (texture != nullptr) {
        key = MotionKeyStep(key, p.words[texture[0]] | (uint64_t)p.words[texture[1]] << 32);
        key = MotionKeyStep(key, p.words[texture[2]] | (quad ? (uint64_t)p.words[texture[3]] << 32 : 0));
    }
    return MotionKeyFinish(key);
}

// One word into the key: a bijection of the key for every word and of the
// word for every key, so keys differing in one word never meet.
uint64_t MotionKeyStep(uint64_t key, uint64_t word)
{
    key = (key ^ word) * 0x9E3779B97F4A7C15ull;
    return key ^ key >> 29;
}

// The final mix spreads every bit over the table slots' bits.
uint64_t MotionKeyFinish(uint64_t key)
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ull;
    key ^= key >> 33;
    return key == 0 ? 1 : key;
}

namespace {

constexpr int32_t kFetchAhead = 8; // slots asked for before they are probed

uint32_t FirstSlot(uint64_t key, uint32_t mask)
{
    return (uint32_t)(key ^ key >> 32) & mask;
}

void FetchAhead(const MotionKeySlot *slots, uint32_t mask, const uint64_t *keys, int32_t i, int32_t count)
{
    if (i + kFetchAhead < count) {
        __builtin_prefetch(&slots[FirstSlot(keys[i + kFetchAhead], mask)]);
    }
}

} // namespace

void MotionKeyInsertAll(MotionKeySlot *slots, uint32_t mask, int32_t *used, int32_t *usedCount, const uint64_t *keys,
                        int32_t count)
{
    for (int32_t i = 0; i < count; i++) {
        FetchAhead(slots, mask, keys, i, count);
        const uint64_t key = keys[i];
        if (key == 0) {
            continue;
        }
        uint32_t slot = FirstSlot(key, mask);
        while (slots[slot].key != 0 && slots[slot].key != key) {
            slot = (slot + 1) & mask;
        }
        if (slots[slot].key == key) {
            slots[slot].index = kMotionShared;
            continue;
        }
        slots[slot].key = key;
        slots[slot].index = i;
        used[(*usedCount)++] = (int32_t)slot;
    }
}

void MotionKeyLookupAll(const MotionKeySlot *slots, uint32_t mask, const uint64_t *keys, int32_t count, int32_t *found)
{
    for (int32_t i = 0; i < count; i++) {
        FetchAhead(slots, mask, keys, i, count);
        found[i] = -1;
        if (keys[i] == 0) {
            continue;
        }
        for (uint32_t slot = FirstSlot(keys[i], mask); slots[slot].key != 0; slot = (slot + 1) & mask) {
            if (slots[slot].key == keys[i]) {
                found[i] = slots[slot].index;
                break;
            }
        }
    }
}
