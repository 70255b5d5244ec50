// Opening the user's image in one of its three forms and reading the data
// track's raw sectors. Every refusal leaves one line in s_openCause that
// tells the player what is wrong with the file, and an image that lacks any
// sector its game files take is refused here rather than found out later by
// a read that fails.
#include "data/host_disc.h"

#include "data/disc_chd.h"
#include "data/disc_game_files.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd_cue.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kHostReadFailureSize = 160 };

HostDisc g_ZorvHostDisc = {-1, 0, 0, 0, 0, {}, {}, 0, {}, {}};

// The BIN file's second handle, read only by the audio thread.
static DiscRawSource s_BinAudio = {-1, 0};
static char s_openCause[kDiscCauseSize];
// The last failed read of the data track (main thread only).
static char s_readFailure[kHostReadFailureSize];

static void HostSetCause(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void HostSetCause(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(s_openCause, sizeof(s_openCause), format, arguments);
    va_end(arguments);
}

const char *HostDiscOpenCause(void)
{
    return s_openCause;
}

const char *HostDiscReadFailure(void)
{
    return s_readFailure;
}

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

static int HostReadFailed(int32_t sector, const char *why)
{
    snprintf(s_readFailure, sizeof(s_readFailure), "sector %d of the data track cannot be read (%s)", (int)sector,
             why);
    return 0;
}

int HostReadRawSector(void *user, int32_t sector, uint8_t *buffer)
{
    (void)user;
    if (sector < 0 || sector >= g_ZorvHostDisc.dataSectors) {
        return HostReadFailed(sector, "it lies past the data track's end");
    }
    if (g_ZorvHostDisc.chd) {
        const char *why = "";
        int64_t absolute = (int64_t)g_ZorvHostDisc.dataBase + sector;
        if (absolute > INT32_MAX || !ChdReadRawSectorWhy((int32_t)absolute, buffer, &why)) {
            return HostReadFailed(sector, why);
        }
        return 1;
    }
    DiscRawSource source = {g_ZorvHostDisc.dataFd, g_ZorvHostDisc.dataOffset};
    errno = 0;
    if (!DiscRawFileReadSector(&source, sector, buffer)) {
        return HostReadFailed(sector, errno != 0 ? strerror(errno) : "the file ends before it");
    }
    return 1;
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
        HostSetCause("the path of the file holding the data track is longer than %d characters",
                     kDiscPathSize - 1);
        return 0;
    }
    memcpy(g_ZorvHostDisc.path, path, length + 1);
    return 1;
}

// The data track's file system: both game files must be on it, inside the
// sectors the image holds.
static int HostFindGameFiles(void)
{
    DiscGameFiles files;
    if (!DiscFindGameFiles(HostReadRawSector, nullptr, (uint64_t)g_ZorvHostDisc.dataSectors, &files, s_openCause,
                           sizeof(s_openCause))) {
        return 0;
    }
    g_ZorvHostDisc.archive = files.archive;
    g_ZorvHostDisc.movie = files.movie;
    g_ZorvHostDisc.userDataOffset = files.userDataOffset;
    return 1;
}

// Whole sectors of a file from a byte offset: a partial last sector is no
// sector, whether the file is a raw BIN or the BIN of a CUE sheet.
static int64_t HostWholeSectors(int fd, int64_t offset)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || info.st_size <= offset) {
        return 0;
    }
    return (info.st_size - offset) / kCdSectorBytes;
}

// The data track in its file, at most `span` sectors long (where the next
// track of the same file begins); `sheet` names the CUE sheet that named the
// file, or none for a raw BIN.
static int HostOpenDataTrackIn(const char *path, int64_t span, const char *sheet)
{
    HostCloseFd(&g_ZorvHostDisc.dataFd);
    g_ZorvHostDisc.dataFd = Tesk_CdOpenRegularFile(path);
    if (g_ZorvHostDisc.dataFd < 0) {
        if (sheet != nullptr) {
            HostSetCause("the CUE sheet names %s, which cannot be opened", path);
        } else {
            HostSetCause("%s: %s", path, errno != 0 ? strerror(errno) : "cannot be opened");
        }
        return 0;
    }
    int64_t whole = HostWholeSectors(g_ZorvHostDisc.dataFd, g_ZorvHostDisc.dataOffset);
    int64_t sectors = whole < span ? whole : span;
    g_ZorvHostDisc.dataSectors = sectors > INT32_MAX ? INT32_MAX : (int32_t)sectors;
    if (!HostCopyPath(path) || !HostFindGameFiles()) {
        HostCloseFd(&g_ZorvHostDisc.dataFd);
        return 0;
    }
    return 1;
}

int HostOpenDataTrack(const char *path)
{
    return HostOpenDataTrackIn(path, INT32_MAX, nullptr);
}

static int HostOpenChd(const char *path)
{
    if (!ChdOpen(path)) {
        HostSetCause("%s", ChdOpenCause());
        return 0;
    }
    g_ZorvHostDisc.chd = 1;
    g_ZorvHostDisc.dataOffset = 0;
    g_ZorvHostDisc.dataBase = ChdDataTrackStart();
    if (g_ZorvHostDisc.dataBase < 0) {
        HostSetCause("the CHD holds no data track");
        return 0;
    }
    g_ZorvHostDisc.dataSectors = ChdDataTrackEnd() - g_ZorvHostDisc.dataBase;
    return HostCopyPath(path) && HostFindGameFiles();
}

// A raw BIN is one track: its data track starts the file, and the drive gets
// the file's whole sectors as a virtual disc for CD-DA positions inside it.
static int HostOpenBin(const char *path)
{
    g_ZorvHostDisc.dataOffset = 0;
    g_ZorvHostDisc.dataBase = 0;
    if (!HostOpenDataTrack(path)) {
        return 0;
    }
    int fd = Tesk_CdOpenRegularFile(path);
    int64_t whole = fd >= 0 ? HostWholeSectors(fd, 0) : 0;
    if (whole <= 0 || whole > INT32_MAX) {
        HostSetCause("%s: cannot be opened a second time for CD audio", path);
        HostCloseFd(&fd);
        return 0;
    }
    int32_t sectors = (int32_t)whole;
    CdSectorBackendTrack track = {0, sectors, 0, 0};
    Tesk_AudioLock();
    s_BinAudio.fd = fd;
    s_BinAudio.offset = 0;
    int installed = Tesk_CdSetSectorBackend(&track, 1, sectors, HostReadBinAudio, &s_BinAudio) == 0;
    Tesk_AudioUnlock();
    if (!installed) {
        HostSetCause("the CD library refused the image as a virtual disc");
    }
    return installed;
}

static int HostOpenCue(const char *path)
{
    if (Tesk_CdSetDiskPath(path) != 0) {
        HostSetCause("the CUE sheet lists no track");
        return 0;
    }
    DiscCueDataTrack track;
    if (!DiscCueResolveDataTrack(path, &track)) {
        HostSetCause("the CUE sheet has no data track (MODE1/2352 or MODE2/2352 with an INDEX 01)");
        return 0;
    }
    g_ZorvHostDisc.dataOffset = track.offset;
    g_ZorvHostDisc.dataBase = track.base;
    if (!HostOpenDataTrackIn(track.path, track.sectors, path)) {
        return 0;
    }
    DiscCueWarnShortAudioTracks(path);
    return 1;
}

// The path must name a regular file before its kind matters.
static int HostCheckImageFile(const char *path)
{
    struct stat info;
    if (stat(path, &info) != 0) {
        HostSetCause("%s: %s", path, strerror(errno));
        return 0;
    }
    if (S_ISDIR(info.st_mode)) {
        HostSetCause("%s: %s", path, strerror(EISDIR));
        return 0;
    }
    if (!S_ISREG(info.st_mode)) {
        HostSetCause("%s: not a regular file", path);
        return 0;
    }
    if (access(path, R_OK) != 0) {
        HostSetCause("%s: %s", path, strerror(errno));
        return 0;
    }
    if (!DiscPathIsSupportedImage(path)) {
        HostSetCause("%s: not a .cue, .bin or .chd image", path);
        return 0;
    }
    return 1;
}

int HostOpenDiscImage(const char *path)
{
    HostCloseDiscImage();
    s_openCause[0] = '\0';
    if (path == nullptr) {
        HostSetCause("no image was named");
        return 0;
    }
    int opened = 0;
    if (HostCheckImageFile(path)) {
        opened = DiscPathIsChd(path) ? HostOpenChd(path) : DiscPathIsBin(path) ? HostOpenBin(path) : HostOpenCue(path);
    }
    size_t length = strlen(path);
    if (opened && length >= sizeof(g_ZorvHostDisc.image)) {
        HostSetCause("the image's path is longer than %d characters", kDiscPathSize - 1);
        opened = 0;
    }
    if (opened) {
        memcpy(g_ZorvHostDisc.image, path, length + 1);
        s_openCause[0] = '\0';
        return 1;
    }
    HostCloseDiscImage();
    return 0;
}

int DiscCueChooseDataTrack(const CdCueSheet *sheet, DiscCueDataTrack *out)
{
    memset(out, 0, sizeof(*out));
    for (int32_t i = 0; i < sheet->trackCount && i < kCdMaxTracks; i++) {
        const CdTrackRecord *track = &sheet->tracks[i];
        if (!track->valid || !track->hasIndexOne ||
            (track->type != kCdTrackMode1 && track->type != kCdTrackMode2)) {
            continue;
        }
        size_t length = strnlen(track->path, sizeof(track->path));
        if (length >= sizeof(track->path) || length >= sizeof(out->path)) {
            return 0;
        }
        memcpy(out->path, track->path, length + 1);
        out->offset = (int64_t)track->fileSector * kCdSectorBytes;
        out->base = track->start;
        out->sectors = track->end > track->start ? track->end - track->start : 0;
        return 1;
    }
    return 0;
}

int DiscCueResolveDataTrack(const char *cue, DiscCueDataTrack *out)
{
    memset(out, 0, sizeof(*out));
    CdCueSheet *sheet = (CdCueSheet *)malloc(sizeof(CdCueSheet));
    int found = sheet != nullptr && Tesk_CdParseCue(cue, sheet) == 0 && DiscCueChooseDataTrack(sheet, out);
    free(sheet);
    return found;
}
