// Video-memory snapshots. A holder keeps one generation; a generation of
// the wrong revision is read again in place when nobody else holds it, and
// left to its other holders (a new one taking its place) when somebody
// does, so a dump that retained a snapshot keeps what it retained. The
// variants are built once per reading, on the first page request.
#include "modern/native_importer_local.h"
#include "modern/native_importer_textures.h"

#include "data/car_model.h"
#include "game/track/track_texture_swap.h"
#include "render/game_render_world.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The sentinel is the reference count at which a retain is refused. The byte size counts two bytes
// per 16-bit texel.
enum : uint64_t {
    kReferencesSentinel = UINT64_MAX,
    kVramBytes = (uint64_t)kImportVramTexels * 2,
};

// The importer's single holder and its replaceable read; a null read means StoreWholeVram is used
// instead.
struct ImporterTextures {
    TrackTextureSnapshot holder;
    TrackTextureReadFn read;
    void *context;
};

ImporterTextures s_textures;

// The default read accepts only a request for the whole of video memory. DrawSync(0) on both sides
// keeps the copy from overlapping queued drawing. A zero result from StoreImage counts as success.
int32_t StoreWholeVram(void *context, uint16_t *destination, uint64_t texels)
{
    (void)context;
    if (texels != kImportVramTexels) {
        return 0;
    }
    RECT whole = {0, 0, (int16_t)kVramWidthPixels, (int16_t)kVramHeightPixels};
    DrawSync(0);
    const int stored = StoreImage(&whole, destination);
    DrawSync(0);
    return stored == 0;
}

// Called only when the reference count reaches zero. free of a null variant does nothing, so
// unbuilt variants are fine.
void GenerationFree(TrackTextureGeneration *generation)
{
    free(generation->base);
    free(generation->variant[0]);
    free(generation->variant[1]);
    free(generation);
}

// Marks the generation invalid and its variants unbuilt before reading, so a failed read leaves
// nothing usable. The base buffer is reused when present, which is how a stale generation is read
// again in place. Revision and upload count are recorded only on success.
int32_t GenerationRead(TrackTextureGeneration *generation, uint64_t revision, const TrackTextureSource *source)
{
    generation->valid = 0;
    generation->variantsBuilt = 0;
    if (!generation->base) {
        generation->base = (uint16_t *)malloc(kVramBytes);
    }
    if (!generation->base || !source->read(source->context, generation->base, kImportVramTexels)) {
        return 0;
    }
    generation->revision = revision;
    generation->carImageUploads = source->carImageUploads;
    generation->valid = 1;
    return 1;
}

// Does nothing until the next read once built. Each variant starts as a copy of the base, and only
// the shadow rows whose page flag equals k overwrite it. If pageFlags[3] is 1, shadow row 3
// appears only in variant 1, and variant 0 keeps the base texels there. A flag other than 0 or 1
// is copied into neither.
int32_t GenerationBuildVariants(TrackTextureGeneration *generation, const TrackTextureSource *source)
{
    if (generation->variantsBuilt) {
        return 1;
    }
    if (!source->shadow || !source->pageFlags || source->shadowSize < kTrackTextureAreaBytes ||
        source->rows < kTrackTextureRows) {
        return 0;
    }
    const size_t rowBytes = 2u * kTrackTextureRowPixels;
    for (uint32_t k = 0; k < 2; k++) {
        if (!generation->variant[k]) {
            generation->variant[k] = (uint16_t *)malloc(kVramBytes);
        }
        uint16_t *variant = generation->variant[k];
        if (!variant) {
            return 0;
        }
        memcpy(variant, generation->base, kVramBytes);
        for (uint32_t row = 0; row < kTrackTextureRows; row++) {
            if (source->pageFlags[row] == k) {
                // Row kTrackTextureY plus row, column kTrackTextureX, of the full-width texel
                // array.
                uint16_t *at = variant + (size_t)(kTrackTextureY + row) * kVramWidthPixels + kTrackTextureX;
                memcpy(at, source->shadow + rowBytes * row, rowBytes);
            }
        }
    }
    generation->variantsBuilt = 1;
    return 1;
}

// A source that does not follow the car image ignores upload counts entirely.
int32_t Stale(const TrackTextureGeneration *generation, uint64_t revision, const TrackTextureSource *source)
{
    return generation->revision != revision ||
           (source->followCarImage && generation->carImageUploads != source->carImageUploads);
}

} // namespace

// A stale generation is read again in place when the holder is its only owner. When it is shared,
// the holder drops its reference and takes a fresh generation, so retainers keep what they had.
// Page -1 returns the base without building variants.
const uint16_t *TrackTextureSnapshotAcquire(TrackTextureSnapshot *holder, uint64_t revision,
                                            const TrackTextureSource *source, int32_t page)
{
    if (!holder || !source || !source->read || page < -1 || page > 1) {
        return nullptr;
    }
    TrackTextureGeneration *generation = holder->generation;
    const int32_t stale = generation && Stale(generation, revision, source);
    // With references at 2 (the holder and one retained dump), the count drops to 1, owned by the
    // dump, and the holder gets a new zeroed generation.
    if (generation && stale && generation->references > 1) {
        generation->references--;
        holder->generation = generation = nullptr;
    }
    if (!generation) {
        generation = (TrackTextureGeneration *)calloc(1, sizeof(TrackTextureGeneration));
        if (!generation) {
            return nullptr;
        }
        generation->references = 1;
        holder->generation = generation;
    }
    // A fresh generation has valid 0, so it is read even though stale was computed for the old
    // one. On failure the holder keeps the invalid generation and the next call retries.
    if ((stale || !generation->valid) && !GenerationRead(generation, revision, source)) {
        return nullptr;
    }
    if (page < 0) {
        return generation->base;
    }
    return GenerationBuildVariants(generation, source) ? generation->variant[page] : nullptr;
}

// Neither reads nor builds anything: this returns null unless an earlier acquire built the
// variants.
const uint16_t *TrackTextureSnapshotSelectPage(const TrackTextureSnapshot *holder, int32_t page)
{
    if (!holder || (page != 0 && page != 1)) {
        return nullptr;
    }
    const TrackTextureGeneration *generation = holder->generation;
    return generation && generation->valid && generation->variantsBuilt ? generation->variant[page] : nullptr;
}

// Only a valid generation can be retained, and the sentinel stops the count from wrapping. Each
// retain needs a matching TrackTextureGenerationRelease.
TrackTextureGeneration *TrackTextureSnapshotRetain(TrackTextureSnapshot *holder)
{
    TrackTextureGeneration *generation = holder ? holder->generation : nullptr;
    if (!generation || !generation->valid || generation->references == kReferencesSentinel) {
        return nullptr;
    }
    generation->references++;
    return generation;
}

void TrackTextureSnapshotRelease(TrackTextureSnapshot *holder)
{
    if (holder) {
        // Frees the generation only when no retainer still holds it.
        TrackTextureGenerationRelease(holder->generation);
        holder->generation = nullptr;
    }
}

void TrackTextureGenerationRelease(TrackTextureGeneration *generation)
{
    // A count already at zero is left alone, so an extra release neither wraps nor frees twice.
    if (generation && generation->references > 0 && --generation->references == 0) {
        GenerationFree(generation);
    }
}

const uint16_t *TrackTextureGenerationPixels(const TrackTextureGeneration *generation, int32_t page)
{
    if (!generation || !generation->valid || page < -1 || page > 1) {
        return nullptr;
    }
    if (page < 0) {
        return generation->base;
    }
    return generation->variantsBuilt ? generation->variant[page] : nullptr;
}

int64_t TrackTextureGenerationRevision(const TrackTextureGeneration *generation)
{
    // Returns -1 for a null or invalid generation.
    return generation && generation->valid ? (int64_t)generation->revision : -1;
}

TrackTextureGeneration *NativeAssetImporterRetainTextures(uint64_t revision)
{
    const TrackTextureGeneration *current = s_textures.holder.generation;
    // Returns null, without retaining, unless the current generation was taken for exactly this
    // revision.
    if (!NativeAssetImporterReady() || !current || current->revision != revision) {
        return nullptr;
    }
    return TrackTextureSnapshotRetain(&s_textures.holder);
}

void NativeAssetImporterSetTextureRead(TrackTextureReadFn read, void *context)
{
    // Passing null restores the StoreImage read.
    s_textures.read = read;
    s_textures.context = context;
}

// Builds the source from the game's globals on each call. Without a shadow the size is 0, so pages
// 0 and 1 return null while page -1 still works. A nonzero followCarImage forces a reread after
// any car image upload since the snapshot.
const uint16_t *ImporterTexturesAcquire(int32_t page, int32_t followCarImage)
{
    TrackTextureSource source;
    memset(&source, 0, sizeof(source));
    source.read = s_textures.read ? s_textures.read : StoreWholeVram;
    source.context = s_textures.read ? s_textures.context : nullptr;
    source.shadow = g_TrackTextureShadow;
    source.shadowSize = g_TrackTextureShadow ? kTrackTextureAreaBytes : 0;
    source.pageFlags = g_TrackTextureShadowPage;
    source.rows = kTrackTextureRows;
    source.carImageUploads = g_CarImageUploads;
    source.followCarImage = (uint8_t)(followCarImage != 0);
    return TrackTextureSnapshotAcquire(&s_textures.holder, TrackAssetIdentityRevision(), &source, page);
}

TrackTextureGeneration *ImporterTexturesRetain(void)
{
    return TrackTextureSnapshotRetain(&s_textures.holder);
}

void ImporterTexturesShutdown(void)
{
    // Drops only the importer's reference; generations retained elsewhere live until those holders
    // release them.
    TrackTextureSnapshotRelease(&s_textures.holder);
}
