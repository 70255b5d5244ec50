// A course's terrain material overridden by a 4,096 x 4,096 PNG, frame by
// frame on the main thread as a race asks for it: each frame prepares the
// world (terrain cells in variants 0 and 2) and loads the two variants'
// materials and upload chains as the texture cache does (once, and again
// when a stand-in's override is handed over; the chain built on the frame
// unless the override table holds it); at frame 60 a quality step reloads
// both.
// BM_TextureOverrideFrames/IMAGE/WORKER: IMAGE 0 no override, 1 a checker,
// 2 noise; WORKER 1 decodes on the override worker, 0 on the asking thread
// (the main-thread decode the worker replaced). "slowest_frame_ms" is the
// longest frame, "decodes" the override decodes of the run, "frames" the
// frames until the override was in use and the quality step done (at most
// 300 s), "its_prepare_ms" the slowest frame's time in world preparation.
// The upload to the device is not counted.
#include "modern/asset_id.h"
#include "modern/asset_kind.h"
#include "modern/modern_assets.h"
#include "modern/modern_png.h"
#include "modern/native_textures.h"
#include "modern/render_material.h"
#include "modern/rgba_image.h"
#include "modern/texture_overrides.h"
#include "port/base/runtime_config.h"
#include "render/game_render_world.h"
#include "render/render_world.h"
#include "tests/data/png_fixture.h"
#include "tests/modern/native_cache_rows.h"
#include "tools/asset_builder/asset_builder.h"

#include <benchmark/benchmark.h>

#include <SDL3/SDL_timer.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

enum : uint32_t { kTrack = 98, kCells = 64, kSide = 4096, kQualityStepFrame = 60, kRunSecondsMax = 300 };

int s_decodes;

int CountingDecoder(const uint8_t *bytes, size_t size, uint32_t limit, RgbaImage *image, char *reason,
                    size_t reasonSize)
{
    s_decodes++;
    return ModernPngDecodeMemory(bytes, size, limit, image, reason, reasonSize);
}

bool WriteBytes(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    const bool written = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return file != nullptr && fclose(file) == 0 && written;
}

// 64-texel squares of black and white, or bytes from a fixed generator.
std::string Image(int64_t kind)
{
    zvtest::PngFixture png;
    png.width = png.height = kSide;
    png.pixels.resize((size_t)kSide * kSide * 4);
    uint32_t seed = 12345;
    for (size_t i = 0; i < png.pixels.size(); i++) {
        const size_t texel = i / 4, x = texel % kSide, y = texel / kSide;
        seed = seed * 1664525u + 1013904223u;
        png.pixels[i] = kind == 1 ? ((x / 64 + y / 64) % 2 ? 255 : (i % 4 == 3 ? 255 : 0)) : (uint8_t)(seed >> 24);
    }
    return zvtest::EncodePng(png);
}

// The cache (terrain of kCells cells, materials 0..3 with three variant
// paths) and the mod, under folder.
bool WriteFolders(const std::string &folder, int64_t kind)
{
    NativeCacheMesh mesh = zvfixture::RangesMesh(kCells);
    for (size_t n = 0; n < mesh.vertices.size(); n++) {
        mesh.vertices[n].material = zvfixture::kTexturedWord | (uint32_t)(n / 3 % 4);
    }
    NativeCacheFolder content;
    content.rows = {zvfixture::CacheRow(kTrack, kAssetKindTerrain, mesh)};
    for (uint32_t m = 0; m < 4; m++) {
        content.catalog.push_back({m, {"t/a.rgba", "t/a.rgba", "t/a.rgba"}});
    }
    char id[kAssetMaterialIdMax];
    if (!NativeCacheWrite(folder + "/cache", content) || mkdir((folder + "/cache/t").c_str(), 0700) != 0 ||
        !WriteBytes(folder + "/cache/t/a.rgba", std::string(256 * 256 * 4, '\x80')) ||
        mkdir((folder + "/mod").c_str(), 0700) != 0 ||
        !AssetMaterialId(id, sizeof(id), kTrack, kAssetKindTerrain, 0)) {
        return false;
    }
    std::string manifest = "[mod]\nschema_version = 1\n";
    if (kind != 0) {
        manifest += std::string("[textures]\n\"") + id + "\" = \"o.png\"\n";
    }
    return WriteBytes(folder + "/mod/mod.toml", manifest) && (kind == 0 || WriteBytes(folder + "/mod/o.png", Image(kind)));
}

// One variant's texture as the cache holds it.
struct Held {
    uint8_t variant;
    bool loaded, standIn;
    uint64_t revision;
};

void Ask(Held &held)
{
    RenderInstance instance = {};
    instance.assetId = kTrack;
    instance.kind = kAssetKindTerrain;
    instance.textureMode = held.variant;
    const uint64_t revision = ModernAssetsOverrideRevision();
    if (held.loaded && (!held.standIn || revision == held.revision ||
                        ModernAssetsModImagePending(&instance, 0, held.variant))) {
        held.revision = revision;
        return;
    }
    RenderMaterial material;
    RgbaImage image = {};
    char paths[kModernMaterialPathBytes];
    const TextureUploadChain *ready = nullptr;
    if (ModernAssetsLoadTextureMaterial(&instance, 0, held.variant, &material, &image, paths, &ready)) {
        TextureUploadChain built = {};
        if (ready == nullptr && TextureFitUploadChainRGBA8(&image, &built)) {
            free((void *)built.bytes);
        }
        held = {held.variant, true, ModernAssetsModImagePending(&instance, 0, held.variant) != 0, revision};
    }
    ModernAssetsFreeMaterialImage(&image);
}

void BM_TextureOverrideFrames(benchmark::State &state)
{
    const int64_t kind = state.range(0);
    char folder[] = "/tmp/zv_override_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr || !WriteFolders(folder, kind)) {
        state.SkipWithError("the folders were not written");
        return;
    }
    std::vector<RenderInstance> instances(2 * kCells);
    for (uint32_t n = 0; n < instances.size(); n++) {
        instances[n] = {};
        instances[n].assetId = kTrack;
        instances[n].kind = kAssetKindTerrain;
        instances[n].subId = n % kCells;
        instances[n].textureMode = n < kCells ? 0 : 2;
    }
    RenderWorld world;
    RenderWorldInit(&world, instances.data(), (uint32_t)instances.size());
    world.instanceCount = (uint32_t)instances.size();
    TextureOverrideSynchronousForTests(state.range(1) == 0);
    TextureOverrideDecoderForTests(CountingDecoder);
    double slowest = 0, slowestPrepare = 0, frames = 0;
    s_decodes = 0;
    for (auto _ : state) {
        RuntimeConfigReset();
        Store("modern.assets", (std::string(folder) + "/cache").c_str());
        Store("mods.directory", (std::string(folder) + "/mod").c_str());
        if (!ModernAssetsInit()) {
            state.SkipWithError("the cache did not open");
            break;
        }
        Held held[2] = {{0, false, false, 0}, {2, false, false, 0}};
        uint32_t frame = 0;
        const auto began = std::chrono::steady_clock::now();
        for (; std::chrono::steady_clock::now() - began < std::chrono::seconds(kRunSecondsMax); frame++) {
            if (frame == kQualityStepFrame) {
                held[0].loaded = held[1].loaded = false; // the texture cache emptied
            }
            const auto start = std::chrono::steady_clock::now();
            ModernAssetsPrepareWorld(&world);
            const auto prepared = std::chrono::steady_clock::now();
            Ask(held[0]);
            Ask(held[1]);
            const auto end = std::chrono::steady_clock::now();
            if (end - start > std::chrono::duration<double>(slowest)) {
                slowest = std::chrono::duration<double>(end - start).count();
                slowestPrepare = std::chrono::duration<double>(prepared - start).count();
            }
            if (frame > kQualityStepFrame && held[0].loaded && !held[0].standIn && held[1].loaded && !held[1].standIn) {
                break;
            }
            SDL_DelayNS(2000000); // the rest of a frame
        }
        frames += frame;
        ModernAssetsShutdown();
    }
    state.counters["slowest_frame_ms"] = slowest * 1e3;
    state.counters["its_prepare_ms"] = slowestPrepare * 1e3;
    state.counters["decodes"] = (double)s_decodes / (double)state.iterations();
    state.counters["frames"] = frames / (double)state.iterations();
    TextureOverrideSynchronousForTests(0);
    TextureOverrideDecoderForTests(nullptr);
    RuntimeConfigReset();
    const std::string command = std::string("rm -rf '") + folder + "'";
    if (system(command.c_str()) != 0) {
        fprintf(stderr, "cannot remove %s\n", folder);
    }
}
BENCHMARK(BM_TextureOverrideFrames)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One frame's questions about the mod's answers (properties, held, pending
// and chain of 1,000 terrain materials and variants, as preparation and
// the texture cache ask them) on a track after TRACKS others of 1,000 each
// were drawn, four of each track's materials with properties. The table
// keeps one track's answers, so the frame costs the same after any number
// of tracks: target under 0.5 ms (3% of a 16.7 ms frame) and no manifest
// search. "searches" the manifest searches a frame, "probes" the table's
// slots looked at a question.
void BM_ModAnswerFrame(benchmark::State &state)
{
    enum : uint32_t { kMaterialsAsked = 500, kTracksMax = 56 };
    const uint32_t tracks = (uint32_t)state.range(0);
    char folder[] = "/tmp/zv_answer_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr || !WriteFolders(folder, 0)) {
        state.SkipWithError("the folders were not written");
        return;
    }
    std::string manifest = "[mod]\nschema_version = 1\n[materials]\n";
    for (uint32_t t = 0; t < kTracksMax; t++) {
        char id[kAssetMaterialIdMax];
        for (uint32_t m = 0; m < 4 && AssetMaterialId(id, sizeof(id), 88 + 2 * t, kAssetKindTerrain, m * 61); m++) {
            manifest += std::string("\"") + id + "\" = \"unlit blend 0.25 0.5 1 1 1 1 0 0 0\"\n";
        }
    }
    RuntimeConfigReset();
    Store("modern.assets", (std::string(folder) + "/cache").c_str());
    Store("mods.directory", (std::string(folder) + "/mod").c_str());
    const auto removeFolder = [&folder] {
        ModernAssetsShutdown();
        RuntimeConfigReset();
        const std::string command = std::string("rm -rf '") + folder + "'";
        if (system(command.c_str()) != 0) {
            fprintf(stderr, "cannot remove %s\n", folder);
        }
    };
    if (!WriteBytes(std::string(folder) + "/mod/mod.toml", manifest) || !ModernAssetsInit()) {
        state.SkipWithError("the mod did not open");
        removeFolder();
        return;
    }
    const auto frame = [](uint32_t track) {
        uint32_t answered = 0;
        for (uint32_t m = 0; m < kMaterialsAsked; m++) {
            for (uint8_t variant : {0, 2}) {
                RenderInstance instance = {};
                instance.assetId = track;
                instance.kind = kAssetKindTerrain;
                instance.textureMode = variant;
                answered += ModernAssetsFindModMaterialProperties(&instance, m, variant) != nullptr;
                answered += ModernAssetsModImageHeld(&instance, m, variant);
                answered += ModernAssetsModImagePending(&instance, m, variant);
                answered += ModernAssetsModChain(&instance, m, variant) != nullptr;
            }
        }
        return answered;
    };
    for (uint32_t t = 0; t <= tracks; t++) {
        TrackAssetIdentityInvalidate();
        frame(88 + 2 * (t % kTracksMax)); // the track's first frame
    }
    if (ModernAssetsModManifestLookups() == 0) {
        state.SkipWithError("the mod was not read");
        removeFolder();
        return;
    }
    const uint32_t last = 88 + 2 * (tracks % kTracksMax);
    const uint64_t searches = ModernAssetsModManifestLookups(), probes = ModernAssetsModAnswerProbes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame(last));
    }
    const double frames = (double)state.iterations();
    state.counters["searches"] = (double)(ModernAssetsModManifestLookups() - searches) / frames;
    const double questions = frames * (double)(kMaterialsAsked * 2 * 4);
    state.counters["probes"] = (double)(ModernAssetsModAnswerProbes() - probes) / questions;
    removeFolder();
}
BENCHMARK(BM_ModAnswerFrame)->Arg(0)->Arg(4)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace
