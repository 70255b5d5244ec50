// Start-up step for the menu music: a mod's WAV, else the cached render (or
// the file the settings name), else a new render from the disc.
#include "data/menu_music.h"

#include "data/archive_index.h"
#include "data/host_disc.h"
#include "data/host_state_asset.h"
#include "data/mod_assets.h"
#include "data/mod_file_policy.h"
#include "port/base/diagnostic_log.h"
#include "port/base/platform_paths.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/audio.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char kOverrideKey[] = "music.course-select";
static const char kTargetSetting[] = "audio.menu_music";

enum {
    kEntryMax = kAssetMemoryBytes, // the asset area holds no larger asset
    kOverrideMax = kPcmMusicHeaderBytes + kPcmMusicMaxDataBytes,
};

// The mod's override, opened below the mods folder like every mod file.
static int menu_music_override(void)
{
    const ModManifest *manifest = ModAssetsManifest();
    const char *directory = ModAssetsDirectory();
    const char *name = manifest != nullptr ? ModManifestFindAudio(manifest, kOverrideKey) : nullptr;
    if (name == nullptr || directory == nullptr || directory[0] == '\0') {
        return 0;
    }
    char path[kPlatformPathSize];
    int length = snprintf(path, sizeof(path), "%s/%s", directory, name);
    int fd = -1;
    uint64_t size = 0;
    if (length > 0 && length < (int)sizeof(path) &&
        ModFileOpenBelow(directory, name, kOverrideMax, &fd, &size) == kModOpenOk) {
        close(fd);
        if (WavInfo(path, nullptr) && Tesk_PcmMusicLoad(path) == 0) {
            fprintf(stderr, "zorv-port: loaded music.course-select override: %s\n", path);
            return 1;
        }
    }
    fprintf(stderr, "zorv-port: invalid music.course-select override; using original PCM\n");
    return 0;
}

// The file named by the setting (an empty one counts as unset), else the
// cache in the user configuration folder, which is created; a folder that
// cannot be leaves its reason in *folderError (else 0).
static int menu_music_target(char *out, size_t size, int *folderError)
{
    *folderError = 0;
    const char *configured = RuntimeConfigGet(kTargetSetting);
    if (configured != nullptr && configured[0] != '\0') {
        return snprintf(out, size, "%s", configured) < (int)size;
    }
    char name[kMenuMusicCacheNameMax + 1];
    int length = snprintf(name, sizeof(name), "menu_music.v9.%s.wav", HostDiscRegion());
    char directory[kPlatformPathSize];
    if (length <= 0 || length > kMenuMusicCacheNameMax || !PlatformUserConfigDirectory(directory, sizeof(directory)) ||
        !PlatformUserConfigPath(name, out, size)) {
        return 0;
    }
    if (!PlatformEnsureDirectory(directory)) {
        *folderError = errno;
    }
    return 1;
}

static int disc_open(void)
{
    return g_ZorvHostDisc.dataFd >= 0 || g_ZorvHostDisc.chd;
}

// Archive entry 7 read whole into a new buffer (free it); none with why.
static uint8_t *menu_music_read_entry(uint32_t *size, char *why, size_t whySize)
{
    ArchiveIndexEntry index[kArchiveIndexEntries];
    if (!HostLoadArchiveIndex(index, kArchiveIndexEntries)) {
        snprintf(why, whySize, "%s", HostArchiveReadFailure());
        return nullptr;
    }
    const ArchiveIndexEntry entry = index[kMenuMusicArchiveEntry];
    if (entry.size < kMenuMusicContainerMin || entry.size > kEntryMax) {
        snprintf(why, whySize, "its size of %u bytes is outside %u..%u", entry.size, (unsigned)kMenuMusicContainerMin,
                 (unsigned)kEntryMax);
        return nullptr;
    }
    uint8_t *bytes = (uint8_t *)malloc(entry.size);
    if (bytes == nullptr) {
        snprintf(why, whySize, "no memory for its %u bytes", entry.size);
        return nullptr;
    }
    if (HostLoadAsset(entry.offset, (int32_t)entry.size, bytes) != (int32_t)(entry.size & ~3u)) {
        snprintf(why, whySize, "%s", HostArchiveReadFailure());
        free(bytes);
        return nullptr;
    }
    *size = entry.size;
    return bytes;
}

// Archive entry 7 rendered into memory (free it). A failure is reported
// here: the entry and what is wrong with it, for the disc is at fault, not
// the file the render was for.
static int16_t *menu_music_generate(uint64_t *frames)
{
    char why[kArchiveFailureSize + 256];
    uint32_t size = 0;
    uint8_t *bytes = menu_music_read_entry(&size, why, sizeof(why));
    if (bytes == nullptr) {
        DiagnosticLogCause("zorv-port: cannot generate menu music PCM: archive entry %d cannot be read: %s",
                           kMenuMusicArchiveEntry, why);
        return nullptr;
    }
    MenuMusic music;
    int16_t *samples = nullptr;
    if (!MenuMusicAssetOpenSaying(bytes, size, &music, why, sizeof(why))) {
        // Such as a test disc's placeholder bytes.
        DiagnosticLogCause("zorv-port: cannot generate menu music PCM: archive entry %d is no menu music: %s",
                           kMenuMusicArchiveEntry, why);
    } else if (MenuMusicTickRate(&music) == 0) {
        DiagnosticLogCause("zorv-port: cannot generate menu music PCM: archive entry %d is no menu music: its "
                           "song's tempo of %u microseconds a quarter note is neither a 50 Hz piece's %d nor a "
                           "60 Hz piece's %d",
                           kMenuMusicArchiveEntry, music.tempo, (int)kMenuMusicRate50Tempo,
                           (int)kMenuMusicRate60Tempo);
    } else {
        const char *renderWhy = "";
        samples = MenuMusicRender(&music, MenuMusicTickRate(&music), frames, &renderWhy);
        if (samples == nullptr) {
            DiagnosticLogCause("zorv-port: cannot generate menu music PCM: archive entry %d cannot be rendered: %s",
                               kMenuMusicArchiveEntry, renderWhy);
        }
    }
    free(bytes);
    return samples;
}

// A render kept in memory because its file could not be written: it plays
// from there this time, and the next start renders again.
static int menu_music_play_unsaved(int16_t *samples, uint64_t frames, const char *target, const char *why)
{
    if (target != nullptr) {
        fprintf(stderr, "zorv-port: cannot save menu music PCM %s: %s; playing it from memory\n", target, why);
    } else {
        fprintf(stderr, "zorv-port: cannot save menu music PCM: %s; playing it from memory\n", why);
    }
    if (Tesk_PcmMusicAdopt(samples, frames) != 0) {
        DiagnosticLogCause("zorv-port: cannot play menu music PCM from memory");
        return 0;
    }
    return 1;
}

int MenuMusicPrepare(void)
{
    if (menu_music_override()) {
        return 1;
    }
    char target[kPlatformPathSize];
    int folderError = 0;
    const int placed = menu_music_target(target, sizeof(target), &folderError);
    if (placed && folderError == 0 && Tesk_PcmMusicLoad(target) == 0) {
        return 1;
    }
    if (!disc_open() && RuntimeConfigEnabled("runtime.test_mode")) {
        fprintf(stderr, "zorv-port: no disc to render the menu music from; starting without it\n");
        return 1;
    }
    uint64_t frames = 0;
    int16_t *samples = menu_music_generate(&frames);
    if (samples == nullptr) {
        return 0;
    }
    if (!placed) {
        return menu_music_play_unsaved(samples, frames, nullptr, "no place for the file");
    }
    if (folderError != 0) {
        return menu_music_play_unsaved(samples, frames, target, strerror(folderError));
    }
    if (!MenuMusicWriteWav(target, samples, frames)) {
        return menu_music_play_unsaved(samples, frames, target, strerror(errno));
    }
    if (Tesk_PcmMusicLoad(target) != 0) {
        return menu_music_play_unsaved(samples, frames, target, "the written file does not load");
    }
    free(samples);
    fprintf(stderr, "zorv-port: generated menu music PCM: %s\n", target);
    return 1;
}
