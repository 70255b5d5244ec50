// The native asset source: which one is open (a cache folder or the live
// importer), how a cache folder is opened and checked, the mod provider
// whose manifest the overrides come from, and the file rule every cache and
// mod read goes through: below its root, regular files only, size known
// and capped before a byte is read.
#include "modern/modern_assets_local.h"

#include "data/mod_assets.h"
#include "data/mod_file_policy.h"
#include "modern/native_importer.h"
#include "modern/runtime_index.h"
#include "modern/texture_overrides.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/plat_unix.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

// The one shared state every function here reads or writes: the open source, the cache and mod
// roots, both index texts and the mesh cache. A source of kNativeAssetSourceNone means nothing is
// open.
ModernAssetsState g_ModernAssets;

// The mesh index must exist in every cache folder, while the environment index is optional.
static const char kMeshIndexName[] = "runtime-index.txt";
static const char kEnvironmentIndexName[] = "environment-index.txt";

// Reads root/relative whole, capped; kModOpen* result.
static int32_t ReadBelow(const char *root, const char *relative, uint64_t cap, uint8_t **bytes, size_t *size)
{
    // Adapts ModFileReadBelow's char and uint64_t outputs to the byte pointer and size_t the
    // callers keep. The kModOpen* result is passed back unchanged.
    char *data = nullptr;
    uint64_t length = 0;
    const int32_t result = ModFileReadBelow(root, relative, cap, &data, &length);
    *bytes = (uint8_t *)data;
    *size = (size_t)length;
    return result;
}

// The read callback RuntimeMeshCacheInit receives, with the state's root as context. It answers 1
// when the whole file was read and 0 otherwise. path is a counted name, not a terminated one.
int32_t ModernAssetReadFile(void *context, const char *path, size_t length, uint8_t **bytes, size_t *size)
{
    const char *root = (const char *)context;
    *bytes = nullptr;
    *size = 0;
    // The root, a '/', the name and a terminator must fit the join limit. For example, a
    // 20-character root and a 30-character name need 52 bytes. This check also guarantees that
    // relative can hold length + 1 bytes.
    if (root == nullptr || path == nullptr || !AssetPathIsRelativeFile(path, length) ||
        (uint64_t)strlen(root) + 1 + length + 1 > kModernAssetsJoinMax) {
        return 0;
    }
    // Copied so the counted name gets the terminator ModFileReadBelow needs.
    char relative[kModernAssetsJoinMax];
    memcpy(relative, path, length);
    relative[length] = '\0';
    return ReadBelow(root, relative, kModSnapshotFileMax, bytes, size) == kModOpenOk;
}

// The release callback paired with ModernAssetReadFile in the mesh cache. The context is not used.
void ModernAssetFreeFile(void *context, uint8_t *bytes)
{
    (void)context;
    free(bytes);
}

int32_t ModernAssetsModPath(const char *path, char *joined, size_t joinedSize)
{
    ModernAssetsState &a = g_ModernAssets;
    // joined is formed before any check, so it holds the attempted name even when 0 is returned.
    const int written = snprintf(joined, joinedSize, "%s/%s", a.modRoot, path);
    // Answers 1 only when a mod was started, the join was not cut short, it is below
    // kModernAssetsModJoinMax and path is a relative file name.
    return a.modReady && written >= 0 && (size_t)written < joinedSize && written < (int)kModernAssetsModJoinMax &&
           AssetPathIsRelativeFile(path, strlen(path));
}

int32_t ModernAssetsReadModFile(const char *path, uint8_t **bytes, size_t *size, char *joined, size_t joinedSize)
{
    *bytes = nullptr;
    *size = 0;
    if (!ModernAssetsModPath(path, joined, joinedSize)) {
        return 0;
    }
    // Reads by mod root and relative name, not by the joined string, so ModFileReadBelow applies
    // its below-root rule.
    return ReadBelow(g_ModernAssets.modRoot, path, kModSnapshotFileMax, bytes, size) == kModOpenOk;
}

// Answers exactly expected bytes of a file under the cache root, or null. The caller frees the
// result.
uint8_t *ModernAssetsReadExact(const char *relative, uint64_t expected)
{
    if (relative == nullptr || expected == 0 || expected > kModSnapshotFileMax ||
        !AssetPathIsRelativeFile(relative, strlen(relative))) {
        return nullptr;
    }
    int fd = -1;
    uint64_t size = 0;
    // Opening with expected as the cap refuses larger files.
    if (ModFileOpenBelow(g_ModernAssets.root, relative, expected, &fd, &size) != kModOpenOk) {
        return nullptr;
    }
    // A shorter file is also rejected here. For example, expecting 4096 bytes from a 4000-byte
    // file gives null without reading.
    uint8_t *bytes = size == expected ? (uint8_t *)malloc(expected) : nullptr;
    if (bytes != nullptr && !Tesk_ReadAt(fd, bytes, expected, 0)) {
        free(bytes);
        bytes = nullptr;
    }
    // Once the open succeeded, the descriptor is closed on every path.
    close(fd);
    return bytes;
}

// Leaves both texts null and both sizes zero after a failed open or a shutdown. free(nullptr) is
// harmless when an index was never loaded.
static void FreeIndexTexts(void)
{
    ModernAssetsState &a = g_ModernAssets;
    free(a.meshIndex);
    free(a.environmentIndex);
    a.meshIndex = a.environmentIndex = nullptr;
    a.meshIndexSize = a.environmentIndexSize = 0;
}

// 1 with *present set when the folder was listed; the name is matched
// without regard to case, as the cache may have been written elsewhere.
static int32_t FindEnvironmentIndex(const char *root, int32_t *present)
{
    *present = 0;
    // The folder is listed rather than the name opened, so a match in any case counts as present.
    // The read below uses the exact name, so a file present only in another case makes the open
    // fail rather than be skipped.
    DIR *folder = opendir(root);
    if (folder == nullptr) {
        fprintf(stderr, "zorv-port: cannot inspect native asset directory %s: %s\n", root, strerror(errno));
        return 0;
    }
    // readdir returns null both at the end and on an error; only errno tells the two apart, so
    // errno is cleared first.
    errno = 0;
    while (const dirent *entry = readdir(folder)) {
        if (strcasecmp(entry->d_name, kEnvironmentIndexName) == 0) {
            *present = 1;
        }
    }
    const int error = errno;
    closedir(folder);
    if (error != 0) {
        fprintf(stderr, "zorv-port: cannot inspect native asset directory %s: %s\n", root, strerror(error));
        return 0;
    }
    return 1;
}

static int32_t LoadEnvironmentIndex(const char *root)
{
    ModernAssetsState &a = g_ModernAssets;
    int32_t present = 0;
    if (!FindEnvironmentIndex(root, &present)) {
        return 0;
    }
    // An absent environment index is not an error: environmentIndex stays null.
    if (!present) {
        return 1;
    }
    // The joined path is only used in the messages; the read itself goes through ReadBelow.
    char path[kModernAssetsRootMax + sizeof(kEnvironmentIndexName) + 1];
    snprintf(path, sizeof(path), "%s/%s", root, kEnvironmentIndexName);
    uint8_t *bytes = nullptr;
    const int32_t read = ReadBelow(root, kEnvironmentIndexName, kModernAssetsTextMax, &bytes, &a.environmentIndexSize);
    a.environmentIndex = (char *)bytes;
    // A missing or refused file gets its own message. Any other failure is reported as too large.
    if (read == kModOpenMissing || read == kModOpenRefused) {
        fprintf(stderr, "zorv-port: environment asset index is not a readable file: %s\n", path);
        return 0;
    }
    if (read != kModOpenOk) {
        fprintf(stderr, "zorv-port: cannot read environment asset index %s: %s\n", path, strerror(EFBIG));
        return 0;
    }
    uint32_t line = 0;
    // line receives the number of the first line that fails.
    if (!EnvironmentIndexValidate(a.environmentIndex, a.environmentIndexSize, kModernAssetsImageLimit, &line)) {
        fprintf(stderr, "zorv-port: invalid environment asset index %s:%zu\n", path, (size_t)line);
        return 0;
    }
    return 1;
}

static int32_t LoadMeshIndex(const char *root)
{
    ModernAssetsState &a = g_ModernAssets;
    uint8_t *bytes = nullptr;
    if (ReadBelow(root, kMeshIndexName, kModernAssetsTextMax, &bytes, &a.meshIndexSize) != kModOpenOk) {
        free(bytes);
        a.meshIndexSize = 0;
        return 0;
    }
    a.meshIndex = (char *)bytes;
    // The version is checked before full validation, so a cache from another build gets the
    // regenerate message instead of a line error.
    if (RuntimeIndexVersion(a.meshIndex, a.meshIndexSize) != kRuntimeIndexVersion) {
        fprintf(stderr,
                "zorv-port: native asset cache %s uses an incompatible material contract; regenerate it with this "
                "build\n",
                root);
        return 0;
    }
    uint32_t line = 0;
    if (!RuntimeIndexValidate(a.meshIndex, a.meshIndexSize, &line)) {
        fprintf(stderr, "zorv-port: invalid native asset index %s/%s:%zu\n", root, kMeshIndexName, (size_t)line);
        return 0;
    }
    return 1;
}

// Opens and checks a cache folder and initialises the mesh cache over it. Answers 1, or 0 with no
// index text kept.
int32_t ModernAssetsOpenCacheRoot(const char *root)
{
    ModernAssetsState &a = g_ModernAssets;
    if (root == nullptr || root[0] == '\0') {
        return 0;
    }
    // Checked before anything is loaded, so the copy into a.root below cannot be cut short.
    if (strlen(root) >= kModernAssetsRootMax) {
        fprintf(stderr, "zorv-port: native asset path is too long\n");
        return 0;
    }
    // The mesh index is loaded first; if either index fails, both texts are freed.
    if (!LoadMeshIndex(root) || !LoadEnvironmentIndex(root)) {
        FreeIndexTexts();
        return 0;
    }
    // The root is stored only after both indexes pass. The cache gets the state's copy as its
    // context, which outlives the caller's string.
    snprintf(a.root, sizeof(a.root), "%s", root);
    RuntimeMeshCacheInit(&a.cache, a.meshIndex, a.meshIndexSize, ModernAssetReadFile, ModernAssetFreeFile, a.root,
                         a.cacheEntries, kRuntimeMeshCacheEntries);
    fprintf(stderr, "zorv-port: native asset cache %s\n", root);
    return 1;
}

static void StartModProvider(void)
{
    // The mod fields are cleared first, so a missing folder or manifest leaves every mod read
    // refused through modReady.
    ModernAssetsState &a = g_ModernAssets;
    a.modReady = 0;
    a.manifest = nullptr;
    a.modRoot[0] = '\0';
    const char *folder = ModAssetsDirectory();
    if (folder == nullptr) {
        return;
    }
    if (strlen(folder) >= kModernAssetsRootMax) {
        fprintf(stderr, "zorv-port: semantic mod path is too long\n");
        return;
    }
    const ModManifest *manifest = ModAssetsManifest();
    if (manifest == nullptr) {
        return;
    }
    snprintf(a.modRoot, sizeof(a.modRoot), "%s", folder);
    a.manifest = manifest;
    a.modReady = 1;
    a.modGeneration = ModAssetsGeneration();
    fprintf(stderr, "zorv-port: semantic asset mod %s from %s\n", manifest->id[0] != '\0' ? manifest->id : "(unnamed)",
            folder);
}

// A second opening while a source is open: only the same source is kept.
static int ReopenSource(const char *value)
{
    // An empty setting keeps whatever source is open. "disc" is accepted only when the importer is
    // the source. Any other value must equal the cache root exactly as strcmp compares it, so
    // "dir/" and "dir" differ.
    const ModernAssetsState &a = g_ModernAssets;
    if (value[0] == '\0') {
        return 1;
    }
    if (strcmp(value, "disc") == 0) {
        if (a.source == kNativeAssetSourceImporter) {
            return 1;
        }
        fprintf(stderr, "zorv-port: cannot switch an active native cache session to disc assets\n");
        return 0;
    }
    if (a.source == kNativeAssetSourceCache && strcmp(value, a.root) == 0) {
        return 1;
    }
    fprintf(stderr, "zorv-port: cannot change native asset source in an active session; shut down the session "
                    "first\n");
    return 0;
}

// An empty "modern.assets" setting or "disc" selects the live importer; any other value is a cache
// folder. Each successful first open increments generation, so holders of assets can tell a new
// source.
int ModernAssetsInit(void)
{
    ModernAssetsState &a = g_ModernAssets;
    const char *setting = RuntimeConfigGetForced("modern.assets");
    const char *value = setting != nullptr ? setting : "";
    if (a.source != kNativeAssetSourceNone) {
        return ReopenSource(value);
    }
    // The mod provider starts before the source is chosen and stays started if that source then
    // fails; ModernAssetsShutdown clears it.
    StartModProvider();
    a.authoredCars = RuntimeConfigInt("modern.authored_cars", 1, 0, 1);
    if (value[0] != '\0' && strcmp(value, "disc") != 0) {
        if (!ModernAssetsOpenCacheRoot(value)) {
            fprintf(stderr, "zorv-port: native asset cache unavailable: %s\n", value);
            return 0;
        }
        a.source = kNativeAssetSourceCache;
        a.generation++;
        return 1;
    }
    if (!NativeAssetImporterReady()) {
        fprintf(stderr, "zorv-port: could not generate modern renderer assets from the selected disc image; select a "
                        "valid Zorv Vekan CUE or Track 01 BIN\n");
        return 0;
    }
    a.source = kNativeAssetSourceImporter;
    a.generation++;
    fprintf(stderr, "zorv-port: native assets are generated by the live importer\n");
    return 1;
}

void ModernAssetsShutdown(void)
{
    // Every part is released and the source reset to none, so ModernAssetsInit can open again.
    ModernAssetsState &a = g_ModernAssets;
    if (a.source != kNativeAssetSourceNone) {
        // generation moves only when a source was actually open.
        a.generation++;
    }
    for (RuntimeCachedMesh &slot : a.trackOverride) {
        RuntimeCachedMeshRelease(&slot);
    }
    for (RuntimeCachedMesh &slot : a.authored) {
        RuntimeCachedMeshRelease(&slot);
    }
    // The mesh cache is released before FreeIndexTexts, because the cache was initialised over
    // meshIndex.
    RuntimeMeshCacheRelease(&a.cache);
    memset(&a.cache, 0, sizeof(a.cache));
    ModernAssetsMaterialsShutdown();
    TextureOverrideShutdown();
    NativeAssetImporterShutdown();
    FreeIndexTexts();
    memset(a.trackAttempted, 0, sizeof(a.trackAttempted));
    memset(a.authoredFailed, 0, sizeof(a.authoredFailed));
    a.source = kNativeAssetSourceNone;
    a.root[0] = '\0';
    a.modRoot[0] = '\0';
    a.manifest = nullptr;
    a.modReady = 0;
    ModAssetsShutdown();
}

int ModernAssetsReady(void)
{
    return g_ModernAssets.source != kNativeAssetSourceNone;
}

uint64_t ModernAssetsGeneration(void)
{
    return g_ModernAssets.generation;
}

// The importer reports its own count. A cache counts only entries whose image is loaded, and no
// source gives 0.
uint32_t ModernAssetsCachedMeshCount(void)
{
    ModernAssetsState &a = g_ModernAssets;
    if (a.source == kNativeAssetSourceImporter) {
        return NativeAssetImporterMeshCount();
    }
    uint32_t resident = 0;
    for (uint32_t n = 0; a.source == kNativeAssetSourceCache && n < a.cache.count; n++) {
        resident += a.cacheEntries[n].image != nullptr;
    }
    return resident;
}
