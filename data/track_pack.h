// The track runtime pack: eleven blocks behind a header of eleven u32
// offsets, validated whole before any of it is installed; and readers and
// writers of its placement, road and terrain blocks for tools.
#pragma once

#include <stdint.h>

struct TrackPoint;

enum {
    kTrackPackBlockCount = 11,
    kTrackPackHeaderSize = 44,
    kTrackPackMaxSize = 0x7FFFFFFF,
    kTrackRenderTableMinSize = 100,
    kEnvPaletteMinSize = 240,
    kPlacementHeaderSize = 4,
    kPlacementEntrySize = 20,
    kPlacementFlagsMax = 15,
    kRoadHeaderSize = 4,
    kRoadLengthMax = 0x7FFEFF,
    kTerrainGridBytes = 2048,
    kTerrainVisibilityOffset = 2048,
    kTerrainModelTable = 6144, // u32 M, then M + 1 offsets counted from here
    kTerrainMinSize = 6152,
    kTerrainMaxCellModels = 1023,
    kTerrainVertexSize = 8,
    kTrackPackFirstAsset = 88,
    kTrackPackLastAsset = 198,
};

enum TrackBlock {
    kTrackBlockRenderTable,
    kTrackBlockEnvPalette,
    kTrackBlockEnvTimeline,
    kTrackBlockPrimaryModels,
    kTrackBlockRoad,
    kTrackBlockCourseModels,
    kTrackBlockSecondaryModels,
    kTrackBlockTerrain,
    kTrackBlockPlacements,
    kTrackBlockRaceEvents,
    kTrackBlockCameras,
};

struct TrackPackBlock {
    const uint8_t *data;
    uint32_t size;
};

// 1 with the eleven blocks when the header holds (44 <= size <= 2^31 - 1,
// 44 <= offset0 < ... < offset10 < size), else 0.
int TrackPackOpen(const uint8_t *pack, uint64_t size, TrackPackBlock out[kTrackPackBlockCount]);
const char *TrackBlockName(int32_t index);

// The custom rival preview reads only the render table and the primary
// model bank of a pack: 1 when the header holds, the render table has its
// minimum size and the primary bank is a valid model bank.
int TrackPackPreviewBlocks(const uint8_t *pack, uint64_t size, TrackPackBlock *renderTable, TrackPackBlock *primaryBank);

// camera set: 1 for a race (the current series' list), 0 outside races.
// The validator runs every check of the installer and writes nothing.
int IsValidTrackRuntimeAssetPack(const uint8_t *pack, uint64_t size, int32_t assetNumber, int32_t cameraSet);
int InstallTrackRuntimeAssetPack(const uint8_t *pack, uint64_t size, int32_t assetNumber, int32_t cameraSet);
void RejectTrackRuntimePack(int32_t assetNumber, const char *reason);

// Course object table: u32 count N, then N entries of 20 bytes.
struct CourseObjectEntry {
    int16_t model; // -1 none, else below the pack's course model count
    uint16_t yaw; // 4096 to a turn
    int32_t x;
    int32_t y;
    int32_t z;
    uint32_t flags; // 0..15, stored in byte 16; bytes 17..19 reserved
};

struct PlacementView {
    const uint8_t *entries;
    uint32_t count;
};

int PlacementsOpen(const uint8_t *block, uint64_t size, uint32_t courseModelCount, PlacementView *out);
int PlacementRead(const PlacementView *view, uint32_t index, CourseObjectEntry *out);
int PlacementWrite(uint8_t *block, uint64_t size, uint32_t courseModelCount, uint32_t index, const CourseObjectEntry *entry);

// Road: u32 point count P > 0, P points of 24 bytes, arc centres of 12 bytes.
struct RoadView {
    const uint8_t *points;
    const uint8_t *arcs;
    uint32_t pointCount;
    uint32_t arcCount;
    int32_t length; // sum of the segment lengths
};

struct TrackArcCenter {
    int32_t x;
    int32_t z;
};

int RoadOpen(const uint8_t *block, uint64_t size, RoadView *out);
int RoadRead(const RoadView *view, uint32_t index, TrackPoint *out);
int RoadWrite(uint8_t *block, uint64_t size, uint32_t index, const TrackPoint *point);
int RoadArcRead(const RoadView *view, uint32_t index, TrackArcCenter *out);
int RoadArcWrite(uint8_t *block, uint64_t size, uint32_t index, const TrackArcCenter *arc);

// Terrain: the 32 x 32 cell grid, the visibility table, the cell models and
// the shared vertex table.
struct TerrainView {
    const uint8_t *grid;
    uint32_t modelCount;
};

int TerrainOpen(const uint8_t *block, uint64_t size, TerrainView *out);
int TerrainRead(const TerrainView *view, uint32_t cell, uint16_t *out);
int TerrainWriteModel(uint8_t *block, uint64_t size, uint32_t cell, uint32_t model);
int IsValidTerrainCellAsset(const uint8_t *block, uint64_t size);
int InstallTerrainCellData(const uint8_t *block, uint64_t size);
