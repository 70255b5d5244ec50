// The ISO9660 reader on small volumes held in memory: the builder lays out
// the descriptors and the root directory, file sectors carry their number.
#include "data/disc_iso.h"
#include "tools/disc_builder/disc_iso.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// An in-memory disc for ReadMemory: blocks holds the builder's metadata from sector 16 upward,
// userOffset is where the 2048 user bytes sit in each 2352-byte raw sector, and sectors bounds
// every read.
struct MemoryDisc {
    std::vector<uint8_t> blocks; // 2048-byte blocks from sector 16 on
    int32_t userOffset = 24;
    // MakeDisc sets this from the volume's totalSectors; a default MemoryDisc keeps 0, so every
    // read of it fails.
    uint32_t sectors = 0; // sectors that exist; later reads fail
};

// Reader callback handed to DiscIsoOpen: it returns 1 after filling a 2352-byte raw sector, or 0
// for a sector before 0 or at or past the end.
int ReadMemory(void *user, int32_t sector, uint8_t *buffer)
{
    const MemoryDisc *disc = (const MemoryDisc *)user;
    if (sector < 0 || (uint32_t)sector >= disc->sectors) {
        return 0;
    }
    // The whole raw sector is zeroed first, so the bytes around the user area are zero at either
    // offset.
    memset(buffer, 0, 2352);
    // Metadata sectors map linearly: sector 17 starts at byte 2048 of blocks.
    size_t block = (size_t)(sector - 16) * 2048;
    if (sector >= 16 && block < disc->blocks.size()) {
        memcpy(buffer + disc->userOffset, disc->blocks.data() + block, 2048);
    } else {
        // Sectors past the metadata carry their number: byte i holds the low 8 bits of sector + i,
        // so sector 300 starts with 44, 45, 46. The whole-file checks rely on this.
        for (int i = 0; i < 2048; i++) {
            buffer[disc->userOffset + i] = (uint8_t)(sector + i);
        }
    }
    return 1;
}

// Builds the volume with any hostile damage flags, lays it out and copies its metadata sectors
// into a MemoryDisc at the given user-data offset.
MemoryDisc MakeDisc(const std::vector<DiscIsoFile> &files, uint32_t hostile = 0, int32_t userOffset = 24)
{
    DiscIsoVolume volume;
    volume.files = files;
    volume.hostile = hostile;
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions that
    // return void.
    EXPECT_EQ(DiscIsoLayout(&volume, 0), 1);
    MemoryDisc disc;
    disc.blocks = DiscIsoMetadataBlocks(&volume);
    disc.userOffset = userOffset;
    disc.sectors = volume.totalSectors;
    return disc;
}

DiscIsoFile File(const char *name, uint32_t size)
{
    DiscIsoFile file;
    file.name = name;
    file.size = size;
    return file;
}

// DiscIsoOpen must find the volume descriptor at either user-data offset and record that offset.
// It fails when there is no descriptor or sector 16 cannot be read.
TEST(DiscIso, UserDataOffsets)
{
    for (int32_t offset : {16, 24}) {
        MemoryDisc disc = MakeDisc({File("ZORV.BIN;1", 100)}, 0, offset);
        DiscIsoHandle volume;
        ASSERT_EQ(DiscIsoOpen(&volume, ReadMemory, &disc), 1);
        EXPECT_EQ(volume.userDataOffset, offset);
    }
    MemoryDisc none = MakeDisc({File("ZORV.BIN;1", 100)}, kDiscIsoNoVolumeDescriptor);
    DiscIsoHandle volume;
    EXPECT_EQ(DiscIsoOpen(&volume, ReadMemory, &none), 0);
    EXPECT_EQ(volume.reader, nullptr) << "cleared on failure";
    MemoryDisc empty;
    EXPECT_EQ(DiscIsoOpen(&volume, ReadMemory, &empty), 0) << "sector 16 cannot be read";
}

// Lookup ignores case and the ";N" suffix and needs the whole name, so "ZORV" matches nothing. The
// 60 filler entries push ZZZZ.DAT into the root's second sector.
TEST(DiscIso, FindFile)
{
    std::vector<DiscIsoFile> files = {File("ZORV.BIN;2", 0), File("ZORV.BINX;1", 50), File("zorv.bin;1", 70),
                                      File("ZORV.STR", 90)};
    for (int i = 0; i < 60; i++) {
        char name[32];
        snprintf(name, sizeof(name), "FILL%04d.DAT;1", i);
        files.push_back(File(name, 1));
    }
    files.push_back(File("ZZZZ.DAT;1", 33)); // in the root's second sector
    MemoryDisc disc = MakeDisc(files);
    DiscIsoHandle volume;
    ASSERT_EQ(DiscIsoOpen(&volume, ReadMemory, &disc), 1);
    struct Case {
        const char *name;
        int found;
        uint32_t size;
    } cases[] = {
        {"ZORV.BIN", 1, 70}, // the empty ;2 is passed over, BINX is another name
        {"zorv.str", 1, 90},
        {"ZZZZ.DAT", 1, 33},
        {"ZORV", 0, 0},
        {"MISSING.BIN", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded with 7s so a failed lookup can be shown to leave the extent as it was.
        DiscExtent extent = {7, 7};
        EXPECT_EQ(DiscIsoFindFile(&volume, c.name, &extent), c.found);
        if (c.found) {
            EXPECT_EQ(extent.size, c.size);
        } else {
            EXPECT_EQ(extent.start, 7u) << "untouched";
        }
    }
}

// Each flag damages the root directory but not the descriptor, so the open still succeeds, while
// looking up ZORV.STR past the damage must return 0.
TEST(DiscIso, HostileRootDirectories)
{
    struct Case {
        const char *name;
        uint32_t hostile;
    } cases[] = {
        {"record past the sector", kDiscIsoRecordPastSector},
        {"record shorter than 34 bytes", kDiscIsoShortRecord},
        {"name longer than its record", kDiscIsoNameTooLong},
        {"root of 0xFFFFF800 bytes", kDiscIsoHugeRoot},
        {"root record of 33 bytes", kDiscIsoShortRootRecord},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DiscIsoFile> files = {File("ZORV.BIN;1", 100), File("ZORV.STR;1", 100)};
        for (int i = 0; i < 60; i++) { // so the root spans two sectors
            char name[32];
            snprintf(name, sizeof(name), "FILL%04d.DAT;1", i);
            files.push_back(File(name, 1));
        }
        MemoryDisc disc = MakeDisc(files, c.hostile);
        DiscIsoHandle volume;
        ASSERT_EQ(DiscIsoOpen(&volume, ReadMemory, &disc), 1);
        DiscExtent extent;
        EXPECT_EQ(DiscIsoFindFile(&volume, "ZORV.STR", &extent), 0);
    }
}

// A sector index resolves to start + index only while index * 2048 < size. {10, 2048} has one
// sector, so index 1 fails; {10, 2049} has two, so index 1 gives 11. Size 0 has none, and index 1
// from 0xFFFFFFFF would wrap, so it is refused. The output stays 0 on failure.
TEST(DiscIso, SectorsAndWholeFiles)
{
    struct Case {
        DiscExtent extent;
        uint32_t index;
        int ok;
        uint32_t sector;
    } cases[] = {
        {{10, 2048}, 0, 1, 10}, {{10, 2048}, 1, 0, 0},          {{10, 2049}, 1, 1, 11},
        {{10, 0}, 0, 0, 0},     {{0xFFFFFFFFu, 4096}, 0, 1, 0xFFFFFFFFu}, {{0xFFFFFFFFu, 4096}, 1, 0, 0},
    };
    for (const Case &c : cases) {
        uint32_t sector = 0;
        EXPECT_EQ(DiscIsoResolveSector(&c.extent, c.index, &sector), c.ok);
        EXPECT_EQ(sector, c.sector);
    }

    MemoryDisc disc = MakeDisc({File("DATA.BIN;1", 5000)});
    DiscIsoHandle volume;
    ASSERT_EQ(DiscIsoOpen(&volume, ReadMemory, &disc), 1);
    DiscExtent extent;
    ASSERT_EQ(DiscIsoFindFile(&volume, "DATA.BIN", &extent), 1);
    // The last argument is the largest size accepted; the buffer is released with free.
    uint8_t *data = DiscIsoReadWholeFile(&volume, &extent, 5000);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], (uint8_t)extent.start);
    // Byte 1 of the file's third sector is (start + 2) + 1 by ReadMemory's pattern.
    EXPECT_EQ(data[2048 * 2 + 1], (uint8_t)(extent.start + 2 + 1));
    free(data);
    EXPECT_EQ(DiscIsoReadWholeFile(&volume, &extent, 4999), nullptr) << "over the caller's limit";
    // Starting at the last sector, 4096 bytes need one sector more than the disc has, so
    // ReadMemory refuses it and the whole read returns null.
    DiscExtent past = {disc.sectors - 1, 4096};
    EXPECT_EQ(DiscIsoReadWholeFile(&volume, &past, 1 << 20), nullptr) << "runs off the disc";
}

} // namespace
