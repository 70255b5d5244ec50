// The active mod's say on a material: a property text over its shading and
// a PNG that replaces its texture. The variant's id wins over the plain id.
// Override files are decoded by the override table's worker, once per
// generation, which also builds their upload chains; until one is handed
// over the source's texture stands in.
#include "modern/modern_assets_local.h"

#include "data/mod_assets.h"
#include "modern/asset_id.h"
#include "modern/asset_kind.h"
#include "modern/rgba_image.h"
#include "modern/texture_overrides.h"
#include "render/game_render_world.h"
#include "render/render_world.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void *(*s_allocate)(size_t) = malloc;

void ModernAssetsModImageAllocatorForTests(void *(*allocate)(size_t))
{
    s_allocate = allocate != nullptr ? allocate : malloc;
}

// The index a car kind's number names (its surface type split off).
static uint32_t MaterialIndex(const RenderInstance *instance, uint32_t material)
{
    const int32_t car = instance->kind == kAssetKindModel || instance->kind == kAssetKindTrackModel1;
    return car ? material & 0xFFFu : material;
}

static uint64_t s_manifestLookups; // manifest searches for materials since start

uint64_t ModernAssetsModManifestLookups(void)
{
    return s_manifestLookups;
}

// The generation override files are decoded under: a new source or a
// change of the mods drops them.
static uint64_t OverrideGeneration(void)
{
    return ModernAssetsGeneration() << 32 ^ (uint32_t)ModAssetsGeneration();
}

uint64_t ModernAssetsOverrideGeneration(void)
{
    return OverrideGeneration();
}

uint64_t ModernAssetsOverrideRevision(void)
{
    return TextureOverrideRevision();
}

// The mod's answer for one material: what the manifest names for it (fixed
// for a generation) and the state of its texture file as of the override
// table's count (a state moves only with it: a hand-over, or a file queued
// to be decoded again). Kept per material, so a frame that asks about every
// material it draws formats no id, searches no manifest and, unless the
// count moved since, no override table.
struct ModAnswer {
    uint32_t assetId, kind, index;
    uint8_t variant, used;
    const ModManifestPathEntry *texture; // null: no override
    const char *properties;              // null: none
    int32_t joinable;                    // the texture's path names a file below the mod folder
    int32_t state;                       // kTextureOverride*; -1 without an override
    uint64_t revision;                   // the table's count state was read at
    int32_t stated;                      // state has been read
};

// The answers serve the texture cache and the prepared materials, which
// start anew with each track: so does the table, so it holds one track's
// materials, not a session's. The texture cache holds as many keys as the
// table keeps answers; a track that asks for more starts the table again
// once it is half full. At most half full, a question finds its answer or
// the free slot for it within a short run of slots (linear probing
// expects 1.5 for an answer and 2.5 for a free slot, and the hash keeps a
// track's run of material numbers apart), and every answer has a slot:
// after a track's first frame has asked, its frames format no id and
// search no manifest, however long the session.
enum : uint32_t {
    kModAnswersKept = kTextureCacheCapacity,
    kModAnswerSlotBits = 12,
    kModAnswerSlots = 1u << kModAnswerSlotBits,
};
static_assert(kModAnswerSlots == 2 * kModAnswersKept, "the table is at most half full");

struct ModAnswers {
    ModAnswer slots[kModAnswerSlots];
    uint32_t count;
    uint64_t generation; // the override generation the answers hold for
    uint64_t track;      // the track identity revision they hold for
    int32_t started;
    uint64_t probes; // slots looked at since start
};

static ModAnswers s_answers;

uint64_t ModernAssetsModAnswerProbes(void)
{
    return s_answers.probes;
}

// The manifest's texture and properties for the material. Ids that do not
// fit name nothing in the mod: the answer is none, kept like any other.
static void Resolve(ModAnswer *answer)
{
    ModernAssetsState &a = g_ModernAssets;
    char id[kModKeySize], plain[kModKeySize];
    answer->state = -1;
    answer->stated = 1;
    if (!AssetMaterialVariantId(id, sizeof(id), answer->assetId, answer->kind, answer->index, answer->variant) ||
        !AssetMaterialId(plain, sizeof(plain), answer->assetId, answer->kind, answer->index)) {
        return;
    }
    s_manifestLookups++;
    ModManifestMatch match;
    ModManifestResolve(&match, a.manifest, id, plain, kModKindTexture | kModKindMaterial);
    answer->texture = match.texture;
    answer->properties = match.material != nullptr ? match.material->properties : nullptr;
    char joined[kModernAssetsModJoinMax];
    answer->joinable = match.texture != nullptr && ModernAssetsModPath(match.texture->path, joined, sizeof(joined));
    answer->state = match.texture == nullptr ? -1 : answer->joinable ? kTextureOverridePending : kTextureOverrideFailed;
    answer->stated = match.texture == nullptr || !answer->joinable;
}

// Fibonacci hashing: the top bits of the key times 2^64 / phi, which
// spreads a run of material numbers evenly over the slots.
static uint32_t AnswerHash(uint32_t assetId, uint32_t kind, uint32_t index, uint8_t variant)
{
    const uint64_t key = (uint64_t)assetId << 48 ^ (uint64_t)kind << 40 ^ (uint64_t)index << 8 ^ variant;
    return (uint32_t)((key * 0x9E3779B97F4A7C15ull) >> (64 - kModAnswerSlotBits));
}

static void ClearAnswers(uint64_t generation, uint64_t track)
{
    ModAnswers &t = s_answers;
    memset(t.slots, 0, sizeof(t.slots));
    t.count = 0;
    t.generation = generation;
    t.track = track;
    t.started = 1;
}

// The key's slot: its answer, or the free slot that ends its run; null
// when the run found neither (a full table).
static ModAnswer *Slot(uint32_t assetId, uint32_t kind, uint32_t index, uint8_t variant)
{
    ModAnswers &t = s_answers;
    uint32_t slot = AnswerHash(assetId, kind, index, variant);
    for (uint32_t probe = 0; probe < kModAnswerSlots; probe++, slot = (slot + 1) & (kModAnswerSlots - 1)) {
        ModAnswer &at = t.slots[slot];
        t.probes++;
        if (!at.used ||
            (at.assetId == assetId && at.kind == kind && at.index == index && at.variant == variant)) {
            return &at;
        }
    }
    return nullptr;
}

// The material's answer, resolved on its first question of the track and
// generation. Null without a mod.
static ModAnswer *Answer(const RenderInstance *instance, uint32_t material, uint8_t variant)
{
    if (instance == nullptr || !g_ModernAssets.modReady) {
        return nullptr;
    }
    ModAnswers &t = s_answers;
    const uint64_t generation = OverrideGeneration();
    const uint64_t track = TrackAssetIdentityRevision();
    if (!t.started || generation != t.generation || track != t.track) {
        ClearAnswers(generation, track);
    }
    const uint32_t index = MaterialIndex(instance, material);
    ModAnswer *answer = Slot(instance->assetId, instance->kind, index, variant);
    if (answer != nullptr && answer->used) {
        return answer;
    }
    if (answer == nullptr || t.count == kModAnswersKept) {
        ClearAnswers(generation, track);
        answer = Slot(instance->assetId, instance->kind, index, variant);
    }
    answer->assetId = instance->assetId;
    answer->kind = instance->kind;
    answer->index = index;
    answer->variant = variant;
    Resolve(answer);
    answer->used = 1;
    t.count++;
    return answer;
}

// The override file's request: its state, with *decoded and *chain (when
// not null) the table's when ready.
static int32_t Request(const ModAnswer *answer, const RgbaImage **decoded, const TextureUploadChain **chain)
{
    return TextureOverrideRequest(OverrideGeneration(), g_ModernAssets.modRoot, answer->texture->path, decoded, chain);
}

// The override file's state (-1: none), asked of the override table only
// when its count moved since it was last asked (the first ask queues
// the file). Nothing is handed over here: a state moves only where the
// texture cache and the material loads hand over.
static int32_t AnswerState(ModAnswer *answer)
{
    if (answer == nullptr) {
        return -1;
    }
    if (!answer->stated || answer->texture != nullptr) {
        // The count before the request: a synchronous request hands its
        // file over itself and leaves the count behind, so the next
        // question asks once more. Any state can move with the count: a
        // file whose uploaded bytes were released goes back to pending
        // when it is decoded again.
        const uint64_t revision = TextureOverrideHandedCount();
        if (!answer->stated || (answer->joinable && revision != answer->revision)) {
            const RgbaImage *decoded = nullptr;
            answer->state = Request(answer, &decoded, nullptr);
            answer->revision = revision;
            answer->stated = 1;
        }
    }
    return answer->state;
}

const char *ModernAssetsFindModMaterialProperties(const RenderInstance *instance, uint32_t material, uint8_t variant)
{
    const ModAnswer *answer = Answer(instance, material, variant);
    return answer != nullptr ? answer->properties : nullptr;
}

// The override file's state (-1: none); *decoded and *chain (when not null)
// are the table's when ready. A path that cannot name a mod file is said
// when say is set.
static int32_t OverrideState(const RenderInstance *instance, uint32_t material, uint8_t variant, int32_t say,
                             const ModManifestPathEntry **found, const RgbaImage **decoded,
                             const TextureUploadChain **chain)
{
    *decoded = nullptr;
    if (chain != nullptr) {
        *chain = nullptr;
    }
    ModAnswer *answer = Answer(instance, material, variant);
    const int32_t state = AnswerState(answer);
    *found = answer != nullptr ? answer->texture : nullptr;
    if (state == kTextureOverrideFailed && !answer->joinable) {
        if (say) {
            char joined[kModernAssetsModJoinMax];
            ModernAssetsModPath(answer->texture->path, joined, sizeof(joined));
            fprintf(stderr, "zorv-port: cannot load texture override %s: %s\n", joined, "the file cannot be read");
        }
        return state;
    }
    // Only a ready file has pointers to hand out; the table gives them.
    return state == kTextureOverrideReady ? Request(answer, decoded, chain) : state;
}

static int32_t QuietState(const RenderInstance *instance, uint32_t material, uint8_t variant,
                          const TextureUploadChain **chain)
{
    const ModManifestPathEntry *found = nullptr;
    const RgbaImage *decoded = nullptr;
    return OverrideState(instance, material, variant, 0, &found, &decoded, chain);
}

int ModernAssetsModImagePending(const RenderInstance *instance, uint32_t material, uint8_t variant)
{
    return AnswerState(Answer(instance, material, variant)) == kTextureOverridePending;
}

const TextureUploadChain *ModernAssetsModChain(const RenderInstance *instance, uint32_t material, uint8_t variant)
{
    const TextureUploadChain *chain = nullptr;
    QuietState(instance, material, variant, &chain);
    return chain;
}

int ModernAssetsModImageHeld(const RenderInstance *instance, uint32_t material, uint8_t variant)
{
    const int32_t state = AnswerState(Answer(instance, material, variant));
    return state == kTextureOverridePending || state == kTextureOverrideReady;
}

// Said once per file and generation, whichever key takes it first.
static void SayLoaded(const ModManifestPathEntry *found, const TextureUploadChain *chain, uint32_t width,
                      uint32_t height)
{
    if (TextureOverrideFirstUse(chain)) {
        fprintf(stderr, "zorv-port: native texture override %s <- %s (%ux%u)\n", found->key, found->path, width,
                height);
    }
}

int ModernAssetsModTexture(const RenderInstance *instance, uint32_t material, uint8_t variant,
                           const TextureUploadChain **chain)
{
    ModernAssetsOverrideRevision();
    const ModManifestPathEntry *found = nullptr;
    const RgbaImage *decoded = nullptr;
    // An image kept without its chain goes the copy's way.
    if (OverrideState(instance, material, variant, 1, &found, &decoded, chain) != kTextureOverrideReady ||
        decoded != nullptr || *chain == nullptr) {
        *chain = nullptr;
        return 0;
    }
    SayLoaded(found, *chain, (*chain)->width, (*chain)->height);
    return 1;
}

int ModernAssetsLoadModImage(const RenderInstance *instance, uint32_t material, uint8_t variant, RgbaImage *outImage)
{
    memset(outImage, 0, sizeof(*outImage));
    ModernAssetsOverrideRevision();
    const ModManifestPathEntry *found = nullptr;
    const RgbaImage *decoded = nullptr;
    const TextureUploadChain *chain = nullptr;
    if (OverrideState(instance, material, variant, 1, &found, &decoded, &chain) != kTextureOverrideReady ||
        (decoded == nullptr && chain == nullptr)) {
        return 0;
    }
    // The caller gets its own copy: of the image kept without a chain, or
    // made from the chain. Once the chain's bytes went with its upload the
    // file is decoded again (the source's texture stands in meanwhile).
    if (decoded == nullptr && chain->bytes == nullptr) {
        TextureOverrideDecodeAgain(chain);
        return 0;
    }
    uint8_t *pixels = decoded != nullptr ? (uint8_t *)s_allocate((size_t)decoded->size) : nullptr;
    if (decoded != nullptr && pixels != nullptr) {
        memcpy(pixels, decoded->pixels, (size_t)decoded->size);
        *outImage = *decoded;
        outImage->pixels = pixels;
    } else if (decoded == nullptr) {
        TextureOverrideCopyImage(chain, s_allocate, outImage);
    }
    if (outImage->pixels == nullptr) {
        fprintf(stderr, "zorv-port: invalid texture override %s/%s\n", g_ModernAssets.modRoot, found->path);
        return 0;
    }
    SayLoaded(found, chain, outImage->width, outImage->height);
    return 1;
}
