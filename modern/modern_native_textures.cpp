// Loading a span's texture into the cache: the asset layer's material and
// image, fitted, mip-mapped from premultiplied colour, and uploaded in a
// copy pass of the frame's command buffer. Staging buffers wait for the
// frame's submission. A draw set stops loading new keys before its loads
// would pass the budget; their spans are skipped until a later frame loads
// them. A mod override arrives as the chain its worker built: until it is
// on the GPU the source's texture stands in (replaced in place), a small
// chain is uploaded at once, a large one queued and uploaded a band of
// rows at a time, in order, by the frame whether or not its key is drawn.
// Once uploaded the chain's bytes are given back to the override table;
// another key of the same file borrows the texture.
#include "modern/modern_assets.h"
#include "modern/modern_native_local.h"
#include "modern/rgba_image.h"
#include "modern/texture_overrides.h"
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
            if (!n.textures[i].borrowed) {
                SDL_ReleaseGPUTexture(device, n.textures[i].texture);
            }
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

// The made texture (texture, sides, levels, blended, stand-in and override
// fields) in the key's entry: a new one (at < 0), or entry at, whose
// stand-in texture is released now (freed once the frames using it are
// done). 0, the texture released, when a new key finds the cache full.
static int32_t Publish(const TextureCacheKey &key, int32_t at, const RenderMaterial &material,
                       const ModernNativeTexture &made)
{
    ModernNativeGpuState &n = g_NativeGpu;
    if (at < 0 && n.textureIndex.count >= kTextureCacheCapacity) {
        if (!made.borrowed) {
            SDL_ReleaseGPUTexture(n.device, made.texture);
        }
        return 0;
    }
    ModernNativeTexture &entry = n.textures[at >= 0 ? (uint32_t)at : n.textureIndex.count];
    if (at >= 0 && !entry.borrowed) {
        SDL_ReleaseGPUTexture(n.device, entry.texture);
    }
    entry = made;
    entry.key = key;
    entry.material = material;
    entry.material.texture = MaterialText{};
    entry.material.secondaryTexture = MaterialText{};
    entry.overrideGeneration = ModernAssetsOverrideGeneration();
    ModernTextureIndexInsert(&n.textureIndex, &key);
    return 1;
}

static ModernNativeTexture Made(SDL_GPUTexture *texture, const TextureUploadChain &chain, uint32_t blended)
{
    ModernNativeTexture made = {};
    made.texture = texture;
    made.width = chain.width;
    made.height = chain.height;
    made.levels = chain.levels;
    made.blended = blended;
    return made;
}

// Override chains waiting for their upload, in order (a ring), one per
// file: another key of a queued file stands in until the file's texture
// is published, then borrows it. The head is uploaded band by band; its
// texture is made with its first band. A queued chain is pinned in the
// override table, its bytes released once its texture is whole.
struct TextureStream {
    TextureCacheKey key;
    const TextureUploadChain *chain;
    uint64_t generation;
    RenderMaterial material;
    uint32_t blended;
    SDL_GPUTexture *texture;
    uint32_t level, row; // the next band
};
static TextureStream s_streams[kTextureStreamQueue];
static uint32_t s_streamHead, s_streamCount;
static uint64_t s_streamsDone;  // published streams: stand-ins of their files look again
static uint64_t s_standInMark;  // override revision and streams done at the last look
static int32_t s_lookAgain = 1; // a look was cut short, or streams were dropped
static uint64_t s_frameBytes;   // override bytes uploaded this frame

static TextureStream &StreamAt(uint32_t n)
{
    return s_streams[(s_streamHead + n) % kTextureStreamQueue];
}

static int32_t Queued(const TextureCacheKey *key, const TextureUploadChain *chain)
{
    for (uint32_t n = 0; n < s_streamCount; n++) {
        const TextureStream &stream = StreamAt(n);
        if ((key != nullptr && ModernTextureKeyEqual(key, &stream.key)) || stream.chain == chain) {
            return 1;
        }
    }
    return 0;
}

static void PopStream(void)
{
    s_streams[s_streamHead] = TextureStream{};
    s_streamHead = (s_streamHead + 1) % kTextureStreamQueue;
    s_streamCount--;
}

void ModernNativeTextureStreamDrop(void)
{
    SDL_GPUDevice *device = g_NativeGpu.device;
    while (s_streamCount != 0) {
        TextureStream &stream = StreamAt(0);
        if (stream.texture != nullptr && device != nullptr) {
            SDL_ReleaseGPUTexture(device, stream.texture);
        }
        if (stream.generation == ModernAssetsOverrideGeneration()) {
            TextureOverridePin(stream.chain, 0);
        }
        PopStream();
    }
    s_lookAgain = 1;
}

uint64_t ModernNativeTextureFrameBytes(void)
{
    return s_frameBytes;
}

// The entry whose own texture is the chain's upload, or -1.
static int32_t OwnerOf(const TextureUploadChain *chain)
{
    const ModernNativeGpuState &n = g_NativeGpu;
    const uint64_t generation = ModernAssetsOverrideGeneration();
    for (uint32_t i = 0; i < n.textureIndex.count; i++) {
        const ModernNativeTexture &entry = n.textures[i];
        if (entry.overrideChain == chain && entry.overrideGeneration == generation && !entry.borrowed &&
            !entry.standIn) {
            return (int32_t)i;
        }
    }
    return -1;
}

// The head stream's next band of rows, as many as the frame's bytes allow
// (at least one); 0 when it cannot go on this frame.
static int32_t StreamBand(SDL_GPUCopyPass *copy, TextureStream &stream)
{
    ModernNativeGpuState &n = g_NativeGpu;
    const TextureUploadChain *chain = stream.chain;
    if (stream.texture == nullptr) {
        stream.texture = CreateTexture(n.device, chain->width, chain->height, chain->levels);
        if (stream.texture == nullptr) {
            return 0;
        }
    }
    const uint32_t level = stream.level, y = stream.row;
    const uint32_t width = SDL_max(chain->width >> level, 1u), height = SDL_max(chain->height >> level, 1u);
    const uint64_t rowBytes = (uint64_t)width * 4;
    const uint64_t room = kTextureStreamSlice - SDL_min(s_frameBytes, (uint64_t)kTextureStreamSlice);
    const uint32_t rows = (uint32_t)SDL_min((uint64_t)(height - y), SDL_max(room / rowBytes, (uint64_t)1));
    const uint64_t offset = (uint64_t)TextureMipLevelOffsetRGBA8(chain->width, chain->height, level) + y * rowBytes;
    SDL_GPUTransferBuffer *staging = CreateStaging(rows * rowBytes);
    if (staging == nullptr || !Stage(staging, 0, chain->bytes + offset, rows * rowBytes)) {
        if (staging != nullptr) {
            SDL_ReleaseGPUTransferBuffer(n.device, staging);
        }
        return 0;
    }
    CopyRows(copy, staging, 0, stream.texture, level, width, y, rows);
    n.pendingUploads[n.pendingUploadCount++] = staging;
    s_frameBytes += rows * rowBytes;
    stream.row = y + rows;
    if (stream.row == height) {
        stream.level++;
        stream.row = 0;
    }
    return 1;
}

// The head stream's texture, whole: published in its key's entry (the
// stand-in's), and the chain's bytes given back.
static void StreamDone(const TextureStream &stream)
{
    ModernNativeTexture made = Made(stream.texture, *stream.chain, stream.blended);
    made.overrideChain = stream.chain;
    Publish(stream.key, ModernTextureIndexFind(&g_NativeGpu.textureIndex, &stream.key), stream.material, made);
    TextureOverrideRelease(stream.chain);
    s_streamsDone++;
}

// Uploads queued chains in order until the frame's bytes are spent. A
// stream of a dropped generation is let go (its chain went with it).
static void StreamBands(SDL_GPUCommandBuffer *cmd)
{
    ModernNativeGpuState &n = g_NativeGpu;
    SDL_GPUCopyPass *copy = nullptr;
    while (s_streamCount != 0 && s_frameBytes < kTextureStreamSlice && n.pendingUploadCount < kTextureCacheCapacity) {
        TextureStream &stream = StreamAt(0);
        if (stream.generation != ModernAssetsOverrideGeneration()) {
            if (stream.texture != nullptr) {
                SDL_ReleaseGPUTexture(n.device, stream.texture);
            }
            PopStream();
            continue;
        }
        copy = copy != nullptr ? copy : SDL_BeginGPUCopyPass(cmd);
        if (copy == nullptr || !StreamBand(copy, stream)) {
            break;
        }
        if (stream.level == stream.chain->levels) {
            StreamDone(stream);
            PopStream();
        }
    }
    if (copy != nullptr) {
        SDL_EndGPUCopyPass(copy);
    }
}

// A new texture holding the whole chain, its upload recorded (the staging
// buffer waits for the submission); null when either cannot be made.
static SDL_GPUTexture *UploadWhole(SDL_GPUCommandBuffer *cmd, const TextureUploadChain &chain)
{
    ModernNativeGpuState &n = g_NativeGpu;
    SDL_GPUTexture *texture = CreateTexture(n.device, chain.width, chain.height, chain.levels);
    SDL_GPUTransferBuffer *staging = texture != nullptr ? Upload(cmd, texture, chain) : nullptr;
    if (staging == nullptr) {
        if (texture != nullptr) {
            SDL_ReleaseGPUTexture(n.device, texture);
        }
        return nullptr;
    }
    n.pendingUploads[n.pendingUploadCount++] = staging;
    return texture;
}

// A texture of the source's image in the key's entry, standing in for its
// override (a key that has one already keeps it).
static void StandIn(SDL_GPUCommandBuffer *cmd, const TextureCacheKey &key, int32_t at,
                    const RenderMaterial &material, RgbaImage &image)
{
    TextureUploadChain built = {};
    if (at >= 0 || !TextureFitUploadChainRGBA8(&image, &built)) {
        return;
    }
    SDL_GPUTexture *texture = UploadWhole(cmd, built);
    free((void *)built.bytes);
    if (texture == nullptr) {
        return;
    }
    ModernNativeTexture made = Made(texture, built, Blended(material, (uint32_t)built.partialAlpha));
    made.standIn = 1;
    Publish(key, at, material, made);
}

// A ready override chain for the key, unless it is small and whole (then 0:
// uploaded at once like any texture). Its file's texture is borrowed when
// on the GPU already; a chain whose bytes went is decoded again; a large
// one is queued. Meanwhile the source's image stands in.
static int32_t LoadOverride(SDL_GPUCommandBuffer *cmd, const TextureCacheKey &key, int32_t at,
                            const RenderMaterial &material, const TextureUploadChain *chain, RgbaImage &source)
{
    const int32_t owner = OwnerOf(chain);
    if (owner >= 0) {
        ModernNativeTexture made = g_NativeGpu.textures[owner];
        made.borrowed = 1;
        made.blended = Blended(material, (uint32_t)chain->partialAlpha);
        Publish(key, at, material, made);
        return 1;
    }
    if (chain->bytes == nullptr) {
        TextureOverrideDecodeAgain(chain);
    } else if (chain->size <= kTextureStreamSlice) {
        return 0;
    } else if (!Queued(nullptr, chain) && s_streamCount < kTextureStreamQueue) {
        TextureStream &stream = StreamAt(s_streamCount++);
        stream = TextureStream{};
        stream.key = key;
        stream.chain = chain;
        stream.generation = ModernAssetsOverrideGeneration();
        stream.material = material;
        stream.blended = Blended(material, (uint32_t)chain->partialAlpha);
        TextureOverridePin(chain, 1);
    }
    StandIn(cmd, key, at, material, source);
    return 1;
}

// Loads the key into its entry (see Publish), or leaves it to its override.
static void LoadInto(SDL_GPUCommandBuffer *cmd, const TextureCacheKey &key, int32_t at, RgbaImage &image,
                     uint64_t start)
{
    ModernNativeGpuState &n = g_NativeGpu;
    const RenderInstance instance = SpanInstance(key);
    RenderMaterial material;
    char paths[kModernMaterialPathBytes];
    const TextureUploadChain *ready = nullptr;
    const int loadedOk = s_source != nullptr
                             ? s_source(&instance, key.material, key.variant, &material, &image, paths)
                             : ModernAssetsLoadTextureMaterial(&instance, key.material, key.variant, &material, &image,
                                                               paths, &ready);
    if (!loadedOk || (ready != nullptr && LoadOverride(cmd, key, at, material, ready, image))) {
        return;
    }
    const uint64_t loaded = s_clock();
    TextureUploadChain built = {};
    if (ready == nullptr && !TextureFitUploadChainRGBA8(&image, &built)) {
        return;
    }
    const TextureUploadChain &chain = ready != nullptr ? *ready : built;
    const uint64_t mipped = s_clock();
    SDL_GPUTexture *texture = UploadWhole(cmd, chain);
    free((void *)built.bytes);
    if (texture == nullptr) {
        return;
    }
    ModernNativeTexture made = Made(texture, chain, Blended(material, (uint32_t)chain.partialAlpha));
    // The source's texture loaded while its override is decoded stands in.
    made.standIn = ready == nullptr && (uint32_t)ModernAssetsModImagePending(&instance, key.material, key.variant);
    made.overrideChain = ready;
    Publish(key, at, material, made);
    if (n.performanceTrace) {
        Trace(key, start, loaded, mipped, s_clock(), chain.size, ready != nullptr ? ready->bytes : image.pixels,
              ready != nullptr ? (uint64_t)chain.width * chain.height * 4 : image.size);
    }
    if (ready != nullptr) {
        s_frameBytes += ready->size;
        TextureOverrideRelease(ready);
    }
}

// Stand-ins whose override was answered since the last look load again,
// until the frame's override bytes are spent (the rest next frame).
static void LookAtStandIns(SDL_GPUCommandBuffer *cmd)
{
    ModernNativeGpuState &n = g_NativeGpu;
    const uint64_t mark = ModernAssetsOverrideRevision() + s_streamsDone;
    if (mark == s_standInMark && !s_lookAgain) {
        return;
    }
    s_standInMark = mark;
    s_lookAgain = 0;
    for (uint32_t i = 0; i < n.textureIndex.count; i++) {
        const TextureCacheKey key = n.textures[i].key;
        const RenderInstance instance = SpanInstance(key);
        if (!n.textures[i].standIn || Queued(&key, nullptr) ||
            ModernAssetsModImagePending(&instance, key.material, key.variant)) {
            continue;
        }
        if (s_frameBytes >= kTextureStreamSlice || n.pendingUploadCount >= kTextureCacheCapacity) {
            s_lookAgain = 1;
            return;
        }
        RgbaImage image = {};
        LoadInto(cmd, key, (int32_t)i, image, s_clock());
        ModernAssetsFreeMaterialImage(&image);
    }
}

void ModernNativeTextureFrame(SDL_GPUCommandBuffer *cmd)
{
    ModernNativeGpuState &n = g_NativeGpu;
    s_frameBytes = 0;
    if (!n.ready || cmd == nullptr) {
        return;
    }
    LookAtStandIns(cmd);
    StreamBands(cmd);
    TextureOverrideTrim();
}

void ModernNativeLoadTexture(SDL_GPUCommandBuffer *cmd, const RenderNativeDraw *span)
{
    ModernNativeGpuState &n = g_NativeGpu;
    if (!n.ready || cmd == nullptr || span->material == -1) {
        return;
    }
    const TextureCacheKey key = ModernTextureKeyFromSpan(span);
    const int32_t at = ModernTextureIndexFind(&n.textureIndex, &key);
    if (at >= 0 || n.pendingUploadCount >= kTextureCacheCapacity) {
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
