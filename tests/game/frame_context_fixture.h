// A frame being queued, as the main loop leaves it before the scene runs:
// the emulated GPU in the library's call table, context 1 (the last of the
// two, so under AddressSanitizer its buffer ends where its global ends) with
// both ordering tables cleared and the write pointer at the buffer's start.
// The render state and frame counter are restored afterwards.
#pragma once

#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/support/ordering_table_walk.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <vector>

namespace zvtest {

class FrameContextTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void UseContext(int32_t parity);
    static uint8_t *Start(void) { return g_DrawBuffer->primitives; }
    static uint8_t *End(void) { return g_DrawBuffer->primitives + kPrimitiveBufferBytes; }
    // The packets of this frame's ordering table 0 or 1 in drawing order;
    // fails the test when the walk does not reach the table's end.
    static std::vector<OtPacket> Packets(int32_t table = 0);

private:
    RenderState m_savedState;
    int32_t m_savedFrame = 0;
};

// GP0 words as the packet layouts put them.
constexpr uint32_t Colour(uint32_t code, uint32_t r, uint32_t g, uint32_t b)
{
    return code << 24 | b << 16 | g << 8 | r;
}
constexpr uint32_t Xy(int32_t x, int32_t y)
{
    return (uint32_t)(uint16_t)y << 16 | (uint16_t)x;
}
constexpr uint32_t UvClut(uint32_t u, uint32_t v, uint32_t clut)
{
    return clut << 16 | v << 8 | u;
}
// The draw-mode primitive every toolkit routine queues: dithering on, no
// drawing on the displayed area, the texture window (0, 0, 256, 256).
inline std::vector<uint32_t> DrawModeWords(uint32_t pageWord)
{
    return {0xE1000000u | 1u << 9 | (pageWord & 0x9FF), 0xE2000000u};
}

} // namespace zvtest
