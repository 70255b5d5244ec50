// The save file's icon block is read from video memory, and a loaded save's
// team logo is written back to it: both through the GPU library on the
// backend, checked against pixels placed and read at the console's
// rectangles.
#include "data/le_read.h"
#include "game/menu/team_logo.h"
#include "game/save/save_data.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/gpu/gpu_test_kit.h"

#include <string.h>

#include <vector>

namespace {

using namespace zvgpu;

int QuietPrintf(const char *, ...)
{
    return 0;
}

TEST_F(GpuTest, SaveIconComesFromVideoMemoryAndALoadedLogoGoesBack)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    const std::vector<uint16_t> palette = Pattern(16, 7);
    const std::vector<uint16_t> icon = Pattern(4 * 16, 8);
    RECT paletteRect = {96, 507, 16, 1};
    RECT iconRect = {960, 496, 4, 16};
    LoadImage(&paletteRect, palette.data());
    LoadImage(&iconRect, icon.data());
    DrawSync(0);

    uint8_t block[kSaveIconBlockSize] = {};
    BuildSaveIconBlock(block, g_SaveTitleSjis[1]);
    EXPECT_EQ(LeRead32(block), 0x01114353u);
    EXPECT_EQ(memcmp(block + 4, g_SaveTitleSjis[1], 56), 0);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(LeRead16(block + 96 + 2 * i), palette[(size_t)i]) << "palette colour " << i;
    }
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(LeRead16(block + 128 + 2 * i), icon[(size_t)i]) << "icon halfword " << i;
    }
    for (int i = 256; i < kSaveIconBlockSize; i++) {
        EXPECT_EQ(block[i], 0) << i;
    }

    // A state block carrying a logo: the load puts canvas and palette at
    // their rectangles.
    const std::vector<uint16_t> logo = Pattern(16 * 64, 9);
    const std::vector<uint16_t> clut = Pattern(16, 10);
    memcpy(g_TeamLogoCanvas, logo.data(), sizeof(g_TeamLogoCanvas));
    memcpy(g_TeamLogoClut, clut.data(), sizeof(g_TeamLogoClut));
    uint8_t state[kSaveStateBlockSize];
    StoreSaveStateBlock(state);
    memset(g_TeamLogoCanvas, 0, sizeof(g_TeamLogoCanvas));
    memset(g_TeamLogoClut, 0, sizeof(g_TeamLogoClut));
    ASSERT_EQ(LoadSaveStateBlock(state), 1);
    DrawSync(0);
    EXPECT_TRUE(PixelsEqual(logo, ReadVram(656, 48, 16, 64), 16, 64, 656, 48));
    EXPECT_TRUE(PixelsEqual(clut, ReadVram(16, 480, 16, 1), 16, 1, 16, 480));
}

} // namespace
