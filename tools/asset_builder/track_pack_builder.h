// A minimal valid track runtime pack built in code: all eleven blocks, with
// a road of straights and arcs, course objects and terrain cell models.
// Every value is worked out in the .cpp so tests can assert on it.
#pragma once

#include <stdint.h>
#include <vector>

enum {
    kTrackBuiltBlocks = 11,
};

struct TrackPackBuilt {
    std::vector<uint8_t> bytes;
    uint32_t offsets[kTrackBuiltBlocks]; // block starts, as in the header
    uint32_t sizes[kTrackBuiltBlocks];
};

// The blocks alone, each as the pack carries it.
std::vector<uint8_t> TrackBuildRenderTable(void); // 100 bytes
std::vector<uint8_t> TrackBuildEnvPalette(void); // 240 bytes
std::vector<uint8_t> TrackBuildEnvScript(void); // 152 bytes: sky row 1, 600 frames, cues at 0 and 300
std::vector<uint8_t> TrackBuildModelBank(uint32_t models); // models 1..4
std::vector<uint8_t> TrackBuildRoad(void); // 112 bytes: 4 points, 1 arc centre, length 5000
std::vector<uint8_t> TrackBuildCourseModels(void); // 120 bytes: 2 models of 4 vertices
std::vector<uint8_t> TrackBuildTerrain(void); // 6276 bytes: 2 cell models, 14 vertices
std::vector<uint8_t> TrackBuildPlacements(void); // 44 bytes: 2 entries
std::vector<uint8_t> TrackBuildEvents(void); // 7412 bytes
std::vector<uint8_t> TrackBuildCameras(void); // 228 bytes: three lists of one camera

// Larger blocks for timing: a road of straight points of length 100, and a
// terrain of the given cell models (at most 1023) of the given type-5 faces
// each, with every grid cell using a model; face n of the block (counted
// over all models) takes CLUT word n % cluts.
std::vector<uint8_t> TrackBuildRoadSized(uint32_t points);
std::vector<uint8_t> TrackBuildTerrainSized(uint32_t models, uint32_t faces, uint32_t cluts = 1);

// Joins eleven blocks behind the 44-byte header, with gap bytes of 0xA5
// after each block (they belong to that block) so blocks can start at odd
// offsets.
TrackPackBuilt TrackPackAssemble(const std::vector<uint8_t> blocks[kTrackBuiltBlocks], uint32_t gap);
// The minimal pack: the blocks above (primary bank of 1 model, secondary of 2).
TrackPackBuilt TrackPackBuildMinimal(uint32_t gap);
