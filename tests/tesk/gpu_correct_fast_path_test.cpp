// The pixel correction's walked rows against its general rows: seeded random
// opaque quads of every kind (flat, raw and Gouraud textured, untextured),
// small projected ones and wild ones, under random drawing offsets, areas
// and texture windows, each drawn twice, once with the fast paths and once
// with Correct_UseGeneralPathForTests. The runs each leaves in the batch,
// the counters and the flushes must be identical. No GPU device exists
// here, so a flush drops the batch and the GPU counters count it.
#include "tests/tesk/gpu_no_device.h"

#include <gtest/gtest.h>

#include <random>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

constexpr uint32_t At(int32_t x, int32_t y)
{
    return (uint32_t)(y & 0x7FF) << 16 | (uint32_t)(x & 0x7FF);
}

// What one primitive left: the batch from the primitive's own vertices on,
// its counts and the correction counters' growth, and the flushes.
struct Outcome {
    std::vector<uint8_t> batch;
    int32_t vertices, indices, savedVertices, savedIndices;
    uint64_t runs, pixels, walkedQuads;
    int flushes;
};

bool SameOutcome(const Outcome &a, const Outcome &b)
{
    return a.batch == b.batch && a.vertices == b.vertices && a.indices == b.indices &&
           a.savedVertices == b.savedVertices && a.savedIndices == b.savedIndices && a.runs == b.runs &&
           a.pixels == b.pixels && a.flushes == b.flushes;
}

class GpuCorrectFastPath : public zvtest::GpuNoDeviceTest {
protected:
    void TearDown() override
    {
        Correct_UseGeneralPathForTests(false);
        unsetenv("TESK_REFERENCE_CORRECTION_PIXELS");
        Correct_ResetSwitchesForTests();
        GpuNoDeviceTest::TearDown();
    }

    // Draws the words on a batch that already counts prefill quads.
    static Outcome Draw(const std::vector<uint64_t> &words, int32_t prefill, bool general)
    {
        Correct_UseGeneralPathForTests(general);
        Draw_ResetBuffer();
        g_batch.nVertices = (uint16_t)(prefill * 4);
        g_batch.nIndices = prefill * 6;
        g_batch.vertexCur = g_batch.vertices + g_batch.nVertices;
        g_batch.indexCur = g_batch.indices + g_batch.nIndices;
        const CorrectionCounters before = g_correctionCounters;
        const int dropped = DroppedBatches();
        const int used = Draw_PushPrim(words.data(), (int)words.size());
        EXPECT_EQ(used, (int)words.size());
        Outcome out;
        const uint8_t *first = (const uint8_t *)g_batch.vertices;
        out.batch.assign(first, first + (size_t)g_batch.nVertices * sizeof(BatchVertex));
        const uint8_t *indices = (const uint8_t *)g_batch.indices;
        out.batch.insert(out.batch.end(), indices, indices + (size_t)g_batch.nIndices * sizeof(uint16_t));
        out.vertices = g_batch.nVertices;
        out.indices = g_batch.nIndices;
        out.savedVertices = g_batch.savedVertices;
        out.savedIndices = g_batch.savedIndices;
        out.runs = g_correctionCounters.runs - before.runs;
        out.pixels = g_correctionCounters.pixels - before.pixels;
        out.walkedQuads = g_correctionCounters.walkedQuads - before.walkedQuads;
        out.flushes = DroppedBatches() - dropped;
        return out;
    }
};

enum Shape { kProjected, kTiny, kLarge, kWild, kDegenerate, kIntegral, kShapes };

struct Quad {
    int32_t x[4], y[4], u[4], v[4];
};

Quad RandomQuad(Shape shape, std::mt19937 &random)
{
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    Quad q;
    const int32_t x0 = pick(-40, 360), y0 = pick(-40, 280);
    const int32_t size = shape == kTiny ? pick(1, 6) : shape == kLarge ? pick(60, 300) : pick(3, 60);
    const int32_t h = std::max(1, size * pick(2, 7) / 6);
    const int32_t skew = size / 4 + 1;
    // Corners 0 and 1 on top, 2 and 3 below, as a projected polygon's.
    const int32_t corner[4][2] = {{x0 + pick(0, skew), y0 + pick(-skew, skew)},
                                  {x0 + size - pick(0, skew), y0 + pick(-skew, skew)},
                                  {x0 + pick(-skew, skew), y0 + h + pick(-skew, skew)},
                                  {x0 + size + pick(-skew, skew), y0 + h + pick(-skew, skew)}};
    const int32_t tw = pick(1, 255), th = pick(1, 255), tu = pick(0, 255 - tw), tv = pick(0, 255 - th);
    for (int32_t i = 0; i < 4; i++) {
        q.x[i] = corner[i][0];
        q.y[i] = corner[i][1];
        q.u[i] = i & 1 ? tu + tw : tu;
        q.v[i] = i & 2 ? tv + th : tv;
    }
    if (shape == kWild) {
        for (int32_t i = 0; i < 4; i++) {
            q.x[i] = pick(-1024, 1023);
            q.y[i] = pick(-1024, 1023);
            q.u[i] = pick(0, 255);
            q.v[i] = pick(0, 255);
        }
    } else if (shape == kDegenerate) {
        // Corners on one line, or two corners the same.
        const int32_t dx = pick(-20, 20), dy = pick(-20, 20);
        for (int32_t i = 0; i < 4; i++) {
            q.x[i] = x0 + dx * (i == 3 ? 1 : i);
            q.y[i] = y0 + dy * (i == 3 ? 1 : i);
        }
        if (pick(0, 1) == 1) {
            q.x[3] = x0 + pick(-20, 20);
            q.y[3] = y0 + pick(-20, 20);
        }
    } else if (shape == kIntegral) {
        // A texel a pixel, or a whole number a pixel along v.
        for (int32_t i = 0; i < 4; i++) {
            q.x[i] = x0 + (i & 1 ? size : 0);
            q.y[i] = y0 + (i & 2 ? h : 0);
            q.u[i] = std::min(255, tu + (i & 1 ? size : 0));
            q.v[i] = std::min(255, tv + (i & 2 ? h * pick(1, 2) : 0));
        }
    }
    return q;
}

// Codes: flat, raw and Gouraud textured, flat and Gouraud untextured.
const uint32_t kCodes[] = {0x2C, 0x2D, 0x3C, 0x3D, 0x28, 0x38};

std::vector<uint64_t> QuadWords(uint32_t code, const Quad &q, std::mt19937 &random)
{
    std::vector<uint64_t> words;
    const bool textured = (code & 0x04) != 0, gouraud = (code & 0x10) != 0;
    auto colour = [&] { return (uint32_t)(random() & 0xFFFFFF); };
    words.push_back(code << 24 | colour());
    for (int32_t i = 0; i < 4; i++) {
        if (gouraud && i > 0) {
            words.push_back(colour());
        }
        words.push_back(At(q.x[i], q.y[i]));
        if (textured) {
            const uint32_t high = i == 0 ? 0x7FC0u : i == 1 ? 0x0108u : 0;
            words.push_back(high << 16 | (uint32_t)q.v[i] << 8 | (uint32_t)q.u[i]);
        }
    }
    return words;
}

TEST_F(GpuCorrectFastPath, RandomQuadsGiveTheGeneralRowsRuns)
{
    std::mt19937 random(20261212);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    // Quads the walks should take: those with area.
    uint64_t walkable = 0, walkedQuads = 0, differences = 0;
    for (int32_t n = 0; n < 12000; n++) {
        const Shape shape = (Shape)(n % kShapes);
        const uint32_t code = kCodes[(n / kShapes) % 6];
        // Every few quads a new offset, area or texture window.
        // The state is set directly: the area's own call would start the
        // platform wherever a display exists.
        if (n % 7 == 0) {
            const int32_t offsetX = pick(-64, 64), offsetY = pick(-64, 64);
            g_drawState.drawOffsetSigned = {offsetX, offsetY};
            g_drawState.drawOffset = {offsetX & 1023, offsetY & 511};
            const int32_t left = pick(0, 1) ? 0 : pick(0, 200), top = pick(0, 1) ? 0 : pick(0, 200);
            g_drawState.drawAreaStart = {left, top};
            g_drawState.drawAreaEnd = {pick(0, 1) ? 1023 : pick(left, 1023), pick(0, 1) ? 511 : pick(top, 511)};
            if (pick(0, 2) == 0) {
                Draw_SetTextureWindow((uint32_t)pick(0, 31), (uint32_t)pick(0, 31), (uint32_t)pick(0, 31),
                                      (uint32_t)pick(0, 31));
            } else {
                Draw_SetTextureWindow(0, 0, 0, 0);
            }
        }
        const Quad quad = RandomQuad(shape, random);
        const std::vector<uint64_t> words = QuadWords(code, quad, random);
        // Mostly an empty batch; sometimes one about to flush mid-quad.
        const int32_t prefill = pick(0, 9) == 0 ? pick(1000, 1023) : 0;
        const Outcome fast = Draw(words, prefill, false);
        const Outcome general = Draw(words, prefill, true);
        EXPECT_EQ(general.walkedQuads, 0u);
        if (!SameOutcome(fast, general) && ++differences <= 10) {
            ADD_FAILURE() << "quad " << n << " code " << std::hex << code << std::dec << " shape " << shape
                          << ": runs " << fast.runs << " vs " << general.runs << ", pixels " << fast.pixels
                          << " vs " << general.pixels << ", flushes " << fast.flushes << " vs " << general.flushes;
        }
        if (shape != kDegenerate) {
            walkable++;
            walkedQuads += fast.walkedQuads;
        }
    }
    EXPECT_EQ(differences, 0u);
    // The comparison is only worth something where the walks ran.
    EXPECT_GT(walkedQuads * 10, walkable * 8) << walkedQuads << " of " << walkable;
}

// Quads at the edge of what the walks take, of every kind: edges as tall as
// packet coordinates allow, walked across every row of video memory, slopes of
// one pixel in two thousand rows (an edge's x then comes within 1/2047 of
// whole numbers), spans wider than the band test's reach, integral quads;
// plain, under a texture window and with the reference switch.
TEST_F(GpuCorrectFastPath, QuadsAtTheWalksLimitsGiveTheGeneralRowsRuns)
{
    const Quad cases[] = {
        {{-3, 2, -1, 4}, {-1023, -1020, 1023, 1021}, {0, 255, 0, 255}, {0, 0, 255, 255}},
        {{100, 400, 101, 403}, {-1000, -1001, 1023, 1022}, {10, 200, 10, 200}, {5, 5, 250, 250}},
        {{-1024, 1023, -1024, 1023}, {-3, 2, 509, 508}, {0, 255, 0, 255}, {0, 0, 255, 255}},
        {{0, 700, 5, 690}, {20, 23, 480, 470}, {3, 250, 9, 255}, {7, 1, 240, 255}},
        {{17, 260, 12, 266}, {33, 31, 95, 99}, {0, 255, 0, 255}, {255, 255, 0, 0}},
        {{300, 301, 300, 302}, {-1024, -1024, 1023, 1023}, {0, 3, 0, 3}, {0, 0, 255, 255}},
        // Integral: a texel a pixel along u down every row, and along v
        // under a slant of 700 pixels.
        {{0, 255, 0, 255}, {-1024, -1024, 1023, 1023}, {0, 255, 0, 255}, {0, 0, 255, 255}},
        {{-3, 700, 2, 705}, {0, 0, 255, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
    };
    g_drawState.drawOffsetSigned = {0, 0};
    g_drawState.drawOffset = {0, 0};
    g_drawState.drawAreaStart = {0, 0};
    g_drawState.drawAreaEnd = {1023, 511};
    std::mt19937 random(7);
    uint64_t endsRuns = 0;
    // Passes: plain, under a texture window, with the reference switch.
    for (int32_t pass = 0; pass < 3; pass++) {
        if (pass == 1) {
            Draw_SetTextureWindow(3, 5, 1, 2);
        } else {
            Draw_SetTextureWindow(0, 0, 0, 0);
        }
        if (pass == 2) {
            setenv("TESK_REFERENCE_CORRECTION_PIXELS", "1", 1);
            Correct_ResetSwitchesForTests();
        }
        for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
            for (uint32_t code : kCodes) {
                const std::vector<uint64_t> words = QuadWords(code, cases[i], random);
                const Outcome fast = Draw(words, 0, false);
                const Outcome general = Draw(words, 0, true);
                EXPECT_TRUE(SameOutcome(fast, general)) << "case " << i << " code " << std::hex << code << std::dec
                                                        << " pass " << pass << ": runs " << fast.runs << " vs "
                                                        << general.runs;
                EXPECT_EQ(fast.walkedQuads, 1u) << "case " << i << " code " << std::hex << code;
                if ((code & 0x14) == 0x04) {
                    EXPECT_GT(fast.runs, 0u) << "case " << i << " code " << std::hex << code; // every pixel compared
                } else {
                    endsRuns += fast.runs; // span ends alone: some quads leave none
                }
            }
        }
    }
    EXPECT_GT(endsRuns, 0u);
    Draw_SetTextureWindow(0, 0, 0, 0);
}

TEST_F(GpuCorrectFastPath, PixelWordsEqualTheRunQueuesFields)
{
    // Random templates, positions, offsets and texels, textured and not:
    // the word-wise pixel writes the same batch as a run of width 1.
    std::mt19937 random(4242);
    for (int32_t n = 0; n < 2000; n++) {
        BatchVertex templ;
        uint8_t *bytes = (uint8_t *)&templ;
        for (size_t i = 0; i < sizeof templ; i++) {
            bytes[i] = (uint8_t)random();
        }
        g_drawState.drawOffsetSigned = {(int32_t)(random() % 2048) - 1024, (int32_t)(random() % 2048) - 1024};
        const int32_t x = (int32_t)(random() % 1100) - 40, y = (int32_t)(random() % 600) - 40;
        const int32_t u = (int32_t)(random() % 256), v = (int32_t)(random() % 256);
        const int32_t r = (int32_t)(random() % 256), g = (int32_t)(random() % 256), b = (int32_t)(random() % 256);
        const bool textured = !(templ.tpage & kTexWordUntextured);
        std::vector<uint8_t> written[2];
        for (int32_t way = 0; way < 2; way++) {
            Draw_ResetBuffer();
            const int32_t prefill = (int32_t)(random() % 1000);
            g_batch.nVertices = (uint16_t)(prefill * 4);
            g_batch.nIndices = prefill * 6;
            g_batch.vertexCur = g_batch.vertices + g_batch.nVertices;
            g_batch.indexCur = g_batch.indices + g_batch.nIndices;
            const int32_t from = g_batch.nVertices, fromIndex = g_batch.nIndices;
            if (way == 0) {
                Draw_EnqueueCompatibilityRun(&templ, x, y, 1, textured, u, v, r, g, b);
            } else {
                Draw_EnqueueCompatibilityPixel(templ, x, y, textured ? u : templ.u, textured ? v : templ.v, r, g, b);
            }
            const uint8_t *vertices = (const uint8_t *)(g_batch.vertices + from);
            written[way].assign(vertices, vertices + 4 * sizeof(BatchVertex));
            // Indices relative to the first vertex, so both prefills compare.
            for (int32_t i = fromIndex; i < g_batch.nIndices; i++) {
                written[way].push_back((uint8_t)(g_batch.indices[i] - from));
            }
            written[way].push_back(g_batch.hasTexture);
            written[way].push_back((uint8_t)(g_batch.nVertices - from));
            written[way].push_back((uint8_t)(g_batch.savedVertices + g_batch.savedIndices));
            EXPECT_EQ(g_batch.vertexCur, g_batch.vertices + g_batch.nVertices);
            EXPECT_EQ(g_batch.indexCur, g_batch.indices + g_batch.nIndices);
        }
        ASSERT_EQ(written[0], written[1]) << "pixel " << n;
    }
}

} // namespace
