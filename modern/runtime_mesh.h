// Runtime meshes: one self-contained little-endian image of a vertex array,
// an index array and the table that cuts the indices into ranges, one range
// per model of a model bank, course model or terrain cell. The live
// importer makes them, the export tools write them (".rmesh") and mods
// supply them; every reader goes through the view opened here, which checks
// the whole image once and then reads fields in place, byte by byte (an
// image may sit at any address).
//
// Image: "ZRMESH1\0", u32 version 1, u32 rangeCount r, u32 vertexCount v,
// u32 indexCount i, u32 boundaries b[0..r] (range k covers indices
// b[k] .. b[k+1] - 1), 40-byte vertices, u32 indices; trailing bytes are
// ignored. This module depends on nothing of the renderer.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
    kRuntimeMeshVersion = 1,
    kRuntimeMeshHeaderSize = 24,
    kRuntimeVertexSize = 40,
    // Ranges an image may have: up to a whole model bank's 256 models
    // whatever their triangles (a bank may hold empty models), more only
    // with a triangle each, and never more than this ceiling.
    kRuntimeMeshSpareRanges = 256,
    kRuntimeMeshMaxRanges = 65536,
    kRuntimeMeshReasonSize = 128, // room for any reason RuntimeMeshOpenReason gives
};

extern const uint8_t kRuntimeMeshMagic[8];

// One vertex, 40 bytes in the image: position, normal, colour bytes r, g,
// b, a, texture u, v and the material word (modern/material_word.h).
struct RuntimeVertex {
    float position[3];
    float normal[3];
    uint8_t color[4];
    float u, v;
    uint32_t material;
};

// The bounding sphere of one range: the centre of its box and half the
// box's diagonal; valid 1 when computed, 0 for an empty or unreadable range.
struct MeshRangeBounds {
    float centre[3];
    float radius;
    uint32_t valid;
};

// Where the parts of an image of r ranges, v vertices and i indices lie.
struct RuntimeMeshImageLayout {
    uint64_t boundaryOffset;
    uint64_t vertexOffset;
    uint64_t indexOffset;
    uint64_t size;
};

// A validated image; never owns it. A resident mesh attaches its ranges'
// bounds and decoded copies of its vertices and indices, which the reads
// then use instead of the image.
struct RuntimeMesh {
    const uint8_t *bytes;
    size_t size;
    uint32_t rangeCount;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint64_t boundaryOffset;
    uint64_t vertexOffset;
    uint64_t indexOffset;
    const MeshRangeBounds *bounds;   // rangeCount entries, or none
    const RuntimeVertex *vertices;   // vertexCount entries, or none
    const uint32_t *indices;         // indexCount entries, or none
};

int32_t RuntimeMeshLayout(uint32_t rangeCount, uint32_t vertexCount, uint32_t indexCount,
                          RuntimeMeshImageLayout *out);
// Writes the 24-byte header; 0 when the buffer cannot hold the whole image.
// The boundaries, vertices and indices are the caller's to write.
int32_t RuntimeMeshEncodeHeader(uint8_t *buffer, size_t size, uint32_t rangeCount, uint32_t vertexCount,
                                uint32_t indexCount);
// 0 when size < 40 or a float is not finite.
int32_t RuntimeVertexEncode(uint8_t *out, size_t size, const RuntimeVertex *vertex);

// Whether an image may have that many ranges for its indices (above).
int32_t RuntimeMeshRangesFit(uint32_t rangeCount, uint32_t indexCount);
// 1 with the view filled when the whole image checks; 0 with it zeroed.
int32_t RuntimeMeshOpen(RuntimeMesh *out, const uint8_t *bytes, size_t size);
// RuntimeMeshOpen that also says why an image is refused (why may be null):
// "bad header", "range count R is more than I indices can hold", "S bytes
// where its counts need N", "bad range boundaries", "vertex N has a
// non-finite position, normal or texture coordinate", "index N is X, past
// the V vertices".
int32_t RuntimeMeshOpenReason(RuntimeMesh *out, const uint8_t *bytes, size_t size, char *why, size_t whySize);
// The first index and the index count of a range; 0 (both 0) when the range
// does not exist.
int32_t RuntimeMeshRange(const RuntimeMesh *mesh, uint32_t range, uint32_t *first, uint32_t *count);
int32_t RuntimeMeshVertex(const RuntimeMesh *mesh, uint32_t n, RuntimeVertex *out);
// 0 (out 0) as well for a value that is no vertex.
int32_t RuntimeMeshIndex(const RuntimeMesh *mesh, uint32_t n, uint32_t *out);
// The sphere around every vertex the range's indices reach; 0 for an empty
// range, an unreadable index or vertex, or a sphere no float can hold. The
// attached bounds answer when there are any.
int32_t RuntimeMeshBounds(const RuntimeMesh *mesh, uint32_t range, float centre[3], float *radius);
// Computes every range's bounds into the array (valid 0 where there are
// none) and attaches it; 0 when capacity < rangeCount.
int32_t RuntimeMeshPrepareBounds(RuntimeMesh *mesh, MeshRangeBounds *array, uint32_t capacity);

// Whether the textured vertices the index list reaches bind the car's
// materials (bit 25 of the word; textured: index bits 0..15 not 0xFFFF):
// 1 all, 0 none (also with nothing textured or no indices), -1 mixed, an
// unreadable index or vertex, or no view.
int32_t RuntimeMeshCarBindings(const RuntimeMesh *mesh);
// A new image (malloc'd, the caller frees it) that is the base with one
// range's indices replaced by those of a one-range replacement image whose
// vertices are appended. With a map, an appended textured vertex's index
// bits 0..15 become map[index] (which must exist and be at most 0xFFFE) and
// bit 25 is cleared. None, with out size 0, on any failure.
uint8_t *RuntimeMeshReplace(const uint8_t *base, size_t baseSize, uint32_t range, const uint8_t *replacement,
                            size_t replacementSize, const uint32_t *materialMap, uint32_t mapLength,
                            size_t *outSize);
