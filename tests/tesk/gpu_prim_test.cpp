// The rasteriser's CPU side: what Draw_PushPrim writes into the draw batch
// for every family of console primitive. No GPU device exists in this
// program, so a flush drops the batch (and says so in the log), which is how
// these tests see where flushes fall. Expected records are worked by hand
// from the console's word layouts.
#include "tests/support/sdk_log_capture.h"
#include "tests/tesk/gpu_no_device.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

class GpuPrim : public zvtest::GpuNoDeviceTest {
protected:
    void SetUp() override
    {
        GpuNoDeviceTest::SetUp();
        // Leftovers in every byte, so a field the rasteriser leaves unwritten
        // shows.
        memset(g_batch.vertices, 0xAB, sizeof(g_batch.vertices));
        memset(g_batch.indices, 0xAB, sizeof(g_batch.indices));
    }

    // The words as queue slots, exactly as many as given.
    int Push(std::initializer_list<uint32_t> words)
    {
        m_slots.assign(words.begin(), words.end());
        return Draw_PushPrim(m_slots.data(), (int)m_slots.size());
    }

    // Pretends the batch holds this many vertices and indices already.
    static void Prefill(int32_t vertices, int32_t indices, int32_t savedVertices = 0, int32_t savedIndices = 0)
    {
        Draw_ResetBuffer();
        g_batch.nVertices = (uint16_t)vertices;
        g_batch.nIndices = indices;
        g_batch.vertexCur = g_batch.vertices + vertices;
        g_batch.indexCur = g_batch.indices + indices;
        g_batch.savedVertices = savedVertices;
        g_batch.savedIndices = savedIndices;
    }

    std::vector<uint64_t> m_slots;
};

struct Expected {
    int16_t x, y;
    uint16_t u, v, clut, tpage;
    uint8_t r, g, b, marker;
    uint8_t twin[4];
};

::testing::AssertionResult SameVertex(const BatchVertex &got, const Expected &want)
{
    char text[256];
    snprintf(text, sizeof(text),
             "x %d y %d u %u v %u clut %04X tpage %04X rgb %02X%02X%02X marker %02X twin %02X%02X%02X%02X", got.x,
             got.y, got.u, got.v, got.clut, got.tpage, got.r, got.g, got.b, got.marker, got.twin[0], got.twin[1],
             got.twin[2], got.twin[3]);
    std::string actual = text;
    snprintf(text, sizeof(text),
             "x %d y %d u %u v %u clut %04X tpage %04X rgb %02X%02X%02X marker %02X twin %02X%02X%02X%02X", want.x,
             want.y, want.u, want.v, want.clut, want.tpage, want.r, want.g, want.b, want.marker, want.twin[0],
             want.twin[1], want.twin[2], want.twin[3]);
    if (actual == text) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\n  got      " << actual << "\n  expected " << text;
}

void ExpectIndices(std::initializer_list<uint16_t> expected)
{
    ASSERT_EQ(g_batch.nIndices, (int32_t)expected.size());
    int i = 0;
    for (uint16_t index : expected) {
        EXPECT_EQ(g_batch.indices[i], index) << "index " << i;
        i++;
    }
}

TEST_F(GpuPrim, EachCommandConsumesItsSlotsAndQueuesItsVertices)
{
    // Opaque textured rectangles are drawn by their correction runs alone,
    // one quad per row (texels from u 1 step by one a pixel); every polygon
    // here has all its corners at (1, 1) and draws nothing.
    struct Case {
        uint32_t code;
        int slots;
        int vertices, indices;
    };
    const Case cases[] = {
        // Polygons: 1 + n x (1 + textured + Gouraud) - Gouraud.
        {0x20, 4, 3, 3}, {0x24, 7, 3, 3}, {0x30, 6, 3, 3}, {0x34, 9, 3, 3},
        {0x28, 5, 4, 6}, {0x2C, 9, 4, 6}, {0x38, 8, 4, 6}, {0x3C, 12, 4, 6},
        {0x3F, 12, 4, 6},
        // Lines: one quad per segment; polylines and bit 0x04 add a
        // terminator slot.
        {0x40, 3, 4, 6}, {0x50, 4, 4, 6}, {0x44, 4, 4, 6}, {0x54, 5, 4, 6},
        {0x48, 5, 8, 12}, {0x58, 7, 8, 12}, {0x4C, 6, 12, 18}, {0x5C, 9, 12, 18},
        {0x4B, 5, 8, 12},
        // Rectangles: 2 + textured + 1 for a variable size.
        {0x60, 3, 4, 6}, {0x64, 4, 4, 6}, {0x68, 2, 4, 6}, {0x74, 3, 8 * 4, 8 * 6},
        {0x70, 2, 4, 6}, {0x78, 2, 4, 6}, {0x7C, 3, 16 * 4, 16 * 6}, {0x6D, 3, 4, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << std::hex << c.code);
        Draw_ResetBuffer();
        // A stream with spare slots after the primitive; they stay unread.
        std::vector<uint64_t> slots((size_t)c.slots + 3, 0x00010001u);
        slots[0] = c.code << 24;
        EXPECT_EQ(Draw_PushPrim(slots.data(), (int)slots.size()), c.slots);
        EXPECT_EQ(g_batch.nVertices, c.vertices);
        EXPECT_EQ(g_batch.nIndices, c.indices);
        // Exactly the primitive's slots are enough.
        Draw_ResetBuffer();
        EXPECT_EQ(Draw_PushPrim(slots.data(), c.slots), c.slots);
        EXPECT_EQ(g_batch.nVertices, c.vertices);
        // One slot fewer: the fragment is not drawn and the stream ends.
        Draw_ResetBuffer();
        EXPECT_EQ(Draw_PushPrim(slots.data(), c.slots - 1), c.slots - 1);
        EXPECT_EQ(g_batch.nVertices, 0);
    }
}

TEST_F(GpuPrim, CodesOutsideTheFamiliesTakeOneSlotWithAWarning)
{
    zvtest::SdkLogCapture log;
    for (uint32_t code : {0x00u, 0x1Fu, 0x80u, 0xE1u}) {
        const uint64_t slots[4] = {code << 24, 0, 0, 0};
        EXPECT_EQ(Draw_PushPrim(slots, 4), 1) << code;
    }
    EXPECT_EQ(log.count("code 00 not supported"), 1);
    EXPECT_EQ(log.count("code 1F not supported"), 1);
    EXPECT_EQ(log.count("code 80 not supported"), 1);
    EXPECT_EQ(log.count("code E1 not supported"), 1);
    EXPECT_EQ(g_batch.nVertices, 0);
    EXPECT_EQ(Draw_PushPrim(nullptr, 4), 0);
    const uint64_t empty[1] = {0x20000000u};
    EXPECT_EQ(Draw_PushPrim(empty, 0), 0);
}

// The drawing area lies away from the primitives of the next two tests, so
// no correction runs follow them in the batch. Set directly: an end word
// would start the platform where a display exists.
void AreaAwayFromThePrimitives(void)
{
    g_drawState.drawAreaStart = {600, 400};
    g_drawState.drawAreaEnd = {601, 401};
}

TEST_F(GpuPrim, GouraudTexturedQuadCarriesItsPageClutColoursAndWindow)
{
    AreaAwayFromThePrimitives();
    Draw_SetTexpageMode(1u << 9 | 0x25);  // dither on, current page 0x25
    Draw_SetTextureWindow(2, 0, 2, 0);    // EF FF 10 00
    // Page word 0x0B95: bit 11 (GetTPage's extra bit) and bit 9 (the
    // auxiliary texture) set; the vertices keep bits 0-9, the current page
    // bits 0-8.
    EXPECT_EQ(Push({0x3C102030, 0x0005000A, 0x7C810403, 0x00405060, 0x001407FF, 0x0B950605, 0x00708090,
                    0x040003FF, 0xFFFF0807, 0x00A0B0C0, 0x0007F805, 0x12340A09}),
              12);
    ASSERT_EQ(g_batch.nVertices, 4);
    const uint16_t tpage = 0x0395 | kTexWordDither;
    const Expected want[4] = {
        {10, 5, 3, 4, 0x7C81, tpage, 0x30, 0x20, 0x10, 0xFF, {0xEF, 0xFF, 0x10, 0x00}},
        {-1, 20, 5, 6, 0x7C81, tpage, 0x60, 0x50, 0x40, 0xFF, {0xEF, 0xFF, 0x10, 0x00}},
        {1023, -1024, 7, 8, 0x7C81, tpage, 0x90, 0x80, 0x70, 0xFF, {0xEF, 0xFF, 0x10, 0x00}},
        {5, 7, 9, 10, 0x7C81, tpage, 0xC0, 0xB0, 0xA0, 0xFF, {0xEF, 0xFF, 0x10, 0x00}},
    };
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(SameVertex(g_batch.vertices[i], want[i])) << "vertex " << i;
    }
    ExpectIndices({0, 1, 2, 1, 3, 2});
    EXPECT_EQ(g_drawState.curTpage, 0x0195);
    EXPECT_EQ(g_batch.hasTexture, 1);

    // A flat semi-transparent triangle after it takes the polygon's page
    // (its semi-transparency mode) without the auxiliary bit, vertex 0's
    // colour everywhere, u = v = 0 and no CLUT; flat untextured: no dither.
    EXPECT_EQ(Push({0x22010203, 0x00000000, 0x00000004, 0x00040000}), 4);
    const Expected flat = {0, 0, 0, 0, 0xFFFF, 0x8195, 0x03, 0x02, 0x01, 0x80, {0xEF, 0xFF, 0x10, 0x00}};
    for (int i = 4; i < 7; i++) {
        Expected at = flat;
        at.x = i == 5 ? 4 : 0;
        at.y = i == 6 ? 4 : 0;
        EXPECT_TRUE(SameVertex(g_batch.vertices[i], at)) << "vertex " << i;
    }
    ExpectIndices({0, 1, 2, 1, 3, 2, 4, 5, 6});

    // A sprite samples the current page: never the auxiliary texture, never
    // dithered.
    EXPECT_EQ(Push({0x6480FF40, 0x00100020, 0x01400A0B, 0x00010002}), 4);
    EXPECT_EQ(g_batch.vertices[7].tpage, 0x0195);
}

TEST_F(GpuPrim, RawTexturedTrianglesDrawTexelsUnmodulated)
{
    Draw_SetTexpageMode(1u << 9);
    // Colour words of any value: 0x25 has only the command's; 0x35 skips
    // its Gouraud colour words too.
    EXPECT_EQ(Push({0x25FF00FF, 0x00000000, 0x40000000, 0x00000010, 0x00880000, 0x00100000, 0x00001010}), 7);
    EXPECT_EQ(Push({0x3512EF34, 0x00000000, 0x40000000, 0x00FFFFFF, 0x00000010, 0x00880000, 0x00ABCDEF,
                    0x00100000, 0x00001010}),
              9);
    for (int i = 0; i < 6; i++) {
        const BatchVertex &v = g_batch.vertices[i];
        EXPECT_EQ(v.r, 128) << i;
        EXPECT_EQ(v.g, 128) << i;
        EXPECT_EQ(v.b, 128) << i;
        EXPECT_EQ(v.clut, 0x4000) << i;
        EXPECT_EQ(v.tpage & kTexWordPolygonMask, 0x0088) << i;
    }
    EXPECT_EQ(g_batch.vertices[1].u, 0);
    EXPECT_EQ(g_batch.vertices[2].u, 0x10);
    EXPECT_EQ(g_batch.vertices[2].v, 0x10);
}

TEST_F(GpuPrim, LinesBecomeOneQuadPerSegment)
{
    Draw_SetTexpageMode(0x40); // mode 2 page, dither off
    // Gouraud semi-transparent polyline of three vertices, then its
    // terminator slot (consumed whatever it holds).
    EXPECT_EQ(Push({0x5A010203, 0x00000000, 0x00040506, 0x0003000A, 0x00070809, 0xFFF9000A, 0x12345678}), 7);
    const uint8_t kWindow[4] = {0xFF, 0xFF, 0x00, 0x00};
    auto at = [&](int16_t x, int16_t y, uint8_t r, uint8_t g, uint8_t b) {
        return Expected{x, y, 0, 0, 0xFFFF, 0x8040, r, g, b, 0x80,
                        {kWindow[0], kWindow[1], kWindow[2], kWindow[3]}};
    };
    // (0, 0) to (10, 3): x-major, step +1; (10, 3) to (10, -7): y-major,
    // step -1.
    const Expected want[8] = {
        at(0, 0, 3, 2, 1),   at(11, 3, 6, 5, 4),  at(11, 4, 6, 5, 4),  at(0, 1, 3, 2, 1),
        at(10, 3, 6, 5, 4),  at(10, -8, 9, 8, 7), at(11, -8, 9, 8, 7), at(11, 3, 6, 5, 4),
    };
    ASSERT_EQ(g_batch.nVertices, 8);
    for (int i = 0; i < 8; i++) {
        EXPECT_TRUE(SameVertex(g_batch.vertices[i], want[i])) << "vertex " << i;
    }
    ExpectIndices({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    EXPECT_EQ(g_batch.hasTexture, 0);

    struct Case {
        uint32_t from, to;
        int16_t corners[4][2];
    };
    const Case cases[] = {
        {0x00000000, 0x0003000A, {{0, 0}, {11, 3}, {11, 4}, {0, 1}}},
        {0x00000000, 0x07F60003, {{0, 0}, {3, -11}, {4, -11}, {1, 0}}},
        {0x00050005, 0x00050005, {{5, 5}, {6, 5}, {6, 6}, {5, 6}}},      // one pixel
        {0x0000000A, 0x00000000, {{10, 0}, {-1, 0}, {-1, 1}, {10, 1}}},  // x-major, leftwards
        {0x00040004, 0x00000000, {{4, 4}, {-1, 0}, {-1, 1}, {4, 5}}},    // |dx| = |dy|: x-major
    };
    for (const Case &c : cases) {
        Draw_ResetBuffer();
        EXPECT_EQ(Push({0x40FFFFFF, c.from, c.to}), 3);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(g_batch.vertices[i].x, c.corners[i][0]) << std::hex << c.to << " vertex " << i;
            EXPECT_EQ(g_batch.vertices[i].y, c.corners[i][1]) << std::hex << c.to << " vertex " << i;
        }
    }
    // Code bit 0x04 marks the batch textured, lines too.
    Draw_ResetBuffer();
    EXPECT_EQ(Push({0x4C000000, 0, 0x00010001, 0x00020002, 0x00030003, 0x55555555}), 6);
    EXPECT_EQ(g_batch.hasTexture, 1);
    EXPECT_EQ(g_batch.vertices[11].tpage, 0x8040) << "lines are never textured";
}

TEST_F(GpuPrim, RectanglesSpanTheirSizeInSixteenBitArithmetic)
{
    AreaAwayFromThePrimitives();
    Draw_SetTexpageMode(1u << 9 | 0x08); // dither on: rectangles ignore it
    // A raw textured sprite 100 x 2 at (100, 50), texels from (200, 10):
    // u runs to 300 (the shader clamps at 255).
    EXPECT_EQ(Push({0x65FFFFFF, 0x00320064, 0x01400AC8, 0x00020064}), 4);
    const uint8_t none[4] = {0xFF, 0xFF, 0x00, 0x00};
    auto textured = [&](int16_t x, int16_t y, uint16_t u, uint16_t v) {
        return Expected{x, y, u, v, 0x0140, 0x0008, 128, 128, 128, 0xFF, {none[0], none[1], none[2], none[3]}};
    };
    const Expected sprite[4] = {textured(100, 50, 200, 10), textured(200, 50, 300, 10), textured(100, 52, 200, 12),
                                textured(200, 52, 300, 12)};
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(SameVertex(g_batch.vertices[i], sprite[i])) << "vertex " << i;
    }
    ExpectIndices({0, 1, 2, 1, 3, 2});
    EXPECT_EQ(g_batch.hasTexture, 1);

    // An untextured tile 16 x 0 at (-5, 3): a quad of zero height.
    EXPECT_EQ(Push({0x62112233, 0x000307FB, 0x00000010}), 3);
    const int16_t tile[4][2] = {{-5, 3}, {11, 3}, {-5, 3}, {11, 3}};
    for (int i = 0; i < 4; i++) {
        const Expected want = {tile[i][0], tile[i][1], 0, 0, 0xFFFF, 0x8008, 0x33, 0x22, 0x11, 0x80,
                               {none[0], none[1], none[2], none[3]}};
        EXPECT_TRUE(SameVertex(g_batch.vertices[4 + i], want)) << "vertex " << i;
    }

    // Sizes from the code bits ignore whatever follows; the variable size's
    // halves are unsigned 16-bit, so they wrap through 16-bit positions.
    struct Case {
        uint32_t code, size;
        int16_t x1, y1; // vertex 3 of a rectangle at (10, 20)
        uint16_t u1;    // its u from 5
    };
    const Case cases[] = {
        {0x6C, 0, 11, 21, 6},
        {0x74, 0, 18, 28, 13},
        {0x7C, 0, 26, 36, 21},
        {0x64, 0x00080010, 26, 28, 21},
        {0x64, 0x80008000, -32758, -32748, 32773},
        {0x64, 0xFFFFFFFF, 9, 19, 4},
    };
    for (const Case &c : cases) {
        Draw_ResetBuffer();
        m_slots = {c.code << 24, 0x0014000A, 0x00000005, c.size, 0xFFFFFFFF};
        Draw_PushPrim(m_slots.data(), (int)m_slots.size());
        const BatchVertex &last = g_batch.vertices[3];
        EXPECT_EQ(last.x, c.x1) << std::hex << c.code << " " << c.size;
        EXPECT_EQ(last.y, c.y1) << std::hex << c.code << " " << c.size;
        EXPECT_EQ(last.u, c.u1) << std::hex << c.code << " " << c.size;
    }
}

TEST(GpuPrimRectSize, OneHelperReadsTheHalvesUnsignedForDrawingAndSignedForCorrection)
{
    struct Case {
        uint32_t code, size;
        int32_t w, h;             // unsigned: rasterising
        int32_t signedW, signedH; // signed: correction
    };
    const Case cases[] = {
        {0x60, 0x00000010, 16, 0, 16, 0},
        {0x60, 0x80008000, 32768, 32768, -32768, -32768},
        {0x60, 0xFFFFFFFF, 65535, 65535, -1, -1},
        {0x64, 0x7FFF8000, 32768, 32767, -32768, 32767},
        {0x68, 0xFFFFFFFF, 1, 1, 1, 1},
        {0x70, 0xFFFFFFFF, 8, 8, 8, 8},
        {0x7D, 0x80008000, 16, 16, 16, 16},
    };
    for (const Case &c : cases) {
        const PrimSize raster = PrimRectSize(c.code, c.size, kRectSizeUnsigned);
        const PrimSize correction = PrimRectSize(c.code, c.size, kRectSizeSigned);
        EXPECT_EQ(raster.w, c.w) << std::hex << c.code << " " << c.size;
        EXPECT_EQ(raster.h, c.h) << std::hex << c.code << " " << c.size;
        EXPECT_EQ(correction.w, c.signedW) << std::hex << c.code << " " << c.size;
        EXPECT_EQ(correction.h, c.signedH) << std::hex << c.code << " " << c.size;
    }
}

TEST_F(GpuPrim, VertexHalvesAreSignedElevenBitValues)
{
    struct Case {
        uint16_t half;
        int16_t value;
    };
    const Case cases[] = {
        {0x0000, 0}, {0x03FF, 1023}, {0x0400, -1024}, {0x07FF, -1}, {0xF800, 0}, {0x8401, -1023}, {0xFBFF, 1023},
    };
    for (const Case &c : cases) {
        Draw_ResetBuffer();
        // A 1 x 1 tile at (half, half).
        EXPECT_EQ(Push({0x68000000, (uint32_t)c.half << 16 | c.half}), 2);
        EXPECT_EQ(g_batch.vertices[0].x, c.value) << std::hex << c.half;
        EXPECT_EQ(g_batch.vertices[0].y, c.value) << std::hex << c.half;
        EXPECT_EQ(PrimCoord(c.half), c.value) << std::hex << c.half;
    }
}

TEST_F(GpuPrim, DitheringFollowsTheDrawModeForGouraudAndModulatedTextures)
{
    struct Kind {
        std::vector<uint32_t> words;
        bool dithers; // with the draw mode's bit set and backend mode 0
    };
    const Kind kinds[] = {
        {{0x20808080, 0, 0x00000004, 0x00040000}, false},                                  // flat
        {{0x30808080, 0, 0x00808080, 0x00000004, 0x00808080, 0x00040000}, true},           // Gouraud
        {{0x24808080, 0, 0, 0x00000004, 0, 0x00040000, 0}, true},                          // textured
        {{0x25808080, 0, 0, 0x00000004, 0, 0x00040000, 0}, false},                         // raw
        {{0x35808080, 0, 0, 0, 0x00000004, 0, 0, 0x00040000, 0}, true},                    // raw Gouraud
        {{0x40808080, 0, 0x00000004}, true},                                               // flat line
        {{0x50808080, 0, 0x00808080, 0x00000004}, true},                                   // Gouraud line
        {{0x60808080, 0, 0x00040004}, false},                                              // tile
        {{0x64808080, 0, 0, 0x00040004}, false},                                           // sprite
    };
    for (int32_t mode = 0; mode <= 1; mode++) {
        for (int32_t bit = 0; bit <= 1; bit++) {
            for (const Kind &kind : kinds) {
                Draw_ResetBuffer();
                Draw_SetTexpageMode((uint32_t)bit << 9);
                g_drawState.ditherMode = mode;
                m_slots.assign(kind.words.begin(), kind.words.end());
                ASSERT_GT(Draw_PushPrim(m_slots.data(), (int)m_slots.size()), 0);
                const bool want = mode == 0 && bit == 1 && kind.dithers;
                ASSERT_GT(g_batch.nVertices, 0);
                for (int i = 0; i < g_batch.nVertices; i++) {
                    EXPECT_EQ((g_batch.vertices[i].tpage & kTexWordDither) != 0, want)
                        << "code " << std::hex << (kind.words[0] >> 24) << " mode " << mode << " bit " << bit;
                }
            }
        }
    }
}

TEST_F(GpuPrim, TheBatchIsFlushedBeforeAPrimitiveThatWouldNotFit)
{
    const std::vector<uint32_t> flatTriangle = {0x20000000, 0, 0x00000004, 0x00040000};
    const std::vector<uint32_t> gouraudTriangle = {0x30000000, 0, 0, 0x00000004, 0, 0x00040000};
    const std::vector<uint32_t> tile = {0x60000000, 0, 0x00040004};
    const std::vector<uint32_t> polyline = {0x4C000000, 0, 0x00000004, 0x00040004, 0x00040000, 0x55555555};
    struct Case {
        const char *name;
        int32_t vertices, indices, savedVertices, savedIndices;
        const std::vector<uint32_t> *words;
        bool flushed;
        int32_t after; // vertices afterwards
    };
    const Case cases[] = {
        {"flat fits at 4088", 4088, 0, 0, 0, &flatTriangle, false, 4091},
        {"Gouraud needs 9", 4088, 0, 0, 0, &gouraudTriangle, true, 3},
        {"Gouraud fits at 4087", 4087, 0, 0, 0, &gouraudTriangle, false, 4090},
        {"merged runs count", 4080, 0, 9, 0, &flatTriangle, true, 3},
        {"indices at 6132", 4, 6132, 0, 0, &flatTriangle, false, 7},
        {"indices past 6132", 4, 6130, 0, 3, &flatTriangle, true, 3},
        {"rectangle at 4088", 4088, 0, 0, 0, &tile, false, 4092},
        {"rectangle past 4088", 4089, 0, 0, 0, &tile, true, 4},
        {"three segments fill 4096", 4084, 0, 0, 0, &polyline, false, 4096},
        {"three segments past 4096", 4085, 0, 0, 0, &polyline, true, 12},
        {"segment indices fill 6144", 4, 6126, 0, 0, &polyline, false, 16},
        {"segment indices past 6144", 4, 6127, 0, 0, &polyline, true, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Prefill(c.vertices, c.indices, c.savedVertices, c.savedIndices);
        const int dropped = DroppedBatches();
        m_slots.assign(c.words->begin(), c.words->end());
        EXPECT_EQ(Draw_PushPrim(m_slots.data(), (int)m_slots.size()), (int)m_slots.size());
        EXPECT_EQ(DroppedBatches() - dropped, c.flushed ? 1 : 0);
        EXPECT_EQ(g_batch.nVertices, c.after);
        EXPECT_LE(g_batch.nIndices, kBatchMaxIndices);
    }
}

} // namespace
