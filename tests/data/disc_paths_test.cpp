// Disc image files: kinds, raw sector reads, the remembered path and
// discovery, on real files in temporary folders.
#include "data/disc_paths.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using zvtest::TempDir;

// Kinds go by the extension, in any case. ".cue" alone, with nothing before the dot, is not an
// image; "abin" has no dot at all. A supported image is any of the three.
TEST(DiscPaths, ImageKinds)
{
    struct Case {
        const char *path;
        int cue, chd, bin;
    } cases[] = {
        {"a.cue", 1, 0, 0}, {"A.CuE", 1, 0, 0}, {"x/y.chd", 0, 1, 0}, {"game.BIN", 0, 0, 1},
        {".cue", 0, 0, 0},  {"a.iso", 0, 0, 0}, {"abin", 0, 0, 0},    {"", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DiscPathIsCue(c.path), c.cue);
        EXPECT_EQ(DiscPathIsChd(c.path), c.chd);
        EXPECT_EQ(DiscPathIsBin(c.path), c.bin);
        EXPECT_EQ(DiscPathIsSupportedImage(c.path), c.cue | c.chd | c.bin);
    }
}

// Three whole 2352-byte sectors plus 100 bytes, filled with i * 7 so a read from the wrong offset
// compares unequal.
TEST(DiscPaths, RawSectors)
{
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 3 * 2352 + 100; i++) {
        bytes.push_back((char)(i * 7));
    }
    zvtest::WriteFile(dir.sub("raw.bin"), bytes);
    int fd = open(dir.sub("raw.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Offset 100 with sector 2 ends at 100 + 3 * 2352 = 7156, exactly the file's end, so it reads;
    // offset 101 runs one byte over and fails. Sector 3 needs 9408 bytes, negative sectors and
    // offsets are refused, and INT64_MAX - 10 would overflow once a sector is added.
    struct Case {
        int64_t offset;
        int32_t sector;
        int ok;
    } cases[] = {{0, 0, 1}, {0, 2, 1}, {100, 2, 1}, {101, 2, 0}, {0, 3, 0}, {0, -1, 0}, {-1, 0, 0},
                 {INT64_MAX - 10, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset + c.sector);
        DiscRawSource source = {fd, c.offset};
        uint8_t sector[2352];
        ASSERT_EQ(DiscRawFileReadSector(&source, c.sector, sector), c.ok);
        if (c.ok) {
            // The expected bytes start at offset + sector * 2352 in the source string.
            EXPECT_EQ(std::string((const char *)sector, 2352), bytes.substr((size_t)(c.offset + c.sector * 2352), 2352));
        }
    }
    close(fd);
}

// Only the first line counts, without its "\n" or "\r\n". An empty first line, a NUL before the
// line end or more than 4,095 characters fails, and a failure leaves an empty string in out.
TEST(DiscPaths, ReadSavedPath)
{
    const std::string longest(4095, 'p');
    struct Case {
        const char *name;
        std::string contents;
        int result;
        std::string path;
    } cases[] = {
        {"line", "/discs/game.cue\n", 1, "/discs/game.cue"},
        {"CRLF", "/discs/game.cue\r\n", 1, "/discs/game.cue"},
        {"no line end", "/discs/game.chd", 1, "/discs/game.chd"},
        {"only the first line", "first.cue\nsecond.cue\n", 1, "first.cue"},
        {"empty", "", 0, ""},
        {"empty line", "\nsecond.cue\n", 0, ""},
        {"4,095 characters and a line end", longest + "\n", 1, longest},
        {"4,095 characters, no line end", longest, 1, longest},
        {"4,096 characters", longest + "p\n", 0, ""},
        // A NUL inside the line is a damaged file, not the path before it,
        // whether the file ends within the room or runs past it.
        {"a NUL in a short file", std::string("/home/di\0s/zorv.cue\n", 20), 0, ""},
        {"a NUL in a long file", std::string("/home/di\0s", 10) + longest, 0, ""},
        {"a NUL after the line end", std::string("/discs/game.cue\n\0", 17), 1, "/discs/game.cue"},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::WriteFile(dir.sub("disc-cue-path"), c.contents);
        // out is not cleared before the call, so the empty-string expectations show that each
        // failure writes an empty string itself.
        char out[kDiscPathSize];
        EXPECT_EQ(DiscReadSavedPath(dir.sub("disc-cue-path").c_str(), out, sizeof(out)), c.result);
        EXPECT_EQ(std::string(out), c.path);
    }
    char out[16];
    EXPECT_EQ(DiscReadSavedPath(dir.sub("missing").c_str(), out, sizeof(out)), 0);
    // A FIFO with no writer would normally block a reader; this call has to return 0 instead.
    ASSERT_EQ(mkfifo(dir.sub("fifo").c_str(), 0600), 0);
    EXPECT_EQ(DiscReadSavedPath(dir.sub("fifo").c_str(), out, sizeof(out)), 0) << "never blocks on a FIFO";
}

// Refuses an empty target, an empty path, and a CR or LF that would break the one-line format
// ReadSavedPath expects. On success the file holds the path plus "\n", written through a
// ".name.tmp" file in the same folder.
TEST(DiscPaths, WriteSavedPath)
{
    TempDir dir;
    const std::string target = dir.sub("disc-cue-path");
    struct Case {
        const char *name;
        std::string target;
        const char *path;
        int result;
    } cases[] = {
        {"empty target", "", "/a.cue", 0},
        {"empty path", target, "", 0},
        {"CR in the path", target, "/a\r.cue", 0},
        {"LF in the path", target, "/a\n.cue", 0},
        {"written", target, "/discs/a b.cue", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiscWriteSavedPath(c.target.c_str(), c.path), c.result);
    }
    EXPECT_EQ(zvtest::ReadFile(target), "/discs/a b.cue\n");
    // No temporary file is left behind after a successful write.
    EXPECT_FALSE(zvtest::PathExists(dir.sub(".disc-cue-path.tmp")));

    // A target the rename cannot replace (a folder with something in it):
    // the temporary file goes away again.
    const std::string blocked = dir.sub("blocked");
    zvtest::MakeDirectories(blocked + "/inside");
    EXPECT_EQ(DiscWriteSavedPath(blocked.c_str(), "/a.cue"), 0);
    EXPECT_FALSE(zvtest::PathExists(dir.sub(".blocked.tmp")));
    // A target whose folders do not exist cannot be written.
    EXPECT_EQ(DiscWriteSavedPath(dir.sub("no/such/folder/file").c_str(), "/a.cue"), 0);
}

// A hard link and a symlink both count as the same file. Two nonexistent paths do not, even when
// their strings are equal.
TEST(DiscPaths, SameFile)
{
    TempDir dir;
    zvtest::WriteFile(dir.sub("image.bin"), "x");
    zvtest::WriteFile(dir.sub("other.bin"), "x");
    ASSERT_EQ(link(dir.sub("image.bin").c_str(), dir.sub("hard.bin").c_str()), 0);
    ASSERT_EQ(symlink(dir.sub("image.bin").c_str(), dir.sub("soft.bin").c_str()), 0);
    EXPECT_EQ(DiscPathsReferToSameFile(dir.sub("image.bin").c_str(), dir.sub("hard.bin").c_str()), 1);
    EXPECT_EQ(DiscPathsReferToSameFile(dir.sub("soft.bin").c_str(), dir.sub("image.bin").c_str()), 1);
    EXPECT_EQ(DiscPathsReferToSameFile(dir.sub("image.bin").c_str(), dir.sub("other.bin").c_str()), 0);
    EXPECT_EQ(DiscPathsReferToSameFile(dir.sub("missing").c_str(), dir.sub("missing").c_str()), 0);
}

// Collects the base name of every path the discovery tries, in order; a path is accepted when its
// base name equals accept.
struct Tries {
    std::vector<std::string> seen;
    std::string accept;
};

int RecordTry(void *user, const char *path)
{
    Tries *tries = (Tries *)user;
    std::string name = path;
    // With no '/' in the path, rfind gives npos, and npos + 1 wraps to 0, so the whole string is
    // kept.
    name = name.substr(name.rfind('/') + 1);
    tries->seen.push_back(name);
    // An empty accept matches no name, so every candidate is tried.
    return name == tries->accept;
}

// Sorted, a CUE sheet before a CHD before a BIN, so that the BIN a sheet
// names is never opened on its own ahead of the sheet.
TEST(DiscPaths, DiscoveryOrder)
{
    TempDir dir;
    // x.iso, ".cue" and c.bi are not image names and must never be tried.
    for (const char *name : {"b.bin", "a.bin", "z.cue", "m.chd", "Y.CUE", "x.iso", ".cue", "c.bi"}) {
        zvtest::WriteFile(dir.sub(name), "");
    }
    char out[kDiscPathSize];
    Tries none;
    EXPECT_EQ(DiscDiscoverImage(dir.path().c_str(), out, sizeof(out), RecordTry, &none), 0);
    // All five images are tried and refused, cue sheets first, then CHD, then BINs, and a failed
    // discovery leaves out empty.
    EXPECT_EQ(none.seen, (std::vector<std::string>{"Y.CUE", "z.cue", "m.chd", "a.bin", "b.bin"}));
    EXPECT_STREQ(out, "");

    Tries chd;
    chd.accept = "m.chd";
    EXPECT_EQ(DiscDiscoverImage(dir.path().c_str(), out, sizeof(out), RecordTry, &chd), 1);
    // Discovery stops at the first accepted image: Y.CUE, z.cue, then m.chd makes three tries, and
    // out gets m.chd's full path.
    EXPECT_EQ(chd.seen.size(), 3u);
    EXPECT_EQ(std::string(out), dir.sub("m.chd"));

    // Every full path is longer than this 8-byte buffer, so nothing is tried.
    char tiny[8];
    Tries tooLong;
    EXPECT_EQ(DiscDiscoverImage(dir.path().c_str(), tiny, sizeof(tiny), RecordTry, &tooLong), 0);
    EXPECT_TRUE(tooLong.seen.empty()) << "paths that do not fit are not tried";
    EXPECT_EQ(DiscDiscoverImage(dir.sub("missing").c_str(), out, sizeof(out), RecordTry, &none), 0);
}

} // namespace
