// Texture lookups on the GPU: 4- and 8-bit pages through a CLUT, 15-bit
// direct colour, the texture window, wrapping at the edge of video memory,
// and explicit-texel compatibility runs.
#include "tests/gpu/console_reference.h"
#include "tests/gpu/gpu_test_kit.h"

#include <string.h>

namespace {

using namespace zvgpu;

TEST_F(GpuTest, ClutAndDirectLookupsWithTextureWindows)
{
    RefVram ref;
    // Page data at x 640 (page 10) rows 256..: 64 columns of index words for
    // 4-bit and 8-bit, and a 15-bit page at x 768 (page 12).
    LoadBoth(ref, 640, 256, 128, 32, Pattern(128 * 32, 1));
    LoadBoth(ref, 768, 256, 64, 32, Pattern(64 * 32, 2));
    std::vector<uint16_t> clut = Pattern(256, 3);
    for (uint16_t &entry : clut) {
        entry = entry == 0 ? 1 : entry;
    }
    LoadBoth(ref, 256, 480, 256, 1, clut);

    struct Case {
        const char *name;
        uint16_t tpage;
        uint8_t twin[4];
    };
    const Case cases[] = {
        {"4-bit", PageWord(10, 1, 0), {0xFF, 0xFF, 0, 0}},
        {"8-bit", PageWord(10, 1, 1), {0xFF, 0xFF, 0, 0}},
        {"15-bit", PageWord(12, 1, 2), {0xFF, 0xFF, 0, 0}},
        {"4-bit windowed", PageWord(10, 1, 0), {0xEF, 0xF7, 0x10, 0x08}},
        {"15-bit windowed", PageWord(12, 1, 2), {0xE7, 0xF8, 0x08, 0x03}},
    };
    int16_t y = 0;
    for (const Case &c : cases) {
        BatchVertex corner = TexturedVertex(0, y, 3, 1, ClutWord(256, 480), c.tpage, {128, 128, 128});
        memcpy(corner.twin, c.twin, 4);
        PushRect(corner, 40, 20);
        RefRect(ref, corner, 40, 20);
        y = (int16_t)(y + 24);
    }
    // The window maps u = 3 to 0x13 and u = 0x24 to 0x34 with AND 0xEF, OR 0x10.
    BatchVertex probe = TexturedVertex(0, 0, 0, 0, ClutWord(256, 480), PageWord(10, 1, 0));
    memcpy(probe.twin, "\xEF\xFF\x10\x00", 4);
    EXPECT_EQ(RefTexel(ref, probe, 3, 0), RefTexel(ref, TexturedVertex(0, 0, 0, 0, probe.clut, probe.tpage), 0x13, 0));
    EXPECT_TRUE(MatchesReference(ref, 0, 0, 48, 120));
}

TEST_F(GpuTest, ColourModulationScalesTexels)
{
    RefVram ref;
    std::vector<uint16_t> texels(32);
    for (size_t i = 0; i < texels.size(); i++) {
        texels[i] = (uint16_t)(i | ((31 - i) << 5) | (16 << 10));
    }
    LoadBoth(ref, 512, 0, 32, 1, texels);
    const Colour colours[] = {{128, 128, 128}, {255, 255, 255}, {0, 64, 200}, {1, 127, 129}};
    int16_t y = 0;
    for (const Colour &colour : colours) {
        BatchVertex corner = TexturedVertex(0, y, 0, 0, 0, PageWord(8, 0, 2), colour);
        PushRect(corner, 32, 1);
        RefRect(ref, corner, 32, 1);
        y = (int16_t)(y + 2);
    }
    EXPECT_EQ(ref.at(16, 2) & 0x7C00, 31 << 10) << "blue 16 at colour 255 saturates to 31";
    EXPECT_TRUE(MatchesReference(ref, 0, 0, 32, 8));
}

TEST_F(GpuTest, AllFifteenBitColoursDrawUnchangedAtNeutralColour)
{
    // 32768 colours with the mask bit, 256 x 128 at page (0, 0); an opaque
    // primitive writes alpha 1, which reads back as the mask bit.
    std::vector<uint16_t> colours(256 * 128);
    for (size_t i = 0; i < colours.size(); i++) {
        colours[i] = (uint16_t)(0x8000 | i);
    }
    UploadVram(0, 0, 256, 128, colours);
    PushRect(TexturedVertex(512, 256, 0, 0, 0, PageWord(0, 0, 2)), 256, 128);
    EXPECT_TRUE(PixelsEqual(colours, ReadVram(512, 256, 256, 128), 256, 128, 512, 256));

    // Without the mask bit the colour bits come through too; 0x0000 is
    // transparent and leaves the background.
    for (uint16_t &colour : colours) {
        colour &= 0x7FFF;
    }
    UploadVram(0, 0, 256, 128, colours);
    FillVram(512, 256, 256, 128, 0x1234);
    PushRect(TexturedVertex(512, 256, 0, 0, 0, PageWord(0, 0, 2)), 256, 128);
    std::vector<uint16_t> expected = colours;
    for (uint16_t &colour : expected) {
        colour = colour == 0 ? 0x1234 : (uint16_t)(colour | 0x8000);
    }
    EXPECT_TRUE(PixelsEqual(expected, ReadVram(512, 256, 256, 128), 256, 128, 512, 256));
}

TEST_F(GpuTest, FetchesWrapAtTheEdgeOfVideoMemory)
{
    RefVram ref;
    // Page 15 at x 960 reaches past column 1023 for u >= 64; a CLUT at x 1008
    // reaches past it for indices >= 16.
    LoadBoth(ref, 960, 0, 64, 4, Pattern(64 * 4, 4));
    LoadBoth(ref, 0, 0, 64, 4, Pattern(64 * 4, 5));
    LoadBoth(ref, 1008, 300, 16, 1, Pattern(16, 6));
    LoadBoth(ref, 0, 300, 240, 1, Pattern(240, 7));
    BatchVertex direct = TexturedVertex(0, 100, 40, 0, 0, PageWord(15, 0, 2));
    PushRect(direct, 64, 4);
    RefRect(ref, direct, 64, 4);
    BatchVertex indexed = TexturedVertex(0, 110, 0, 0, ClutWord(1008, 300), PageWord(15, 0, 1));
    PushRect(indexed, 64, 4);
    RefRect(ref, indexed, 64, 4);
    EXPECT_TRUE(MatchesReference(ref, 0, 100, 64, 14));
}

TEST_F(GpuTest, CompatibilityRunsDrawTheirExplicitTexels)
{
    RefVram ref;
    std::vector<uint16_t> texels(64);
    for (size_t i = 0; i < texels.size(); i++) {
        texels[i] = (uint16_t)(0x8000 | (i * 0x0421));
    }
    LoadBoth(ref, 512, 5, 64, 1, texels);
    BatchVertex templ = TexturedVertex(0, 0, 0, 0, 0, PageWord(8, 0, 2));
    Draw_SetOffset(7, 3);
    Draw_EnqueueCompatibilityRun(&templ, 20, 10, 5, true, 10, 5, 128, 128, 128);
    Draw_EnqueueCompatibilityRun(&templ, 30, 11, 1, true, 40, 5, 128, 128, 128);
    EXPECT_EQ(g_batch.savedVertices, 16);
    EXPECT_EQ(g_batch.savedIndices, 24);
    for (int32_t j = 0; j < 5; j++) {
        ref.put(20 + j, 10, texels[10 + j]);
    }
    ref.put(30, 11, texels[40]);
    EXPECT_TRUE(MatchesReference(ref, 16, 8, 24, 6));
}

} // namespace
