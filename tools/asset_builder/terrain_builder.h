// Terrain blocks of the track runtime pack built in code: the 32 × 32 cell
// grid, an empty visibility table, cell models of face groups (types 0..5)
// and the shared vertex table, which the validator wants last in the block.
#pragma once

#include "tools/asset_builder/asset_builder.h"

#include <stdint.h>
#include <vector>

enum {
    kAssetTerrainEmptyCell = 0x3FF,
};

// One terrain face: 32 bytes for types 0, 2 and 3, 36 (with the window
// word) for types 1, 4 and 5.
struct AssetTerrainFace {
    uint16_t vertices[4] = {0, 1, 2, 3}; // top left, top right, bottom left, bottom right
    uint8_t uv[8] = {};                  // u0 v0 .. u3 v3
    uint16_t clut = 0;
    uint16_t page = 0;
    uint8_t flags = 0;       // bit 0 half-resolution texture far away, bit 1 dropped in far cells
    int8_t bias = 0;
    uint8_t columnBase = 0;
    uint8_t rowBase = 0;
    uint32_t seam = 0x80000000u; // r, g, b, code; top bit: no seam lines
    uint8_t r = 0, g = 0, b = 0;
    uint32_t window = 0;
};
struct AssetTerrainGroup {
    uint16_t type = 0;
    std::vector<AssetTerrainFace> faces;
};
using AssetTerrainModel = std::vector<AssetTerrainGroup>;

// The face record of a face of the given type.
AssetBytes AssetTerrainFaceRecord(uint16_t type, const AssetTerrainFace &face);
// The block: grid cell n holds model n for n below the model count unless a
// grid is given (1024 cells of model index or 0x3FF), then the models, each
// ended by a group of count 0, then the vertex table.
AssetBytes AssetBuildTerrain(const std::vector<AssetTerrainModel> &models, const std::vector<AssetVertex> &vertices,
                             const std::vector<uint16_t> &grid = {});
