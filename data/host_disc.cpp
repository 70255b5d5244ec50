/*
 * Picks and opens the disc image at start-up, trying in order a configured path, a remembered one,
 * an image beside the program and a file dialog. Each successful open is followed by
 * identification, which adopts the disc's region and movie table. The previous image is closed and
 * the identity reset first, so a failed attempt leaves no earlier disc in force. Images found by
 * discovery or chosen in the dialog are remembered in the user config directory. DsSearchFile maps
 * a CD-DA file name to its track's position.
 */
#include "data/host_disc.h"

#include "data/disc_stream_table.h"
#include "port/base/diagnostic_log.h"
#include "port/base/platform_paths.h"
#include "port/base/runtime_config.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

// Used only in test mode with no image configured.
static const char kTestDiscPath[] = "disc/PAL/Zorv Vekan (Europe)/Zorv Vekan (Europe).cue";
static const char kSavedPathName[] = "disc-cue-path";

static int HostReadable(const char *path)
{
    // Null and empty paths fail before access is tried.
    return path != nullptr && path[0] != '\0' && access(path, R_OK) == 0;
}

// Returns 1 only when the image opened; identification then runs as for every other route.
int HostTryOpenAdjacentDisc(void *user, const char *path)
{
    (void)user;
    if (!HostReadable(path) || !HostOpenDiscImage(path)) {
        return 0;
    }
    HostAdoptDiscStreamTable();
    return 1;
}

static int HostSavedPathFile(char *out, size_t size)
{
    // Falls back to joining the name with an empty directory.
    return PlatformUserConfigPath(kSavedPathName, out, size) || JoinPath(out, size, "", kSavedPathName);
}

void HostSaveDiscPath(const char *path)
{
    char directory[kPlatformPathSize];
    char file[kPlatformPathSize];
    // The directory must exist first; any failure here means the path is simply not remembered.
    if (!PlatformUserConfigDirectory(directory, sizeof(directory)) || !PlatformEnsureDirectory(directory) ||
        !JoinPath(file, sizeof(file), directory, kSavedPathName)) {
        return;
    }
    DiscWriteSavedPath(file, path);
}

static const char *HostConfiguredImage(void)
{
    // disc.image wins; disc.cue is read only when it is unset or empty.
    const char *configured = RuntimeConfigGet("disc.image");
    if (configured == nullptr || configured[0] == '\0') {
        configured = RuntimeConfigGetForced("disc.cue");
    }
    return configured != nullptr && configured[0] != '\0' ? configured : nullptr;
}

static int HostOpenAndIdentify(const char *path)
{
    if (!HostOpenDiscImage(path)) {
        return 0;
    }
    HostAdoptDiscStreamTable();
    return 1;
}

// The image the player named is not one: the line start-up has always
// printed, then what is wrong with the file; the terminal is told both.
static int HostReportOpenFailure(const char *path)
{
    DiagnosticLogCause("zorv-port: cannot open disc image %s", path);
    DiagnosticLogCause("zorv-port: %s", HostDiscOpenCause()[0] != '\0' ? HostDiscOpenCause() : "unknown reason");
    return kHostDiscRefused;
}

int HostInitDisc(void)
{
    // The configuration is read before the previous image is closed.
    const char *configured = HostConfiguredImage();
    HostCloseDiscImage();
    HostDiscIdentityReset();

    // Test mode always reports opened, even with no disc found.
    if (RuntimeConfigEnabled("runtime.test_mode")) {
        const char *path = configured != nullptr ? configured : kTestDiscPath;
        if (!HostOpenAndIdentify(path)) {
            fprintf(stderr, "zorv-port: no test disc at %s; scenes that need disc data will stay black\n", path);
        }
        return kHostDiscOpened;
    }
    if (configured != nullptr) {
        // A configured path never falls back to discovery or the dialog.
        return HostOpenAndIdentify(configured) ? kHostDiscOpened : HostReportOpenFailure(configured);
    }

    char path[kPlatformPathSize];
    // disc.choose skips the remembered and discovered images and goes straight to the dialog.
    if (!RuntimeConfigEnabled("disc.choose")) {
        char file[kPlatformPathSize];
        // A remembered path that opens is not saved again.
        if (HostSavedPathFile(file, sizeof(file)) && DiscReadSavedPath(file, path, sizeof(path)) &&
            HostOpenAndIdentify(path)) {
            return kHostDiscOpened;
        }
        char directory[kPlatformPathSize];
        if (PlatformExecutableDirectory(nullptr, directory, sizeof(directory)) &&
            DiscDiscoverImage(directory, path, sizeof(path), HostTryOpenAdjacentDisc, nullptr)) {
            // Discovery opened the image through HostTryOpenAdjacentDisc, so it is already
            // identified.
            HostSaveDiscPath(path);
            return kHostDiscOpened;
        }
    }
    // A dialog that cannot be shown (no display, no zenity nor desktop
    // portal) or that was closed leaves the player the setting.
    if (!HostShowDiscPicker(path, sizeof(path))) {
        return kHostDiscNotGiven;
    }
    if (!HostOpenAndIdentify(path)) {
        return HostReportOpenFailure(path);
    }
    // Saved only after the chosen image opened.
    HostSaveDiscPath(path);
    return kHostDiscOpened;
}

CdFile *DsSearchFile(CdFile *file, const char *name)
{
    if (file == nullptr || name == nullptr) {
        return nullptr;
    }
    // Each "DA" is tried in turn and needs two digits after it, so "DA07" selects track 7.
    for (const char *at = strstr(name, "DA"); at != nullptr; at = strstr(at + 1, "DA")) {
        if (at[2] < '0' || at[2] > '9' || at[3] < '0' || at[3] > '9') {
            continue;
        }
        int32_t sector = Tesk_CdGetTrackSector((at[2] - '0') * 10 + (at[3] - '0'));
        // A track with no sector ends the search instead of trying later matches.
        if (sector < 0) {
            return nullptr;
        }
        CdIntToPos(sector, &file->pos);
        file->size = 0;
        // Copied from the match onward, truncated to fit the name field and always terminated.
        size_t length = strnlen(at, sizeof(file->name) - 1);
        memcpy(file->name, at, length);
        file->name[length] = '\0';
        return file;
    }
    return nullptr;
}
