// The native renderer's texture cache: the key a span's texture is known
// by, the index that finds a key's cache entry, the RGBA8 mip chains the
// textures are uploaded with, and the loading of a span's texture. The
// index and mip helpers are plain CPU code, shared with the diagnostics.
#pragma once

#include "modern/render_material.h"

#include <stdint.h>

struct RenderInstance;
struct RenderNativeDraw;
struct RgbaImage;
struct SDL_GPUCommandBuffer;
struct SDL_GPUTexture;

enum : uint32_t {
    kTextureCacheCapacity = 2048, // entries, and staging buffers waiting for a submission
    kTextureIndexSlots = 4096,
    kTextureUploadLevels = 4,       // mip levels uploaded for a texture of a source's size or smaller
    kTextureCoarsestSide = 32,      // a larger texture's levels go down to this side (a source's coarsest)
    kTextureUploadLevelsMost = 8,   // the largest side's levels: 4096 down to 32
    kTextureLargestSide = 4096,     // larger images are halved until they fit
    kTextureLoadBudgetNs = 2000000, // a draw set's time for loading new keys
    // Override chains uploaded a frame, in bands of rows (at most one row
    // more); a larger chain is uploaded over frames.
    kTextureStreamSlice = 0x400000,
    kTextureStreamQueue = 512, // override chains waiting for their upload (one per file)
};

// 16 bytes, compared as four 32-bit words.
struct TextureCacheKey {
    uint32_t assetKey;
    uint32_t material;
    uint32_t assetSet;
    uint8_t variant, paint, paint1, paint2;
};
static_assert(sizeof(TextureCacheKey) == 16, "four words");

TextureCacheKey ModernTextureKeyFromSpan(const RenderNativeDraw *span);
uint32_t ModernTextureKeyHash(const TextureCacheKey *key);
int ModernTextureKeyEqual(const TextureCacheKey *a, const TextureCacheKey *b);

// Keys in insertion order (a key's position is its cache entry number) and
// an open-addressed slot table: 0 empty, else position + 1.
struct ModernTextureIndex {
    TextureCacheKey keys[kTextureCacheCapacity];
    uint16_t slots[kTextureIndexSlots];
    uint32_t count;
};

// The key's position, or -1.
int32_t ModernTextureIndexFind(const ModernTextureIndex *index, const TextureCacheKey *key);
// 1 inserted or already present (its position kept); 0 when full.
int ModernTextureIndexInsert(ModernTextureIndex *index, const TextureCacheKey *key);
void ModernTextureIndexClear(ModernTextureIndex *index);

// Mip chains: levels one after another, level 0 first, four bytes a texel;
// each level halves both sides (never below 1). Level 0 is premultiplied
// by alpha; each further level is the rounded mean of its source block.
uint32_t TextureMipLevelCount(uint32_t width, uint32_t height, uint32_t maximum);
// The levels a texture is uploaded with: kTextureUploadLevels, or as many
// as bring its longer side down to kTextureCoarsestSide when that takes
// more, so that a large override is minified through its own smaller
// levels as far as a source texture is (0 for a zero side).
uint32_t TextureUploadLevelCount(uint32_t width, uint32_t height);
// -1 on a zero side or overflow.
int64_t TextureMipLevelOffsetRGBA8(uint32_t width, uint32_t height, uint32_t level);
// 0 on a zero side, zero levels or overflow.
uint64_t TextureMipChainSizeRGBA8(uint32_t width, uint32_t height, uint32_t levels);
// 1 built; 0 on bad arguments, more levels than the image has, or a
// destination too small.
int TextureBuildMipChainRGBA8(const uint8_t *rgba, uint32_t width, uint32_t height, uint32_t levels,
                              uint8_t *destination, uint64_t destinationSize);
// Halves the straight-alpha image in place by the level rule until neither
// side exceeds largest; sides are updated.
void TextureHalveToFitRGBA8(uint8_t *rgba, uint32_t *width, uint32_t *height, uint32_t largest);

// An image as the cache uploads it: its mip chain of at most the upload's
// levels, and what its alpha says.
struct TextureUploadChain {
    const uint8_t *bytes;
    uint64_t size;
    uint32_t width, height, levels;
    int32_t partialAlpha; // some texel's alpha is neither 0 nor 255
    int32_t opaque;       // every alpha is 255: level 0 is the image itself
};
// Halves the image in place to the cache's largest side (its sides and size
// updated) and builds its chain in a new allocation (free chain->bytes). 0
// on a bad image or without memory, nothing allocated.
int TextureFitUploadChainRGBA8(RgbaImage *image, TextureUploadChain *chain);

// One cached texture: the span identity it was loaded for, its material
// (paths cleared), whether it needs the blended pipelines, and the upload.
struct ModernNativeTexture {
    TextureCacheKey key;
    RenderMaterial material;
    uint32_t blended;
    uint32_t width, height, levels;
    SDL_GPUTexture *texture;
    // The source's texture standing in for a mod override not yet on the
    // GPU (being decoded or uploaded over frames): replaced in place.
    uint32_t standIn;
    // The override chain whose upload this is (null: none), in its
    // generation; a borrowed texture is another entry's (the same file
    // under another key), released with it.
    const TextureUploadChain *overrideChain;
    uint64_t overrideGeneration;
    uint32_t borrowed;
};

// Makes sure the span's texture is cached: loads, mip-maps and uploads it
// in a copy pass of cmd unless it is cached, untextured, the cache or the
// staging list is full, or the load would pass this draw set's budget
// (taking it to cost what the last load did; the set's first always runs).
// A key whose override is not on the GPU yet gets the source's texture.
void ModernNativeLoadTexture(SDL_GPUCommandBuffer *cmd, const RenderNativeDraw *span);
// Once a frame, before its draw sets, whether or not their keys are drawn:
// stand-ins whose override was answered are loaded again (in place), and
// the queued override chains are uploaded in order, at most
// kTextureStreamSlice bytes (and a row) a frame; decodes nobody uploads
// are trimmed while the override worker waits for room.
void ModernNativeTextureFrame(SDL_GPUCommandBuffer *cmd);
// A new draw set: its load budget starts afresh.
void ModernNativeTextureBudgetStart(void);
// The cached entry of a span, or null.
const ModernNativeTexture *ModernNativeTextureFind(const RenderNativeDraw *span);
uint32_t ModernNativeTextureCount(void);
uint32_t ModernNativePendingUploadCount(void);
// After the command buffer with the uploads was submitted.
void ModernNativeReleasePendingUploads(void);
// Releases every cached texture and staging buffer (waiting for the device)
// and empties the cache.
void ModernNativeGpuClearTextures(void);
// Drops the override chains queued or being uploaded over frames (their
// textures); their stand-ins are looked at again.
void ModernNativeTextureStreamDrop(void);
// Override bytes uploaded in the last ModernNativeTextureFrame (checks).
uint64_t ModernNativeTextureFrameBytes(void);

// Test seams: the material source in place of the asset layer's, and the
// clock the load budget reads; null restores the real one.
typedef int (*ModernNativeMaterialSource)(const RenderInstance *instance, uint32_t material, uint8_t variant,
                                          RenderMaterial *outMaterial, RgbaImage *outImage, char *paths);
void ModernNativeTextureSourceForTests(ModernNativeMaterialSource source);
void ModernNativeTextureClockForTests(uint64_t (*clock)(void));
