// Primitives placed in the batch and flushed, read back from video memory
// and compared pixel for pixel with the CPU reference.
#include "tests/gpu/console_reference.h"
#include "tests/gpu/gpu_test_kit.h"

#include <string>

namespace {

using namespace zvgpu;

TEST_F(GpuTest, FlatRectanglesAndTrianglesMatchTheReference)
{
    RefVram ref;
    struct RectCase {
        int16_t x, y, w, h;
        Colour colour;
    };
    const RectCase rects[] = {
        {0, 0, 1, 1, {255, 0, 0}},   {3, 1, 7, 5, {0, 255, 0}},      {20, 2, 16, 16, {1, 2, 3}},
        {40, 0, 9, 1, {8, 16, 248}}, {1008, 500, 16, 12, {77, 129, 200}},
    };
    for (const RectCase &c : rects) {
        BatchVertex corner = Vertex(c.x, c.y, c.colour);
        PushRect(corner, c.w, c.h);
        RefRect(ref, corner, c.w, c.h);
    }
    struct TriangleCase {
        int16_t x[3], y[3];
        Colour colour;
    };
    const TriangleCase triangles[] = {
        {{60, 90, 60}, {0, 0, 30}, {200, 100, 50}},
        {{100, 130, 112}, {40, 10, 50}, {31, 63, 127}},
        {{140, 141, 170}, {0, 40, 20}, {255, 255, 255}},
    };
    for (const TriangleCase &c : triangles) {
        BatchVertex a = Vertex(c.x[0], c.y[0], c.colour), b = Vertex(c.x[1], c.y[1], c.colour),
                    d = Vertex(c.x[2], c.y[2], c.colour);
        PushTriangle(a, b, d);
        RefTriangle(ref, a, b, d);
    }
    EXPECT_TRUE(MatchesReference(ref, 0, 0, 200, 64));
    EXPECT_TRUE(MatchesReference(ref, 1000, 490, 24, 22));
    EXPECT_EQ(g_batch.nVertices, 0) << "the read-back flushed the batch";
}

TEST_F(GpuTest, ScissorClipsAndTheOffsetMovesPrimitives)
{
    RefVram ref;
    Draw_SetOffset(100, 50);
    g_drawState.scissorRect = {104, 52, 10, 6};
    BatchVertex corner = Vertex(0, 0, {240, 120, 8});
    PushRect(corner, 20, 20);
    for (int32_t y = 52; y < 58; y++) {
        for (int32_t x = 104; x < 114; x++) {
            ref.put(x, y, RefShade(0, corner, 0, x, y));
        }
    }
    EXPECT_TRUE(MatchesReference(ref, 90, 40, 40, 40));

    // A scissor reaching past video memory is clamped to it.
    Draw_SetOffset(0, 0);
    g_drawState.scissorRect = {1016, 508, 100, 100};
    PushRect(Vertex(1010, 500, {8, 8, 8}), 20, 20);
    for (int32_t y = 508; y < 512; y++) {
        for (int32_t x = 1016; x < 1024; x++) {
            ref.put(x, y, RefShade(0, Vertex(0, 0, {8, 8, 8}), 0, x, y));
        }
    }
    EXPECT_TRUE(MatchesReference(ref, 1000, 496, 24, 16));

    // An empty scissor drops the batch undrawn.
    g_drawState.scissorRect = {0, 0, 0, 10};
    PushRect(Vertex(0, 0, {255, 255, 255}), 4, 4);
    Draw_FlushBuffer();
    EXPECT_EQ(g_batch.nVertices, 0);
    EXPECT_TRUE(MatchesReference(ref, 0, 0, 8, 8));
}

// Every semi-transparency mode over a known background, for untextured
// primitives and for textured ones with opaque and semi-transparent texels.
TEST_F(GpuTest, SemiTransparencyModesBlendAsTheConsoleDoes)
{
    // Background levels and source levels are chosen so halves and quarters
    // land on exact levels.
    const uint16_t kBackground = (uint16_t)(10 | (20 << 5) | (30 << 10));
    const uint16_t kOpaqueTexel = (uint16_t)(4 | (8 << 5) | (16 << 10));
    const uint16_t kSemiTexel = (uint16_t)(0x8000 | 12 | (4 << 5) | (8 << 10));
    RefVram ref;
    LoadBoth(ref, 0, 0, 256, 64, std::vector<uint16_t>(256 * 64, kBackground));
    // A 15-bit texture at page (512, 256): left half opaque texels, right half
    // semi-transparent ones.
    std::vector<uint16_t> texture(16 * 8);
    for (size_t i = 0; i < texture.size(); i++) {
        texture[i] = (i % 16) < 8 ? kOpaqueTexel : kSemiTexel;
    }
    LoadBoth(ref, 512, 256, 16, 8, texture);

    int16_t x = 0;
    for (int mode = 0; mode < 4; mode++) {
        for (int semi = 0; semi < 2; semi++) {
            BatchVertex flat = Untextured(Vertex(x, 0, {64, 128, 192}), PageWord(0, 0, 0, mode));
            BatchVertex textured = TexturedVertex(x, 16, 0, 0, 0, PageWord(8, 1, 2, mode), {128, 128, 128});
            if (semi) {
                flat = Semi(flat);
                textured = Semi(textured);
            }
            PushRect(flat, 16, 8);
            RefRect(ref, flat, 16, 8);
            PushRect(textured, 16, 8);
            RefRect(ref, textured, 16, 8);
            x = (int16_t)(x + 20);
        }
    }
    EXPECT_TRUE(MatchesReference(ref, 0, 0, 160, 24));
}

TEST_F(GpuTest, SubtractiveTexturedRunsKeepOpaqueTexelsOpaqueInQueueOrder)
{
    const uint16_t kWhite = 0x7FFF;
    const uint16_t kOpaqueRed = 31;
    const uint16_t kSemiGrey = (uint16_t)(0x8000 | 8 | (8 << 5) | (8 << 10));
    RefVram ref;
    LoadBoth(ref, 0, 0, 64, 16, std::vector<uint16_t>(64 * 16, kWhite));
    std::vector<uint16_t> texture;
    for (int i = 0; i < 4; i++) {
        texture.insert(texture.end(), {kOpaqueRed, kSemiGrey});
    }
    LoadBoth(ref, 512, 0, 2, 4, texture);
    uint16_t page = PageWord(8, 0, 2, kSemiModeSubtract);
    // Two overlapping subtractive quads: the second one's semi-transparent
    // texels subtract from the first one's opaque texels.
    BatchVertex first = Semi(TexturedVertex(0, 0, 0, 0, 0, page));
    BatchVertex second = Semi(TexturedVertex(0, 0, 1, 0, 0, page));
    PushRect(first, 2, 4);
    RefRect(ref, first, 2, 4);
    PushRect(second, 1, 4);
    RefRect(ref, second, 1, 4);
    EXPECT_EQ(ref.at(0, 0), 0x8000 | (kOpaqueRed - 8)) << "the second quad subtracts from the opaque texel";
    EXPECT_EQ(ref.at(1, 0), 23 | (23 << 5) | (23 << 10)) << "the first quad's semi-transparent texel subtracts";
    EXPECT_TRUE(MatchesReference(ref, 0, 0, 8, 8));
}

TEST_F(GpuTest, DitheringFollowsTheFourByFourPattern)
{
    RefVram ref;
    std::vector<uint16_t> texture(8 * 4);
    for (size_t i = 0; i < texture.size(); i++) {
        texture[i] = (uint16_t)(((i * 3) % 32) | ((i % 32) << 5) | (16 << 10));
    }
    LoadBoth(ref, 512, 0, 8, 4, texture);
    // Colour 128 in every channel, untextured, and textured at colours that
    // make exact multiples of 8 before the offsets.
    const Colour colours[] = {{128, 128, 128}, {8, 16, 248}, {100, 101, 102}};
    int16_t x = 0;
    for (const Colour &colour : colours) {
        BatchVertex flat = Untextured(Vertex(x, 0, colour));
        flat.tpage |= kTexWordDither;
        PushRect(flat, 8, 8);
        RefRect(ref, flat, 8, 8);
        BatchVertex textured = TexturedVertex(x, 8, 0, 0, 0, PageWord(8, 0, 2), colour);
        textured.tpage |= kTexWordDither;
        PushRect(textured, 8, 4);
        RefRect(ref, textured, 8, 4);
        x = (int16_t)(x + 8);
    }
    EXPECT_EQ(ref.at(0, 0) & 31, 15) << "128 at offset -4 becomes 15 of 31";
    EXPECT_TRUE(MatchesReference(ref, 0, 0, 24, 12));
}

} // namespace
