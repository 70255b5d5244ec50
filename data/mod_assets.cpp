/*
 * Keeps the mod state for the whole process in one static record plus the parsed manifest. The
 * record is filled lazily by ModAssetsInit when an accessor, loader, label or patch call first
 * needs it. ModAssetsSetSource must run before that first setup, because setup hands the region
 * and fingerprint to the active-build lookup and later calls are ignored. Every mod file is opened
 * through ModFileOpenBelow as the root plus a relative path that starts with the build prefix.
 * Per-asset flags and per-course labels are cached until ModAssetsShutdown wipes them and raises
 * the generation.
 */
#include "data/mod_assets.h"

#include "data/active_build.h"
#include "data/host_state_asset.h"
#include "data/mod_file_policy.h"
#include "data/texture_patch.h"
#include "port/base/platform_paths.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/plat_unix.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Region and fingerprint buffers include the terminator, so ModAssetsSetSource accepts at most 15
// and 71 characters. The label line buffer holds lines of at most 63 bytes.
enum {
    kModRegionSize = 16,
    kModFingerprintSize = 72,
    kModRelativeSize = 64,
    kModLabelLine = 64,
};

// Each ModAssetLoadWithin call resets replaced and geometryChanged. The two notice flags keep each
// message to one per asset per generation. existenceKnown caches the first ModAssetExists answer
// in exists.
struct ModAssetFlags {
    uint8_t replaced;
    uint8_t geometryChanged;
    uint8_t sizeNoticed;
    uint8_t patchNoticed;
    uint8_t existenceKnown;
    uint8_t exists;
};

// Set once per course on first request. It holds either the defaults "CUSTOM n" and "CUSTOM" or
// the lines read from that course's text file.
struct ModCourseLabel {
    uint8_t loaded;
    char name[32];
    char label[16];
};

struct ModAssetsState {
    char directory[kModDirectorySize]; // the active directory (the build folder when one was accepted)
    const char *directoryPointer;      // null while mods are off
    char root[kModDirectorySize];      // the mods folder itself; every file opens below it
    char prefix[kModDirectorySize];    // the active directory below the root, "" or "builds/<id>/"
    char carProfile[kModDirectorySize];
    // Overrides are on when either manifestReady or legacyLayout is set, and only while
    // directoryPointer is not null.
    int manifestReady;
    int legacyLayout;
    int initialised;
    char region[kModRegionSize];
    char fingerprint[kModFingerprintSize];
    ModAssetFlags assets[kModAssetCount];
    ModCourseLabel courses[kModCourseCount];
};

static ModAssetsState s_mods;
// Starts at 1 and rises by one on each shutdown, so a caller that stored an older value can tell
// the mod state was reset.
static int32_t s_generation = 1;
static ModManifest s_manifest;

// The mods folder from the setting or the default; 0 (with out empty) when
// mods are off. *configured tells whether the setting chose it.
static int ModRootFolder(char *out, size_t size, int *configured, int report)
{
    // An empty setting turns mods off but still reports it as configured. A too-long setting is
    // reported only when report is set; ModAssetsNeedsSource asks silently.
    out[0] = '\0';
    const char *setting = RuntimeConfigGet("mods.directory");
    *configured = setting != nullptr;
    if (setting != nullptr) {
        if (setting[0] == '\0') {
            return 0;
        }
        if (strlen(setting) >= size) {
            if (report) {
                fprintf(stderr, "zorv-port: mods.directory path is too long\n");
            }
            return 0;
        }
        snprintf(out, size, "%s", setting);
        return 1;
    }
    if (!PlatformUserConfigPath("mods", out, size)) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

// The cap is UINT64_MAX, so the result is never kModOpenTooLarge. Only the open outcome counts,
// and the descriptor is closed at once.
static int ModFileState(const char *root, const char *relative)
{
    int fd = -1;
    uint64_t size = 0;
    int32_t result = ModFileOpenBelow(root, relative, UINT64_MAX, &fd, &size);
    if (fd >= 0) {
        close(fd);
    }
    return result;
}

// Any result other than missing counts as present, including a refused or unreadable active.json.
// This runs without ModAssetsInit, reading the root setting directly.
int ModAssetsNeedsSource(void)
{
    char root[kModDirectorySize];
    int configured = 0;
    if (!ModRootFolder(root, sizeof(root), &configured, 0)) {
        return 0;
    }
    return ModFileState(root, "active.json") != kModOpenMissing;
}

void ModAssetsSetSource(const char *region, const char *fingerprint)
{
    // Once setup has run, the values have already been passed to ActiveBuildOpen, so late or
    // overlong values are dropped and any earlier values stay.
    if (s_mods.initialised || region == nullptr || fingerprint == nullptr || strlen(region) >= kModRegionSize ||
        strlen(fingerprint) >= kModFingerprintSize) {
        return;
    }
    snprintf(s_mods.region, sizeof(s_mods.region), "%s", region);
    snprintf(s_mods.fingerprint, sizeof(s_mods.fingerprint), "%s", fingerprint);
}

// Leaves directory, root and prefix untouched. Clearing the pointer alone is what makes every
// accessor and override check report mods as off.
static void ModsOff(void)
{
    s_mods.directoryPointer = nullptr;
    s_mods.carProfile[0] = '\0';
    s_mods.manifestReady = 0;
    s_mods.legacyLayout = 0;
}

// The manifest of the active directory; 1 when it is absent or read and
// ordered, 0 (mods off, after one message) otherwise.
static int ModReadManifest(void)
{
    // relative locates the manifest below the root through the build prefix, for example
    // "builds/x/mod.toml". path is only used in messages.
    char relative[kModDirectorySize + 16];
    snprintf(relative, sizeof(relative), "%smod.toml", s_mods.prefix);
    char path[kModDirectorySize + 16];
    snprintf(path, sizeof(path), "%s/mod.toml", s_mods.directory);
    int fd = -1;
    uint64_t size = 0;
    int32_t opened = ModFileOpenBelow(s_mods.root, relative, kModManifestFileMax, &fd, &size);
    // A missing manifest is no error: the function returns 1 but manifestReady stays 0, so only a
    // legacy layout can turn overrides on.
    if (opened == kModOpenMissing) {
        return 1;
    }
    if (opened == kModOpenTooLarge) {
        fprintf(stderr, "zorv-port: invalid mod manifest size %s; mod disabled\n", path);
        return 0;
    }
    if (opened != kModOpenOk) {
        fprintf(stderr, "zorv-port: cannot open mod manifest %s; mod disabled\n", path);
        return 0;
    }
    // At least one byte is allocated so an empty manifest does not depend on what malloc(0)
    // returns. An empty file skips the read entirely.
    char *text = (char *)malloc(size > 0 ? (size_t)size : 1);
    if (text == nullptr) {
        close(fd);
        fprintf(stderr, "zorv-port: cannot allocate mod manifest %s; mod disabled\n", path);
        return 0;
    }
    int read = size == 0 || Tesk_ReadAt(fd, text, (size_t)size, 0);
    if (close(fd) != 0 || !read) {
        free(text);
        fprintf(stderr, "zorv-port: cannot read mod manifest %s; mod disabled\n", path);
        return 0;
    }
    int parsed = ModManifestParse(text, (size_t)size, &s_manifest);
    free(text);
    if (!parsed) {
        fprintf(stderr, "zorv-port: mod manifest %s:%zu: %s; mod disabled\n", path, (size_t)s_manifest.errorLine,
                ModManifestErrorString(s_manifest.errorCode));
        return 0;
    }
    // The order is built over a one-manifest list. When it fails, a requirement index within
    // requiredIds names the missing id; any other index falls back to "selection".
    const ModManifest *list[1] = {&s_manifest};
    ModManifestOrder order;
    if (!ModManifestBuildOrder(list, 1, &order)) {
        const char *required = "selection";
        if (order.requirement >= 0 && (uint64_t)order.requirement < s_manifest.requireCount) {
            required = s_manifest.requiredIds[order.requirement];
        }
        fprintf(stderr, "zorv-port: mod %s: %s (%s); mod disabled\n",
                s_manifest.id[0] != '\0' ? s_manifest.id : "(unnamed)", ModManifestOrderErrorString(order.status),
                required);
        return 0;
    }
    s_mods.manifestReady = 1;
    return 1;
}

static void ModAssetsInit(void)
{
    if (s_mods.initialised) {
        return;
    }
    // Marked first so that every early return below still counts as setup done: a failure leaves
    // mods off for the rest of the generation instead of retrying on each call.
    s_mods.initialised = 1;
    ModsOff();
    int configured = 0;
    if (!ModRootFolder(s_mods.root, sizeof(s_mods.root), &configured, 1)) {
        s_mods.directory[0] = '\0';
        return;
    }
    snprintf(s_mods.directory, sizeof(s_mods.directory), "%s", s_mods.root);
    s_mods.prefix[0] = '\0';
    // Only the default folder may be skipped quietly, and only when it has neither mod.toml nor
    // active.json. A configured folder always goes on to the build lookup.
    if (!configured && ModFileState(s_mods.root, "mod.toml") == kModOpenMissing && !ModAssetsNeedsSource()) {
        return; // the default folder holds no mod
    }
    s_mods.directoryPointer = s_mods.directory;

    char error[kActiveBuildErrorSize];
    ActiveBuildPaths *paths = (ActiveBuildPaths *)malloc(sizeof(ActiveBuildPaths));
    int32_t build = paths != nullptr ? ActiveBuildOpen(s_mods.root, s_mods.region, s_mods.fingerprint, paths,
                                                       error, sizeof(error))
                                     : -1;
    if (paths == nullptr) {
        snprintf(error, sizeof(error), "out of memory");
    }
    // A negative result turns mods off. A result of 1 switches to the build folder. Any other
    // result keeps the root folder with an empty prefix.
    if (build < 0) {
        fprintf(stderr, "zorv-port: %s; active project disabled\n", error);
        free(paths);
        ModsOff();
        return;
    }
    if (build == 1) {
        snprintf(s_mods.directory, sizeof(s_mods.directory), "%s", paths->folder);
        // The trailing slash lets every relative path be formed as prefix plus name, for example
        // "builds/x/" plus "mod.toml".
        snprintf(s_mods.prefix, sizeof(s_mods.prefix), "%s/", paths->relative);
        snprintf(s_mods.carProfile, sizeof(s_mods.carProfile), "%s", paths->carProfile);
    }
    free(paths);

    if (!ModReadManifest()) {
        ModsOff();
        return;
    }
    char path[kModDirectorySize];
    // The longest fixed name is tried first, so a directory whose asset paths cannot fit is
    // refused whole rather than failing asset by asset.
    if (snprintf(path, sizeof(path), "%s/raw/asset_000.bin", s_mods.directory) >= (int)sizeof(path)) {
        fprintf(stderr, "zorv-port: mods.directory path is too long\n");
        ModsOff();
        return;
    }
    char relative[kModDirectorySize + 32];
    snprintf(relative, sizeof(relative), "%sraw/asset_000.bin", s_mods.prefix);
    // The manifest has already been read at this point, so a mod can have both legacyLayout and
    // manifestReady set.
    if (ModFileState(s_mods.root, relative) == kModOpenOk) {
        s_mods.legacyLayout = 1;
        fprintf(stderr, "zorv-port: asset overrides from %s\n", s_mods.directory);
        return;
    }
    // Legacy patches apply only beside whole-asset overrides; a mod that
    // has them without is told so. A manifest-only mod is a modern one and
    // says nothing here.
    snprintf(relative, sizeof(relative), "%stextures/index.txt", s_mods.prefix);
    if (ModFileState(s_mods.root, relative) != kModOpenMissing) {
        fprintf(stderr,
                "zorv-port: mods.directory %s has textures/index.txt but no raw/asset_000.bin; its legacy texture "
                "patches are not applied\n",
                s_mods.directory);
    }
}

const char *ModAssetsDirectory(void)
{
    ModAssetsInit();
    return s_mods.directoryPointer;
}

const char *ModAssetsCarProfile(void)
{
    ModAssetsInit();
    // Null unless mods are on and the accepted build supplied a car profile.
    return s_mods.directoryPointer != nullptr && s_mods.carProfile[0] != '\0' ? s_mods.carProfile : nullptr;
}

const ModManifest *ModAssetsManifest(void)
{
    ModAssetsInit();
    return s_mods.directoryPointer != nullptr && s_mods.manifestReady ? &s_manifest : nullptr;
}

int32_t ModAssetsGeneration(void)
{
    return s_generation;
}

void ModAssetsShutdown(void)
{
    char region[kModRegionSize];
    char fingerprint[kModFingerprintSize];
    // Region and fingerprint survive the wipe, so the next setup reopens the same build.
    // initialised is cleared, so ModAssetsSetSource is accepted again until that setup.
    memcpy(region, s_mods.region, sizeof(region));
    memcpy(fingerprint, s_mods.fingerprint, sizeof(fingerprint));
    s_mods = ModAssetsState{};
    memset(&s_manifest, 0, sizeof(s_manifest));
    memcpy(s_mods.region, region, sizeof(region));
    memcpy(s_mods.fingerprint, fingerprint, sizeof(fingerprint));
    s_generation++;
}

static int ModOverridesOn(void)
{
    return s_mods.directoryPointer != nullptr && (s_mods.legacyLayout || s_mods.manifestReady);
}

// Opens the raw override of an asset; 1 with the descriptor and its size
// (above 0), else 0.
static int ModOpenOverride(int32_t asset, int *fd, uint64_t *size)
{
    *fd = -1;
    if (!ModOverridesOn()) {
        return 0;
    }
    char path[kModDirectorySize];
    // The absolute path is formed only to check that it fits, matching the check in ModAssetsInit.
    // The file itself is opened through the root and relative path.
    if (snprintf(path, sizeof(path), "%s/raw/asset_%03d.bin", s_mods.directory, (int)asset) >= (int)sizeof(path)) {
        return 0;
    }
    char relative[kModDirectorySize + 32];
    snprintf(relative, sizeof(relative), "%sraw/asset_%03d.bin", s_mods.prefix, (int)asset);
    if (ModFileOpenBelow(s_mods.root, relative, UINT64_MAX, fd, size) != kModOpenOk) {
        return 0;
    }
    // An empty override counts as absent, so callers keep the disc data.
    if (*size == 0) {
        close(*fd);
        *fd = -1;
        return 0;
    }
    return 1;
}

int ModAssetExists(int32_t asset)
{
    if (asset < 0 || asset >= kModAssetCount) {
        return 0;
    }
    ModAssetsInit();
    ModAssetFlags &flags = s_mods.assets[asset];
    // Checked once per generation, so a file added or removed later is not seen until shutdown.
    // The size must also be a multiple of 4.
    if (!flags.existenceKnown) {
        int fd = -1;
        uint64_t size = 0;
        flags.existenceKnown = 1;
        flags.exists = ModOpenOverride(asset, &fd, &size) && size % 4 == 0;
        if (fd >= 0) {
            close(fd);
        }
    }
    return flags.exists;
}

int64_t ModAssetLoad(int32_t asset, void *destination, uint32_t discSize)
{
    return ModAssetLoadWithin(asset, destination, discSize, UINT64_MAX);
}

int64_t ModAssetLoadWithin(int32_t asset, void *destination, uint32_t discSize, uint64_t limit)
{
    if (destination == nullptr || asset < 0 || asset >= kModAssetCount) {
        return 0;
    }
    ModAssetsInit();
    ModAssetFlags &flags = s_mods.assets[asset];
    // Cleared before any check, so a refused or failed load reports the asset as not replaced.
    flags.replaced = 0;
    flags.geometryChanged = 0;
    int fd = -1;
    uint64_t size = 0;
    if (!ModOpenOverride(asset, &fd, &size)) {
        return 0;
    }
    // The room is the smaller of what PortAssetRoomAt reports and limit. For example, a 4096-byte
    // override with 8192 bytes of room and a disc size of 2048 is copied and prints "2048 -> 4096"
    // once.
    uint64_t room = PortAssetRoomAt(destination);
    room = room < limit ? room : limit;
    if (room == 0 || size > room || size > kModRawFileMax || size % 4 != 0) {
        close(fd);
        fprintf(stderr, "zorv-port: override for asset %d has invalid size %ld with %zu available; using the original\n",
                (int)asset, (long)size, (size_t)room);
        return 0;
    }
    // The file is read into a separate block first, so a failed read leaves the destination
    // unchanged.
    uint8_t *copy = (uint8_t *)malloc((size_t)size);
    if (copy == nullptr) {
        close(fd);
        return 0;
    }
    int read = Tesk_ReadAt(fd, copy, (size_t)size, 0);
    if (close(fd) != 0 || !read) {
        free(copy);
        fprintf(stderr, "zorv-port: override for asset %d could not be read\n", (int)asset);
        return 0;
    }
    memcpy(destination, copy, (size_t)size);
    free(copy);
    flags.replaced = 1;
    flags.geometryChanged = 1;
    if (size != discSize && !flags.sizeNoticed) {
        flags.sizeNoticed = 1;
        fprintf(stderr, "zorv-port: asset %d overridden, %u -> %ld bytes\n", (int)asset, (unsigned)discSize,
                (long)size);
    }
    return (int64_t)size;
}

// These three read and set the cached flags directly, without running setup.
int ModAssetWasReplaced(int32_t asset)
{
    return asset >= 0 && asset < kModAssetCount ? s_mods.assets[asset].replaced : 0;
}

int ModAssetGeometryChanged(int32_t asset)
{
    return asset >= 0 && asset < kModAssetCount ? s_mods.assets[asset].geometryChanged : 0;
}

void ModAssetSetGeometryChanged(int32_t asset, int changed)
{
    if (asset >= 0 && asset < kModAssetCount) {
        s_mods.assets[asset].geometryChanged = changed != 0;
    }
}

// One line of at most 63 bytes from the text, without its line end.
static const char *ModLabelLine(const char *text, char *line)
{
    size_t length = 0;
    while (*text != '\0' && *text != '\n' && length < kModLabelLine - 1) {
        line[length++] = *text++;
    }
    line[length] = '\0';
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) {
        line[--length] = '\0';
    }
    while (*text != '\0' && *text != '\n') {
        text++; // the rest of a longer line
    }
    return *text == '\n' ? text + 1 : text;
}

static void ModLoadCourseLabel(int32_t course, ModCourseLabel *cache)
{
    // loaded is set before any file work, so a missing or unreadable file keeps the defaults.
    // Course 0 uses "CUSTOM 1" and the file course_01.txt.
    cache->loaded = 1;
    snprintf(cache->name, sizeof(cache->name), "CUSTOM %d", (int)course + 1);
    snprintf(cache->label, sizeof(cache->label), "CUSTOM");
    ModAssetsInit();
    if (!ModOverridesOn()) {
        return;
    }
    char path[kModDirectorySize];
    int length = snprintf(path, sizeof(path), "%s/raw/course_%02d.txt", s_mods.directory, (int)course + 1);
    if (length < 1 || length >= (int)sizeof(path)) {
        return;
    }
    char relative[kModDirectorySize + 32];
    snprintf(relative, sizeof(relative), "%sraw/course_%02d.txt", s_mods.prefix, (int)course + 1);
    char *text = nullptr;
    uint64_t size = 0;
    // Files are capped at 4096 bytes and come back NUL-terminated. The first line becomes the name
    // (up to 31 characters) and the second the label (up to 15). An empty line keeps its default.
    if (ModFileReadBelow(s_mods.root, relative, 4096, &text, &size) != kModOpenOk) {
        return;
    }
    char line[kModLabelLine];
    const char *rest = ModLabelLine(text, line);
    if (line[0] != '\0') {
        snprintf(cache->name, sizeof(cache->name), "%.31s", line);
    }
    ModLabelLine(rest, line);
    if (line[0] != '\0') {
        snprintf(cache->label, sizeof(cache->label), "%.15s", line);
    }
    free(text);
}

void ModAssetCourseLabel(int32_t course, char *name, size_t nameSize, char *label, size_t labelSize)
{
    // An out-of-range course gives empty strings wherever the caller supplied room.
    if (course < 0 || course >= kModCourseCount) {
        if (name != nullptr && nameSize > 0) {
            name[0] = '\0';
        }
        if (label != nullptr && labelSize > 0) {
            label[0] = '\0';
        }
        return;
    }
    ModCourseLabel &cache = s_mods.courses[course];
    if (!cache.loaded) {
        ModLoadCourseLabel(course, &cache);
    }
    if (name != nullptr && nameSize > 0) {
        snprintf(name, nameSize, "%s", cache.name);
    }
    if (label != nullptr && labelSize > 0) {
        snprintf(label, labelSize, "%s", cache.label);
    }
}

void ModPatchTextures(int32_t asset, void *data, size_t size)
{
    if (asset < 0 || asset > kModAssetLastPatched || data == nullptr) {
        return;
    }
    ModAssetsInit();
    // Texture patches apply only to the legacy layout and only to assets up to
    // kModAssetLastPatched. The message prints once per asset per generation.
    if (s_mods.directoryPointer == nullptr || !s_mods.legacyLayout) {
        return;
    }
    int32_t patched = TexturePatchAssetBelow(s_mods.root, s_mods.prefix, asset, (uint8_t *)data, size);
    if (patched > 0 && !s_mods.assets[asset].patchNoticed) {
        s_mods.assets[asset].patchNoticed = 1;
        fprintf(stderr, "zorv-port: asset %d patched from %d texture images\n", (int)asset, (int)patched);
    }
}
