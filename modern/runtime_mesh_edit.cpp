// The two whole-mesh operations on runtime meshes: the car-binding query the
// native asset layer asks of a mod's car mesh, and putting a mod's mesh in
// place of one range of a base mesh. Both trust only opened views.
#include "modern/material_word.h"
#include "modern/runtime_mesh.h"

#include "data/le_read.h"

#include <stdlib.h>
#include <string.h>

namespace {

// These operations read the index bits as written in the image, whatever
// bit 29 says: the importer and the exporters write both forms alike there.
constexpr uint32_t kIndexBits = 0xFFFFu;

} // namespace

int32_t RuntimeMeshCarBindings(const RuntimeMesh *mesh)
{
    if (!mesh) {
        return -1;
    }
    int32_t seen = -2; // none yet
    for (uint32_t n = 0; n < mesh->indexCount; n++) {
        uint32_t index = 0;
        RuntimeVertex vertex;
        if (!RuntimeMeshIndex(mesh, n, &index) || !RuntimeMeshVertex(mesh, index, &vertex)) {
            return -1;
        }
        if ((vertex.material & kIndexBits) == kMaterialWordIndexNone) {
            continue;
        }
        const int32_t bound = (vertex.material & kMaterialWordCarBinding) ? 1 : 0;
        if (seen != -2 && seen != bound) {
            return -1;
        }
        seen = bound;
    }
    return seen == 1 ? 1 : 0;
}

namespace {

// The appended vertex's word under the map; 0 when the map has no entry.
int32_t MapWord(uint32_t word, const uint32_t *map, uint32_t mapLength, uint32_t *out)
{
    const uint32_t index = word & kIndexBits;
    if (!map || index == kMaterialWordIndexNone) {
        *out = word;
        return 1;
    }
    if (index >= mapLength || map[index] > 0xFFFEu) {
        return 0;
    }
    *out = (word & ~kIndexBits & ~kMaterialWordCarBinding) | map[index];
    return 1;
}

int32_t CopyIndices(uint8_t *image, uint64_t at, const RuntimeMesh *from, uint32_t first, uint32_t count,
                    uint32_t offset)
{
    for (uint32_t n = 0; n < count; n++) {
        uint32_t index = 0;
        if (!RuntimeMeshIndex(from, first + n, &index)) {
            return 0;
        }
        LeWrite32(image + at + 4ull * n, index + offset);
    }
    return 1;
}

// Vertices, then indices and boundaries range by range, into an image of
// the given layout whose header is written.
int32_t FillReplaced(uint8_t *image, const RuntimeMeshImageLayout &layout, const RuntimeMesh &base,
                     const RuntimeMesh &part, uint32_t range, const uint32_t *map, uint32_t mapLength)
{
    memcpy(image + layout.vertexOffset, base.bytes + base.vertexOffset, (size_t)kRuntimeVertexSize * base.vertexCount);
    const uint64_t appended = layout.vertexOffset + (uint64_t)kRuntimeVertexSize * base.vertexCount;
    for (uint32_t n = 0; n < part.vertexCount; n++) {
        uint8_t *vertex = image + appended + (uint64_t)kRuntimeVertexSize * n;
        memcpy(vertex, part.bytes + part.vertexOffset + (uint64_t)kRuntimeVertexSize * n, kRuntimeVertexSize);
        uint32_t word = 0;
        if (!MapWord(LeRead32(vertex + 36), map, mapLength, &word)) {
            return 0;
        }
        LeWrite32(vertex + 36, word);
    }
    uint32_t total = 0;
    for (uint32_t k = 0; k < base.rangeCount; k++) {
        LeWrite32(image + layout.boundaryOffset + 4ull * k, total);
        uint32_t first = 0, count = 0;
        const RuntimeMesh &from = k == range ? part : base;
        if (!RuntimeMeshRange(&from, k == range ? 0 : k, &first, &count) ||
            !CopyIndices(image, layout.indexOffset + 4ull * total, &from, first, count,
                         k == range ? base.vertexCount : 0)) {
            return 0;
        }
        total += count;
    }
    LeWrite32(image + layout.boundaryOffset + 4ull * base.rangeCount, total);
    return 1;
}

} // namespace

uint8_t *RuntimeMeshReplace(const uint8_t *base, size_t baseSize, uint32_t range, const uint8_t *replacement,
                            size_t replacementSize, const uint32_t *materialMap, uint32_t mapLength,
                            size_t *outSize)
{
    if (outSize) {
        *outSize = 0;
    }
    RuntimeMesh from, part;
    uint32_t first = 0, oldCount = 0, partFirst = 0, partCount = 0;
    if (!outSize || !RuntimeMeshOpen(&from, base, baseSize) || !RuntimeMeshOpen(&part, replacement, replacementSize) ||
        part.rangeCount != 1 || !RuntimeMeshRange(&part, 0, &partFirst, &partCount) || partCount == 0 ||
        !RuntimeMeshRange(&from, range, &first, &oldCount)) {
        return nullptr;
    }
    const uint64_t vertices = (uint64_t)from.vertexCount + part.vertexCount;
    const uint64_t indices = (uint64_t)from.indexCount - oldCount + partCount;
    if (vertices > UINT32_MAX || indices > UINT32_MAX) {
        return nullptr;
    }
    RuntimeMeshImageLayout layout;
    RuntimeMeshLayout(from.rangeCount, (uint32_t)vertices, (uint32_t)indices, &layout);
    if (layout.size > SIZE_MAX) {
        return nullptr;
    }
    uint8_t *image = (uint8_t *)malloc((size_t)layout.size);
    if (!image || !RuntimeMeshEncodeHeader(image, (size_t)layout.size, from.rangeCount, (uint32_t)vertices,
                                           (uint32_t)indices) ||
        !FillReplaced(image, layout, from, part, range, materialMap, mapLength)) {
        free(image);
        return nullptr;
    }
    *outSize = (size_t)layout.size;
    return image;
}
