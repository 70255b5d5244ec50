// The importer's two passes. The scan counts the faces and gathers the
// material keys, so the image is allocated once at its exact size; the
// write pass then fills it in place: per face four vertices, six indices
// and the ranges' index boundaries as the faces cross into new ranges.
#include "modern/native_importer_local.h"

#include "data/le_read.h"
#include "modern/asset_kind.h"
#include "modern/material_word.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The write pass's cursor: room sized from the scan at four vertices and six indices per face,
// counts of what has been written, and the range whose boundary entries CloseRanges has filled up
// to.
struct Write {
    const ImportScan *scan;
    uint32_t kind;
    uint8_t *image;
    RuntimeMeshImageLayout layout;
    uint32_t rangeCount;
    uint32_t vertexCount, indexCount; // room
    uint32_t vertices, indices;       // written
    uint32_t range;                   // current
};

// Over the fields that make a key's identity.
uint32_t KeyHash(const MaterialKey *key)
{
    // Each field pair is folded in by a multiply, and the top kImporterKeySlotBits bits of the
    // last product give the starting slot, 0..4095.
    constexpr uint32_t kGolden = 0x9E3779B1u;
    uint32_t h = (key->page | (uint32_t)key->clut << 16) * kGolden;
    h = (h ^ (key->clutVariant | (uint32_t)key->windowPresent << 8)) * kGolden;
    // Window fields join the hash only when present, as ImporterKeysSame ignores them otherwise;
    // hashing them anyway could send two equal keys to different slots.
    if (key->windowPresent) {
        h = (h ^ (key->windowWidthU | (uint32_t)key->windowWidthV << 16)) * kGolden;
        h = (h ^ (key->windowOffsetU | (uint32_t)key->windowOffsetV << 16)) * kGolden;
    }
    return h >> (32 - kImporterKeySlotBits);
}

// The slot that holds the key, or the empty slot where it goes; the table
// never fills (at most half its slots hold keys).
uint32_t KeySlot(const ImportScan *scan, const MaterialKey *key)
{
    // Linear probing that wraps with the mask. The loop ends because at most kImporterKeyMax
    // (2048) keys sit in 4096 slots, so an empty slot always remains.
    for (uint32_t slot = KeyHash(key);; slot = (slot + 1) & (kImporterKeySlots - 1)) {
        const uint32_t held = scan->slots[slot];
        // Slots hold key index + 1, so 0 marks an empty slot and 1 means keys[0].
        if (held == 0 || ImporterKeysSame(&scan->keys[held - 1], key)) {
            return slot;
        }
    }
}

int32_t ScanFace(void *context, const ImportFace *face, uint32_t range)
{
    (void)range;
    ImportScan &scan = *(ImportScan *)context;
    // Untextured faces count too. Reaching the limit stops the visit before the count can wrap,
    // and four times the limit still fits in 32 bits.
    if (++scan.faces >= kImporterFaceLimit) {
        return 0;
    }
    if (!face->textured) {
        return 1;
    }
    const uint32_t slot = KeySlot(&scan, &face->key);
    // A key already held absorbs the face's translucent flag by OR, so a key is translucent when
    // any face using it is.
    if (scan.slots[slot] != 0) {
        scan.keys[scan.slots[slot] - 1].translucent |= face->key.translucent;
        return 1;
    }
    // A new key with the array full fails the scan, and so the whole import.
    if (scan.keyCount == kImporterKeyMax) {
        return 0;
    }
    scan.keys[scan.keyCount++] = face->key;
    // keyCount, just incremented, equals the new index + 1: the first key lands in keys[0] and its
    // slot holds 1.
    scan.slots[slot] = (uint16_t)scan.keyCount;
    return 1;
}

// Ranges from the current one up to next start where the indices stand now.
void CloseRanges(Write &write, uint32_t next)
{
    // Each range after the current one up to next starts at the index count written so far. Moving
    // from range 0 to 2 with 12 indices written sets entries 1 and 2 to 12, leaving range 1 empty;
    // entry 0 stays 0 from calloc.
    for (uint32_t k = write.range + 1; k <= next; k++) {
        LeWrite32(write.image + write.layout.boundaryOffset + 4ull * k, write.indices);
    }
    write.range = next;
}

// Game axes to render axes: y and z turn round.
void RenderAxes(const uint8_t *table, uint16_t index, float out[3])
{
    const uint8_t *record = table + 8ull * index;
    out[0] = (float)LeReadS16(record);
    out[1] = -(float)LeReadS16(record + 2);
    out[2] = -(float)LeReadS16(record + 4);
}

int32_t WriteFace(void *context, const ImportFace *face, uint32_t range)
{
    Write &write = *(Write *)context;
    int32_t idx = -1;
    // The key index comes from the scan's table; a textured face whose key the scan never recorded
    // ends the pass, while untextured faces keep idx -1.
    if (face->textured && (idx = (int32_t)write.scan->slots[KeySlot(write.scan, &face->key)] - 1) < 0) {
        return 0;
    }
    // Ranges must stay under the scan's count and never go backwards; the room checks stop a visit
    // yielding more faces than the scan from writing past the image.
    if (range >= write.rangeCount || range < write.range || write.vertexCount - write.vertices < 4 ||
        write.indexCount - write.indices < 6) {
        return 0;
    }
    // Closing first makes this face's indices start inside its own range.
    CloseRanges(write, range);
    const uint32_t word = ImporterMaterialWord(write.kind, face, idx);
    const uint32_t base = write.vertices;
    for (uint32_t k = 0; k < 4; k++) {
        RuntimeVertex vertex;
        RenderAxes(face->vertexTable, face->vertices[k], vertex.position);
        if (face->hasNormals) {
            RenderAxes(face->normalTable, face->normals[k], vertex.normal);
        } else {
            vertex.normal[0] = 0.0f;
            vertex.normal[1] = 1.0f;
            vertex.normal[2] = 0.0f;
        }
        const uint8_t colour[4] = {face->r, face->g, face->b, 255};
        memcpy(vertex.color, colour, sizeof(colour));
        // Texel centres: a u byte of 0 gives 0.5/256, 255 gives 255.5/256.
        vertex.u = face->textured ? ((float)face->uv[2 * k] + 0.5f) / 256.0f : 0.0f;
        vertex.v = face->textured ? ((float)face->uv[2 * k + 1] + 0.5f) / 256.0f : 0.0f;
        vertex.material = word;
        uint8_t *at = write.image + write.layout.vertexOffset + (uint64_t)kRuntimeVertexSize * (base + k);
        if (!RuntimeVertexEncode(at, kRuntimeVertexSize, &vertex)) {
            return 0;
        }
    }
    // Two triangles: 0, 2, 1 and 1, 2, 3.
    const uint32_t corners[6] = {0, 2, 1, 1, 2, 3};
    for (uint32_t n = 0; n < 6; n++) {
        // Indices are absolute into the mesh's vertex array: the fourth face (base 12) writes 12,
        // 14, 13, 13, 14, 15.
        LeWrite32(write.image + write.layout.indexOffset + 4ull * (write.indices + n), base + corners[n]);
    }
    write.vertices += 4;
    write.indices += 6;
    return 1;
}

void ReleaseImage(void *context, uint8_t *bytes)
{
    (void)context;
    free(bytes);
}

} // namespace

uint32_t ImporterMaterialWord(uint32_t kind, const ImportFace *face, int32_t idx)
{
    const uint32_t index = idx >= 0 ? (uint32_t)idx : kMaterialWordIndexNone;
    // The bias byte is signed: 0xFF reads as -1.
    const int32_t bias = (int8_t)face->bias;
    if (kind == kAssetKindTerrain) {
        const uint32_t type = face->type;
        // Bit 1 of a terrain face's flags byte asks for blending.
        const int32_t blend = (face->flags & 2) != 0;
        uint32_t flags = blend ? (uint32_t)kMaterialWordBlend : 0u;
        if (type == 0 || type == 1) {
            flags |= kMaterialWordKeepsMode | kMaterialWordFogUnlessMode;
        } else if (type == 2 || type == 4) {
            flags |= kMaterialWordFogAlways;
        }
        // Types 3 and 5 get no fog flags, so with no bias and no blend they return the bare index;
        // every other terrain face goes through MaterialWordEncode.
        if (bias != 0 || blend || (type != 3 && type != 5)) {
            return MaterialWordEncode(index, bias, flags);
        }
        return index | flags;
    }
    // Only textured course faces of type 3, the layout that also sets translucent, are animated.
    const uint32_t animated =
        kind == kAssetKindCourse && face->textured && face->type == 3 ? (uint32_t)kMaterialWordAnimated : 0u;
    if (bias != 0) {
        return MaterialWordEncode(index, bias, animated);
    }
    // A face without bias is its index with the animated flag when textured,
    // kMaterialWordUntextured otherwise.
    return idx >= 0 ? index | animated : kMaterialWordUntextured;
}

int32_t ImporterScan(uint32_t kind, ImportScan *scan)
{
    // Only the key count resets; keys are overwritten from index 0, and zeroed slots stop stale
    // indices from matching.
    scan->keyCount = 0;
    scan->faces = 0;
    scan->ranges = 0;
    memset(scan->slots, 0, sizeof(scan->slots));
    // At least one face is needed, and at most kImporterFaceMax so that 6 × faces, at most
    // 4294967292, fits in 32 bits.
    return ImporterVisit(kind, ScanFace, scan, &scan->ranges) && scan->faces > 0 && scan->faces <= kImporterFaceMax;
}

uint8_t *ImporterWrite(uint32_t kind, const ImportScan *scan, size_t *size)
{
    Write write;
    memset(&write, 0, sizeof(write));
    write.scan = scan;
    write.kind = kind;
    write.rangeCount = scan->ranges;
    write.vertexCount = 4 * scan->faces;
    write.indexCount = 6 * scan->faces;
    RuntimeMeshLayout(scan->ranges, write.vertexCount, write.indexCount, &write.layout);
    // The size may still exceed what can be allocated.
    if (write.layout.size > SIZE_MAX || !(write.image = (uint8_t *)calloc(1, (size_t)write.layout.size))) {
        return nullptr;
    }
    uint32_t written = 0;
    // The second visit must reproduce the scan exactly, with the same range count and every vertex
    // and index slot filled; otherwise the image is freed.
    if (!RuntimeMeshEncodeHeader(write.image, (size_t)write.layout.size, scan->ranges, write.vertexCount,
                                 write.indexCount) ||
        !ImporterVisit(kind, WriteFace, &write, &written) || written != scan->ranges ||
        write.vertices != write.vertexCount || write.indices != write.indexCount) {
        free(write.image);
        return nullptr;
    }
    // Closes every remaining range so the entry at index scan->ranges holds the total index count,
    // trailing empty ranges included.
    CloseRanges(write, scan->ranges);
    *size = (size_t)write.layout.size;
    return write.image;
}

int32_t ImporterBuild(ImportedMeshEntry *entry, uint32_t kind, uint32_t *passes)
{
    ImportScan scan;
    // Keys are gathered straight into the entry's own array, so they outlive the scan.
    scan.keys = entry->keys;
    (*passes)++;
    size_t size = 0;
    uint8_t *image = ImporterScan(kind, &scan) ? ImporterWrite(kind, &scan, &size) : nullptr;
    if (!image) {
        return 0;
    }
    if (!RuntimeCachedMeshAdopt(&entry->mesh, image, size, ReleaseImage, nullptr)) {
        // The mesh did not take the image, so it is freed here.
        free(image);
        return 0;
    }
    entry->keyCount = scan.keyCount;
    return 1;
}
