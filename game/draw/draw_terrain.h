// Terrain drawing: the visible-cell list's cells, each cell model's faces
// projected, rescued at the near plane, cut into grids and queued into the
// current ordering table.
#pragma once

#include "game/track/visible_cells.h"

#include <stdint.h>

// Draws count cells of the list (callers pass 64); entries whose model is
// 0xFFFFFFFF are skipped. Nothing without both terrain tables or a list.
void SubmitTerrainCells(const TerrainCellDraw *cells, int32_t count);
