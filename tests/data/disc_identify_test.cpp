// Identification's pieces: boot names, regions and the stream table search.
#include "data/disc_identify.h"
#include "data/disc_region.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// Each case feeds one SYSTEM.CNF text to DiscBootNameFromConfig and expects success exactly when
// the case has a name. Taken together, the cases show these rules: the key's letter case is
// ignored, tabs and spaces around "=" are skipped, and a "cdrom:" prefix and any run of slashes
// and backslashes are dropped. The name ends at ";", a space or the end of the text. A line with
// no "=" or a longer key such as XBOOT or BOOT2 is passed over, and a 16-character or empty name
// gives nothing.
TEST(DiscIdentify, BootNameFromSystemCnf)
{
    struct Case {
        std::string cnf;
        const char *name; // null: no name from this file
    } cases[] = {
        {"BOOT = cdrom:\\ABCD_123.45;1\r\nTCB = 4\r\n", "ABCD_123.45"},
        {"boot=cdrom:/scus_123.45;1\n", "scus_123.45"},
        {"BOOT\t=\tCDROM:\\\\/SLES_000.01;1", "SLES_000.01"},
        {"BOOT = \\SCES_123.45;1\n", "SCES_123.45"},
        {"BOOT = cdrom:\\GAME.EXE", "GAME.EXE"},
        {"XBOOT = cdrom:\\BAD_000.00;1\nBOOT2 = cdrom:\\BAD_000.01;1\nBOOT = cdrom:\\SCES_123.45;1\n",
         "SCES_123.45"},
        {"TCB = 4\r\nBOOT = cdrom:\\SLPS_123.45 ;1\r\n", "SLPS_123.45"},
        {"BOOT cdrom:\\SCES_123.45;1\nBOOT = cdrom:\\SLUS_123.45;1\n", "SLUS_123.45"},
        {"BOOT = cdrom:\\ABCDEFGHIJKLMNOP;1\n", nullptr}, // 16 characters
        {"BOOT = cdrom:\\ABCDEFGHIJKLMNO;1\n", "ABCDEFGHIJKLMNO"},
        {"BOOT = cdrom:\\;1\n", nullptr},
        {"TCB = 4\n", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cnf);
        // Starting the buffer as "x" lets the check below prove that a failed parse still leaves
        // "" and not the old contents.
        char name[kDiscBootNameSize] = "x";
        EXPECT_EQ(DiscBootNameFromConfig((const uint8_t *)c.cnf.data(), c.cnf.size(), name), c.name != nullptr);
        EXPECT_STREQ(name, c.name != nullptr ? c.name : "");
    }
    // The scan stops at the file's size: what lies behind it in the sector
    // buffer never counts.
    const char padded[] = "BOOT = cdrom:\\SCES_123.45";
    char name[kDiscBootNameSize];
    // A length of 18 ends the input just after "\SCES", so only "SCES" can be read, not the full
    // name that follows in the array.
    ASSERT_EQ(DiscBootNameFromConfig((const uint8_t *)padded, 18, name), 1);
    EXPECT_STREQ(name, "SCES");
}

// FindBootNameVisitor takes a root directory entry as the boot name only when it has four
// uppercase letters, "_", three digits, "." and two digits, dropping a ";1" version. These cases
// show that lowercase letters, a third digit after the dot, a hyphen or a letter among the digits
// are each refused, and out then stays "".
TEST(DiscIdentify, RootEntryFallbackNames)
{
    struct Case {
        const char *entry;
        const char *name;
    } cases[] = {
        {"SCES_123.45;1", "SCES_123.45"}, {"SLUS_000.00", "SLUS_000.00"}, {"sces_123.45;1", nullptr},
        {"SCES_123.456", nullptr},        {"SCES-123.45", nullptr},       {"SCES_12A.45", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        char out[kDiscBootNameSize] = "";
        DiscExtent extent = {20, 100};
        EXPECT_EQ(FindBootNameVisitor(out, c.entry, strlen(c.entry), &extent), c.name != nullptr);
        EXPECT_STREQ(out, c.name != nullptr ? c.name : "");
    }
}

// The first four letters of the boot name pick the region, with letter case ignored ("ScPm"):
// SCES, SLES and SCED give PAL at 50 Hz; SCUS and SLUS give NTSC-U at 60; SCPS, SLPS and SLPM give
// NTSC-J at 60. Other prefixes, short names and "" fall to "unknown" at 50 Hz.
TEST(DiscIdentify, Regions)
{
    struct Case {
        const char *bootName;
        const char *region;
        int hz;
    } cases[] = {
        {"SCES_123.45", "PAL", 50},    {"sles_123.45", "PAL", 50},    {"SCED_000.01", "PAL", 50},
        {"SCUS_123.45", "NTSC-U", 60}, {"SLUS_123.45", "NTSC-U", 60}, {"SCPS_123.45", "NTSC-J", 60},
        {"SLPS_123.45", "NTSC-J", 60}, {"SLPM_123.45", "NTSC-J", 60}, {"ScPm_123.45", "NTSC-J", 60},
        {"ABCD_123.45", "unknown", 50}, {"SCE", "unknown", 50},       {"", "unknown", 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bootName);
        DiscIdentity identity = {};
        // The identity starts zeroed and the copy is bounded to one less than the buffer, so the
        // last byte always stays a terminator.
        strncpy(identity.bootName, c.bootName, sizeof(identity.bootName) - 1);
        EXPECT_STREQ(DiscRegionForBootName(&identity), c.region);
        EXPECT_EQ(ZorvRegionByBootName(&identity)->refreshHz, c.hz);
        EXPECT_EQ(ZorvRegionByName(c.region)->refreshHz, c.hz);
    }
    // Looking up a region by name is case sensitive, and a null name is accepted: both give the
    // "unknown" entry instead of failing.
    EXPECT_STREQ(ZorvRegionByName("pal")->name, "unknown");
    EXPECT_STREQ(ZorvRegionByName(nullptr)->name, "unknown");
}

// Packs each word as four little-endian bytes, least significant first, so 0x01020304 becomes 04
// 03 02 01, the layout the table search reads.
std::vector<uint8_t> Words(const std::vector<uint32_t> &words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : words) {
        for (int i = 0; i < 4; i++) {
            bytes.push_back((uint8_t)(word >> (8 * i)));
        }
    }
    return bytes;
}

TEST(DiscIdentify, StreamTableSearch)
{
    // The table search must find these exact starts in each row; only the frame counts are read
    // out of the executable.
    const uint32_t starts[kDiscMovieCount] = {0, 40, 61, 83, 106, 130, 155, 181, 208, 236, 265};
    // Builds the rows as start, frames pairs: row i gets frames + i, except row number row, which
    // gets rowFrames. For example, table(100, -1, 0) gives 0,100, 40,101, 61,102 and so on.
    auto table = [&](uint32_t frames, int row, uint32_t rowFrames) {
        std::vector<uint32_t> words;
        for (int i = 0; i < kDiscMovieCount; i++) {
            words.push_back(starts[i]);
            words.push_back(i == row ? rowFrames : frames + i);
        }
        return words;
    };
    // Per these cases, a row's frame count must lie in 1..100000 for the table to match.
    // firstFrames is what frames[0] holds afterwards, which must be 0 after any miss.
    struct Case {
        const char *name;
        std::vector<uint8_t> executable;
        int found;
        uint32_t firstFrames;
    } cases[] = {
        {"at offset 0", Words(table(100, -1, 0)), 1, 100},
        {"after padding", [&] {
             // Five filler words come first, so the table sits at byte offset 20 and the search
             // has to step past them.
             std::vector<uint32_t> words(5, 7);
             std::vector<uint32_t> t = table(200, -1, 0);
             words.insert(words.end(), t.begin(), t.end());
             return Words(words);
         }(), 1, 200},
        {"first match wins", [&] {
             // Two valid tables lie back to back, and the one at the lower offset must supply the
             // frames: 300, not 400.
             std::vector<uint32_t> words = table(300, -1, 0);
             std::vector<uint32_t> later = table(400, -1, 0);
             words.insert(words.end(), later.begin(), later.end());
             return Words(words);
         }(), 1, 300},
        {"a frame count of 0 does not match", Words(table(100, 4, 0)), 0, 0},
        {"a frame count of 100,001 does not match", Words(table(100, 4, 100001)), 0, 0},
        {"100,000 frames match", Words(table(100, 4, 100000)), 1, 100},
        {"a wrong start does not match", [&] {
             std::vector<uint32_t> words = table(100, -1, 0);
             // Word 6 is the fourth row's start, 83; making it 84 breaks the match with starts[3].
             words[6] += 1;
             return Words(words);
         }(), 0, 0},
        {"only at 4-byte offsets", [&] {
             // Two leading bytes put the table at offset 2, and two trailing bytes keep the length
             // a multiple of 4. A search at 4-byte steps therefore never lines up with the table.
             std::vector<uint8_t> bytes(2, 0);
             std::vector<uint8_t> t = Words(table(100, -1, 0));
             bytes.insert(bytes.end(), t.begin(), t.end());
             bytes.resize(bytes.size() + 2);
             return bytes;
         }(), 0, 0},
        {"shorter than a table", std::vector<uint8_t>(87, 0), 0, 0},
        {"a table cut by the end", [&] {
             // Dropping the last byte leaves the final row's frame count incomplete, so a table
             // running into the end of the buffer must be refused.
             std::vector<uint8_t> t = Words(table(100, -1, 0));
             t.resize(t.size() - 1);
             return t;
         }(), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed so that a miss shows as 0 in frames[0].
        uint32_t frames[kDiscMovieCount] = {};
        EXPECT_EQ(DiscFindStreamTable(c.executable.data(), c.executable.size(), starts, frames), c.found);
        EXPECT_EQ(frames[0], c.firstFrames);
    }
}


// The movie file as raw Mode 2 sectors: only the fields the scan reads.
struct StreamSector {
    // Chooses the submode byte that ReadStreamSector writes at offset 18.
    bool audio;
    uint16_t chunk;
    uint32_t frame;
};

// Read callback for the volume: builds a 2352-byte raw sector from one vector entry. The layout is
// the submode at byte 18, the magic at 24, the chunk at 28-29 and the frame at 32-35, both
// little-endian. A sector outside the vector returns 0.
int ReadStreamSector(void *user, int32_t sector, uint8_t *buffer)
{
    const auto *sectors = (const std::vector<StreamSector> *)user;
    if (sector < 0 || (size_t)sector >= sectors->size()) {
        return 0;
    }
    const StreamSector &s = (*sectors)[(size_t)sector];
    memset(buffer, 0, 2352);
    buffer[18] = s.audio ? 0x64 : 0x48;                        // submode: audio, or video data
    const uint8_t magic[4] = {0x60, 0x01, 0x01, 0x80};         // 0x0160, then 0x8001
    memcpy(buffer + 24, magic, 4);
    buffer[28] = (uint8_t)s.chunk;
    buffer[29] = (uint8_t)(s.chunk >> 8);
    for (int i = 0; i < 4; i++) {
        buffer[32 + i] = (uint8_t)(s.frame >> (8 * i));
    }
    return 1;
}

// count movies of two frames of two chunks each.
std::vector<StreamSector> Movies(int count)
{
    std::vector<StreamSector> sectors;
    // Each movie takes four sectors: frame 1 with chunks 0 and 1, then frame 2 with chunks 0 and
    // 1. Movie m therefore starts at sector 4m, where frame 1 on chunk 0 follows frame 2.
    for (int m = 0; m < count; m++) {
        for (uint32_t frame = 1; frame <= 2; frame++) {
            for (uint16_t chunk = 0; chunk < 2; chunk++) {
                sectors.push_back({false, chunk, frame});
            }
        }
    }
    return sectors;
}

// Lists the expected starts: multiples of 4, leaving out any value in skip and adding shift to
// each one at or past shiftFrom. For example, EveryFourth({}, 16, 1) gives 0, 4, 8, 12, 17, 21 and
// so on up to 41.
std::vector<uint32_t> EveryFourth(std::vector<uint32_t> skip, int shiftFrom = 99, int shift = 0)
{
    std::vector<uint32_t> starts;
    // The loop runs until 11 starts are gathered, so a skipped value takes the next multiple
    // instead of shortening the list.
    for (uint32_t at = 0; starts.size() < 11; at += 4) {
        bool skipped = false;
        for (uint32_t s : skip) {
            skipped |= s == at;
        }
        if (!skipped) {
            starts.push_back(at >= (uint32_t)shiftFrom ? at + (uint32_t)shift : at);
        }
    }
    return starts;
}

// A movie starts at the first video sector and wherever a first chunk carries
// a smaller frame number than the video sector before it.
TEST(DiscIdentify, MovieStartsInTheStreamFile)
{
    std::vector<StreamSector> equalFrame = Movies(11);
    // This sector is inserted at sector 16 after frame 2, chunk 1. Because its frame is not
    // smaller, it joins movie 3, and every later start moves one sector on.
    equalFrame.insert(equalFrame.begin() + 16, {false, 0, 2}); // frame 2 again after frame 2
    std::vector<StreamSector> laterChunk = Movies(12);
    // Sector 24 is where the seventh movie would open. With chunk 1 there, the twelve movies
    // become eleven, and 24 drops out of the starts.
    laterChunk[24].chunk = 1; // movie 7 opens on a second chunk: it joins movie 6
    // Audio sectors after every video sector, with a first chunk and frame 0
    // that would start a movie each if they counted.
    std::vector<StreamSector> audio;
    // Each video sector is followed by an audio one, which doubles every position, so the starts
    // fall on every eighth sector.
    for (const StreamSector &s : Movies(11)) {
        audio.push_back(s);
        audio.push_back({true, 0, 0});
    }
    std::vector<uint32_t> everyEighth;
    for (uint32_t m = 0; m < 11; m++) {
        everyEighth.push_back(m * 8);
    }
    std::vector<StreamSector> audioFirst = Movies(11);
    // Sector 0 becomes audio, and the case expects failure even though a video sector with frame 1
    // follows at sector 1.
    audioFirst.insert(audioFirst.begin(), {true, 0, 0});
    struct Case {
        const char *name;
        std::vector<StreamSector> sectors;
        int result;
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        {"eleven movies", Movies(11), 1, EveryFourth({})},
        {"an equal frame number starts nothing", equalFrame, 1, EveryFourth({}, 16, 1)},
        {"a smaller frame on a later chunk starts nothing", laterChunk, 1, EveryFourth({24}, 24, 0)},
        {"audio sectors are passed over", audio, 1, everyEighth},
        {"a file that does not open with a movie", audioFirst, 0, {}},
        {"ten movies", Movies(10), 0, {}},
        {"twelve movies", Movies(12), 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // 24 matches the offset at which ReadStreamSector writes the magic.
        DiscIsoHandle volume = {ReadStreamSector, (void *)&c.sectors, 24};
        // The extent's size is counted in bytes at 2048 per sector, so the scan covers exactly the
        // vector's sectors.
        DiscExtent movie = {0, (uint32_t)(c.sectors.size() * 2048)};
        uint32_t starts[kDiscMovieCount] = {};
        uint32_t count = 0;
        EXPECT_EQ(DiscScanMovieStarts(&volume, &movie, starts, &count), c.result);
        // Even the failing cases must report every sector as scanned, so the scan reads the whole
        // file before judging the count of movies.
        EXPECT_EQ(count, c.sectors.size());
        if (c.result == 1) {
            EXPECT_EQ(std::vector<uint32_t>(starts, starts + kDiscMovieCount), c.starts);
        }
    }
}

} // namespace
