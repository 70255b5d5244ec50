// The CHD reader's hunk cache: reads from two places by turns, scattered
// reads and random reads give the sectors chdman extracts, and decompress
// each hunk once while the hunks fit; the least recently used hunk goes
// first; a hunk that could not be read is not kept; another image starts
// with an empty cache.
#include "data/disc_chd.h"
#include "data/host_disc.h"
#include "tesk/src/tesk/libcd.h"
#include "tests/data/disc_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <string.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zvtest::TempDir;

using ChdCacheTest = zvtest::DiscTest;

const int kUnitBytes = 2448; // chdman's CD unit: a sector and its subcode

// A disc of about 2,300 data sectors and a long CD-DA track, so the data
// stream and the music lie hundreds of hunks apart.
const DiscBuilderManifest &CacheDisc(void)
{
    static std::unique_ptr<TempDir> s_directory;
    static DiscBuilderManifest s_manifest;
    if (!s_directory) {
        s_directory = std::make_unique<TempDir>();
        DiscBuilderOptions options;
        options.archiveEntryMaxBytes = 60000;
        options.audioTracks = {DiscBuilderAudioTrack{3000}};
        options.outputs = kDiscOutputCue | kDiscOutputRawBin;
        options.chds = {{"cdlz", 0}, {"cdzl", 0}, {"none", kUnitBytes * 256}};
        zvtest::BuildDisc(options, s_directory->sub("disc"), &s_manifest);
    }
    return s_manifest;
}

// Reads index i of the extracted image through our reader and compares.
testing::AssertionResult ReadsAsChdman(const zvtest::ChdmanImage &image, size_t i)
{
    uint8_t sector[kCdSectorBytes];
    if (ChdReadRawSector(image.sectors[i], sector) != 1) {
        return testing::AssertionFailure() << "sector " << image.sectors[i] << " did not read";
    }
    if (memcmp(sector, image.expected(i), kCdSectorBytes) != 0) {
        return testing::AssertionFailure() << "sector " << image.sectors[i] << " is not chdman's";
    }
    return testing::AssertionSuccess();
}

// The first index of the extracted image on the other side of the disc:
// the music track's first sector.
size_t MusicIndex(const zvtest::ChdmanImage &image, const DiscBuilderManifest &disc)
{
    for (size_t i = 0; i < image.sectors.size(); i++) {
        if (image.sectors[i] == disc.tracks[1].start) {
            return i;
        }
    }
    return image.sectors.size();
}

TEST_F(ChdCacheTest, ReadPatternsGiveChdmansSectors)
{
    const DiscBuilderManifest &disc = CacheDisc();
    for (size_t c = 0; c < 2; c++) { // cdlz and cdzl at chdman's default of 8 units a hunk
        const std::string &chd = disc.chdPaths[c];
        SCOPED_TRACE(chd);
        ASSERT_EQ(ChdOpen(chd.c_str()), 1);
        zvtest::ChdmanImage image;
        ASSERT_NO_FATAL_FAILURE(zvtest::ChdmanExtract(chd, &image));
        const size_t music = MusicIndex(image, disc);
        ASSERT_EQ(music, (size_t)disc.dataTrackSectors);
        const size_t count = std::min(music, image.sectors.size() - music);
        ASSERT_GT(count, 1000u);

        // Each stream alone, then both by turns a sector at a time (the game
        // reading the data track while the audio thread plays the music):
        // by turns reads no hunk more than the two streams alone.
        ASSERT_EQ(ChdOpen(chd.c_str()), 1);
        for (size_t k = 0; k < count; k++) {
            ASSERT_TRUE(ReadsAsChdman(image, k));
        }
        const uint64_t dataHunks = ChdHunkReads();
        EXPECT_EQ(dataHunks, (count + 7) / 8) << "the data track starts a hunk";
        ASSERT_EQ(ChdOpen(chd.c_str()), 1);
        for (size_t k = 0; k < count; k++) {
            ASSERT_TRUE(ReadsAsChdman(image, music + k));
        }
        const uint64_t musicHunks = ChdHunkReads();
        ASSERT_EQ(ChdOpen(chd.c_str()), 1);
        for (size_t k = 0; k < count; k++) {
            ASSERT_TRUE(ReadsAsChdman(image, k));
            ASSERT_TRUE(ReadsAsChdman(image, music + k));
        }
        EXPECT_EQ(ChdHunkReads(), dataHunks + musicHunks);

        // Assets read by turns from twelve places on the data track, twenty
        // hunks or more apart, a few sectors each time: twelve hunks, each
        // read once.
        const uint64_t before = ChdHunkReads();
        uint32_t seed = 99;
        for (int round = 0; round < 400; round++) {
            seed = seed * 1664525u + 1013904223u;
            size_t place = (seed >> 8) % 12 * (music / 12) / 8 * 8;
            ASSERT_TRUE(ReadsAsChdman(image, place + (seed >> 24) % 8)) << "round " << round;
        }
        EXPECT_EQ(ChdHunkReads() - before, 12u);

        // Random reads anywhere: the right sectors, whatever the cache holds.
        for (int round = 0; round < 3000; round++) {
            seed = seed * 1664525u + 1013904223u;
            ASSERT_TRUE(ReadsAsChdman(image, (seed >> 4) % image.sectors.size())) << "round " << round;
        }
    }
}

// Sixteen hunks of chdman's default 19,584 bytes; six of 626,688 bytes (the
// cache stays within 4 MiB). The data track starts at unit 0, so hunk h
// holds data sectors h * units ... (h + 1) * units - 1.
TEST_F(ChdCacheTest, LeastRecentlyUsedHunkGoesFirst)
{
    const DiscBuilderManifest &disc = CacheDisc();
    const std::string raw = zvtest::ReadFile(disc.rawBinPath);
    struct Case {
        size_t chd;
        int32_t unitsPerHunk;
        int32_t slots;
    } cases[] = {{0, 8, 16}, {2, 256, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(disc.chdPaths[c.chd]);
        ASSERT_EQ(ChdOpen(disc.chdPaths[c.chd].c_str()), 1);
        ASSERT_LE((c.slots + 1) * c.unitsPerHunk, disc.dataTrackSectors);
        uint64_t base = ChdHunkReads();
        auto readHunk = [&](int32_t hunk) {
            uint8_t sector[kCdSectorBytes];
            int32_t s = hunk * c.unitsPerHunk + hunk % c.unitsPerHunk;
            ASSERT_EQ(ChdReadRawSector(s, sector), 1);
            ASSERT_EQ(memcmp(sector, raw.data() + (size_t)s * kCdSectorBytes, kCdSectorBytes), 0) << s;
        };
        auto reads = [&] { return (int64_t)(ChdHunkReads() - base); };
        for (int32_t h = 0; h < c.slots; h++) {
            readHunk(h);
        }
        EXPECT_EQ(reads(), c.slots);
        readHunk(0); // now hunk 1 is the least recently used
        readHunk(c.slots);
        EXPECT_EQ(reads(), c.slots + 1);
        readHunk(0);
        EXPECT_EQ(reads(), c.slots + 1) << "hunk 0 was used last, so hunk 1 went, not hunk 0";
        for (int32_t h = 2; h < c.slots; h++) {
            readHunk(h);
        }
        EXPECT_EQ(reads(), c.slots + 1) << "the other hunks are all still held";
        readHunk(1);
        EXPECT_EQ(reads(), c.slots + 2) << "hunk 1 is read again: the cache holds no more";
    }
}

// A hunk whose read fails (the file cut short under the open image) is not
// kept: once the file is whole again the same sector reads right, from a
// fresh read of the hunk. Hunks read before the cut stay in the cache.
TEST_F(ChdCacheTest, FailedHunkIsNotKept)
{
    const DiscBuilderManifest &disc = CacheDisc();
    TempDir dir;
    const std::string bytes = zvtest::ReadFile(disc.chdPaths[1]);
    zvtest::WriteFile(dir.sub("disc.chd"), bytes);
    ASSERT_EQ(ChdOpen(dir.sub("disc.chd").c_str()), 1);
    zvtest::ChdmanImage image;
    ASSERT_NO_FATAL_FAILURE(zvtest::ChdmanExtract(dir.sub("disc.chd"), &image));
    const size_t last = image.sectors.size() - 1;
    ASSERT_TRUE(ReadsAsChdman(image, 0));

    ASSERT_EQ(truncate(dir.sub("disc.chd").c_str(), (off_t)(bytes.size() / 2)), 0);
    const uint64_t before = ChdHunkReads();
    uint8_t sector[kCdSectorBytes];
    EXPECT_EQ(ChdReadRawSector(image.sectors[last], sector), 0) << "its hunk lies past the cut";
    EXPECT_EQ(ChdReadRawSector(image.sectors[last], sector), 0) << "tried again, not taken from the cache";
    EXPECT_EQ(ChdHunkReads() - before, 2u);
    EXPECT_TRUE(ReadsAsChdman(image, 0)) << "held from before the cut";
    EXPECT_EQ(ChdHunkReads() - before, 2u);

    int fd = open(dir.sub("disc.chd").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), (ssize_t)bytes.size());
    ASSERT_EQ(close(fd), 0);
    EXPECT_TRUE(ReadsAsChdman(image, last));
    EXPECT_EQ(ChdHunkReads() - before, 3u);
}

// Opening another image empties the cache: the same sector numbers give the
// new image's bytes.
TEST_F(ChdCacheTest, AnotherImageStartsEmpty)
{
    TempDir dir;
    DiscBuilderOptions options;
    options.outputs = kDiscOutputCue | kDiscOutputRawBin;
    options.chds = {{"cdzl", 0}};
    DiscBuilderManifest first;
    DiscBuilderManifest second;
    ASSERT_TRUE(zvtest::BuildDisc(options, dir.sub("first"), &first));
    options.seed = 2;
    ASSERT_TRUE(zvtest::BuildDisc(options, dir.sub("second"), &second));
    const std::string firstRaw = zvtest::ReadFile(first.rawBinPath);
    const std::string secondRaw = zvtest::ReadFile(second.rawBinPath);
    std::vector<int32_t> differing;
    for (int32_t s = 0; s < std::min(first.dataTrackSectors, second.dataTrackSectors); s++) {
        if (firstRaw.compare((size_t)s * kCdSectorBytes, kCdSectorBytes, secondRaw, (size_t)s * kCdSectorBytes,
                             kCdSectorBytes) != 0) {
            differing.push_back(s);
        }
    }
    ASSERT_GE(differing.size(), 100u);

    uint8_t sector[kCdSectorBytes];
    ASSERT_EQ(ChdOpen(first.chdPaths[0].c_str()), 1);
    for (int32_t s : differing) {
        ASSERT_EQ(ChdReadRawSector(s, sector), 1);
    }
    ASSERT_EQ(ChdOpen(second.chdPaths[0].c_str()), 1);
    EXPECT_EQ(ChdHunkReads(), 0u);
    for (auto at = differing.rbegin(); at != differing.rend(); ++at) { // the hunks read last first
        int32_t s = *at;
        ASSERT_EQ(ChdReadRawSector(s, sector), 1);
        ASSERT_EQ(memcmp(sector, secondRaw.data() + (size_t)s * kCdSectorBytes, kCdSectorBytes), 0) << s;
    }
}

} // namespace
