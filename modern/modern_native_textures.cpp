// Loading a span's texture into the cache: the asset layer's material and
// image, fitted, mip-mapped from premultiplied colour, and uploaded in a
// copy pass of the frame's command buffer. Staging buffers wait for the
// frame's submission. A draw set stops loading new keys before its loads
// would pass the budget; their spans are skipped until a later frame loads
// them. A texture standing in for a mod override still being decoded is
// replaced in place when the override is handed over; a ready override
// comes with its chain built on the override worker, so only the upload
// runs here.
#include "modern/modern_assets.h"
#include "modern/modern_native_local.h"
#include "modern/rgba_image.h"
#include "render/render_world.h"

#include <SDL3/SDL_timer.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static ModernNativeMaterialSource s_source; // null: the asset layer, with override chains
static uint64_t (*s_clock)(void) = SDL_GetTicksNS;
static int32_t s_fullReported; // once per run

void ModernNativeTextureSourceForTests(ModernNativeMaterialSource source)
{
    s_source = source;
}

void ModernNativeTextureClockForTests(uint64_t (*clock)(void))
{
    s_clock = clock != nullptr ? clock : SDL_GetTicksNS;
}

void ModernNativeTextureBudgetStart(void)
{
    g_NativeGpu.loadSpentNs = 0;
}

const ModernNativeTexture *ModernNativeTextureFind(const RenderNativeDraw *span)
{
    const TextureCacheKey key = ModernTextureKeyFromSpan(span);
    const int32_t entry = ModernTextureIndexFind(&g_NativeGpu.textureIndex, &key);
    return entry < 0 ? nullptr : &g_NativeGpu.textures[entry];
}

SDL_GPUSampler *ModernNativeTextureSampler(const ModernNativeTexture *entry)
{
    const ModernNativeGpuState &n = g_NativeGpu;
    return entry->levels > kTextureUploadLevels ? n.largeSampler : n.sampler;
}

uint32_t ModernNativeTextureCount(void)
{
    return g_NativeGpu.textureIndex.count;
}

uint32_t ModernNativePendingUploadCount(void)
{
    return g_NativeGpu.pendingUploadCount;
}

void ModernNativeReleasePendingUploads(void)
{
    ModernNativeGpuState &n = g_NativeGpu;
    for (uint32_t i = 0; i < n.pendingUploadCount; i++) {
        SDL_ReleaseGPUTransferBuffer(n.device, n.pendingUploads[i]);
        n.pendingUploads[i] = nullptr;
    }
    n.pendingUploadCount = 0;
}

void ModernNativeGpuClearTextures(void)
{
    ModernNativeGpuState &n = g_NativeGpu;
    // After a shutdown that kept them, the textures' device is no longer
    // the renderer's.
    SDL_GPUDevice *device = n.textureDevice != nullptr ? n.textureDevice : n.device;
    if (device != nullptr) {
        for (uint32_t i = 0; i < n.textureIndex.count; i++) {
            SDL_ReleaseGPUTexture(device, n.textures[i].texture);
        }
        SDL_WaitForGPUIdle(device);
    }
    if (n.device != nullptr) {
        ModernNativeTextureStreamDrop();
        ModernNativeReleasePendingUploads();
    }
    memset(n.textures, 0, sizeof(n.textures));
    ModernTextureIndexClear(&n.textureIndex);
    n.textureWarmCursor = 0;
}

static uint64_t Fnv1a(const uint8_t *bytes, uint64_t size)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint64_t i = 0; i < size; i++) {
        h = (h ^ bytes[i]) * 0x100000001B3ull;
    }
    return h;
}

static uint32_t Blended(const RenderMaterial &material, uint32_t partialAlpha)
{
    return material.alphaMode != kMaterialAlphaAuto ? material.alphaMode == kMaterialAlphaBlend : partialAlpha;
}

static SDL_GPUTexture *CreateTexture(SDL_GPUDevice *device, uint32_t width, uint32_t height, uint32_t levels)
{
    SDL_GPUTextureCreateInfo info = {};
    info.type = SDL_GPU_TEXTURETYPE_2D;
    info.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
    info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER;
    info.width = width;
    info.height = height;
    info.layer_count_or_depth = 1;
    info.num_levels = levels;
    info.sample_count = SDL_GPU_SAMPLECOUNT_1;
    return SDL_CreateGPUTexture(device, &info);
}

static SDL_GPUTransferBuffer *CreateStaging(uint64_t size)
{
    SDL_GPUTransferBufferCreateInfo info = {};
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    info.size = (uint32_t)size;
    return SDL_CreateGPUTransferBuffer(g_NativeGpu.device, &info);
}

// Copies bytes into the staging buffer at offset; 0 when it cannot be mapped.
static int32_t Stage(SDL_GPUTransferBuffer *staging, uint64_t offset, const uint8_t *bytes, uint64_t size)
{
    SDL_GPUDevice *device = g_NativeGpu.device;
    uint8_t *mapped = (uint8_t *)SDL_MapGPUTransferBuffer(device, staging, false);
    if (mapped == nullptr) {
        return 0;
    }
    memcpy(mapped + offset, bytes, size);
    SDL_UnmapGPUTransferBuffer(device, staging);
    return 1;
}

// Rows y..y+h of a level, staged at offset, copied into the texture.
static void CopyRows(SDL_GPUCopyPass *copy, SDL_GPUTransferBuffer *staging, uint64_t offset, SDL_GPUTexture *texture,
                     uint32_t level, uint32_t width, uint32_t y, uint32_t h)
{
    SDL_GPUTextureTransferInfo source = {};
    source.transfer_buffer = staging;
    source.offset = (uint32_t)offset;
    source.pixels_per_row = width;
    source.rows_per_layer = h;
    SDL_GPUTextureRegion region = {};
    region.texture = texture;
    region.mip_level = level;
    region.y = y;
    region.w = width;
    region.h = h;
    region.d = 1;
    SDL_UploadToGPUTexture(copy, &source, &region, false);
}

// The staged chain's levels copied into the texture in one copy pass.
static int32_t CopyLevels(SDL_GPUCommandBuffer *cmd, SDL_GPUTransferBuffer *staging, SDL_GPUTexture *texture,
                          uint32_t width, uint32_t height, uint32_t levels)
{
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
    if (copy == nullptr) {
        return 0;
    }
    for (uint32_t level = 0; level < levels; level++) {
        CopyRows(copy, staging, (uint64_t)TextureMipLevelOffsetRGBA8(width, height, level), texture, level,
                 SDL_max(width >> level, 1u), 0, SDL_max(height >> level, 1u));
    }
    SDL_EndGPUCopyPass(copy);
    return 1;
}

// A staging buffer holding the chain, its levels copied into the texture in
// one copy pass; null (nothing left behind) on failure.
static SDL_GPUTransferBuffer *Upload(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *texture,
                                     const TextureUploadChain &chain)
{
    SDL_GPUTransferBuffer *staging = CreateStaging(chain.size);
    if (staging != nullptr && Stage(staging, 0, chain.bytes, chain.size) &&
        CopyLevels(cmd, staging, texture, chain.width, chain.height, chain.levels)) {
        return staging;
    }
    if (staging != nullptr) {
        SDL_ReleaseGPUTransferBuffer(g_NativeGpu.device, staging);
    }
    return nullptr;
}

// The instance the asset layer resolves the material for, made from the
// span alone: its variant wins over the instance's texture mode anyway.
static RenderInstance SpanInstance(const TextureCacheKey &key)
{
    RenderInstance instance = {};
    instance.assetId = key.assetKey;
    instance.kind = key.assetSet;
    instance.textureMode = key.variant;
    instance.hasPaint = key.paint;
    instance.paint0 = key.paint1;
    instance.paint1 = key.paint2;
    instance.pass = 0;
    return instance;
}

static void Trace(const TextureCacheKey &key, uint64_t start, uint64_t loaded, uint64_t mipped, uint64_t uploaded,
                  uint64_t bytes, const uint8_t *rgba, uint64_t rgbaSize)
{
    fprintf(stderr,
            "modern-texture asset=%u set=%u material=%u variant=%u load_ms=%.3f mip_ms=%.3f upload_ms=%.3f "
            "bytes=%zu rgba_hash=%016llx\n",
            key.assetKey, key.assetSet, key.material, key.variant, (double)(loaded - start) / 1e6,
            (double)(mipped - loaded) / 1e6, (double)(uploaded - mipped) / 1e6, (size_t)bytes,
            (unsigned long long)Fnv1a(rgba, rgbaSize));
}

// The uploaded texture in the key's entry: a new one (at < 0), or entry at,
// whose stand-in texture is released now (freed once the frames using it
// are done).
static void Publish(const TextureCacheKey &key, int32_t at, const RenderMaterial &material, uint32_t blended,
                    const TextureUploadChain &chain, SDL_GPUTexture *texture, uint64_t revision)
{
    ModernNativeGpuState &n = g_NativeGpu;
    const RenderInstance instance = SpanInstance(key);
    ModernNativeTexture &entry = n.textures[at >= 0 ? (uint32_t)at : n.textureIndex.count];
    if (at >= 0) {
        SDL_ReleaseGPUTexture(n.device, entry.texture);
    }
    entry.key = key;
    entry.material = material;
    entry.material.texture = MaterialText{};
    entry.material.secondaryTexture = MaterialText{};
    entry.blended = blended;
    entry.width = chain.width;
    entry.height = chain.height;
    entry.levels = chain.levels;
    entry.texture = texture;
    entry.standIn = (uint32_t)ModernAssetsModImagePending(&instance, key.material, key.variant);
    entry.overrideRevision = revision;
    ModernTextureIndexInsert(&n.textureIndex, &key);
}

// An override chain larger than a slice is uploaded a band of rows (of at
// most a slice) a frame, each in its own staging buffer and copy pass, and
// published once every level is whole; the key's stand-in (or nothing, for
// a new key) is drawn meanwhile. One at a time. The chain is the override
// table's: looked up again each frame, and the stream dropped when the
// table's generation or the chain changed.
struct TextureStream {
    int32_t active;
    TextureCacheKey key;
    const TextureUploadChain *chain;
    uint64_t generation;
    RenderMaterial material;
    uint32_t blended;
    uint64_t revision;
    SDL_GPUTexture *texture;
    uint32_t level, row; // the next band
};
static TextureStream s_stream;

void ModernNativeTextureStreamDrop(void)
{
    SDL_GPUDevice *device = g_NativeGpu.device;
    if (s_stream.active && device != nullptr) {
        SDL_ReleaseGPUTexture(device, s_stream.texture);
    }
    s_stream = TextureStream{};
}

// The stream's next band; the entry once the last level is whole.
static void StreamOn(SDL_GPUCommandBuffer *cmd, const TextureCacheKey &key, int32_t at)
{
    ModernNativeGpuState &n = g_NativeGpu;
    const RenderInstance instance = SpanInstance(key);
    const TextureUploadChain *chain = s_stream.chain;
    if (ModernAssetsOverrideGeneration() != s_stream.generation ||
        ModernAssetsModChain(&instance, key.material, key.variant) != chain) {
        ModernNativeTextureStreamDrop();
        return;
    }
    const uint32_t level = s_stream.level, y = s_stream.row;
    const uint32_t width = SDL_max(chain->width >> level, 1u), height = SDL_max(chain->height >> level, 1u);
    const uint64_t rowBytes = (uint64_t)width * 4;
    const uint32_t rows = (uint32_t)SDL_min((uint64_t)(height - y), SDL_max(kTextureStreamSlice / rowBytes, (uint64_t)1));
    const uint64_t offset = (uint64_t)TextureMipLevelOffsetRGBA8(chain->width, chain->height, level) + y * rowBytes;
    SDL_GPUTransferBuffer *staging = CreateStaging(rows * rowBytes);
    SDL_GPUCopyPass *copy = staging != nullptr && Stage(staging, 0, chain->bytes + offset, rows * rowBytes)
                                ? SDL_BeginGPUCopyPass(cmd)
                                : nullptr;
    if (copy == nullptr) {
        if (staging != nullptr) {
            SDL_ReleaseGPUTransferBuffer(n.device, staging);
        }
        ModernNativeTextureStreamDrop();
        return;
    }
    CopyRows(copy, staging, 0, s_stream.texture, level, width, y, rows);
    SDL_EndGPUCopyPass(copy);
    n.pendingUploads[n.pendingUploadCount++] = staging;
    s_stream.row = y + rows;
    if (s_stream.row == height) {
        s_stream.level++;
        s_stream.row = 0;
    }
    if (s_stream.level == chain->levels) {
        Publish(key, at, s_stream.material, s_stream.blended, *chain, s_stream.texture, s_stream.revision);
        s_stream = TextureStream{};
    }
}

// Starts the key's override stream (its first band this frame).
static void StreamStart(SDL_GPUCommandBuffer *cmd, const TextureCacheKey &key, int32_t at,
                        const RenderMaterial &material, const TextureUploadChain *chain, uint64_t revision)
{
    SDL_GPUTexture *texture = CreateTexture(g_NativeGpu.device, chain->width, chain->height, chain->levels);
    if (texture == nullptr) {
        return;
    }
    s_stream = TextureStream{};
    s_stream.active = 1;
    s_stream.key = key;
    s_stream.chain = chain;
    s_stream.generation = ModernAssetsOverrideGeneration();
    s_stream.material = material;
    s_stream.blended = Blended(material, (uint32_t)chain->partialAlpha);
    s_stream.revision = revision;
    s_stream.texture = texture;
    StreamOn(cmd, key, at);
}

// Loads the key into its entry (see Publish), or goes on staging it.
static void LoadInto(SDL_GPUCommandBuffer *cmd, const TextureCacheKey &key, int32_t at, RgbaImage &image,
                     uint64_t start)
{
    ModernNativeGpuState &n = g_NativeGpu;
    if (s_stream.active && ModernTextureKeyEqual(&key, &s_stream.key)) {
        StreamOn(cmd, key, at);
        return;
    }
    const RenderInstance instance = SpanInstance(key);
    if (s_stream.active && s_source == nullptr) {
        const TextureUploadChain *waiting = ModernAssetsModChain(&instance, key.material, key.variant);
        if (waiting != nullptr && waiting->size > kTextureStreamSlice) {
            return; // its turn comes when the stream ends
        }
    }
    RenderMaterial material;
    char paths[kModernMaterialPathBytes];
    const uint64_t revision = ModernAssetsOverrideRevision();
    const TextureUploadChain *ready = nullptr;
    const int loadedOk = s_source != nullptr
                             ? s_source(&instance, key.material, key.variant, &material, &image, paths)
                             : ModernAssetsLoadTextureMaterial(&instance, key.material, key.variant, &material, &image,
                                                               paths, &ready);
    if (!loadedOk) {
        return;
    }
    if (ready != nullptr && ready->size > kTextureStreamSlice) {
        if (!s_stream.active) {
            StreamStart(cmd, key, at, material, ready, revision);
        }
        return;
    }
    const uint64_t loaded = s_clock();
    TextureUploadChain built = {};
    if (ready == nullptr && !TextureFitUploadChainRGBA8(&image, &built)) {
        return;
    }
    const TextureUploadChain &chain = ready != nullptr ? *ready : built;
    const uint64_t mipped = s_clock();
    SDL_GPUTexture *texture = CreateTexture(n.device, chain.width, chain.height, chain.levels);
    SDL_GPUTransferBuffer *staging = texture != nullptr ? Upload(cmd, texture, chain) : nullptr;
    free((void *)built.bytes);
    if (staging == nullptr) {
        if (texture != nullptr) {
            SDL_ReleaseGPUTexture(n.device, texture);
        }
        return;
    }
    n.pendingUploads[n.pendingUploadCount++] = staging;
    Publish(key, at, material, Blended(material, (uint32_t)chain.partialAlpha), chain, texture, revision);
    if (n.performanceTrace) {
        Trace(key, start, loaded, mipped, s_clock(), chain.size, ready != nullptr ? ready->bytes : image.pixels,
              ready != nullptr ? (uint64_t)chain.width * chain.height * 4 : image.size);
    }
}

// 1 when the entry stands in for an override that has now been handed
// over (ready or failed): its key loads again.
static int32_t StandInAnswered(const TextureCacheKey &key, ModernNativeTexture &entry)
{
    if (!entry.standIn) {
        return 0;
    }
    const uint64_t revision = ModernAssetsOverrideRevision();
    if (revision == entry.overrideRevision) {
        return 0;
    }
    const RenderInstance instance = SpanInstance(key);
    if (ModernAssetsModImagePending(&instance, key.material, key.variant)) {
        entry.overrideRevision = revision; // another file was handed over
        return 0;
    }
    return 1;
}

void ModernNativeLoadTexture(SDL_GPUCommandBuffer *cmd, const RenderNativeDraw *span)
{
    ModernNativeGpuState &n = g_NativeGpu;
    if (!n.ready || cmd == nullptr || span->material == -1) {
        return;
    }
    const TextureCacheKey key = ModernTextureKeyFromSpan(span);
    const int32_t at = ModernTextureIndexFind(&n.textureIndex, &key);
    if ((at >= 0 && !StandInAnswered(key, n.textures[at])) || n.pendingUploadCount >= kTextureCacheCapacity) {
        return;
    }
    if (at < 0 && n.textureIndex.count >= kTextureCacheCapacity) {
        if (!s_fullReported) {
            fprintf(stderr, "zorv-port: native texture cache full at %u; further materials will not be drawn\n",
                    kTextureCacheCapacity);
            s_fullReported = 1;
        }
        return;
    }
    // The next load is taken to cost what the last one did, so a set stays
    // within the budget unless its first load alone does not.
    if (n.loadSpentNs != 0 && n.loadSpentNs + n.lastLoadNs > kTextureLoadBudgetNs) {
        return;
    }
    const uint64_t start = s_clock();
    RgbaImage image = {};
    LoadInto(cmd, key, at, image, start);
    ModernAssetsFreeMaterialImage(&image);
    n.lastLoadNs = s_clock() - start;
    n.loadSpentNs += n.lastLoadNs;
}
