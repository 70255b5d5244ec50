// A data track from memory, as the disc layer reads it: the ISO 9660 volume
// and root folder, the game files and whether the track holds them, disc
// identification (SYSTEM.CNF, the boot executable and its stream table, the
// movie scan) and the archive index, with archive entry 7 read through it.
// The input is the track, whole 2352-byte sectors (a partial last one is no
// sector). An input's work is bounded by its size: a read past its last
// sector fails, every file read and the movie scan stop at the first failing
// sector, the root folder is at most 256 sectors and entry 7 is read only up
// to 64 KiB.
#include "data/archive_index.h"
#include "data/disc_game_files.h"
#include "data/disc_identify.h"
#include "fuzz/disc_fuzz_kit.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

enum { kEntryReadMax = 64 << 10 };

struct MemoryTrack {
    const uint8_t *data;
    uint64_t sectors;
};

static int ReadTrackSector(void *user, int32_t sector, uint8_t *buffer)
{
    const MemoryTrack *track = (const MemoryTrack *)user;
    if (sector < 0 || (uint64_t)sector >= track->sectors) {
        return 0;
    }
    memcpy(buffer, track->data + (size_t)sector * 2352, 2352);
    return 1;
}

// Seeds: the builder's raw BIN of a small disc in Mode 2 and in Mode 1, and
// one whose SYSTEM.CNF names nothing (the root scan finds the boot name).
static void MakeSeeds(FuzzSeedSink *sink)
{
    auto raw = [](const DiscBuilderManifest &disc) { return std::vector<std::string>{disc.rawBinPath}; };
    DiscBuilderOptions options = DiscFuzzSmallDisc();
    options.outputs = kDiscOutputRawBin;
    DiscFuzzSeedsFrom(sink, options, raw);
    options.dataMode = 1;
    DiscFuzzSeedsFrom(sink, options, raw);
    options.dataMode = 2;
    options.systemCnf = kDiscSystemCnfNoBoot;
    options.decoyNames = true;
    DiscFuzzSeedsFrom(sink, options, raw);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemoryTrack track = {data, size / 2352};
    DiscGameFiles files;
    char why[kDiscCauseSize];
    int found = DiscFindGameFiles(ReadTrackSector, &track, track.sectors, &files, why, sizeof(why));
    DiscIdentity identity;
    DiscIdentify(ReadTrackSector, &track, &identity);
    if (!found) {
        return 0;
    }
    DiscIsoHandle volume = {ReadTrackSector, &track, files.userDataOffset};
    uint8_t raw[kArchiveIndexBytes];
    uint32_t failed = 0;
    ArchiveIndexEntry index[kArchiveIndexEntries];
    if (!DiscIsoReadFileBytes(&volume, &files.archive, 0, raw, sizeof(raw), &failed) ||
        ZorvArchiveIndexBadEntry(raw, kArchiveIndexEntries) >= 0 ||
        !ZorvArchiveDecodeIndex(raw, sizeof(raw), index, kArchiveIndexEntries)) {
        return 0;
    }
    static uint8_t s_entry[kEntryReadMax];
    uint32_t length = index[7].size < kEntryReadMax ? index[7].size : kEntryReadMax;
    DiscIsoReadFileBytes(&volume, &files.archive, index[7].offset, s_entry, length, &failed);
    return 0;
}
