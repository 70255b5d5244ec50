// Rows of a builder native asset cache for the layer's tests, its fuzz
// target's seeds and its benchmark. Header only: the fuzz targets and the
// benchmarks include it without the test kit.
#pragma once

#include "modern/runtime_index.h"
#include "tools/asset_builder/native_cache_writer.h"

#include <stdint.h>
#include <string>

namespace zvfixture {

constexpr uint32_t kTexturedWord = 0x20000000u; // bit 29: low 16 bits are the material

// One triangle a range, range r with the word base | r.
inline NativeCacheMesh RangesMesh(uint32_t ranges, uint32_t wordBase = kTexturedWord)
{
    NativeCacheMesh mesh;
    for (uint32_t r = 0; r < ranges; r++) {
        for (uint32_t k = 0; k < 3; k++) {
            NativeCacheVertex vertex;
            vertex.position[0] = (float)r;
            vertex.position[1] = (float)k;
            vertex.material = wordBase | r;
            mesh.vertices.push_back(vertex);
            mesh.indices.push_back(3 * r + k);
        }
        mesh.boundaries.push_back(3 * (r + 1));
    }
    return mesh;
}

// The row of (asset, kind) with its mesh and catalog named after both.
inline NativeCacheRow CacheRow(uint32_t asset, uint32_t kind, const NativeCacheMesh &mesh)
{
    NativeCacheRow row;
    row.asset = asset;
    row.kind = AssetKindIndexName(kind);
    const std::string name = std::to_string(asset) + "-" + row.kind;
    row.meshPath = "meshes/" + name + ".rmesh";
    row.materialPath = "materials/" + name + ".rmat";
    row.mesh = mesh;
    return row;
}

} // namespace zvfixture
