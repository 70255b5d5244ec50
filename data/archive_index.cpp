#include "data/archive_index.h"
#include "data/le_read.h"

#include "data/fmv_host.h"
#include "data/host_disc.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/plat_unix.h"
#include "tesk/src/tesk/libcd_cue.h"

#include <string.h>
#include <unistd.h>

static const char kLooseArchivePath[] = "assets/PAL/ZORV.BIN";

// Test mode without a disc reads a loose copy of the archive.
static int ArchiveReadLoose(uint32_t offset, void *out, uint32_t length)
{
    int fd = Tesk_CdOpenRegularFile(kLooseArchivePath);
    if (fd < 0) {
        return 0;
    }
    int read = Tesk_ReadAt(fd, out, length, offset);
    close(fd);
    return read;
}

int HostReadArchive(uint32_t offset, void *out, uint32_t length)
{
    const HostDisc *disc = &g_ZorvHostDisc;
    if (disc->dataFd < 0 && !disc->chd) {
        return RuntimeConfigEnabled("runtime.test_mode") && ArchiveReadLoose(offset, out, length);
    }
    if (offset > disc->archive.size || length > disc->archive.size - offset) {
        return 0;
    }
    uint8_t *target = (uint8_t *)out;
    uint8_t raw[kCdSectorBytes];
    while (length > 0) {
        uint32_t sector = 0;
        uint32_t within = offset % kDiscIsoUserBytes;
        if (!DiscIsoResolveSector(&disc->archive, offset / kDiscIsoUserBytes, &sector) || sector > INT32_MAX ||
            !HostReadRawSector(nullptr, (int32_t)sector, raw)) {
            return 0;
        }
        uint32_t take = kDiscIsoUserBytes - within < length ? kDiscIsoUserBytes - within : length;
        memcpy(target, raw + disc->userDataOffset + within, take);
        target += take;
        offset += take;
        length -= take;
    }
    return 1;
}

// Data reads stop CD audio first, unless a movie soundtrack is streaming.
static void ArchiveStopCdAudio(void)
{
    if (!FmvXaStreaming()) {
        Tesk_CdBeginDataRead();
    }
}

int32_t HostLoadAsset(uint32_t offset, int32_t length, void *out)
{
    if (length < 0) {
        return 0;
    }
    ArchiveStopCdAudio();
    if (!HostReadArchive(offset, out, (uint32_t)length)) {
        return 0;
    }
    return length & ~3;
}

int ZorvArchiveDecodeIndex(const uint8_t *raw, size_t rawLength, ArchiveIndexEntry *out, int32_t count)
{
    if (raw == nullptr || out == nullptr || count < 1 || count > kArchiveIndexEntries ||
        rawLength < (size_t)count * 8) {
        return 0;
    }
    for (int32_t i = 0; i < count; i++) {
        uint64_t start = LeRead32(raw + i * 8);
        uint64_t size = LeRead32(raw + i * 8 + 4);
        if (start > kArchiveMaxStartSector || start * kDiscIsoUserBytes + size > UINT32_MAX) {
            return 0;
        }
    }
    for (int32_t i = 0; i < count; i++) {
        out[i].offset = LeRead32(raw + i * 8) * kDiscIsoUserBytes;
        out[i].size = LeRead32(raw + i * 8 + 4);
    }
    return 1;
}

int HostLoadArchiveIndex(ArchiveIndexEntry *out, int32_t count)
{
    if (count < 1 || count > kArchiveIndexEntries) {
        return 0;
    }
    ArchiveStopCdAudio();
    uint8_t raw[kArchiveIndexBytes];
    return HostReadArchive(0, raw, sizeof(raw)) && ZorvArchiveDecodeIndex(raw, sizeof(raw), out, count);
}

int HostReadStreamSector(uint32_t index, uint8_t *out)
{
    uint32_t sector = 0;
    return DiscIsoResolveSector(&g_ZorvHostDisc.movie, index, &sector) && sector <= INT32_MAX &&
           HostReadRawSector(nullptr, (int32_t)sector, out);
}

// Sectors as the drive numbers them, for streaming a soundtrack.
int HostStreamAbsoluteRange(uint32_t first, uint32_t count, int32_t *start, int32_t *end)
{
    if (count == 0) {
        return 0;
    }
    int64_t from = (int64_t)g_ZorvHostDisc.dataBase + g_ZorvHostDisc.movie.start + first;
    int64_t to = from + count;
    if (from < 0 || to > INT32_MAX) {
        return 0;
    }
    *start = (int32_t)from;
    *end = (int32_t)to;
    return 1;
}
