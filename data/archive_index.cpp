/*
 * Reads the game archive from the open disc image, or from a loose copy in test mode, and decodes
 * its index. HostReadArchive does the bounds-checked read; HostLoadAsset and HostLoadArchiveIndex
 * first stop CD audio and then call it. The decoder turns each 8-byte little-endian record (start
 * sector, byte size) into a byte offset and size. Failures leave a reason in a static buffer that
 * HostArchiveReadFailure returns.
 */
#include "data/archive_index.h"
#include "data/le_read.h"

#include "data/fmv_host.h"
#include "data/host_disc.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/plat_unix.h"
#include "tesk/src/tesk/libcd_cue.h"

#include <stdio.h>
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

// Why the last HostReadArchive failed (main thread only).
static char s_archiveFailure[kArchiveFailureSize];

const char *HostArchiveReadFailure(void)
{
    return s_archiveFailure;
}

int HostReadArchive(uint32_t offset, void *out, uint32_t length)
{
    const HostDisc *disc = &g_ZorvHostDisc;
    // Without a data descriptor or a CHD there is no image to read.
    if (disc->dataFd < 0 && !disc->chd) {
        if (RuntimeConfigEnabled("runtime.test_mode") && ArchiveReadLoose(offset, out, length)) {
            return 1;
        }
        snprintf(s_archiveFailure, sizeof(s_archiveFailure), "no disc image is open");
        return 0;
    }
    // Written as a subtraction so offset plus length cannot overflow: with size 1000, offset 900
    // and length 200, 200 > 100 refuses it.
    if (offset > disc->archive.size || length > disc->archive.size - offset) {
        snprintf(s_archiveFailure, sizeof(s_archiveFailure), "bytes %llu..%llu lie outside the archive's %u bytes",
                 (unsigned long long)offset, (unsigned long long)offset + length, disc->archive.size);
        return 0;
    }
    DiscIsoHandle volume = {HostReadRawSector, nullptr, disc->userDataOffset};
    uint32_t failed = 0;
    if (!DiscIsoReadFileBytes(&volume, &disc->archive, offset, out, length, &failed)) {
        snprintf(s_archiveFailure, sizeof(s_archiveFailure), "%s", HostDiscReadFailure());
        return 0;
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
    // The count is rounded down to a multiple of 4 even though all bytes were read: 1030 reports
    // 1028.
    return length & ~3;
}

int ZorvArchiveIndexBadEntry(const uint8_t *raw, int32_t count)
{
    for (int32_t i = 0; i < count; i++) {
        uint64_t start = LeRead32(raw + i * 8);
        uint64_t size = LeRead32(raw + i * 8 + 4);
        // Offsets must fit 32 bits after sector scaling; 64-bit arithmetic keeps the product from
        // wrapping. The first bad index is returned, -1 when none.
        if (start > kArchiveMaxStartSector || start * kDiscIsoUserBytes + size > UINT32_MAX) {
            return i;
        }
    }
    return -1;
}

int ZorvArchiveDecodeIndex(const uint8_t *raw, size_t rawLength, ArchiveIndexEntry *out, int32_t count)
{
    if (raw == nullptr || out == nullptr || count < 1 || count > kArchiveIndexEntries ||
        rawLength < (size_t)count * 8 || ZorvArchiveIndexBadEntry(raw, count) >= 0) {
        return 0;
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
    if (!HostReadArchive(0, raw, sizeof(raw))) {
        return 0;
    }
    // Checked here as well so the message can name the refused entry; the decoder checks again.
    int32_t bad = ZorvArchiveIndexBadEntry(raw, count);
    if (bad >= 0) {
        snprintf(s_archiveFailure, sizeof(s_archiveFailure),
                 "the archive's index is refused: entry %d starts at sector %u with %u bytes, past the archive's "
                 "reach",
                 (int)bad, LeRead32(raw + bad * 8), LeRead32(raw + bad * 8 + 4));
        return 0;
    }
    return ZorvArchiveDecodeIndex(raw, sizeof(raw), out, count);
}

int HostReadStreamSector(uint32_t index, uint8_t *out)
{
    uint32_t sector = 0;
    // The cap matches HostReadRawSector's int32_t sector argument.
    return DiscIsoResolveSector(&g_ZorvHostDisc.movie, index, &sector) && sector <= INT32_MAX &&
           HostReadRawSector(nullptr, (int32_t)sector, out);
}

// Sectors as the drive numbers them, for streaming a soundtrack.
int HostStreamAbsoluteRange(uint32_t first, uint32_t count, int32_t *start, int32_t *end)
{
    if (count == 0) {
        return 0;
    }
    // Worked in 64 bits; the end is exclusive, so first 10 with count 5 spans base+start+10 up to
    // base+start+15.
    int64_t from = (int64_t)g_ZorvHostDisc.dataBase + g_ZorvHostDisc.movie.start + first;
    int64_t to = from + count;
    if (from < 0 || to > INT32_MAX) {
        return 0;
    }
    *start = (int32_t)from;
    *end = (int32_t)to;
    return 1;
}
