// Identities of faces and packets across two captures, and the open-
// addressed tables they are found in. A key hashes what makes a primitive
// the same one in the next frame: its owner (the draw it belongs to, mapped
// into the current capture, or its terrain cell's model), its model-space
// vertices and, for packets, where it lies in its face's run of packets and
// its texture words. Screen positions are left out: they are what moves.
//
// Keys are only ever compared with each other, so the fields are hashed
// sixteen bytes at a time, each pair of words folded by one wide product,
// and the products of one key are independent of each other but for the
// last: a capture's keys hash some three million bytes, which neither a
// byte-serial hash nor a chain of one multiply per word gets through in the
// preparation's budget. A face and its packets share the hash of the owner
// and the vertices, worked out once per face. A capture's record keys a
// draw's faces and packets without the draw: they are only ever matched
// with the entries of the draw theirs maps to.
#include "render/classic_motion_local.h"

#include <string.h>

namespace {

// Each word is mixed with its own lane's constant before it is folded, so
// words in different places hash apart; the constants' top 16 bits are not
// zero, so a vertex word (its pad zero) never makes a factor zero.
constexpr uint64_t kLane[10] = {
    0xa0761d6478bd642full, 0xe7037ed1a0b428dbull, 0x8ebc6af09c88c6e3ull, 0x589965cc75374cc3ull,
    0x1d8e4e27c47d124full, 0xcbf29ce484222325ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full,
    0x165667b19e3779f9ull, 0xd6e8feb86659fd93ull,
};
constexpr uint32_t kTerrainOwner = 0x80000000u;
constexpr uint32_t kTerrainMix = 0x9E3779B1u;
constexpr int32_t kTerrainGroupShift = 21; // 11 bits of the terrain owner's mix

// The word indices of the texture words, by command bit gouraud; the
// fourth is used by quads only.
constexpr int32_t kTextureWords[2][4] = {{2, 4, 6, 8}, {2, 5, 8, 11}};

// Two words folded: the high and low halves of their 128-bit product.
inline uint64_t Fold(uint64_t a, uint64_t b)
{
    const unsigned __int128 product = (unsigned __int128)a * b;
    return (uint64_t)product ^ (uint64_t)(product >> 64);
}

// The owner word with the four model-space vertices as they were captured,
// pads included; never 0.
uint64_t KeyVertices(uint64_t owner, const CaptureFace *face)
{
    uint64_t w[4];
    static_assert(sizeof(face->vertices) == sizeof(w));
    memcpy(w, face->vertices, sizeof(w));
    const uint64_t base = Fold(w[0] ^ kLane[0], w[1] ^ kLane[1]) ^ Fold(w[2] ^ kLane[2], w[3] ^ owner ^ kLane[3]);
    return base == 0 ? 1 : base;
}

// The owner of a face: its terrain cell's model, or its draw (for the
// previous capture, the current capture's draw mapped to it), and the
// owner's group: the draw, or a bucket of terrain owners. 0 when none.
int32_t OwnerKey(const CaptureSnapshot *s, const CaptureFace *face, int32_t forPrev, uint32_t *out, uint16_t *group)
{
    if (face->ownerKind == 2) {
        const CaptureTerrain *t = MotionFaceTerrain(s, face);
        if (t == nullptr) {
            return 0;
        }
        *out = kTerrainOwner | (uint32_t)(t->flags & 0xFF) << 24 | t->cells[face->cell].model;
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

int32_t ClassicMotionPolygonCoordinates(const CapturePacket *packet, ClassicMotionPolygon *out)
{
    return MotionPolygonCoordinates(packet, out);
}

namespace {

// The owner hashed with the model-space vertices: the part of the key a
// face shares with its packets; 0 when the face has no owner.
uint64_t FaceBase(const CaptureSnapshot *s, const CaptureFace *face, int32_t forPrev, uint16_t *group)
{
    uint32_t owner;
    if (!OwnerKey(s, face, forPrev, &owner, group)) {
        return 0;
    }
    return KeyVertices(owner | (uint64_t)face->ownerKind << 32, face);
}

// The base of a draw face in a capture's record: its draw left out, as the
// record's entries are matched one draw at a time.
uint64_t DrawFaceBase(const CaptureFace *face)
{
    return KeyVertices((uint64_t)face->ownerKind << 32, face);
}

uint64_t NonZero(uint64_t key)
{
    return key == 0 ? 1 : key;
}

uint64_t FaceKeyOf(uint64_t base, const CaptureFace *face)
{
    return NonZero(Fold(base ^ kLane[4], face->primitiveType ^ kLane[5]));
}

// A packet's key from its source face's base.
uint64_t PacketKeyOf(uint64_t base, const CapturePacket *packet, const CaptureClassicSource *source)
{
    const CapturePacket &p = *packet;
    if (base == 0 || !MotionIs3dPolygon(&p) || source->size == 0) {
        return 0;
    }
    const uint32_t command = MotionCommand(&p);
    const int32_t quad = (command & kMotionCodeQuad) ? 1 : 0;
    const int32_t gouraud = (command & kMotionCodeGouraud) ? 1 : 0;
    const int32_t *texture = (command & kMotionCodeTextured) ? kTextureWords[gouraud] : nullptr;
    // Every word the key reads must be there.
    const int32_t needed = texture != nullptr ? texture[2 + quad] + 1 : gouraud ? 6 + 2 * quad : 4 + quad;
    if (MotionWordCount(&p) < needed) {
        return 0;
    }
    const uint64_t run = (uint32_t)source->offset | (uint64_t)(uint32_t)source->size << 32;
    uint64_t texels[2] = {0, 0};
    if (texture != nullptr) {
        texels[0] = p.words[texture[0]] | (uint64_t)p.words[texture[1]] << 32;
        texels[1] = p.words[texture[2]] | (quad ? (uint64_t)p.words[texture[3]] << 32 : 0);
    }
    return NonZero(Fold(base ^ run ^ kLane[6], (p.table | command << 8) ^ kLane[7]) ^
                   Fold(texels[0] ^ kLane[8], texels[1] ^ kLane[9]));
}

} // namespace

uint64_t ClassicMotionFaceKey(const CaptureSnapshot *s, int32_t face, int32_t forPrev)
{
    uint16_t group;
    if (face < 0 || face >= MotionFaceCount(s)) {
        return 0;
    }
    const uint64_t base = FaceBase(s, &s->faces[face], forPrev, &group);
    return base == 0 ? 0 : FaceKeyOf(base, &s->faces[face]);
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
    const uint64_t base = FaceBase(s, &s->faces[face], forPrev, &group);
    return PacketKeyOf(base, &s->packets[packet], &sources[packet]);
}

namespace {

// A packet's polygon and its vertex space: its face's, split by table.
void ReadPacket(MotionRecord *c, const CapturePacket &p, int32_t i)
{
    MotionWords xy;
    const int32_t count = MotionPolygonXyWords(&p, &xy);
    c->polygon3d[i] = (uint8_t)MotionIs3dPolygon(&p);
    c->vertexCount[i] = (uint8_t)count;
    const int32_t face = c->sourceFace[i];
    const int32_t space = (face >= 0 ? c->faceSpace[face] : 0) + (p.table == 1 ? 1 : 0);
    c->packetSpace[i] = (uint16_t)(c->polygon3d[i] && count > 0 ? space : kMotionNoGroup);
    // An xy word's halves are x and y, each a signed 11-bit field in its
    // low bits: all eight are sign-extended at once, in the points' order.
    static_assert(sizeof(xy) == sizeof(c->points[i]));
    const MotionLanes points = (MotionLanes)((MotionUnsignedLanes)xy << 5) >> 5;
    const MotionLanes off = (points > (int16_t)kMotionCoordinateLimit) | (points < (int16_t)-kMotionCoordinateLimit);
    uint64_t any[2];
    memcpy(any, &off, sizeof(any));
    memcpy(c->points[i], &points, sizeof(points));
    c->onScreen[i] = (uint8_t)((any[0] | any[1]) == 0);
}

} // namespace

void MotionKeyCapture(MotionRecord *c, const CaptureSnapshot *s, const CaptureClassicSource *sources)
{
    uint64_t *bases = g_ClassicMotion.faceBase;
    const int32_t faces = MotionFaceCount(s), draws = MotionDrawCount(s);
    for (int32_t i = 0; i < faces; i++) {
        const CaptureFace &f = s->faces[i];
        const int32_t drawFace = f.ownerKind <= 1 && f.ownerIndex >= 0 && f.ownerIndex < draws;
        uint16_t group = drawFace ? (uint16_t)f.ownerIndex : (uint16_t)kMotionNoGroup;
        const uint64_t base = drawFace ? DrawFaceBase(&f) : FaceBase(s, &f, 0, &group);
        bases[i] = base;
        c->faceGroup[i] = base != 0 ? group : (uint16_t)kMotionNoGroup;
        c->faceKey[i] = base != 0 ? FaceKeyOf(base, &f) : 0;
        // Vertex spaces of the face's packets: one per model draw, one for
        // everything else.
        c->faceSpace[i] = (uint16_t)(drawFace && f.ownerKind == 0 ? 2 * f.ownerIndex + 2 : 0);
        c->faceCourse[i] = f.ownerKind != 0;
    }
    const int32_t packets = MotionPacketCount(s);
    for (int32_t j = 0; j < packets; j++) {
        const int32_t source = sources[j].face;
        const int32_t face = source >= 0 && source < faces ? source : -1;
        const uint64_t key = face >= 0 ? PacketKeyOf(bases[face], &s->packets[j], &sources[j]) : 0;
        c->sourceFace[j] = face;
        c->packetKey[j] = key;
        c->packetGroup[j] = key != 0 ? c->faceGroup[face] : (uint16_t)kMotionNoGroup;
        ReadPacket(c, s->packets[j], j);
    }
    MotionGroupEntries(&c->faceRuns, c->faceGroup, faces, kMotionKeyGroups);
    MotionGroupEntries(&c->packetRuns, c->packetGroup, packets, kMotionKeyGroups);
    MotionIndexLayout(&c->faceIndex, &c->faceRuns);
    MotionIndexLayout(&c->packetIndex, &c->packetRuns);
}

void MotionIndexLayout(MotionIndex *index, const MotionGroups *groups)
{
    uint32_t base = 0;
    for (int32_t g = 0; g < kMotionKeyGroups; g++) {
        const uint32_t count = (uint32_t)MotionGroupSize(groups, g);
        uint32_t size = 16;
        while (size < 2 * count) {
            size *= 2;
        }
        index->base[g] = base;
        index->mask[g] = size - 1;
        index->unique[g] = kMotionUniqueUnknown;
        index->filled[g] = 0;
        base += count == 0 ? 0 : size; // only groups with entries are looked in
    }
}

void MotionIndexFill(MotionIndex *index, const MotionGroups *groups, const uint64_t *keys, int32_t g)
{
    int32_t *slots = index->slots + index->base[g];
    const uint32_t mask = index->mask[g];
    memset(slots, 0, (mask + 1) * sizeof(slots[0]));
    uint8_t unique = kMotionUnique;
    for (int32_t r = groups->start[g]; r < groups->start[g + 1]; r++) {
        for (int32_t j = groups->runs[r].first; j < groups->runs[r].end; j++) {
            uint32_t slot = MotionIndexSlot(keys[j]) & mask;
            while (slots[slot] != 0 && keys[(slots[slot] > 0 ? slots[slot] : -slots[slot]) - 1] != keys[j]) {
                slot = (slot + 1) & mask;
            }
            if (slots[slot] == 0) {
                slots[slot] = j + 1;
            } else {
                slots[slot] = slots[slot] > 0 ? -slots[slot] : slots[slot];
                unique = kMotionShared;
            }
        }
    }
    index->unique[g] = unique;
    index->filled[g] = 1;
}

void MotionGroupEntries(MotionGroups *out, const uint16_t *groups, int32_t count, int32_t groupCount)
{
    int32_t *start = out->start;
    MotionRun *found = g_ClassicMotion.found;
    memset(start, 0, (size_t)(groupCount + 1) * sizeof(start[0]));
    int32_t runs = 0;
    for (int32_t i = 0; i < count;) {
        const int32_t first = i;
        const uint16_t group = groups[i];
        while (i < count && groups[i] == group) {
            i++;
        }
        if (group != kMotionNoGroup) {
            found[runs++] = {first, i, group};
            start[group + 1]++;
        }
    }
    for (int32_t g = 0; g < groupCount; g++) {
        start[g + 1] += start[g];
    }
    // Placing a group's runs moves start[g] to the group's end, which is
    // where the next group starts; shifted up one place, start[g] is again
    // where group g starts.
    for (int32_t r = 0; r < runs; r++) {
        out->runs[start[found[r].group]++] = found[r];
    }
    memmove(start + 1, start, (size_t)groupCount * sizeof(start[0]));
    start[0] = 0;
}

int32_t MotionGroupSize(const MotionGroups *groups, int32_t g)
{
    int32_t size = 0;
    for (int32_t r = groups->start[g]; r < groups->start[g + 1]; r++) {
        size += groups->runs[r].end - groups->runs[r].first;
    }
    return size;
}

void MotionTableBegin(int32_t entries)
{
    ClassicMotionState &m = g_ClassicMotion;
    // A new stamp empties every slot; when the stamps run out, the table
    // is emptied for real.
    if (++m.stamp == 0) {
        memset(m.tags, 0, sizeof(m.tags));
        m.stamp = 1;
    }
    // A quarter full, so most probes end at the first slot; the table's
    // whole size holds the most entries at half full.
    constexpr uint32_t kSlots = sizeof(m.tags) / sizeof(m.tags[0]);
    static_assert(kSlots >= 2 * kMotionVerticesMax);
    uint32_t size = 16;
    while (size < 4 * (uint32_t)entries && size < kSlots) {
        size *= 2;
    }
    m.mask = size - 1;
}

