// Terrain that shows an oval's road: every cell around the road a ground of
// one colour, the road's own pieces over it in another, and the texels and
// palette both faces draw from, for the course's texture pack. The road
// follows the road points of the built oval (each corner at its point's
// widths along the point's lateral axis), cut into the cells it crosses.
#pragma once

#include "tools/asset_builder/asset_builder.h"

#include <stdint.h>
#include <vector>

struct TrackOvalBuilt;

enum {
    // Texture page 31, (960, 256), 4-bit: the road's texels are index 1 at
    // u 0..15, the ground's index 2 at u 16..31, both on rows v 0..15.
    kOvalRoadPage = 31,
    kOvalRoadTexelsX = 960,
    kOvalRoadTexelsY = 256,
    kOvalRoadIndex = 1,
    kOvalGroundIndex = 2,
    // The palette at (960, 500); the faces name the CLUT before it, as
    // their kind (3) takes the next one.
    kOvalRoadClutX = 960,
    kOvalRoadClutY = 500,
    // Faces are lit by 132 on every channel, not the neutral 128: each
    // channel of the two colours is 0, 16..19 or 31, whose level at 132
    // (5-bit level t times 8.25) ends in 4 of 8, or is 0 or 255, so the
    // console's dither (-4..+3 before the cut to 5 bits) leaves it as it is.
    kOvalTerrainShade = 132,
    // Both lie behind a car on them, the ground behind the road: a road
    // piece is at most 512 long, its middle at most 256 nearer than a car
    // on it (8 depth steps of 32); a ground square is 1024 a side, its
    // middle at most 724 from a car or a road piece on it (23 steps).
    kOvalRoadDepthBias = 16,
    kOvalGroundDepthBias = 64,
    // Faces within 256 of the camera are cut into 2 x 2 quads. Every quad
    // costs the GPU backend its pixel corrections along its edges, so the
    // faces are few and large: each cell's ground four squares, the road
    // as many whole segments a piece as fit in 512.
    kOvalTerrainLevelBase = 1,
    kOvalGroundMargin = 2,     // cells of ground beyond the road's cells
};

// The 15-bit colours of the two palette entries (red in the low bits).
constexpr uint16_t kOvalRoadColour = 17 | 17 << 5 | 19 << 10;
constexpr uint16_t kOvalGroundColour = 0 | 18 << 5 | 0 << 10;

// The terrain block of the oval's road (its road image must be built).
std::vector<uint8_t> TrackOvalRoadTerrain(const TrackOvalBuilt &built);
// The road's and the ground's texels with their palette, one image each.
std::vector<AssetImage> TrackOvalRoadImages(void);
