// A frame being queued with a simple camera for the 3D drawers: no rotation,
// no translation, the projection centre at (160, 120) and a screen distance
// of 256, so a vertex at depth 256 lands at (160 + x, 120 + y). Faces are
// built by hand in little-endian bytes; expected screen positions come from
// the geometry library's RotTransPers.
#pragma once

#include "data/le_read.h"
#include "game/draw/draw_3d.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/game/recording_capture.h"
#include "tools/asset_builder/asset_builder.h"

#include <stdint.h>
#include <vector>

namespace zvtest {

class Draw3dTest : public FrameContextTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The projected word of a vertex, as the drawers must compute it.
    static uint32_t Project(const GteShortVector &v);
    // A frame number no other test reports in.
    static void NextFrame(void);
    // Moves the camera so vertices at depth 0 sit at depth z.
    static void SetDepth(int32_t z);

private:
    int32_t m_savedModelCount = 0;
    int32_t m_savedCourseCount = 0;
    int32_t m_savedAnimTimer = 0;
};

// Little-endian writers for hand-built records.
inline void Put16(std::vector<uint8_t> &out, uint32_t value)
{
    AssetAppend16(out, value);
}
inline void Put32(std::vector<uint8_t> &out, uint32_t value)
{
    AssetAppend32(out, value);
}
inline void PutVertex(std::vector<uint8_t> &out, int32_t x, int32_t y, int32_t z)
{
    Put16(out, (uint16_t)x);
    Put16(out, (uint16_t)y);
    Put16(out, (uint16_t)z);
    Put16(out, 0);
}
// A square of half-size s facing the camera at depth z, corners top left,
// top right, bottom left, bottom right; turned round (corners 1, 0, 3, 2)
// when reversed.
void PutSquare(std::vector<uint8_t> &out, int32_t cx, int32_t cy, int32_t s, int32_t z, bool reversed = false);
// Facing cases both drawers share: a square the right way round is drawn
// without the mirror flag, one turned round only with it.
struct FacingRow {
    int32_t mirror;
    bool reversed, drawn;
};
inline constexpr FacingRow kFacingRows[] = {{0, false, true}, {0, true, false}, {1, false, false}, {1, true, true}};

GteShortVector ReadVertex(const std::vector<uint8_t> &table, uint32_t index);

} // namespace zvtest
