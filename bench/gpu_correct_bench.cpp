// The pixel correction's cost: streams of one kind of opaque quad or
// textured rectangle walked through Draw_PushPrim (rasteriser and
// correction together) with a flush that only empties the batch, reported
// as ns per primitive with the runs and flushes a stream of 1,000 makes.
// Target: a synthetic race frame (3,000 textured quads plus a HUD) corrects
// in at most 2 ms on one core.
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdint.h>

#include <random>
#include <vector>

namespace {

constexpr int kStreamPrimitives = 1000;
constexpr uint32_t kPage = 0x0108; // 15-bit page at x 512

uint32_t At(int32_t x, int32_t y)
{
    return (uint32_t)(y & 0x7FF) << 16 | (uint32_t)(x & 0x7FF);
}

uint32_t Texel(int32_t u, int32_t v, uint32_t high = 0)
{
    return high << 16 | (uint32_t)(v & 0xFF) << 8 | (uint32_t)(u & 0xFF);
}

enum QuadKind { kUntextured, kFlatTextured, kIntegral, kGouraudTextured };

// A quad of about w x h at (x, y), its corners moved a little so its edges
// are slanted as a projected polygon's are; textured ones map a texture
// region of tw x th texels (a fractional step unless integral).
void AppendQuad(std::vector<uint64_t> &slots, QuadKind kind, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tw,
                int32_t th, std::mt19937 &random)
{
    std::uniform_int_distribution<int32_t> skew(0, w / 6 + 1);
    const int32_t corner[4][2] = {{x + skew(random), y},
                                  {x + w - skew(random), y + skew(random) / 2},
                                  {x, y + h},
                                  {x + w, y + h - skew(random) / 2}};
    const int32_t texels[4][2] = {{0, 0}, {tw, 0}, {0, th}, {tw, th}};
    const uint32_t colour = 0x808080;
    if (kind == kUntextured) {
        slots.push_back(0x28u << 24 | 0x406080u);
        for (const auto &c : corner) {
            slots.push_back(At(c[0], c[1]));
        }
        return;
    }
    if (kind == kIntegral) {
        slots.push_back(0x2Cu << 24 | colour);
        for (int i = 0; i < 4; i++) {
            const int32_t cx = x + ((i & 1) ? w : 0), cy = y + ((i & 2) ? h : 0);
            slots.push_back(At(cx, cy));
            slots.push_back(Texel((i & 1) ? w : 0, (i & 2) ? h : 0, i == 1 ? kPage : 0));
        }
        return;
    }
    const bool gouraud = kind == kGouraudTextured;
    slots.push_back((gouraud ? 0x3Cu : 0x2Cu) << 24 | colour);
    for (int i = 0; i < 4; i++) {
        if (gouraud && i > 0) {
            slots.push_back(0x606060u + 0x101010u * (uint32_t)i);
        }
        slots.push_back(At(corner[i][0], corner[i][1]));
        slots.push_back(Texel(texels[i][0], texels[i][1], i == 1 ? kPage : 0));
    }
}

void AppendRect(std::vector<uint64_t> &slots, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w == 16 && h == 16) {
        slots.insert(slots.end(), {0x7Cu << 24 | 0x808080u, At(x, y), Texel(0, 0)});
    } else if (w == 8 && h == 8) {
        slots.insert(slots.end(), {0x74u << 24 | 0x808080u, At(x, y), Texel(0, 0)});
    } else {
        slots.insert(slots.end(), {0x64u << 24 | 0x808080u, At(x, y), Texel(0, 0), (uint32_t)(h << 16 | w)});
    }
}

std::vector<uint64_t> QuadStream(QuadKind kind, int32_t w)
{
    std::vector<uint64_t> slots;
    std::mt19937 random(99);
    const int32_t h = w * 3 / 4 + 1;
    for (int p = 0; p < kStreamPrimitives; p++) {
        const int32_t x = (int32_t)(random() % (uint32_t)(320 - w)), y = (int32_t)(random() % (uint32_t)(240 - h));
        // About 0.8 texels a pixel: a fractional step, as far polygons have.
        AppendQuad(slots, kind, x, y, w, h, w * 4 / 5 + 1, h * 4 / 5 + 1, random);
    }
    return slots;
}

std::vector<uint64_t> RectStream(int32_t w, int32_t h)
{
    std::vector<uint64_t> slots;
    std::mt19937 random(7);
    for (int p = 0; p < kStreamPrimitives; p++) {
        AppendRect(slots, w >= 256 ? 0 : (int32_t)(random() % (uint32_t)(320 - w)),
                   h >= 240 ? 0 : (int32_t)(random() % (uint32_t)(240 - h)), w, h);
    }
    return slots;
}

// 3,000 textured quads as a race frame at 320 x 240 draws them (mostly small
// far polygons, fewer near ones up to 100 pixels wide, about 60 pixels each
// on average: the screen about two and a half times over; a fifth Gouraud),
// then a HUD of 120 sprites and 8 integral quads.
std::vector<uint64_t> RaceFrame(uint64_t *pixels)
{
    std::vector<uint64_t> slots;
    std::mt19937 random(2026);
    std::exponential_distribution<double> size(1.0 / 5.0);
    *pixels = 0;
    for (int p = 0; p < 3000; p++) {
        const int32_t w = 3 + (int32_t)fmin(size(random), 97.0);
        const int32_t h = 2 + w * (int32_t)(random() % 4 + 2) / 6;
        const int32_t x = (int32_t)(random() % (uint32_t)(321 - w)), y = (int32_t)(random() % (uint32_t)(241 - h));
        const QuadKind kind = p % 5 == 0 ? kGouraudTextured : kFlatTextured;
        AppendQuad(slots, kind, x, y, w, h, 16 + (int32_t)(random() % 48), 16 + (int32_t)(random() % 48), random);
        *pixels += (uint64_t)w * (uint64_t)h;
    }
    for (int p = 0; p < 120; p++) {
        const int32_t size8 = p % 3 == 0 ? 16 : 8;
        AppendRect(slots, 8 + (p % 30) * 10, 200 + (p / 30) * 9, size8, size8);
        *pixels += (uint64_t)(size8 * size8);
    }
    for (int p = 0; p < 8; p++) {
        AppendQuad(slots, kIntegral, 10 + p * 36, 10, 32, 16, 32, 16, random);
        *pixels += 32 * 16;
    }
    return slots;
}

void RunStream(benchmark::State &state, const std::vector<uint64_t> &slots, int64_t primitives)
{
    const int count = (int)slots.size();
    Draw_ResetBuffer();
    g_drawState.dither = 0;
    const uint64_t runs = g_correctionCounters.runs;
    const uint64_t flushes = g_nullBatchFlushes;
    for (auto _ : state) {
        int position = 0;
        while (position < count) {
            position += Draw_PushPrim(slots.data() + position, count - position);
        }
        benchmark::DoNotOptimize(g_batch.nVertices);
    }
    Draw_ResetBuffer();
    const double iterations = (double)state.iterations();
    state.counters["ns_per_primitive"] =
        benchmark::Counter(iterations * (double)primitives, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["runs_per_stream"] = (double)(g_correctionCounters.runs - runs) / iterations;
    state.counters["flushes_per_stream"] = (double)(g_nullBatchFlushes - flushes) / iterations;
}

void BM_CorrectQuads(benchmark::State &state, QuadKind kind, int32_t w)
{
    RunStream(state, QuadStream(kind, w), kStreamPrimitives);
}

void BM_CorrectRects(benchmark::State &state, int32_t w, int32_t h)
{
    RunStream(state, RectStream(w, h), kStreamPrimitives);
}

void BM_CorrectRaceFrame(benchmark::State &state)
{
    uint64_t pixels = 0;
    const std::vector<uint64_t> slots = RaceFrame(&pixels);
    RunStream(state, slots, 3000 + 128);
    state.counters["ns_per_primitive"] = benchmark::Counter(
        (double)state.iterations() * 3128.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pixels_per_frame"] = (double)pixels;
}

const bool s_registered = [] {
    benchmark::RegisterBenchmark("BM_Correct/untextured_quad_24", BM_CorrectQuads, kUntextured, 24);
    benchmark::RegisterBenchmark("BM_Correct/flat_textured_quad_8", BM_CorrectQuads, kFlatTextured, 8);
    benchmark::RegisterBenchmark("BM_Correct/flat_textured_quad_32", BM_CorrectQuads, kFlatTextured, 32);
    benchmark::RegisterBenchmark("BM_Correct/flat_textured_quad_128", BM_CorrectQuads, kFlatTextured, 128);
    benchmark::RegisterBenchmark("BM_Correct/integral_sprite_quad_32", BM_CorrectQuads, kIntegral, 32);
    benchmark::RegisterBenchmark("BM_Correct/gouraud_textured_quad_32", BM_CorrectQuads, kGouraudTextured, 32);
    benchmark::RegisterBenchmark("BM_Correct/rect_8x8", BM_CorrectRects, 8, 8);
    benchmark::RegisterBenchmark("BM_Correct/rect_16x16", BM_CorrectRects, 16, 16);
    benchmark::RegisterBenchmark("BM_Correct/rect_256x240", BM_CorrectRects, 256, 240);
    benchmark::RegisterBenchmark("BM_Correct/race_frame", BM_CorrectRaceFrame)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
