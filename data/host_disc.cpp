#include "data/host_disc.h"

#include "data/disc_chd.h"
#include "data/disc_stream_table.h"
#include "port/base/platform_paths.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd_cue.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char kTestDiscPath[] = "disc/PAL/Zorv Vekan (Europe)/Zorv Vekan (Europe).cue";
static const char kSavedPathName[] = "disc-cue-path";

HostDisc g_ZorvHostDisc = {-1, 0, 0, 0, {}, {}, 0, {}, {}};

// The BIN file's second handle, read only by the audio thread.
static DiscRawSource s_BinAudio = {-1, 0};

static void HostCloseFd(int *fd)
{
    if (*fd >= 0) {
        close(*fd);
        *fd = -1;
    }
}

// The audio thread may be reading: the drive's disc, the BIN audio handle
// and the CHD image change only under the audio lock.
static void HostCloseAudioSources(void)
{
    Tesk_AudioLock();
    Tesk_CdSetDiskPath(nullptr);
    HostCloseFd(&s_BinAudio.fd);
    s_BinAudio.offset = 0;
    ChdClose();
    Tesk_AudioUnlock();
    g_ZorvHostDisc.chd = 0;
}

void HostCloseDiscImage(void)
{
    HostCloseAudioSources();
    HostCloseFd(&g_ZorvHostDisc.dataFd);
    memset(&g_ZorvHostDisc, 0, sizeof(g_ZorvHostDisc));
    g_ZorvHostDisc.dataFd = -1;
}

int HostReadRawSector(void *user, int32_t sector, uint8_t *buffer)
{
    (void)user;
    if (sector < 0) {
        return 0;
    }
    if (g_ZorvHostDisc.chd) {
        int64_t absolute = (int64_t)g_ZorvHostDisc.dataBase + sector;
        return absolute <= INT32_MAX && ChdReadRawSector((int32_t)absolute, buffer);
    }
    DiscRawSource source = {g_ZorvHostDisc.dataFd, g_ZorvHostDisc.dataOffset};
    return DiscRawFileReadSector(&source, sector, buffer);
}

int HostReadBinAudio(int32_t sector, uint8_t *buffer, void *user)
{
    const DiscRawSource *source = (const DiscRawSource *)user;
    return DiscRawFileReadSector(source, sector, buffer) ? kCdSectorBytes : -1;
}

static int HostCopyPath(const char *path)
{
    size_t length = strlen(path);
    if (length >= sizeof(g_ZorvHostDisc.path)) {
        return 0;
    }
    memcpy(g_ZorvHostDisc.path, path, length + 1);
    return 1;
}

// The data track's file system: both game files must be on it.
static int HostFindGameFiles(void)
{
    DiscIsoHandle volume;
    if (!DiscIsoOpen(&volume, HostReadRawSector, nullptr) ||
        !DiscIsoFindFile(&volume, "ZORV.BIN", &g_ZorvHostDisc.archive) ||
        !DiscIsoFindFile(&volume, "ZORV.STR", &g_ZorvHostDisc.movie)) {
        return 0;
    }
    g_ZorvHostDisc.userDataOffset = volume.userDataOffset;
    return 1;
}

int HostOpenDataTrack(const char *path)
{
    HostCloseFd(&g_ZorvHostDisc.dataFd);
    g_ZorvHostDisc.dataFd = Tesk_CdOpenRegularFile(path);
    if (g_ZorvHostDisc.dataFd < 0 || !HostCopyPath(path) || !HostFindGameFiles()) {
        HostCloseFd(&g_ZorvHostDisc.dataFd);
        return 0;
    }
    return 1;
}

static int HostOpenChd(const char *path)
{
    if (!ChdOpen(path)) {
        return 0;
    }
    g_ZorvHostDisc.chd = 1;
    g_ZorvHostDisc.dataOffset = 0;
    g_ZorvHostDisc.dataBase = ChdDataTrackStart();
    return g_ZorvHostDisc.dataBase >= 0 && HostCopyPath(path) && HostFindGameFiles();
}

// A raw BIN is one track: its data track starts the file, and the drive gets
// the whole file as a virtual disc for CD-DA positions inside it.
static int HostOpenBin(const char *path)
{
    g_ZorvHostDisc.dataOffset = 0;
    g_ZorvHostDisc.dataBase = 0;
    if (strlen(path) >= sizeof(g_ZorvHostDisc.path) || !HostOpenDataTrack(path)) {
        return 0;
    }
    int fd = Tesk_CdOpenRegularFile(path);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || info.st_size <= 0 || info.st_size % kCdSectorBytes != 0 ||
        info.st_size / kCdSectorBytes > INT32_MAX) {
        if (fd >= 0) {
            close(fd);
        }
        return 0;
    }
    int32_t sectors = (int32_t)(info.st_size / kCdSectorBytes);
    CdSectorBackendTrack track = {0, sectors, 0, 0};
    Tesk_AudioLock();
    s_BinAudio.fd = fd;
    s_BinAudio.offset = 0;
    int installed = Tesk_CdSetSectorBackend(&track, 1, sectors, HostReadBinAudio, &s_BinAudio) == 0;
    Tesk_AudioUnlock();
    return installed;
}

static int HostOpenCue(const char *path)
{
    if (Tesk_CdSetDiskPath(path) != 0) {
        return 0;
    }
    char dataPath[kDiscPathSize];
    int64_t offset = 0;
    int32_t base = 0;
    if (!DiscCueResolveDataTrack(path, dataPath, sizeof(dataPath), &offset, &base)) {
        return 0;
    }
    g_ZorvHostDisc.dataOffset = offset;
    g_ZorvHostDisc.dataBase = base;
    return HostOpenDataTrack(dataPath);
}

int HostOpenDiscImage(const char *path)
{
    HostCloseDiscImage();
    if (path == nullptr) {
        return 0;
    }
    int opened = 0;
    if (DiscPathIsChd(path)) {
        opened = HostOpenChd(path);
    } else if (DiscPathIsBin(path)) {
        opened = HostOpenBin(path);
    } else if (DiscPathIsCue(path)) {
        opened = HostOpenCue(path);
    }
    size_t length = strlen(path);
    if (opened && length < sizeof(g_ZorvHostDisc.image)) {
        memcpy(g_ZorvHostDisc.image, path, length + 1);
        return 1;
    }
    HostCloseDiscImage();
    return 0;
}

int DiscCueResolveDataTrack(const char *cue, char *out, size_t size, int64_t *offset, int32_t *base)
{
    if (out == nullptr || size == 0) {
        return 0;
    }
    out[0] = '\0';
    CdCueSheet *sheet = (CdCueSheet *)malloc(sizeof(CdCueSheet));
    int found = 0;
    if (sheet != nullptr && Tesk_CdParseCue(cue, sheet) == 0) {
        for (int32_t i = 0; i < sheet->trackCount && !found; i++) {
            const CdTrackRecord *track = &sheet->tracks[i];
            if (!track->valid || !track->hasIndexOne ||
                (track->type != kCdTrackMode1 && track->type != kCdTrackMode2)) {
                continue;
            }
            size_t length = strlen(track->path);
            if (length < size) {
                memcpy(out, track->path, length + 1);
                *offset = (int64_t)track->fileSector * kCdSectorBytes;
                *base = track->start;
                found = 1;
            } else {
                break;
            }
        }
    }
    free(sheet);
    return found;
}

static int HostReadable(const char *path)
{
    return path != nullptr && path[0] != '\0' && access(path, R_OK) == 0;
}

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
    return PlatformUserConfigPath(kSavedPathName, out, size) || JoinPath(out, size, "", kSavedPathName);
}

void HostSaveDiscPath(const char *path)
{
    char directory[kPlatformPathSize];
    char file[kPlatformPathSize];
    if (!PlatformUserConfigDirectory(directory, sizeof(directory)) || !PlatformEnsureDirectory(directory) ||
        !JoinPath(file, sizeof(file), directory, kSavedPathName)) {
        return;
    }
    DiscWriteSavedPath(file, path);
}

static const char *HostConfiguredImage(void)
{
    const char *configured = RuntimeConfigGet("disc.image");
    if (configured == nullptr || configured[0] == '\0') {
        configured = RuntimeConfigGetForced("disc.cue");
    }
    return configured != nullptr && configured[0] != '\0' ? configured : nullptr;
}

static int HostOpenAndIdentify(const char *path)
{
    if (!HostReadable(path) || !HostOpenDiscImage(path)) {
        return 0;
    }
    HostAdoptDiscStreamTable();
    return 1;
}

int HostInitDisc(void)
{
    const char *configured = HostConfiguredImage();
    HostCloseDiscImage();
    HostDiscIdentityReset();

    if (RuntimeConfigEnabled("runtime.test_mode")) {
        const char *path = configured != nullptr ? configured : kTestDiscPath;
        if (!HostOpenAndIdentify(path)) {
            fprintf(stderr, "zorv-port: no test disc at %s; scenes that need disc data will stay black\n", path);
        }
        return 1;
    }
    if (configured != nullptr) {
        if (HostOpenAndIdentify(configured)) {
            return 1;
        }
        fprintf(stderr, "zorv-port: cannot open disc image %s\n", configured);
        return 0;
    }

    char path[kPlatformPathSize];
    if (!RuntimeConfigEnabled("disc.choose")) {
        char file[kPlatformPathSize];
        if (HostSavedPathFile(file, sizeof(file)) && DiscReadSavedPath(file, path, sizeof(path)) &&
            HostOpenAndIdentify(path)) {
            return 1;
        }
        char directory[kPlatformPathSize];
        if (PlatformExecutableDirectory(nullptr, directory, sizeof(directory)) &&
            DiscDiscoverImage(directory, path, sizeof(path), HostTryOpenAdjacentDisc, nullptr)) {
            HostSaveDiscPath(path);
            return 1;
        }
    }
    if (HostShowDiscPicker(path, sizeof(path)) && DiscPathIsSupportedImage(path) && HostOpenAndIdentify(path)) {
        HostSaveDiscPath(path);
        return 1;
    }
    return 0;
}

CdFile *DsSearchFile(CdFile *file, const char *name)
{
    if (file == nullptr || name == nullptr) {
        return nullptr;
    }
    for (const char *at = strstr(name, "DA"); at != nullptr; at = strstr(at + 1, "DA")) {
        if (at[2] < '0' || at[2] > '9' || at[3] < '0' || at[3] > '9') {
            continue;
        }
        int32_t sector = Tesk_CdGetTrackSector((at[2] - '0') * 10 + (at[3] - '0'));
        if (sector < 0) {
            return nullptr;
        }
        CdIntToPos(sector, &file->pos);
        file->size = 0;
        size_t length = strnlen(at, sizeof(file->name) - 1);
        memcpy(file->name, at, length);
        file->name[length] = '\0';
        return file;
    }
    return nullptr;
}
