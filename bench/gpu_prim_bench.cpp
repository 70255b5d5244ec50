// The rasteriser's cost per primitive: a stream of one kind of primitive
// walked through Draw_PushPrim as the decoder walks it, with a flush that
// only empties the batch. Target: under 100 ns a primitive (a heavy frame
// of 6,000 primitives then costs under 0.6 ms of 16.7) for the kinds the
// pixel correction leaves alone; opaque quads and textured sprites here
// also carry their correction, whose cost gpu_correct_bench.cpp measures on
// primitives of the game's sizes (these random quads span the screen).
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <benchmark/benchmark.h>

#include <stdint.h>
#include <vector>

namespace {

constexpr int kStreamPrimitives = 1024;

// One primitive's words: command colour, then per vertex its colour
// (Gouraud), position and texture word, then a size or terminator word.
std::vector<uint64_t> BuildStream(uint32_t code)
{
    std::vector<uint64_t> slots;
    uint32_t seed = 2024;
    const int words = Draw_PrimitiveWords(code);
    for (int p = 0; p < kStreamPrimitives; p++) {
        slots.push_back((uint64_t)(code << 24 | 0x406080u));
        for (int i = 1; i < words; i++) {
            seed = seed * 1103515245u + 12345u;
            // Positions and texels within a screen; page words on 15-bit
            // pages with dithering, sizes up to 64.
            const uint32_t x = (seed >> 8) % 320, y = (seed >> 18) % 240;
            uint32_t word = y << 16 | x;
            if ((code & kPrimFamilyMask) == kPrimFamilyRect && i == words - 1 && (code & kPrimRectSizeMask) == 0) {
                word = (y % 64) << 16 | (x % 64);
            }
            const int pageSlot = (code & kPrimCodeGouraud) ? 5 : 4;
            if ((code & kPrimFamilyMask) == kPrimFamilyPolygon && (code & kPrimCodeTextured) && i == pageSlot) {
                word = (uint32_t)(0x0108u | 1u << 9) << 16 | (x & 0xFF);
            }
            slots.push_back(word);
        }
    }
    return slots;
}

void BM_PushPrim(benchmark::State &state, uint32_t code)
{
    const std::vector<uint64_t> slots = BuildStream(code);
    const int count = (int)slots.size();
    Draw_ResetBuffer();
    g_drawState.dither = 1;
    for (auto _ : state) {
        int position = 0;
        while (position < count) {
            position += Draw_PushPrim(slots.data() + position, count - position);
        }
        benchmark::DoNotOptimize(g_batch.nVertices);
    }
    Draw_ResetBuffer();
    state.SetItemsProcessed(state.iterations() * kStreamPrimitives);
    state.counters["ns_per_primitive"] = benchmark::Counter(
        (double)state.iterations() * kStreamPrimitives, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Polygons: flat triangle, textured quad, Gouraud textured quad; lines: a
// flat segment and a Gouraud four-vertex polyline; rectangles: a variable
// tile, a textured sprite and a 16 x 16 sprite.
const bool s_registered = [] {
    const struct {
        const char *name;
        uint32_t code;
    } kinds[] = {
        {"BM_PushPrim/polygon_F3", 0x20}, {"BM_PushPrim/polygon_FT4", 0x2C}, {"BM_PushPrim/polygon_GT4", 0x3C},
        {"BM_PushPrim/line_F2", 0x40},    {"BM_PushPrim/line_G4", 0x5C},     {"BM_PushPrim/rect_tile", 0x60},
        {"BM_PushPrim/rect_sprite", 0x64}, {"BM_PushPrim/rect_sprite16", 0x7C},
    };
    for (const auto &kind : kinds) {
        benchmark::RegisterBenchmark(kind.name, BM_PushPrim, kind.code);
    }
    return true;
}();

} // namespace
