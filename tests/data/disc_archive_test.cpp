// The archive and the movie file of builder discs: byte ranges, the index,
// movie sectors, the dump in every form and the fingerprint.
#include "data/archive_index.h"
#include "data/host_disc.h"
#include "tesk/src/tesk/libcd.h"
#include "tests/data/disc_fixture.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zvtest::DiscForm;
using zvtest::TempDir;

using DiscArchiveTest = zvtest::DiscTest;

TEST_F(DiscArchiveTest, ArchiveRanges)
{
    const DiscBuilderManifest &disc = zvtest::SharedDisc();
    const std::string archive = zvtest::ReadFile(disc.archivePath);
    // Opens the shared builder disc through its CUE sheet; each read is compared with the archive
    // file the builder wrote.
    ASSERT_EQ(HostOpenDiscImage(disc.cuePath.c_str()), 1);
    const uint32_t size = disc.archive.size;
    struct Case {
        uint32_t offset;
        uint32_t length;
        int ok;
    } cases[] = {
        {2045, 10, 1},                  // across a sector boundary
        {0, 2048, 1},                   // one whole sector
        {size - 100, 100, 1},           // ends exactly at the archive's end
        {size - 100, 101, 0},           // one byte past it
        {size, 0, 1},
        {size + 1, 0, 0},
        {0xFFFFFFF0u, 0x20, 0},         // wraps
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
        // One byte more than the read, set to 0xEE, shows whether a read writes past its length.
        std::vector<uint8_t> out(c.length + 1, 0xEE);
        ASSERT_EQ(HostReadArchive(c.offset, out.data(), c.length), c.ok);
        if (c.ok) {
            EXPECT_EQ(memcmp(out.data(), archive.data() + c.offset, c.length), 0);
            EXPECT_EQ(out[c.length], 0xEE);
        }
    }

    uint8_t bytes[8] = {};
    EXPECT_EQ(HostLoadAsset(0, 7, bytes), 4) << "seven bytes read, a multiple of four reported";
    EXPECT_EQ(memcmp(bytes, archive.data(), 7), 0);
    // A negative length fails, and so does a four-byte load at the archive's end, though a
    // zero-length read there succeeds.
    EXPECT_EQ(HostLoadAsset(0, -1, bytes), 0);
    EXPECT_EQ(HostLoadAsset(size, 4, bytes), 0);

    ArchiveIndexEntry index[kArchiveIndexEntries];
    ASSERT_EQ(HostLoadArchiveIndex(index, kArchiveIndexEntries), 1);
    for (int i = 0; i < disc.archiveEntryCount; i++) {
        // Index offsets are the builder's start sectors times 2,048 bytes.
        EXPECT_EQ(index[i].offset, disc.archiveStarts[i] * 2048);
        EXPECT_EQ(index[i].size, disc.archiveSizes[i]);
    }
    // A count of zero, or one more than kArchiveIndexEntries, is refused.
    EXPECT_EQ(HostLoadArchiveIndex(index, 0), 0);
    EXPECT_EQ(HostLoadArchiveIndex(index, kArchiveIndexEntries + 1), 0);
}

TEST_F(DiscArchiveTest, DataReadsStopCdAudio)
{
    const DiscBuilderManifest &disc = zvtest::SharedDisc();
    ASSERT_EQ(HostOpenDiscImage(disc.cuePath.c_str()), 1);
    // Puts the drive into CD-DA mode and starts playing from the cue start of tracks[1].
    uint8_t mode = CdlModeDA;
    ASSERT_EQ(CdControl(CdlSetmode, &mode, nullptr), 1);
    CdPos pos;
    CdIntToPos(disc.tracks[1].cueStart, &pos);
    ASSERT_EQ(CdControl(CdlPlay, &pos.minute, nullptr), 1);
    ASSERT_EQ(Tesk_CdAudioPlaying(), 1);
    uint8_t bytes[4];
    // A four-byte asset load from the archive is enough to stop the music.
    EXPECT_EQ(HostLoadAsset(0, 4, bytes), 4);
    EXPECT_EQ(Tesk_CdAudioPlaying(), 0);
}

TEST_F(DiscArchiveTest, BadIndexEntryFailsTheIndex)
{
    TempDir dir;
    DiscBuilderOptions options;
    // Entry 7 is built bad, and only a raw BIN is written.
    options.archiveBadEntry = 7;
    options.outputs = kDiscOutputRawBin;
    DiscBuilderManifest disc;
    ASSERT_TRUE(zvtest::BuildDisc(options, dir.sub("disc"), &disc));
    ASSERT_EQ(HostOpenDiscImage(disc.rawBinPath.c_str()), 1);
    ArchiveIndexEntry index[kArchiveIndexEntries];
    EXPECT_EQ(HostLoadArchiveIndex(index, 7), 1) << "entries before the bad one";
    // Asking for eight entries reaches the bad one and fails the whole index.
    EXPECT_EQ(HostLoadArchiveIndex(index, 8), 0);
}

TEST_F(DiscArchiveTest, MovieSectors)
{
    const DiscBuilderManifest &disc = zvtest::SharedDisc();
    const std::string raw = zvtest::ReadFile(disc.rawBinPath);
    // Each form the builder wrote is opened in turn and must give the same bytes as the raw BIN.
    for (const DiscForm &form : zvtest::DiscForms(disc)) {
        SCOPED_TRACE(form.name);
        ASSERT_EQ(HostOpenDiscImage(form.path.c_str()), 1);
        uint8_t sector[kCdSectorBytes];
        for (uint32_t index : {0u, disc.movieSectorCount - 1}) {
            ASSERT_EQ(HostReadStreamSector(index, sector), 1);
            // Stream sector indices count from the movie's start, so index 0 is raw sector
            // movie.start.
            EXPECT_EQ(memcmp(sector, raw.data() + (size_t)(disc.movie.start + index) * kCdSectorBytes, kCdSectorBytes),
                      0);
        }
        // The sector count itself is one past the last sector.
        EXPECT_EQ(HostReadStreamSector(disc.movieSectorCount, sector), 0);
        int32_t start = 0;
        int32_t end = 0;
        ASSERT_EQ(HostStreamAbsoluteRange(disc.movieStarts[1], disc.movieSectors[1], &start, &end), 1);
        // The absolute start adds the first track's start, the movie's start and the movie's own
        // offset; end is exclusive, so end - start is the sector count.
        EXPECT_EQ(start, (int32_t)(disc.tracks[0].start + disc.movie.start + disc.movieStarts[1]));
        EXPECT_EQ(end - start, (int32_t)disc.movieSectors[1]);
        // A range of zero sectors fails, as does a start so large it would overflow.
        EXPECT_EQ(HostStreamAbsoluteRange(0, 0, &start, &end), 0);
        EXPECT_EQ(HostStreamAbsoluteRange(0x7FFFFFFF, 10, &start, &end), 0);
    }
}

TEST_F(DiscArchiveTest, DumpInEveryForm)
{
    const DiscBuilderManifest &disc = zvtest::SharedDisc();
    const std::string archive = zvtest::ReadFile(disc.archivePath);
    zvtest::ChildResult sum = zvtest::RunTool("sha256sum", {disc.archivePath});
    ASSERT_EQ(sum.status, 0);
    // The expected digest is "sha256:" followed by the 64 hex characters at the start of the
    // sha256sum output.
    const std::string expected = "sha256:" + sum.out.substr(0, 64);
    for (const DiscForm &form : zvtest::DiscForms(disc)) {
        SCOPED_TRACE(form.name);
        TempDir out;
        ASSERT_EQ(HostOpenDiscImage(form.path.c_str()), 1);
        char digest[kHostDiscFingerprintSize];
        ASSERT_EQ(HostDumpArchive(out.sub("ZORV.BIN").c_str(), digest), 1);
        EXPECT_TRUE(zvtest::ReadFile(out.sub("ZORV.BIN")) == archive) << "the dump is the archive, byte for byte";
        // The dump's digest and the disc fingerprint must both equal the archive file's SHA-256.
        EXPECT_EQ(std::string(digest), expected);
        char fingerprint[kHostDiscFingerprintSize];
        ASSERT_EQ(HostDiscFingerprint(fingerprint), 1);
        EXPECT_EQ(std::string(fingerprint), expected);
    }
}

// The dump never writes over its own source, however the target names it.
TEST_F(DiscArchiveTest, DumpNeverOverwritesItsSource)
{
    const DiscBuilderManifest &disc = zvtest::SharedDisc();
    TempDir dir;
    // A symbolic link to the BIN and a hard link to the multi-file CUE sheet give the same files
    // under other names.
    ASSERT_EQ(symlink(disc.binPath.c_str(), dir.sub("link.bin").c_str()), 0);
    ASSERT_EQ(link(disc.multiCuePath.c_str(), dir.sub("hard.cue").c_str()), 0);
    struct Case {
        const char *name;
        std::string image;
        std::string target;
    } cases[] = {
        {"the CUE sheet", disc.cuePath, disc.cuePath},
        {"the BIN it names, through a link", disc.cuePath, dir.sub("link.bin")},
        {"an audio track's BIN", disc.multiCuePath, disc.tracks[2].multiBinPath},
        {"the sheet through a hard link", disc.multiCuePath, dir.sub("hard.cue")},
        {"the raw BIN", disc.rawBinPath, disc.rawBinPath},
        {"the CHD", disc.chdPaths[0], disc.chdPaths[0]},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = zvtest::ReadFile(c.target);
        ASSERT_EQ(HostOpenDiscImage(c.image.c_str()), 1);
        // The digest starts as "x" so that the check below sees the failed dump clear it.
        char digest[kHostDiscFingerprintSize] = "x";
        EXPECT_EQ(HostDumpArchive(c.target.c_str(), digest), 0);
        EXPECT_STREQ(digest, "");
        EXPECT_TRUE(zvtest::ReadFile(c.target) == before) << "untouched";
    }
    char digest[kHostDiscFingerprintSize];
    // A target in a folder that does not exist fails.
    EXPECT_EQ(HostDumpArchive(dir.sub("no/such/folder/out.bin").c_str(), digest), 0);
    // After the image is closed, a dump fails and creates no file.
    HostCloseDiscImage();
    EXPECT_EQ(HostDumpArchive(dir.sub("out.bin").c_str(), digest), 0) << "no disc";
    EXPECT_FALSE(zvtest::PathExists(dir.sub("out.bin")));
}

} // namespace
