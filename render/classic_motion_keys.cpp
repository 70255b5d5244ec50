// Identities of faces and packets across two captures, and the open-
// addressed tables they are found in. A key hashes what makes a primitive
// the same one in the next frame: its owner (the draw it belongs to, mapped
// into the current capture, or its terrain cell's model), its model-space
// vertices and, for packets, where it lies in its face's run of packets and
// its texture words. Screen positions are left out: they are what moves.
#include "render/classic_motion_local.h"

#include "render/render_hash.h"

namespace {

constexpr uint64_t kPacketKeyMix = 0x9ffaac085635bc91ull;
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

uint64_t Finish(uint64_t hash)
{
    return hash == 0 ? 1 : hash;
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

uint64_t HashWord(uint64_t hash, uint32_t word)
{
    uint8_t bytes[4] = {(uint8_t)word, (uint8_t)(word >> 8), (uint8_t)(word >> 16), (uint8_t)(word >> 24)};
    return RenderHashBytes(hash, bytes, sizeof(bytes));
}

uint64_t HashVertices(uint64_t hash, const CaptureFace *face)
{
    static_assert(sizeof(face->vertices) == 32);
    return RenderHashBytes(hash, face->vertices, sizeof(face->vertices));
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
    uint64_t hash = HashWord(kRenderHashBasis, owner);
    const uint8_t kinds[2] = {f.ownerKind, f.primitiveType};
    hash = RenderHashBytes(hash, kinds, sizeof(kinds));
    return Finish(HashVertices(hash, &f));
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
    uint64_t hash = HashWord(kRenderHashBasis, owner);
    hash = RenderHashBytes(hash, &f.ownerKind, 1);
    hash = HashVertices(hash, &f);
    hash = HashWord(hash, (uint32_t)source.offset);
    hash = HashWord(hash, (uint32_t)source.size);
    hash = RenderHashBytes(hash, &p.table, 1);
    hash = ((hash * kMotionHashPrime) ^ command) * kPacketKeyMix;
    if (texture != nullptr) {
        for (int32_t k = 0; k < 3 + quad; k++) {
            hash = HashWord(hash, p.words[texture[k]]);
        }
    }
    return Finish(hash);
}

void MotionKeyInsert(MotionKeySlot *slots, uint32_t mask, int32_t *used, int32_t *usedCount, uint64_t key,
                     int32_t index)
{
    uint32_t slot = (uint32_t)(key ^ key >> 32) & mask;
    while (slots[slot].key != 0) {
        if (slots[slot].key == key) {
            slots[slot].index = kMotionShared;
            return;
        }
        slot = (slot + 1) & mask;
    }
    slots[slot].key = key;
    slots[slot].index = index;
    used[(*usedCount)++] = (int32_t)slot;
}

int32_t MotionKeyLookup(const MotionKeySlot *slots, uint32_t mask, uint64_t key)
{
    uint32_t slot = (uint32_t)(key ^ key >> 32) & mask;
    while (slots[slot].key != 0) {
        if (slots[slot].key == key) {
            return slots[slot].index;
        }
        slot = (slot + 1) & mask;
    }
    return -1;
}
