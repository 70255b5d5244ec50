// The asset loader's transaction: requests, one step per frame, the outcome
// and the result blocks a finished transaction publishes.
#include "data/asset_loader_local.h"

#include "data/asset_install.h"
#include "data/car_model.h"
#include "data/host_state_asset.h"
#include "data/mod_assets.h"
#include "game/cd/cd_audio.h"
#include "game/menu/team_logo.h"
#include "port/base/runtime_config.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Car model assets are the even numbers 10..72, and track runtime packs are the even numbers from
// 88 up. An override is compared only with a disc copy of at most 128 MiB.
enum {
    kAssetCarModelFirst = 10,
    kAssetCarModelLast = 72,
    kAssetTrackPackFirst = 88,
    kAssetTrackPackReference = 88, // the disc pack custom-course overrides are compared with
    kAssetMaxReferenceBytes = 128 * 1024 * 1024,
};

// LoadDiscArchiveIndex fills this table. Custom-course rows stay zero, so LoadAssetWithin finds
// needed 0 for them, and only a mod override can supply their bytes.
ArchiveIndexEntry g_AssetCdEntries[kAssetNumbers];
int32_t g_AssetLoadState;
int32_t g_AssetLoadFailed;
int32_t g_AssetRequestType;
uint8_t *g_AssetBlockPtr;
uint64_t g_AssetBlockSize;
uint8_t *g_AssetBlockPtr2;
uint64_t g_AssetBlock2Size;
uint8_t *g_AssetSubBlockPtr;
uint64_t g_AssetSubBlockSize;
uint8_t *g_ImageBlockBuffer;
uint64_t g_ImageBlockSize;
uint8_t *g_CarModelBuffer;
int32_t g_RaceVoiceHeaderSize;
int32_t g_PendingCarModelIndex;

static AssetLoadTransaction s_transaction;

// Indexed by request type. Slot 0 is null, and ServiceAssetLoad rejects type 0 before indexing.
// Both car model request types share one step function. A step takes the current step and returns
// the next step, 0 when done, or a negative value on failure.
static const AssetStepFn kAssetSteps[] = {
    nullptr,
    LoadBootAssets,
    LoadSaveScreenAssets,
    LoadSelectBgmAssets,
    LoadCarSelectAssets,
    LoadPendingCarModelAsset,
    LoadPendingCarModelAsset,
    LoadOptionScreenAssets,
    LoadRoundAssets,
    LoadRaceAssets,
    LoadGrandPrixScreen,
    LoadCourseTextureAssets,
    LoadTrackDataAssets,
    LoadCustomRivalPreviewAssets,
};

// ---------------------------------------------------------------------------
// Start-up.

int LoadDiscArchiveIndex(void)
{
    // Custom-course rows are zeroed first so they read as empty. If the host fails, every row is
    // cleared so no offset from an earlier index survives.
    memset(&g_AssetCdEntries[kAssetArchiveNumbers], 0,
           sizeof(g_AssetCdEntries) - kAssetArchiveNumbers * sizeof(g_AssetCdEntries[0]));
    if (!HostLoadArchiveIndex(g_AssetCdEntries, kAssetArchiveNumbers)) {
        memset(g_AssetCdEntries, 0, sizeof(g_AssetCdEntries));
        g_AssetLoadFailed = 1;
        fprintf(stderr, "zorv-port: unable to load the disc archive index\n");
        return 0;
    }
    return 1;
}

void InitAssetSystem(void)
{
    if (!LoadDiscArchiveIndex()) {
        return;
    }
    // Asset 0 is uploaded as the boot logo. A load that returns -1 is not treated as a failure
    // here; only bytes that fail image validation are.
    const int32_t size = LoadAsset(0, g_LoadBuffer);
    if (size > 0 && !UploadImageAsset(g_LoadBuffer, (uint64_t)size)) {
        g_AssetLoadFailed = 1;
        g_AssetLoadState = 0;
        fprintf(stderr, "zorv-port: invalid boot logo image asset\n");
    }
}

// ---------------------------------------------------------------------------
// Loading one asset.

// A mod override of a car model asset or a track runtime pack: compares its
// model geometry with the disc's asset and records whether it changed.
static void AssetCompareOverrideGeometry(int32_t number, const uint8_t *override, int32_t size)
{
    // Odd numbers and the numbers 73..87 are neither kind and return at once. For example, 12 is a
    // car model and 90 is a track pack.
    const int car = number >= kAssetCarModelFirst && number <= kAssetCarModelLast && number % 2 == 0;
    const int track = number >= kAssetTrackPackFirst && number % 2 == 0;
    if (!car && !track) {
        return;
    }
    // Numbers from 135 up have no disc row of their own, so they are compared with pack 88.
    const int32_t reference = number < kAssetArchiveNumbers ? number : kAssetTrackPackReference;
    const ArchiveIndexEntry row = g_AssetCdEntries[reference];
    if (row.size == 0 || row.size > kAssetMaxReferenceBytes) {
        return;
    }
    uint8_t *copy = (uint8_t *)malloc(row.size);
    if (copy == nullptr) {
        return;
    }
    const int32_t read = HostLoadAsset(row.offset, (int32_t)row.size, copy);
    // The read must return the row's size rounded down to a multiple of four; for example, a
    // 1001-byte row must read as 1000. Any other count skips the comparison and leaves the
    // geometry flag unset.
    if (read > 0 && (uint32_t)read == (row.size & ~3u)) {
        const int equal = CarBankGeometryEqual(copy, (uint64_t)read, override, (uint64_t)size, track);
        ModAssetSetGeometryChanged(number, !equal);
    }
    free(copy);
}

int32_t LoadAssetWithin(int32_t number, void *destination, uint64_t limit)
{
    if ((uint32_t)number >= kAssetNumbers || destination == nullptr) {
        return -1;
    }
    const uint32_t needed = g_AssetCdEntries[number].size;
    // Room is the smaller of what the arena reports at destination and the caller's limit. Zero
    // room fails even for an empty row.
    uint64_t room = PortAssetRoomAt(destination);
    room = room < limit ? room : limit;
    if (room == 0 || room < needed) {
        if (RuntimeConfigEnabled("diagnostics.asset_trace")) {
            fprintf(stderr,
                    "zorv-port: asset %d needs %u bytes but %zu remain %td bytes into the arena, %td into the load "
                    "buffer\n",
                    (int)number, (unsigned)needed, (size_t)room, (uint8_t *)destination - g_AssetBase,
                    (uint8_t *)destination - g_LoadBuffer);
        }
        return -1;
    }
    int32_t size = -1;
    // A mod override is tried first and must fit in int32_t. Otherwise archive numbers fall back
    // to the disc, and custom-course slots end at -1.
    const int64_t modded = ModAssetLoadWithin(number, destination, needed, limit);
    if (modded > 0 && modded <= INT32_MAX) {
        size = (int32_t)modded;
        AssetCompareOverrideGeometry(number, (const uint8_t *)destination, size);
    } else if (number < kAssetArchiveNumbers) {
        const int32_t read = HostLoadAsset(g_AssetCdEntries[number].offset, (int32_t)needed, destination);
        // A zero or negative read becomes -1, so callers never see 0.
        size = read > 0 ? read : -1;
    }
    if (size > 0) {
        // Texture patches apply to whichever source supplied the bytes.
        ModPatchTextures(number, destination, (size_t)size);
    }
    return size;
}

int32_t LoadAsset(int32_t number, void *destination)
{
    return LoadAssetWithin(number, destination, UINT64_MAX);
}

int32_t AssetStepLoad(int32_t number, uint8_t *destination, uint64_t limit)
{
    // Only the bytes actually written are cleared from the registries, so installations elsewhere
    // past destination survive.
    const int32_t size = LoadAssetWithin(number, destination, limit);
    if (size > 0) {
        ClearInstallationsIn(destination, (uint64_t)size);
    }
    return size;
}

// ---------------------------------------------------------------------------
// The transaction.

// The generation after g: one more, wrapping past the largest value, and 1
// in place of 0.
int32_t AssetLoadNextGeneration(int32_t g)
{
    // The increment is done in unsigned arithmetic so it wraps without signed overflow. For
    // example, g = -1 gives 0, which becomes 1, so a started transaction never has generation 0.
    uint32_t next = (uint32_t)g + 1u;
    if (next == 0) {
        next = 1;
    }
    return (int32_t)next;
}

int32_t ResetAssetLoadTransaction(void)
{
    // The next generation is taken before the memset clears the old value.
    const int32_t generation = AssetLoadNextGeneration(s_transaction.generation);
    memset(&s_transaction, 0, sizeof(s_transaction));
    s_transaction.generation = generation;
    return generation;
}

void ResetAssetLoader(void)
{
    ResetAssetLoadTransaction();
    g_AssetLoadState = 0;
    g_AssetLoadFailed = 0;
    g_AssetRequestType = 0;
}

// Whether a load may write over the car-select container: every load but
// the car models that fill the container's own slots and the preview that
// has an area of its own.
static int AssetLoadMayCoverCarSelect(int32_t type)
{
    return type != kAssetRequestCarModel && type != kAssetRequestUpgradedCarModel &&
           type != kAssetRequestCustomRivalPreview;
}

static void AssetStartTransaction(int32_t type, int32_t firstStep, int resetCdAudio)
{
    if (AssetLoadMayCoverCarSelect(type)) {
        // The car-select step sets it again once the container is in.
        g_TeamLogoSampleData = nullptr;
    }
    if (resetCdAudio) {
        ResetCdAudioState();
    }
    // Bumping the generation makes AssetLoadTransactionCurrentResult return null for any
    // generation a scene kept from the previous transaction.
    const int32_t generation = AssetLoadNextGeneration(s_transaction.generation);
    memset(&s_transaction, 0, sizeof(s_transaction));
    s_transaction.type = type;
    s_transaction.generation = generation;
    g_AssetRequestType = type;
    g_AssetLoadFailed = 0;
    g_AssetLoadState = firstStep;
}

int RequestAssetLoad(int32_t type, int32_t firstStep, int resetCdAudio)
{
    // While a load runs, every request reports busy, including a request of another type.
    if (g_AssetLoadState != 0) {
        return 1;
    }
    // A finished load is collected once by clearing the request type. For example, calls return 1
    // while loading, then 0 (or -1) once, and the next call with the same type starts a new load
    // and returns 1.
    if (type == g_AssetRequestType) {
        g_AssetRequestType = 0;
        return g_AssetLoadFailed ? -1 : 0;
    }
    AssetStartTransaction(type, firstStep, resetCdAudio);
    return 1;
}

int RestartAssetLoad(int32_t type, int32_t firstStep, int resetCdAudio)
{
    // Unlike RequestAssetLoad, an idle loader always starts here, even if the same type's outcome
    // is still uncollected.
    if (g_AssetLoadState != 0) {
        return 0;
    }
    AssetStartTransaction(type, firstStep, resetCdAudio);
    return 1;
}

void ServiceAssetLoad(void)
{
    if (g_AssetLoadState == 0) {
        return;
    }
    const int32_t type = g_AssetRequestType;
    // A type outside 1..13 would index past kAssetSteps, so the loader resets and reports failure
    // instead.
    if (type <= kAssetRequestNone || type > kAssetRequestCustomRivalPreview) {
        ResetAssetLoader();
        g_AssetLoadFailed = 1;
        return;
    }
    const int32_t step = g_AssetLoadState;
    const int32_t next = kAssetSteps[type](step);
    // A negative step fails the whole transaction and idles the loader. Zero finishes it, and the
    // outcome waits for AssetLoadCompletedSuccessfully or RequestAssetLoad.
    if (next < 0) {
        g_AssetLoadFailed = 1;
        g_AssetLoadState = 0;
    } else {
        g_AssetLoadState = next;
    }
    if (next <= 0 && RuntimeConfigEnabled("diagnostics.asset_trace")) {
        if (next < 0) {
            fprintf(stderr, "zorv-port: asset load %d failed at step %d\n", (int)type, (int)step);
        } else {
            fprintf(stderr, "zorv-port: asset load %d done\n", (int)type);
        }
    }
}

static AssetBlockRef AssetBlock(uint8_t *pointer, uint64_t size)
{
    return {pointer, pointer != nullptr ? size : 0};
}

static void AssetPublish(void)
{
    AssetLoadTransaction &t = s_transaction;
    uint64_t imageOffset = 0;
    // raw[0] spans from the asset base up to the image buffer. It is empty when either pointer is
    // null or the image buffer is not above the base.
    if (g_AssetBase != nullptr && g_ImageBlockBuffer != nullptr && g_AssetBase < g_ImageBlockBuffer) {
        imageOffset = (uint64_t)(g_ImageBlockBuffer - g_AssetBase);
    }
    t.raw[0] = AssetBlock(g_AssetBase, imageOffset);
    t.raw[1] = AssetBlock(g_ImageBlockBuffer, g_ImageBlockSize);
    t.raw[2] = AssetBlock(g_AssetBlockPtr, g_AssetBlockSize);
    t.raw[3] = AssetBlock(g_AssetBlockPtr2, g_AssetBlock2Size);
    t.raw[4] = AssetBlock(g_AssetSubBlockPtr, g_AssetSubBlockSize);
    // Each request type publishes its own subset of the raw blocks. Boot, both car model types,
    // the grand prix screen and the custom rival preview publish nothing.
    switch (t.type) {
    case kAssetRequestSaveScreen:
    case kAssetRequestCarSelect:
    case kAssetRequestOptionScreen:
        t.published[0] = t.raw[1];
        break;
    case kAssetRequestMusicSelect:
        t.published[0] = t.raw[0];
        t.published[1] = t.raw[2];
        t.published[2] = t.raw[3];
        t.published[3] = t.raw[4];
        break;
    case kAssetRequestRoundScreen:
        t.published[0] = t.raw[1];
        t.published[1] = t.raw[3];
        t.published[2] = t.raw[4];
        break;
    case kAssetRequestRace:
    case kAssetRequestCourseTextures:
    case kAssetRequestTrackData:
        t.published[0] = t.raw[0];
        t.published[1] = t.raw[2];
        t.published[2] = t.raw[4];
        break;
    default:
        break;
    }
    t.completed = 1;
}

int AssetLoadCompletedSuccessfully(void)
{
    if (g_AssetLoadState != 0 || g_AssetLoadFailed) {
        return 0;
    }
    // Blocks are published on the first successful check only; completed stops later calls from
    // overwriting them. A transaction of type none publishes nothing.
    if (s_transaction.type != kAssetRequestNone && !s_transaction.completed) {
        AssetPublish();
    }
    return 1;
}

int AssetLoadHasFailed(void)
{
    return g_AssetLoadFailed != 0;
}

int32_t AssetLoadTransactionGeneration(void)
{
    return s_transaction.generation;
}

const AssetLoadTransaction *AssetLoadTransactionCurrentResult(int32_t generation)
{
    const AssetLoadTransaction &t = s_transaction;
    // A result is returned only for the current generation, so a scene holding an older generation
    // gets null once any new transaction starts.
    return t.generation == generation && t.completed && !t.failed ? &t : nullptr;
}

const AssetLoadTransaction *AssetLoadTransactionResult(int32_t type, int32_t generation)
{
    const AssetLoadTransaction *t = AssetLoadTransactionCurrentResult(generation);
    return t != nullptr && t->type == type ? t : nullptr;
}

int EnableCdAudioMode(void)
{
    return 1;
}

// ---------------------------------------------------------------------------
// Course values.

int32_t AssetCourseValue(int32_t series, int32_t course)
{
    enum { kCustomFirst = 8, kCustomLast = 39 };
    if (series != 0 && series != 1) {
        return -1;
    }
    // Disc courses give 0..7, and custom courses give 8..39 or 40..71. For example, series 1 with
    // course 2 gives 6, and series 1 with course 10 gives 42.
    if (course >= 0 && course <= 3) {
        return course + 4 * series;
    }
    return course >= kCustomFirst && course <= kCustomLast ? course + 32 * series : -1;
}

int32_t AssetCourseTexturePack(int32_t courseValue, int32_t classIndex)
{
    if (classIndex < 0 || classIndex > 5) {
        return -1;
    }
    if (courseValue >= 0 && courseValue <= 7) {
        // For example, value 6 with class 2 gives 87 + 16 + 4 = 107. Value 2 gives the same pack,
        // since the mask drops the series bit.
        return 87 + 8 * classIndex + 2 * (courseValue & 3);
    }
    if (courseValue >= 8 && courseValue <= 71) {
        // For example, value 42 gives (34 & 31) = 2, so pack 139; value 10 gives 139 too. The
        // class has no effect on custom-course packs.
        return 135 + 2 * ((courseValue - 8) & 31);
    }
    return -1;
}
