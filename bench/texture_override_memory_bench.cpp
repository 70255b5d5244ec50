// Resident memory of mod texture overrides on the device (the software
// Vulkan driver, whose textures live in the process's memory), in process:
// a course's terrain with its materials drawn frame after frame through
// the texture cache as the renderer runs it (the frame's texture step,
// then the spans' loads, the commands submitted and waited for), the C
// library's heap kept as the program keeps it, until every override is on
// the GPU and the decodes are done.
// BM_TextureOverrideMemory/CASE: CASE 0 the source's textures alone (100
// materials, no override), 1 material 0 overridden by one 4,096 x 4,096
// PNG, 2 all 100 materials overridden by PNGs of 1,024 to 2,048 a side.
// "peak_mib" is the resident peak above the resident memory before the
// first frame, "after_mib" the resident memory above it once everything
// was uploaded; "gpu_mib" the override textures' bytes (their chains),
// "held_mib" what the override table still holds at the end (0: every
// decoded copy was released), "bound_mib" the stated bound for the case
// (the textures, the decode budget and one decode's largest moment:
// the file, its inflated rows and image, and the chain being built),
// "frames" the frames it took.
#include "bench/gpu_bench_device.h"
#include "modern/asset_id.h"
#include "modern/asset_kind.h"
#include "modern/modern_assets.h"
#include "modern/modern_native_gpu.h"
#include "modern/native_textures.h"
#include "modern/texture_overrides.h"
#include "port/base/runtime_config.h"
#include "render/native_draw.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tests/data/png_fixture.h"
#include "tests/modern/native_cache_rows.h"
#include "tools/asset_builder/asset_builder.h"

#include <benchmark/benchmark.h>

#include <SDL3/SDL_timer.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

enum : uint32_t { kTrack = 98, kMaterials = 100, kFramesMax = 20000 };
constexpr double kMiB = 1024.0 * 1024.0;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when unread.
uint64_t StatusKiB(const char *field)
{
    FILE *file = fopen("/proc/self/status", "r");
    char line[256];
    uint64_t value = 0;
    const size_t length = strlen(field);
    while (file != nullptr && fgets(line, sizeof(line), file) != nullptr) {
        if (strncmp(line, field, length) == 0 && line[length] == ':') {
            value = strtoull(line + length + 1, nullptr, 10);
        }
    }
    if (file != nullptr) {
        fclose(file);
    }
    return value;
}

// Starts the peak over (the kernel's "5" to clear_refs).
void ResetPeak()
{
    FILE *file = fopen("/proc/self/clear_refs", "w");
    if (file != nullptr) {
        fputs("5", file);
        fclose(file);
    }
}

bool WriteBytes(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    const bool written = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return file != nullptr && fclose(file) == 0 && written;
}

// Override n's side: 1,024 to 2,048 in steps across the pack.
uint32_t PackSide(uint32_t n)
{
    return 1024 + (n % 5) * 256;
}

// A partly transparent picture: colour ramps and alpha bands, so the chain
// keeps its own level 0 and the PNG compresses as a painted texture would.
std::string Picture(uint32_t w, uint32_t h, uint32_t seed)
{
    zvtest::PngFixture png;
    png.width = w;
    png.height = h;
    png.pixels.resize((size_t)w * h * 4);
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            uint8_t *texel = &png.pixels[((size_t)y * w + x) * 4];
            texel[0] = (uint8_t)(x + seed);
            texel[1] = (uint8_t)(y * 3);
            texel[2] = (uint8_t)((x ^ y) >> 2);
            texel[3] = (uint8_t)((y / 64) % 2 ? 255 : 128 + (x / 32) % 128);
        }
    }
    return zvtest::EncodePng(png);
}

// The cache (a terrain of kMaterials cells, one material each) and the mod
// for the case, under folder; the override chains' bytes in *chains.
bool WriteFolders(const std::string &folder, int64_t which, uint64_t *chains)
{
    NativeCacheMesh mesh = zvfixture::RangesMesh(kMaterials);
    for (size_t n = 0; n < mesh.vertices.size(); n++) {
        mesh.vertices[n].material = zvfixture::kTexturedWord | (uint32_t)(n / 3 % kMaterials);
    }
    NativeCacheFolder content;
    content.rows = {zvfixture::CacheRow(kTrack, kAssetKindTerrain, mesh)};
    for (uint32_t m = 0; m < kMaterials; m++) {
        content.catalog.push_back({m, {"t/a.rgba", "t/a.rgba", "t/a.rgba"}});
    }
    if (!NativeCacheWrite(folder + "/cache", content) || mkdir((folder + "/cache/t").c_str(), 0700) != 0 ||
        !WriteBytes(folder + "/cache/t/a.rgba", std::string(256 * 256 * 4, '\x80')) ||
        mkdir((folder + "/mod").c_str(), 0700) != 0) {
        return false;
    }
    std::string manifest = "[mod]\nschema_version = 1\n[textures]\n";
    const uint32_t files = which == 0 ? 0u : which == 1 ? 1u : (uint32_t)kMaterials;
    *chains = 0;
    for (uint32_t m = 0; m < files; m++) {
        const uint32_t side = which == 1 ? 4096 : PackSide(m);
        char id[kAssetMaterialIdMax];
        const std::string name = "o" + std::to_string(m) + ".png";
        if (!AssetMaterialId(id, sizeof(id), kTrack, kAssetKindTerrain, m) ||
            !WriteBytes(folder + "/mod/" + name, Picture(side, side, m))) {
            return false;
        }
        manifest += std::string("\"") + id + "\" = \"" + name + "\"\n";
        *chains += TextureMipChainSizeRGBA8(side, side, TextureUploadLevelCount(side, side));
    }
    return WriteBytes(folder + "/mod/mod.toml", manifest);
}

// 1 when every span shows its final texture: no stand-in left.
bool AllShown(const std::vector<RenderNativeDraw> &spans)
{
    for (const RenderNativeDraw &span : spans) {
        const ModernNativeTexture *entry = ModernNativeTextureFind(&span);
        if (entry == nullptr || entry->standIn) {
            return false;
        }
    }
    return true;
}

void BM_TextureOverrideMemory(benchmark::State &state)
{
    const int64_t which = state.range(0);
    char folder[] = "/tmp/zv_override_memory_XXXXXX";
    uint64_t chains = 0;
    if (mkdtemp(folder) == nullptr || !WriteFolders(folder, which, &chains)) {
        state.SkipWithError("the folders were not written");
        return;
    }
    if (!BenchStartGpuDevice(state)) {
        return;
    }
    Video_KeepHeapBetweenFrames();
    std::vector<RenderNativeDraw> spans(kMaterials);
    for (uint32_t m = 0; m < kMaterials; m++) {
        spans[m] = {};
        spans[m].assetKey = kTrack;
        spans[m].assetSet = kAssetKindTerrain;
        spans[m].material = (int32_t)m;
    }
    double peak = 0, after = 0, held = 0, frames = 0;
    for (auto _ : state) {
        RuntimeConfigReset();
        Store("modern.assets", (std::string(folder) + "/cache").c_str());
        Store("mods.directory", (std::string(folder) + "/mod").c_str());
        if (!ModernAssetsInit() || !ModernNativeGpuInit(g_platform.device, 1, 1024)) {
            state.SkipWithError("the cache or the renderer did not start");
            break;
        }
        const uint64_t before = StatusKiB("VmRSS");
        ResetPeak();
        uint32_t frame = 0;
        for (; frame < kFramesMax && !(frame > 0 && AllShown(spans)); frame++) {
            SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(g_platform.device);
            ModernNativeTextureFrame(cmd);
            ModernNativeTextureBudgetStart();
            for (const RenderNativeDraw &span : spans) {
                ModernNativeLoadTexture(cmd, &span);
            }
            BenchSubmitAndWait(g_platform.device, cmd);
            ModernNativeGpuSubmitted();
            SDL_Delay(1); // the worker's share of a frame
        }
        peak = (double)(StatusKiB("VmHWM") - before) / 1024.0;
        after = (double)(StatusKiB("VmRSS") - before) / 1024.0;
        held = (double)TextureOverrideHeldBytes() / kMiB;
        frames = frame;
        ModernNativeGpuShutdown();
        ModernAssetsShutdown();
    }
    // One decode's largest moment: a 4,096 x 4,096 file's inflated rows and
    // image (128 MiB) with the file (at most its rows again), or a pack
    // file's (2,048 a side: 32 MiB), and the chain built beside the image.
    const double side = which == 1 ? 4096 : 2048;
    const double decode = (side * side * 4 * 3 + (double)TextureMipChainSizeRGBA8(side, side, 4)) / kMiB;
    state.counters["peak_mib"] = peak;
    state.counters["after_mib"] = after;
    state.counters["gpu_mib"] = (double)chains / kMiB;
    state.counters["held_mib"] = held;
    state.counters["bound_mib"] =
        which == 0 ? 0 : (double)chains / kMiB + (double)kTextureOverrideDecodedBudget / kMiB + decode;
    state.counters["frames"] = frames;
    RuntimeConfigReset();
    const std::string command = std::string("rm -rf '") + folder + "'";
    if (system(command.c_str()) != 0) {
        fprintf(stderr, "cannot remove %s\n", folder);
    }
}
BENCHMARK(BM_TextureOverrideMemory)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
