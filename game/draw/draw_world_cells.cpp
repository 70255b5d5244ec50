// The visible-cell scan and the terrain drawers built on it.
#include "game/draw/draw_world.h"

#include "data/le_read.h"
#include "game/camera/game_camera.h"
#include "game/data/game_data.h"
#include "game/draw/draw_terrain.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"
#include "game/track/track_world.h"
#include "game/track/visible_cells.h"

// Cells are 2048 = 1 << 11 units a side, so a shift gives the cell index; a grid word keeps its
// model in bits 0..9 (0x3FF for none), its group in bits 10..14 and the hidden flag in bit 15.
enum {
    kCellShift = 11,
    kCellHalf = kCellSize / 2,
    kHiddenCellBit = 0x8000,
    kGroupShift = 10,
    kCellModelMask = 0x3FF,
    kSectorQuarter = 8,
    kSectorHalf = 16,
    kNoCellModel = -1,
};

// The grid word at row z, column x.
static uint32_t GridWord(int32_t z, int32_t x)
{
    // Words are 16-bit little-endian, row-major, kTerrainGridSide to a row.
    return LeRead16(g_TerrainCellGrid + 2 * (uint32_t)(z * kTerrainGridSide + x));
}

void GetVisibleCellScanOffset(int32_t sector, int32_t entry, int32_t mirror, int32_t *dx, int32_t *dz)
{
    *dx = 0;
    *dz = 0;
    if (entry < 0 || entry >= kCellScanEntries) {
        return;
    }
    // Wraps the sector into 0..31, so sector 33 scans as 1.
    const int32_t s = sector & (kCellScanSectorCount - 1);
    // The table covers the first quarter turn and its end; the other
    // sectors are its reflections.
    int32_t table = s, sx = 1, sz = 1;
    // Sector 12 reads table row 4 with z negated, sector 20 row 4 with both negated, and sector 28
    // row 4 with x negated, or z instead when mirrored; sectors 8 and 24 read row 8, so the table
    // holds rows 0..8.
    if (s >= kSectorQuarter && s < kSectorHalf) {
        table = kSectorHalf - s, sz = -1;
    } else if (s >= kSectorHalf && s < kSectorHalf + kSectorQuarter) {
        table = s - kSectorHalf, sx = -1, sz = -1;
    } else if (s >= kSectorHalf + kSectorQuarter) {
        table = kCellScanSectorCount - s;
        if (mirror != 0) {
            sz = -1;
        } else {
            sx = -1;
        }
    }
    *dx = sx * g_CellScanOffsets[table][entry][0];
    *dz = sz * g_CellScanOffsets[table][entry][1];
}

void BuildVisibleCells(const GameCamera *camera, int32_t nearDepth, int32_t farDepth)
{
    uint32_t *mask = g_VisibleCellMask;
    TerrainCellDraw *list = g_VisibleCellList;
    if (mask == nullptr || list == nullptr) {
        return;
    }
    // Mask and list are cleared before any early return, so a missing grid or a hidden camera cell
    // leaves nothing marked or listed.
    for (int32_t z = 0; z < kTerrainGridSize; z++) {
        mask[z] = 0;
    }
    for (int32_t i = 0; i < kVisibleCellSlots; i++) {
        list[i].model = (uint32_t)kNoCellModel;
    }
    if (g_TerrainCellGrid == nullptr || g_CellVisibilityTable == nullptr) {
        return;
    }
    // Only the low 16 bits of the position count, which keeps the camera cell in 0..31 (65535 >>
    // 11 = 31).
    const uint32_t cameraX = (uint16_t)camera->x, cameraZ = (uint16_t)camera->z;
    const int32_t cx = (int32_t)(cameraX >> kCellShift), cz = (int32_t)(cameraZ >> kCellShift);
    const uint32_t own = GridWord(cz, cx);
    if ((own & kHiddenCellBit) != 0) {
        return;
    }
    // A cell counts only when its visibility word has the bit chosen by the camera cell's group; a
    // camera word of 0x0C05 has group 3 and tests bit 0x8.
    const uint32_t groupBit = 1u << ((own >> kGroupShift) & 31);
    // Yaw 1000 gives sector 7; yaw -200 divides to -1 and wraps to 31.
    const int32_t sector = (camera->yaw / 128) & (kCellScanSectorCount - 1);
    // The camera height term, taken to 32 bits as the game computes it.
    const int32_t viewY = (int32_t)(uint32_t)((uint64_t)(-(int64_t)camera->y) * 4);
    // Slot i belongs to scan entry i, and keeps the no-model value when its cell is off the grid,
    // outside the group, empty or out of the depth range.
    for (int32_t i = 0; i < kVisibleCellSlots; i++) {
        int32_t dx = 0, dz = 0;
        GetVisibleCellScanOffset(sector, i, g_RenderState.mirrorFlag, &dx, &dz);
        const int32_t x = cx + dx, z = cz + dz;
        if (x < 0 || x >= kTerrainGridSize || z < 0 || z >= kTerrainGridSize) {
            continue;
        }
        const uint32_t visibility = LeRead32(g_CellVisibilityTable + 4 * (uint32_t)(z * kTerrainGridSize + x));
        if ((visibility & groupBit) == 0) {
            continue;
        }
        // The cell is marked before the model and depth tests, so objects in an empty or
        // out-of-range cell are still drawn.
        mask[z] |= 1u << x;
        const uint32_t model = GridWord(kTerrainGridSize - 1 - z, x) & kCellModelMask;
        if (model == kCellModelMask) {
            continue;
        }
        // Cell centre less camera, scaled by 4 like viewY: column 3 with camera x 5000 gives (6144
        // + 1024 - 5000) * 4 = 4672.
        const GteVector offset = {
            (x * kCellSize + kCellHalf - (int32_t)cameraX) * 4,
            viewY,
            (z * kCellSize - (int32_t)cameraZ + kCellHalf) * 4,
            0,
        };
        GteVector view;
        ApplyMatrixLV(&g_RenderState.cameraMatrix, &offset, &view);
        if (view.z >= nearDepth && view.z <= farDepth) {
            list[i] = {view.x, view.y, view.z, model};
        }
    }
}

int32_t TrackCellVisible(int32_t x, int32_t z)
{
    // Half a cell is added before dividing, so x = 3000 falls in column 1, x = -1000 in column 0
    // and any x below -1024 outside; 64 bits keep the addition from overflowing.
    const int64_t columnSpan = (int64_t)x + kCellHalf, rowSpan = (int64_t)z + kCellHalf;
    if (g_VisibleCellMask == nullptr || columnSpan < 0 || rowSpan < 0 ||
        columnSpan >= (int64_t)kTerrainGridSize * kCellSize || rowSpan >= (int64_t)kTerrainGridSize * kCellSize) {
        return 0;
    }
    const int32_t column = (int32_t)(columnSpan / kCellSize), row = (int32_t)(rowSpan / kCellSize);
    return (int32_t)((g_VisibleCellMask[row] >> column) & 1u);
}

void DrawTerrainCellsInRange(const GameCamera *camera, int32_t nearDepth, int32_t farDepth)
{
    BuildVisibleCells(camera, nearDepth, farDepth);
    // Cars or objects drawn before leave their own matrices loaded; the
    // cells are placed with the camera's (the mirror pass's look-behind).
    SetRotMatrix(&g_RenderState.cameraMatrix);
    SubmitTerrainCells(g_VisibleCellList, kVisibleCellSlots);
}

void DrawTerrainCells(const GameCamera *camera)
{
    DrawTerrainCellsInRange(camera, kCellRangeNear, kCellRangeFar);
}

void DrawTerrainCellsWide(const GameCamera *camera)
{
    // Differs from DrawTerrainCells only in the near limit, which lets cells further behind the
    // camera be listed.
    DrawTerrainCellsInRange(camera, kCellRangeWideNear, kCellRangeFar);
}
