// Terrain drawing through the real pieces: a terrain block from the asset
// builder installed by the track pack's installer, SubmitTerrainCells, the
// ordering-table walker and the recording capture. The camera is the 3D
// fixture's (no rotation, screen distance 256, centre (160, 120)) with the
// world's model depth shift 5, so a face parallel to the screen at view
// depth Z has mean depth Z / 4 and depth index Z / 128.
#pragma once

#include "game/draw/draw_terrain.h"
#include "tests/game/draw_3d_fixture.h"
#include "tools/asset_builder/terrain_builder.h"

#include <stdint.h>
#include <vector>

namespace zvtest {

class DrawTerrainTest : public Draw3dTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs a block of these models over these vertices.
    void Install(const std::vector<AssetTerrainModel> &models, const std::vector<AssetVertex> &vertices);
    // One model of one face of the type.
    void InstallFace(uint16_t type, const AssetTerrainFace &face, const std::vector<AssetVertex> &vertices);
    static TerrainCellDraw Cell(int32_t x, int32_t y, int32_t z, uint32_t model = 0)
    {
        return {x, y, z, model};
    }
    // Draws the cells into a fresh frame; the packets of table 0.
    static std::vector<OtPacket> Draw(const std::vector<TerrainCellDraw> &cells);
    // Where the geometry unit puts the vertices with the cell's translation.
    static std::vector<uint32_t> Corners(const TerrainCellDraw &cell, const std::vector<AssetVertex> &vertices);
    // The textured quad's GP0 words.
    static std::vector<uint32_t> QuadWords(const uint8_t colour[3], const std::vector<uint32_t> &xy,
                                           const uint8_t uv[8], uint16_t clut, uint16_t page);
    // The faces the capture got, all scopes together.
    static std::vector<RecordedFace> CapturedFaces(void);

    AssetBytes m_block;

private:
    int32_t m_savedCellCount = 0;
};

// A square of half-size s parallel to the screen at model depth 0, centred
// at (cx, cy); turned round when reversed.
std::vector<AssetVertex> TerrainSquare(int32_t cx, int32_t cy, int32_t s, bool reversed = false);
// A ground quad at y = 20 from (x0, z near) to (x1, z far): corners 0 and 1
// far, 2 and 3 near.
std::vector<AssetVertex> GroundQuad(int32_t x0, int32_t x1, int32_t zNear, int32_t zFar);

} // namespace zvtest
