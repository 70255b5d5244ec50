// Identities of faces and packets across two captures, and the open-
// addressed tables they are found in. A key hashes what makes a primitive
// the same one in the next frame: its owner (the draw it belongs to, mapped
// into the current capture, or its terrain cell's model), its model-space
// vertices and, for packets, where it lies in its face's run of packets and
// its texture words. Screen positions are left out: they are what moves.
//
// Keys are only ever compared with each other, so the fields are hashed
// eight bytes at a time: a full pair hashes some eight million bytes, which a
// byte-serial hash cannot get through in the preparation's budget. A face
// and its packets share the hash of the owner and the vertices, worked out
// once per face.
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
constexpr uint64_t kSlotMix = 0x9E3779B97F4A7C15ull;
constexpr uint32_t kTerrainMix = 0x9E3779B1u;
constexpr int32_t kTerrainGroupShift = 21; // 11 bits of the terrain owner's mix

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
// previous capture, the current capture's draw mapped to it), and the
// owner's group: the draw, or a bucket of terrain owners. 0 when none.
int32_t OwnerKey(const CaptureSnapshot *s, const CaptureFace *face, int32_t forPrev, uint32_t *out, uint16_t *group)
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
        *group = (uint16_t)(kCaptureMaxDraws + (*out * kTerrainMix >> kTerrainGroupShift));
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
    *group = (uint16_t)draw;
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

uint64_t MotionFaceBase(const CaptureSnapshot *s, const CaptureFace *face, int32_t forPrev, uint16_t *group)
{
    uint32_t owner;
    if (!OwnerKey(s, face, forPrev, &owner, group)) {
        return 0;
    }
    const uint64_t base = KeyVertices(MotionKeyStep(kKeySeed, owner | (uint64_t)face->ownerKind << 32), face);
    return base == 0 ? 1 : base;
}

uint64_t MotionFaceKeyOf(uint64_t base, const CaptureFace *face)
{
    return MotionKeyFinish(MotionKeyStep(base, face->primitiveType));
}

uint64_t MotionPacketKeyOf(uint64_t base, const CapturePacket *packet, const CaptureClassicSource *source)
{
    const CapturePacket &p = *packet;
    if (base == 0 || !MotionIs3dPolygon(&p) || source->size == 0) {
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
    uint64_t key = MotionKeyStep(base, (uint32_t)source->offset | (uint64_t)(uint32_t)source->size << 32);
    key = MotionKeyStep(key, p.table | command << 8);
    if (texture != nullptr) {
        key = MotionKeyStep(key, p.words[texture[0]] | (uint64_t)p.words[texture[1]] << 32);
        key = MotionKeyStep(key, p.words[texture[2]] | (quad ? (uint64_t)p.words[texture[3]] << 32 : 0));
    }
    return MotionKeyFinish(key);
}

uint64_t ClassicMotionFaceKey(const CaptureSnapshot *s, int32_t face, int32_t forPrev)
{
    uint16_t group;
    if (face < 0 || face >= MotionFaceCount(s)) {
        return 0;
    }
    const uint64_t base = MotionFaceBase(s, &s->faces[face], forPrev, &group);
    return base == 0 ? 0 : MotionFaceKeyOf(base, &s->faces[face]);
}

uint64_t ClassicMotionPacketKey(const CaptureSnapshot *s, const CaptureClassicSource *sources, int32_t packet,
                                int32_t forPrev)
{
    if (packet < 0 || packet >= MotionPacketCount(s)) {
        return 0;
    }
    const int32_t face = MotionSourceFace(s, sources, packet);
    uint16_t group;
    if (face < 0) {
        return 0;
    }
    const uint64_t base = MotionFaceBase(s, &s->faces[face], forPrev, &group);
    return MotionPacketKeyOf(base, &s->packets[packet], &sources[packet]);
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

void MotionGroupEntries(MotionGroups *out, const uint16_t *groups, int32_t count, int32_t groupCount)
{
    int32_t *start = out->start;
    memset(start, 0, (size_t)(groupCount + 1) * sizeof(start[0]));
    for (int32_t i = 0; i < count; i++) {
        if (groups[i] != kMotionNoGroup) {
            start[groups[i] + 1]++;
        }
    }
    for (int32_t g = 0; g < groupCount; g++) {
        start[g + 1] += start[g];
    }
    // Filled through start[g] moved one group down, which then ends where
    // group g starts.
    for (int32_t i = 0; i < count; i++) {
        if (groups[i] != kMotionNoGroup) {
            out->order[start[groups[i]]++] = i;
        }
    }
    memmove(start + 1, start, (size_t)groupCount * sizeof(start[0]));
    start[0] = 0;
}

void MotionTableBegin(int32_t entries)
{
    ClassicMotionState &m = g_ClassicMotion;
    // A new stamp empties every slot; when the stamps run out, the table
    // is emptied for real.
    if (++m.stamp == 0) {
        memset(m.slots, 0, sizeof(m.slots));
        m.stamp = 1;
    }
    uint32_t size = 16;
    while (size < 2 * (uint32_t)entries) {
        size *= 2;
    }
    m.mask = size - 1;
}

MotionKeySlot *MotionTableSlot(uint64_t key)
{
    ClassicMotionState &m = g_ClassicMotion;
    uint32_t slot = (uint32_t)(key * kSlotMix >> 32) & m.mask;
    while (m.slots[slot].stamp == m.stamp && m.slots[slot].key != key) {
        slot = (slot + 1) & m.mask;
    }
    return &m.slots[slot];
}

void MotionTableInsert(uint64_t key, int32_t index)
{
    MotionKeySlot *slot = MotionTableSlot(key);
    if (slot->stamp == g_ClassicMotion.stamp) {
        slot->index = kMotionShared;
        return;
    }
    *slot = {key, index, g_ClassicMotion.stamp};
}

int32_t MotionTableLookup(uint64_t key)
{
    const MotionKeySlot *slot = MotionTableSlot(key);
    return slot->stamp == g_ClassicMotion.stamp ? slot->index : -1;
}
