// The replay's environment words and batches, on records of the test's
// own: each 0xE1..0xE5 word as the console defines it, a scissor scaled to
// a 16:9 target at scale 4, and when batches merge, split or drop.
#include "modern/modern_overlay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each row applies its words in order to a fresh state. An area's size is bottom-right minus
// top-left plus one, so (16, 8) to (300, 230) gives 285 by 223.
TEST(OverlayState, EnvironmentWords)
{
    // On page 256, a top of 266 gives y 10, and the clamped bottom gives 495 − 266 + 1 = 230 rows.
    // A top of 100 above origin 256 gives y 0 and 300 − 256 + 1 = 45 rows. A right edge of 10
    // under a left edge of 16 gives width −5 and an empty area. Offset 0x7F8 read as signed 11
    // bits is 2040 − 2048 = −8.
    const struct {
        const char *name;
        int32_t originY;
        std::vector<uint32_t> words;
        OverlayState want; // draw mode, window, scissor x y w h, origin, top, has, empty, offsets
    } rows[] = {
        {"draw mode keeps 9 bits", 0, {0xE1000A5Fu}, {0x5F, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"window without masks", 0, {0xE2000000u | 5u << 10}, {0, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Mask x 3, mask y 1, offset x 5, offset y 2: AND ~24 and ~8,
        // OR (5 & 3) x 8 and (2 & 1) x 8.
        {"window", 0, {0xE2000000u | 3u | 1u << 5 | 5u << 10 | 2u << 15}, {0, 0x0008F7E7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"area", 0, {0xE3000000u | 16u | 8u << 10, 0xE4000000u | 300u | 230u << 10},
         {0, 0xFFFF, 16, 8, 285, 223, 0, 8, 1, 0, 0, 0}},
        // Top 266 on page 256; a bottom past 494 becomes the frame's last row 495.
        {"area on the second page, bottom clamped", 256,
         {0xE3000000u | 0u | 266u << 10, 0xE4000000u | 319u | 511u << 10},
         {0, 0xFFFF, 0, 10, 320, 230, 256, 266, 1, 0, 0, 0}},
        {"area above the origin starts at it", 256, {0xE3000000u | 0u | 100u << 10, 0xE4000000u | 9u | 300u << 10},
         {0, 0xFFFF, 0, 0, 10, 45, 256, 100, 1, 0, 0, 0}},
        {"negative width empties the area", 0, {0xE3000000u | 16u, 0xE4000000u | 10u | 100u << 10},
         {0, 0xFFFF, 16, 0, -5, 101, 0, 0, 1, 1, 0, 0}},
        {"offsets are signed 11 bits", 0, {0xE5000000u | 0x7F8u | 5u << 11},
         {0, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, -8, 5}},
        {"other words change nothing", 0, {0xE6000003u, 0x2000FFFFu}, {0, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        OverlayState state;
        ModernOverlayStateInit(&state, row.originY);
        for (uint32_t word : row.words) {
            ModernOverlayStateApplyWord(&state, word);
        }
        const OverlayState &w = row.want;
        EXPECT_EQ(state.drawMode, w.drawMode);
        EXPECT_EQ(state.window, w.window);
        EXPECT_EQ(state.scissorX, w.scissorX);
        EXPECT_EQ(state.scissorY, w.scissorY);
        EXPECT_EQ(state.scissorWidth, w.scissorWidth);
        EXPECT_EQ(state.scissorHeight, w.scissorHeight);
        EXPECT_EQ(state.originY, row.originY);
        // A wanted areaTop of 0 is compared with the row's originY, so rows that set no area
        // expect the top at the origin.
        EXPECT_EQ(state.areaTop, w.areaTop == 0 ? row.originY : w.areaTop);
        EXPECT_EQ(state.hasScissor, w.hasScissor);
        EXPECT_EQ(state.areaEmpty, w.areaEmpty);
        EXPECT_EQ(state.offsetX, w.offsetX);
        EXPECT_EQ(state.offsetY, w.offsetY);
    }
}

// Vertically the rows scale by exactly 4 (8 to 32, 223 to 892). Horizontally x is shifted by the
// overscan first, so 16 gives (16 + 53.333344) × 3.9984374 ≈ 277.2, which lands on 277.
TEST(OverlayState, ScissorScaledToASixteenByNineTargetAtScaleFour)
{
    // 1706 x 960 over a logical width of 426.6667 with 53.333344 of
    // overscan: f = 3.9984374 in single precision.
    const struct {
        OverlayRect logical, target;
    } rows[] = {
        {{0, 8, 320, 223}, {213, 32, 1279, 892}},
        {{16, 0, 285, 240}, {277, 0, 1139, 960}},
    };
    for (const auto &row : rows) {
        OverlayRect rect = row.logical;
        ModernOverlayStateScaleScissor(&rect, 1706, 960, 426.6667f, 53.333344f);
        EXPECT_EQ(rect.x, row.target.x);
        EXPECT_EQ(rect.y, row.target.y);
        EXPECT_EQ(rect.width, row.target.width);
        EXPECT_EQ(rect.height, row.target.height);
    }
    // A zero target width, or a zero logical width and overscan, leaves the rect unchanged through
    // both calls.
    OverlayRect untouched = {1, 2, 3, 4};
    ModernOverlayStateScaleScissor(&untouched, 0, 960, 426.6667f, 53.333344f);
    ModernOverlayStateScaleScissor(&untouched, 1706, 960, 0.0f, 0.0f);
    EXPECT_EQ(untouched.x, 1);
    EXPECT_EQ(untouched.width, 3);
}

// The list has room for 20 vertices and 3 batches. Allocate returns 1 on success.
class OverlayBatches : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ModernOverlayBatchesAllocate(&m_list, 20, 3), 1); }
    void TearDown() override { ModernOverlayBatchesRelease(&m_list); }
    // Only x is set, so a batch's vertex order reads back from x alone.
    static OverlayVertex At(float x)
    {
        OverlayVertex v{};
        v.x = x;
        return v;
    }
    void Quad(uint8_t pipeline, const OverlayRect *scissor)
    {
        const OverlayVertex quad[4] = {At(0), At(1), At(2), At(3)};
        ModernOverlayBatchesEmitQuad(&m_list, ModernOverlayBatchesBegin(&m_list, pipeline, scissor), quad);
    }
    OverlayBatchList m_list{};
};

// Equal scissors at different addresses share one batch of 12 vertices. The second quad starts at
// vertex 6, and corners 0..3 come out as triangles 0 1 2 and 1 3 2.
TEST_F(OverlayBatches, OneStateSharesABatchAndAQuadIsTwoTriangles)
{
    const OverlayRect scissor = {4, 5, 6, 7};
    const OverlayRect same = scissor;
    ModernOverlayBatchesReset(&m_list, 0, 1);
    Quad(0, &scissor);
    Quad(0, &same);
    ASSERT_EQ(m_list.batchCount, 1u);
    EXPECT_EQ(m_list.batches[0].vertexCount, 12u);
    EXPECT_EQ(m_list.batches[0].hasScissor, 1);
    EXPECT_EQ(m_list.batches[0].scissorHeight, 7);
    const float order[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(m_list.vertices[6 + i].x, order[i]) << i;
    }
}

// A layer change, then a pipeline change, each open a batch. Batch 1 starts at vertex 6, after the
// first quad's six.
TEST_F(OverlayBatches, ALayerPipelineOrScissorChangeStartsABatchAndTheLastOneTooManyDrops)
{
    ModernOverlayBatchesReset(&m_list, 0, 1);
    Quad(0, nullptr);
    m_list.layer = 2; // same state, another layer
    Quad(0, nullptr);
    Quad(1, nullptr);
    ASSERT_EQ(m_list.batchCount, 3u);
    EXPECT_EQ(m_list.batches[1].layer, 2);
    EXPECT_EQ(m_list.batches[1].firstVertex, 6u);
    const OverlayRect scissor = {0, 0, 1, 1};
    // All three batches are in use, so a new scissor gets null. Asking for the last batch's own
    // state (pipeline 1, no scissor, layer 2) still gets that batch, and neither call adds
    // vertices.
    EXPECT_EQ(ModernOverlayBatchesBegin(&m_list, 1, &scissor), nullptr) << "a fourth batch of three";
    EXPECT_NE(ModernOverlayBatchesBegin(&m_list, 1, nullptr), nullptr) << "the last batch still takes its state";
    EXPECT_EQ(m_list.vertexCount, 18u);
}

// With 2 of 20 vertices left, a quad or a triangle is dropped whole, not cut short. A push of
// exactly 2 fits, returns 1 and joins batch 0, whose state never changed.
TEST_F(OverlayBatches, WhatDoesNotFitIsDropped)
{
    ModernOverlayBatchesReset(&m_list, 0, 1);
    Quad(0, nullptr);
    Quad(0, nullptr);
    Quad(0, nullptr); // 18 of 20
    Quad(0, nullptr);
    EXPECT_EQ(m_list.vertexCount, 18u);
    const OverlayVertex triangle[3] = {At(7), At(8), At(9)};
    ModernOverlayBatchesEmitTriangle(&m_list, ModernOverlayBatchesBegin(&m_list, 0, nullptr), triangle);
    EXPECT_EQ(m_list.vertexCount, 18u);
    EXPECT_EQ(ModernOverlayBatchesPush(&m_list, ModernOverlayBatchesBegin(&m_list, 0, nullptr), triangle, 2), 1);
    EXPECT_EQ(m_list.vertexCount, 20u);
    EXPECT_EQ(m_list.batches[0].vertexCount, 20u);
    // A null batch takes no push, and a capacity of no vertices is refused with 0.
    EXPECT_EQ(ModernOverlayBatchesPush(&m_list, nullptr, triangle, 1), 0);
    EXPECT_EQ(ModernOverlayBatchesAllocate(&m_list, 0, 3), 0);
}

} // namespace
