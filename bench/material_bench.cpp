// Native materials: car paint over a 256 x 256 texture (65,536 texels) and
// the opening of a 4,096-entry catalog of the newest version. "frame_share"
// is the time of one over the 16.7 ms frame; with the importer's material
// decode they must stay under 0.1 of a frame per material.
#include "modern/car_paint_texture.h"
#include "modern/material_catalog.h"
#include "tools/asset_builder/native_cache_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr size_t kPaintTexels = 256 * 256;
constexpr uint32_t kCatalogEntries = 4096;

using Clock = std::chrono::steady_clock;

void FrameShare(benchmark::State &state, Clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double each = state.iterations() > 0 ? seconds / (double)state.iterations() : 0;
    state.counters["ms_each"] = each * 1e3;
    state.counters["frame_share"] = each / kFrameSeconds;
}

void BM_CarPaintApply(benchmark::State &state)
{
    // A body texture's map: runs of unpainted texels and of every shade of
    // both paints.
    std::vector<uint8_t> map(kPaintTexels);
    for (size_t i = 0; i < kPaintTexels; i++) {
        map[i] = (uint8_t)(i / 37 % 17);
    }
    std::vector<uint8_t> rgba(kPaintTexels * 4, 0x80);
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CarPaintApply(rgba.data(), map.data(), kPaintTexels, 2, 11));
        benchmark::ClobberMemory();
    }
    FrameShare(state, start);
}
BENCHMARK(BM_CarPaintApply)->Unit(benchmark::kMicrosecond);

void BM_MaterialCatalogOpen(benchmark::State &state)
{
    // Numbers written out of order, two variants and a secondary path each.
    std::vector<NativeCatalogLine> lines(kCatalogEntries);
    for (uint32_t i = 0; i < kCatalogEntries; i++) {
        lines[i].number = (i * 2654435761u) % 100000;
        const std::string name = "textures/track/m" + std::to_string(i);
        lines[i].paths = {name + ".png", name + "n.png"};
        lines[i].secondary = "textures/track/g" + std::to_string(i) + ".png";
        lines[i].properties = "lit opaque 0.5 0 1 0.75 0.5 1 0 0 0.125";
    }
    const std::string text = NativeCatalogText(6, lines);
    RenderMaterialCatalog catalog = {};
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        if (!RenderMaterialCatalogOpen(&catalog, text.data(), text.size())) {
            state.SkipWithError("the catalog did not open");
            break;
        }
        RenderMaterialCatalogRelease(&catalog);
    }
    state.counters["bytes"] = (double)text.size();
    FrameShare(state, start);
}
BENCHMARK(BM_MaterialCatalogOpen)->Unit(benchmark::kMicrosecond);

} // namespace
