// The track pack's terrain block: cell grid, visibility table, cell models
// and the shared vertex table they index.

#include "data/face_groups.h"
#include "data/le_read.h"
#include "data/track_pack.h"
#include "game/render/render_state.h"
#include "game/track/track_world.h"

// Six face group strides in bytes, passed to FaceGroupsValid for every cell model.
static const uint8_t k_TerrainFaceStrides[6] = {32, 36, 32, 32, 36, 36};

int TerrainOpen(const uint8_t *block, uint64_t size, TerrainView *out)
{
    if (block == nullptr || size < kTerrainMinSize || size > kTrackPackMaxSize) {
        return 0;
    }
    uint32_t models = LeRead32(block + kTerrainModelTable);
    // At most 1023 models. The minimum size of 6152 covers the count and the vertex table's offset
    // at 6148, and each model needs 4 more bytes for its own offset.
    if (models > kTerrainMaxCellModels || size - kTerrainMinSize < 4 * (uint64_t)models) {
        return 0;
    }
    for (uint32_t cell = 0; cell < kTerrainGridCells; cell++) {
        // Masking with kTerrainEmptyCell gives the cell's model, and the mask value itself marks
        // an empty cell. The other bits are not checked here.
        uint32_t model = LeRead16(block + 2 * cell) & kTerrainEmptyCell;
        if (model != kTerrainEmptyCell && model >= models) {
            return 0;
        }
    }
    // Offsets count from the model table; entry 0 is the vertex table, whose
    // extent runs to the end of the block.
    const uint8_t *table = block + kTerrainModelTable;
    uint64_t room = size - kTerrainModelTable;
    // The lowest legal offset is just past the table: 4 bytes for M plus M + 1 offsets. Example: M
    // = 2 gives 16. Each offset must also be a multiple of 4 and lie inside the block.
    uint64_t lowest = 8 + 4 * (uint64_t)models;
    for (uint32_t i = 0; i <= models; i++) {
        uint64_t offset = LeRead32(table + 4 + 4 * i);
        if (offset % 4 != 0 || offset < lowest || offset >= room) {
            return 0;
        }
    }
    // The vertex count is the bytes from the vertex table to the block's end divided by 8.
    // Example: room 1000 and vertex offset 200 give 100 vertices, which bounds the vertex indices
    // the face groups may use.
    uint64_t vertexCount = (room - LeRead32(table + 4)) / kTerrainVertexSize;
    for (uint32_t i = 1; i <= models; i++) {
        uint64_t start = kTerrainModelTable + (uint64_t)LeRead32(table + 4 + 4 * i);
        const FaceGroupRules rules = {k_TerrainFaceStrides, 6, vertexCount, 0, 0};
        // Each model's face groups start at its offset from the model table and are checked
        // against the whole block.
        if (!FaceGroupsValid(block, size, start, &rules)) {
            return 0;
        }
    }
    out->grid = block;
    out->modelCount = models;
    return 1;
}

int TerrainRead(const TerrainView *view, uint32_t cell, uint16_t *out)
{
    if (cell >= kTerrainGridCells) {
        return 0;
    }
    *out = LeRead16(view->grid + 2 * cell);
    return 1;
}

int TerrainWriteModel(uint8_t *block, uint64_t size, uint32_t cell, uint32_t model)
{
    TerrainView view;
    if (!TerrainOpen(block, size, &view) || cell >= kTerrainGridCells ||
        (model != kTerrainEmptyCell && model >= view.modelCount)) {
        return 0;
    }
    uint8_t *at = block + 2 * cell;
    // Only the model bits are replaced, and the entry's other bits are kept.
    LeWrite16(at, (LeRead16(at) & ~(uint32_t)kTerrainEmptyCell) | model);
    return 1;
}

int IsValidTerrainCellAsset(const uint8_t *block, uint64_t size)
{
    TerrainView view;
    return TerrainOpen(block, size, &view);
}

int InstallTerrainCellData(const uint8_t *block, uint64_t size)
{
    TerrainView view;
    if (!TerrainOpen(block, size, &view)) {
        return 0;
    }
    const uint8_t *table = block + kTerrainModelTable;
    for (uint32_t i = 0; i < kTerrainCellModelSlots; i++) {
        // Model i's offset is list entry i + 1, since entry 0 is the vertex table. Slots past the
        // pack's model count are set to null, so no model of an earlier track stays reachable.
        g_NativeTerrainCells[i] = i < view.modelCount ? table + LeRead32(table + 8 + 4 * i) : nullptr;
    }
    // The grid, the visibility table and the vertices point into the block itself, and nothing is
    // copied.
    g_TerrainCellGrid = block;
    g_CellVisibilityTable = block + kTerrainVisibilityOffset;
    g_TerrainCellCount = (int32_t)view.modelCount;
    g_RenderState.terrainCells = g_NativeTerrainCells;
    g_RenderState.terrainVertices = table + LeRead32(table + 4);
    return 1;
}
