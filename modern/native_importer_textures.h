// The live importer's textures: reference-counted snapshots of video
// memory (a generation), with the two variants of the track's swappable
// texture rows, and the material and sky images decoded from them. A
// generation is taken for one track revision; readers that keep one past a
// track change (frame-history dumps) retain it and release it later.
#pragma once

#include "data/asset_install.h"
#include "modern/native_importer.h"
#include "modern/rgba_image.h"
#include "render/sky_layout.h"

#include <stdint.h>

struct RenderMaterial;

enum : uint32_t {
    kImportVramTexels = kVramWidthPixels * kVramHeightPixels, // 0x80000
    kImportImageSide = 256,
    kImportImageBytes = kImportImageSide * kImportImageSide * 4, // 0x40000
    kImportSkyWidth = kSkyLayoutColumns * kSkyTileWidth,  // 512
    kImportSkyHeight = kSkyLayoutRows * kSkyTileHeight,   // 256
    kImportSkyBytes = kSkyAtlasBytes,                     // 0x80000
    kImportSkyPage = 0x18,   // 4-bit texels at x 512, y 256
    kImportSkyClut = 0x798E, // x 224, y 486
};

// Copies the first `texels` 16-bit texels of video memory; 1 when it did.
typedef int32_t (*TrackTextureReadFn)(void *context, uint16_t *destination, uint64_t texels);

// What a snapshot reads: video memory through the callback, and the track
// texture rows that are not in video memory (the shadow, 256 rows of 448
// texels, with which page each row holds). A source that follows the car
// image rereads a snapshot taken before the last car image upload.
struct TrackTextureSource {
    TrackTextureReadFn read;
    void *context;
    const uint8_t *shadow;
    uint64_t shadowSize;
    const uint8_t *pageFlags;
    uint32_t rows;
    uint32_t carImageUploads;
    uint8_t followCarImage;
};

struct TrackTextureGeneration {
    uint16_t *base;        // the whole video memory
    uint16_t *variant[2];  // base with the track texture rows of page 0 or 1
    uint64_t revision;
    uint64_t references;   // UINT64_MAX refuses a retain
    uint32_t carImageUploads;
    uint8_t valid;
    uint8_t variantsBuilt;
};

// One holder's current generation.
struct TrackTextureSnapshot {
    TrackTextureGeneration *generation;
};

// The base copy (page -1) or variant 0/1 of the holder's generation for the
// revision, read again when it is stale; null on any failure.
const uint16_t *TrackTextureSnapshotAcquire(TrackTextureSnapshot *holder, uint64_t revision,
                                            const TrackTextureSource *source, int32_t page);
const uint16_t *TrackTextureSnapshotSelectPage(const TrackTextureSnapshot *holder, int32_t page);
TrackTextureGeneration *TrackTextureSnapshotRetain(TrackTextureSnapshot *holder);
void TrackTextureSnapshotRelease(TrackTextureSnapshot *holder);
void TrackTextureGenerationRelease(TrackTextureGeneration *generation);
const uint16_t *TrackTextureGenerationPixels(const TrackTextureGeneration *generation, int32_t page);
int64_t TrackTextureGenerationRevision(const TrackTextureGeneration *generation);

// The 16-bit texel as RGBA8: 5-bit fields widened, alpha 0 only for 0.
inline void ImportTexelRgba(uint16_t texel, uint8_t *out)
{
    for (uint32_t channel = 0; channel < 3; channel++) {
        const uint32_t v = (uint32_t)texel >> (5 * channel) & 31u;
        out[channel] = (uint8_t)(v << 3 | v >> 2);
    }
    out[3] = texel != 0 ? 255 : 0;
}
// The palette index of texel (u, v) of a 4- or 8-bit page; 0 otherwise or
// outside video memory.
uint32_t ImportPaletteIndex(const uint16_t *vram, uint32_t page, uint32_t u, uint32_t v);
// The car paint code (1..7 first paint, 8..14 second, 0 none) of a CLUT
// entry of the car image's palette area.
uint32_t ImportCarPaintCode(uint32_t clutX, uint32_t clutY);

// Decodes material n of the instance's mesh as a 256 x 256 image, reading
// the kind's snapshot page as the variant byte selects; 1/0.
int32_t NativeAssetImporterLoadMaterial(const RenderInstance *instance, uint32_t material, uint8_t variant,
                                        RenderMaterial *outMaterial, RgbaImage *outImage);
// The sky page as a 512 x 256 grey panorama through the layout (null: the
// game's sky tile map); the asset number is not used.
int32_t NativeAssetImporterLoadSky(int32_t asset, const SkyPanoramaLayout *layout, RgbaImage *outImage);
// The importer's generation with one more reference when it was taken for
// the revision; else null.
TrackTextureGeneration *NativeAssetImporterRetainTextures(uint64_t revision);
// Paints the team logo (id 30721) or team name (id 15343) into a 256 x 256
// image; 1 when it painted.
int32_t NativeAssetImporterApplyPlayerMarkings(uint32_t textureId, RgbaImage *image);
// Replaces the importer's read of video memory (null: StoreImage of the
// whole memory), for tests.
void NativeAssetImporterSetTextureRead(TrackTextureReadFn read, void *context);
