// Native materials: car paint over a 256 x 256 texture (65,536 texels) and
// the opening of a 4,096-entry catalog of the newest version. "frame_share"
// is the time of one over the 16.7 ms frame; with the importer's material
// decode they must stay under 0.1 of a frame per material.
//
// The importer's textures: one material decode (256 x 256, an 8-bit page
// through the car's palette with paint), one sky decode (the 4-bit sky page
// expanded to 512 x 256 and greyed), each from a snapshot already taken, and
// the snapshot itself (the whole video memory read through a copying
// callback, then both variants of the track texture rows). Target: each
// decode under 0.05 of the frame; the snapshot is reported.
#include "data/asset_install.h"
#include "data/car_model.h"
#include "game/track/track_texture_swap.h"
#include "modern/asset_kind.h"
#include "modern/car_paint_texture.h"
#include "modern/material_catalog.h"
#include "modern/modern_assets.h"
#include "modern/native_importer_textures.h"
#include "modern/render_material.h"
#include "render/game_render_world.h"
#include "render/render_world.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/native_cache_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdlib.h>
#include <string.h>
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

// Every texel non-zero and varied, so no decode takes a short way.
std::vector<uint16_t> &Vram(void)
{
    static std::vector<uint16_t> s_vram = [] {
        std::vector<uint16_t> vram(kImportVramTexels);
        for (size_t i = 0; i < vram.size(); i++) {
            vram[i] = (uint16_t)(i * 2654435761u >> 7 | 1);
        }
        return vram;
    }();
    return s_vram;
}

int32_t CopyVram(void *, uint16_t *destination, uint64_t texels)
{
    memcpy(destination, Vram().data(), texels * 2);
    return 1;
}

std::vector<uint8_t> s_shadow(kTrackTextureAreaBytes, 0x5A);

struct TextureSetUp {
    AssetBytes car;
    TextureSetUp()
    {
        // An 8-bit page at x 512 through the car's first palette row.
        AssetModel model;
        model.groups.push_back(AssetFaceGroup(1, {AssetTexturedModelFace((uint16_t)(224 << 6 | 704 / 16), 0x0088)}));
        car = AssetBuildCarModelAsset(AssetBuildModelBank({model}));
        InstallCarModelAsset(car.data(), car.size(), 0, -1, 10);
        g_CarModelSlot = 0;
        g_TrackTextureShadow = s_shadow.data();
        for (uint32_t row = 0; row < kTrackTextureRows; row++) {
            g_TrackTextureShadowPage[row] = (uint8_t)(row & 1);
        }
        TrackAssetIdentitySet(-1);
        NativeAssetImporterSetTextureRead(CopyVram, nullptr);
        NativeAssetImporterInit();
    }
    ~TextureSetUp() { NativeAssetImporterShutdown(); }
};

void BM_NativeMaterialDecode(benchmark::State &state)
{
    TextureSetUp setUp;
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.assetId = 10;
    instance.kind = kAssetKindModel;
    instance.hasPaint = 1;
    instance.paint0 = 3;
    instance.paint1 = 11;
    RenderMaterial material;
    RgbaImage image;
    if (!NativeAssetImporterLoadMaterial(&instance, 0, 0, &material, &image)) {
        state.SkipWithError("the decode failed");
        return;
    }
    ModernAssetsFreeMaterialImage(&image);
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(NativeAssetImporterLoadMaterial(&instance, 0, 0, &material, &image));
        ModernAssetsFreeMaterialImage(&image);
    }
    FrameShare(state, start);
}
BENCHMARK(BM_NativeMaterialDecode)->Unit(benchmark::kMicrosecond);

void BM_NativeSkyDecode(benchmark::State &state)
{
    TextureSetUp setUp;
    SkyPanoramaLayout layout;
    for (uint32_t i = 0; i < kSkyLayoutEntries; i++) {
        layout.entry[i] = (uint8_t)(i % 8);
    }
    RgbaImage image;
    if (!NativeAssetImporterLoadSky(0, &layout, &image)) {
        state.SkipWithError("the decode failed");
        return;
    }
    ModernAssetsFreeMaterialImage(&image);
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(NativeAssetImporterLoadSky(0, &layout, &image));
        ModernAssetsFreeMaterialImage(&image);
    }
    FrameShare(state, start);
}
BENCHMARK(BM_NativeSkyDecode)->Unit(benchmark::kMicrosecond);

// A new revision each time, read again in place: the base and both variants.
void BM_NativeTextureSnapshot(benchmark::State &state)
{
    TrackTextureSource source{};
    source.read = CopyVram;
    source.shadow = s_shadow.data();
    source.shadowSize = s_shadow.size();
    source.pageFlags = g_TrackTextureShadowPage;
    source.rows = kTrackTextureRows;
    TrackTextureSnapshot holder{};
    uint64_t revision = 1;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TrackTextureSnapshotAcquire(&holder, revision++, &source, 0));
    }
    FrameShare(state, start);
    TrackTextureSnapshotRelease(&holder);
}
BENCHMARK(BM_NativeTextureSnapshot)->Unit(benchmark::kMicrosecond);

} // namespace
