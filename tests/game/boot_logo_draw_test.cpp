// The boot logo's and the closing still's packets as the GPU library walks
// them: queued through the room check into entry 0 of ordering table 0, the
// draw-mode packet queued last and so drawn first.
#include "game/race/class_progress.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_state.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/support/ordering_table_walk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zvtest::OtWalk;
using Words = std::vector<uint32_t>;

class BootLogoDrawTest : public zvtest::FrameContextTest {
protected:
    void TearDown() override
    {
        g_SceneTimer = 0;
        FrameContextTest::TearDown();
    }

    static std::vector<Words> Drawn(int32_t table)
    {
        const PacketTag *ot = table == 0 ? g_DrawBuffer->ot0 : g_DrawBuffer->ot1;
        const OtWalk walk = zvtest::WalkOrderingTable(ot, kOrderingTableEntries);
        EXPECT_TRUE(walk.complete);
        std::vector<Words> packets;
        for (const zvtest::OtPacket &packet : walk.packets) {
            EXPECT_EQ(packet.entry, 0);
            packets.push_back(packet.words);
        }
        return packets;
    }
};

// A sprite's GP0 words by the console's rules: code 0x64 (opaque, texture
// modulated) with the colour, then y:x, CLUT:v:u and h:w.
Words Sprite(uint32_t level, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t u, uint32_t v, uint32_t clut)
{
    return {0x64000000u | level << 16 | level << 8 | level, y << 16 | x, clut << 16 | v << 8 | u, h << 16 | w};
}

// Mode word 0xE1 with dithering (bit 9) and the page, no drawing to the
// display area; a texture window of 256 x 256 masks nothing: 0xE2000000.
Words DrawMode(uint32_t page)
{
    return {0xE1000200u | page, 0xE2000000u};
}

TEST_F(BootLogoDrawTest, LogoSpritesAtTheClampedLevelUnderPage5)
{
    struct Case {
        int32_t timer;
        uint32_t level;
    };
    const Case cases[] = {{-7, 0}, {0, 0}, {8, 8}, {255, 255}, {256, 255}, {300, 255}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.timer);
        UseContext(0);
        g_SceneTimer = c.timer;
        DrawBootLogo();
        const std::vector<Words> expected = {
            DrawMode(5),
            Sprite(c.level, 100, 196, 120, 32, 0, 0, 0x3FD7),
            Sprite(c.level, 220, 196, 8, 16, 0, 32, 0x3FD7),
            Sprite(c.level, 100, 236, 124, 24, 128, 0, 0x3F97),
        };
        EXPECT_EQ(Drawn(0), expected);
        EXPECT_TRUE(Drawn(1).empty());
        EXPECT_EQ(g_RenderState.primWrite, g_DrawBuffer->primitives + 4 * 32);
    }
}

TEST_F(BootLogoDrawTest, NothingWithoutAFrameContextOrWritePointer)
{
    uint8_t *const start = g_RenderState.primWrite;
    g_DrawBuffer = nullptr;
    DrawBootLogo();
    DrawEndingStill();
    EXPECT_EQ(g_RenderState.primWrite, start);
    g_DrawBuffer = &g_FrameContexts[1];
    g_RenderState.primWrite = nullptr;
    DrawBootLogo();
    DrawEndingStill();
    EXPECT_EQ(g_RenderState.primWrite, nullptr);
    g_RenderState.primWrite = start;
    EXPECT_TRUE(Drawn(0).empty());
}

// The room check: with room for two packets only the first two go in, and
// the write pointer stops at the end.
TEST_F(BootLogoDrawTest, FullBufferTakesWhatFits)
{
    uint8_t *const end = End();
    g_RenderState.primWrite = end - 2 * 32;
    g_SceneTimer = 40;
    testing::internal::CaptureStderr();
    DrawBootLogo();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::vector<Words> expected = {
        Sprite(40, 220, 196, 8, 16, 0, 32, 0x3FD7),
        Sprite(40, 100, 236, 124, 24, 128, 0, 0x3F97),
    };
    EXPECT_EQ(Drawn(0), expected);
    EXPECT_EQ(g_RenderState.primWrite, end);
    EXPECT_NE(err.find("primitive buffer exhausted"), std::string::npos);
}

// The closing still: each half drawn after the packet that selects its
// page, unmodulated (level 128), CLUT 16347 from texture (0, 0).
TEST_F(BootLogoDrawTest, EndingStillHalvesUnderTheirPages)
{
    DrawEndingStill();
    const std::vector<Words> expected = {
        DrawMode(7),
        Sprite(128, 256, 0, 64, 240, 0, 0, 16347),
        DrawMode(6),
        Sprite(128, 0, 0, 256, 240, 0, 0, 16347),
    };
    EXPECT_EQ(Drawn(0), expected);
}

} // namespace
