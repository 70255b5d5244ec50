/*
 * Reads an ISO 9660 volume through a caller-supplied raw-sector reader. DiscIsoOpen looks for the
 * primary volume descriptor in sector 16 at the Mode 1 or the Mode 2 user-data offset. It stores
 * the reader and that offset in the handle, which every later call uses to cut 2048 user bytes
 * from each raw sector. DiscIsoVisitRoot walks the root folder's records from the descriptor's
 * root extent, and DiscIsoFindFile builds on it. Whole-file and byte-range reads map file sectors
 * through DiscIsoResolveSector.
 */
#include "data/disc_iso.h"
#include "data/le_read.h"

#include "tesk/src/tesk/libcd.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

enum {
    kIsoRootRecordOffset = 156,
    kIsoRecordExtentOffset = 2,
    kIsoRecordSizeOffset = 10,
    kIsoRecordNameLengthOffset = 32,
    kIsoRecordNameOffset = 33,
    kIsoMinimumRecord = 34,
    // The game's root holds a handful of files; a longer root is not its disc.
    kIsoRootSectorLimit = 256,
};

// A handle not filled by DiscIsoOpen is refused, and so is any sector above INT32_MAX, because the
// reader takes a signed sector number.
int DiscIsoReadUserSector(const DiscIsoHandle *volume, uint32_t sector, uint8_t *out)
{
    if (volume == nullptr || volume->reader == nullptr || sector > INT32_MAX ||
        (volume->userDataOffset != kDiscIsoMode1UserOffset && volume->userDataOffset != kDiscIsoMode2UserOffset)) {
        return 0;
    }
    uint8_t raw[kCdSectorBytes];
    if (!volume->reader(volume->user, (int32_t)sector, raw)) {
        return 0;
    }
    memcpy(out, raw + volume->userDataOffset, kDiscIsoUserBytes);
    return 1;
}

static int IsoIsVolumeDescriptor(const uint8_t *user)
{
    return user[0] == 1 && memcmp(user + 1, "CD001", 5) == 0;
}

int DiscIsoOpen(DiscIsoHandle *volume, DiscRawSectorReader reader, void *user)
{
    // Zeroed first so a failed open leaves a null reader, which DiscIsoReadUserSector refuses.
    memset(volume, 0, sizeof(*volume));
    uint8_t raw[kCdSectorBytes];
    if (reader == nullptr || !reader(user, kDiscIsoHandleDescriptorSector, raw)) {
        return 0;
    }
    // Mode 1 is tried first; the offset that holds the descriptor is used for every later read.
    static const int32_t kUserOffsets[] = {kDiscIsoMode1UserOffset, kDiscIsoMode2UserOffset};
    for (int32_t offset : kUserOffsets) {
        if (IsoIsVolumeDescriptor(raw + offset)) {
            volume->reader = reader;
            volume->user = user;
            volume->userDataOffset = offset;
            return 1;
        }
    }
    return 0;
}

int DiscIsoRootExtent(const DiscIsoHandle *volume, DiscExtent *out)
{
    uint8_t sector[kDiscIsoUserBytes];
    if (!DiscIsoReadUserSector(volume, kDiscIsoHandleDescriptorSector, sector)) {
        return 0;
    }
    const uint8_t *root = sector + kIsoRootRecordOffset;
    // A root record no longer than the name's offset is too short to be a directory record.
    if (root[0] <= kIsoRecordNameOffset) {
        return 0;
    }
    *out = DiscExtent{LeRead32(root + kIsoRecordExtentOffset), LeRead32(root + kIsoRecordSizeOffset)};
    return 1;
}

uint64_t DiscIsoExtentEnd(const DiscExtent *extent)
{
    // Rounds the byte size up to whole sectors: start 500 and size 4097 give 503.
    return (uint64_t)extent->start + ((uint64_t)extent->size + kDiscIsoUserBytes - 1) / kDiscIsoUserBytes;
}

int DiscIsoVisitRoot(const DiscIsoHandle *volume, DiscIsoVisitor visitor, void *context)
{
    DiscExtent directory = {};
    if (!DiscIsoRootExtent(volume, &directory)) {
        return 0;
    }
    uint8_t sector[kDiscIsoUserBytes];
    uint64_t remaining = directory.size;
    uint64_t sectors = (remaining + kDiscIsoUserBytes - 1) / kDiscIsoUserBytes;
    if (sectors > kIsoRootSectorLimit) {
        return 0;
    }
    for (uint32_t index = 0; index < sectors; index++) {
        uint32_t at = 0;
        if (!DiscIsoResolveSector(&directory, index, &at) || !DiscIsoReadUserSector(volume, at, sector)) {
            return 0;
        }
        // Only the bytes the directory size covers are parsed, so the last sector's tail past that
        // size is ignored.
        uint32_t chunk = remaining < kDiscIsoUserBytes ? (uint32_t)remaining : (uint32_t)kDiscIsoUserBytes;
        uint32_t offset = 0;
        while (offset < chunk) {
            uint32_t length = sector[offset];
            // A zero length byte ends this sector's records and the walk continues with the next
            // sector.
            if (length == 0) {
                break;
            }
            // Any record shorter than the fixed part, running past the bytes left, or naming more
            // bytes than it holds fails the whole walk.
            if (length < kIsoMinimumRecord || length > chunk - offset) {
                return 0;
            }
            const uint8_t *record = sector + offset;
            uint32_t nameLength = record[kIsoRecordNameLengthOffset];
            if (nameLength > length - kIsoRecordNameOffset) {
                return 0;
            }
            DiscExtent extent = {LeRead32(record + kIsoRecordExtentOffset), LeRead32(record + kIsoRecordSizeOffset)};
            // A walk that ends without the visitor answering 1 still returns 1, so callers track
            // success themselves, as FindFileContext does.
            if (visitor(context, (const char *)record + kIsoRecordNameOffset, nameLength, &extent)) {
                return 1;
            }
            offset += length;
        }
        remaining -= chunk;
    }
    return 1;
}

struct FindFileContext {
    const char *name;
    DiscExtent *out;
    int found;
};

// Matches the wanted name in any case, optionally followed by a ';' version: ZORV.STR;1 matches
// ZORV.STR but ZORV.STRX does not. Entries of size 0 are passed over.
int FindFileVisitor(void *context, const char *name, size_t nameLength, const DiscExtent *extent)
{
    FindFileContext *find = (FindFileContext *)context;
    size_t wanted = strlen(find->name);
    if (nameLength < wanted || strncasecmp(name, find->name, wanted) != 0) {
        return 0;
    }
    if ((nameLength != wanted && name[wanted] != ';') || extent->size == 0) {
        return 0;
    }
    *find->out = *extent;
    find->found = 1;
    return 1;
}

int DiscIsoFindFile(const DiscIsoHandle *volume, const char *name, DiscExtent *out)
{
    DiscExtent extent = {};
    FindFileContext find = {name, &extent, 0};
    if (name == nullptr || !DiscIsoVisitRoot(volume, FindFileVisitor, &find) || !find.found) {
        return 0;
    }
    *out = extent;
    return 1;
}

int DiscIsoResolveSector(const DiscExtent *extent, uint32_t index, uint32_t *out)
{
    uint64_t sectors = ((uint64_t)extent->size + kDiscIsoUserBytes - 1) / kDiscIsoUserBytes;
    // An index past the file's last sector, or one whose sector number would pass UINT32_MAX, is
    // refused; a file of size 0 has no valid index.
    if (index >= sectors || (uint64_t)extent->start + index > UINT32_MAX) {
        return 0;
    }
    *out = extent->start + index;
    return 1;
}

uint8_t *DiscIsoReadWholeFile(const DiscIsoHandle *volume, const DiscExtent *extent, uint64_t limit)
{
    // The buffer holds whole sectors, so bytes past extent->size are the rest of the last sector;
    // any failed sector frees it.
    if (extent->size == 0 || extent->size > limit) {
        return nullptr;
    }
    uint64_t sectors = ((uint64_t)extent->size + kDiscIsoUserBytes - 1) / kDiscIsoUserBytes;
    uint8_t *buffer = (uint8_t *)malloc(sectors * kDiscIsoUserBytes);
    if (buffer == nullptr) {
        return nullptr;
    }
    for (uint32_t index = 0; index < sectors; index++) {
        uint32_t sector = 0;
        if (!DiscIsoResolveSector(extent, index, &sector) ||
            !DiscIsoReadUserSector(volume, sector, buffer + (uint64_t)index * kDiscIsoUserBytes)) {
            free(buffer);
            return nullptr;
        }
    }
    return buffer;
}

int DiscIsoReadFileBytes(const DiscIsoHandle *volume, const DiscExtent *extent, uint32_t offset, void *out,
                         uint32_t length, uint32_t *failedSector)
{
    // Subtracting rather than adding keeps offset plus length from wrapping.
    if (offset > extent->size || length > extent->size - offset) {
        return 0;
    }
    uint8_t *target = (uint8_t *)out;
    uint8_t user[kDiscIsoUserBytes];
    while (length > 0) {
        uint32_t sector = 0;
        uint32_t within = offset % kDiscIsoUserBytes;
        if (!DiscIsoResolveSector(extent, offset / kDiscIsoUserBytes, &sector) ||
            !DiscIsoReadUserSector(volume, sector, user)) {
            if (failedSector != nullptr) {
                *failedSector = sector;
            }
            return 0;
        }
        // Takes the smaller of what is left in this sector and what is still wanted: offset 2000
        // and length 100 copy 48 bytes from one sector and 52 from the next.
        uint32_t take = kDiscIsoUserBytes - within < length ? kDiscIsoUserBytes - within : length;
        memcpy(target, user + within, take);
        target += take;
        offset += take;
        length -= take;
    }
    return 1;
}
