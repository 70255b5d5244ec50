// The mod file policy: safe relative paths, file classes, dispositions,
// allowed folders, exclusive writes and snapshots.
#include "data/mod_file_policy.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Dots inside a name ("..a", "a..") are accepted. Empty paths, absolute paths, a trailing slash,
// "//", "." and ".." components, colons, backslashes, tabs, DEL and an embedded NUL are refused.
TEST(ModFilePolicy, RelativePaths)
{
    struct Case {
        std::string path;
        int safe;
    } cases[] = {
        {"a", 1},          {"a/b/c.png", 1}, {"..a", 1},         {"a..", 1},       {"", 0},
        {"/a", 0},         {"a/", 0},        {"a//b", 0},        {".", 0},         {"..", 0},
        {"a/./b", 0},      {"a/../b", 0},    {"../a", 0},        {"a:b", 0},       {"a\\b", 0},
        {"a\tb", 0},       {"a\x7f", 0},     {std::string("a\0b", 3), 0},
    };
    for (const Case &c : cases) {
        // The explicit length lets the NUL case be seen; a C-string reading would stop at "a".
        EXPECT_EQ(AssetPathIsRelativeFile(c.path.data(), c.path.size()), c.safe) << c.path;
    }
    // A null pointer is refused even when the length is nonzero.
    EXPECT_EQ(AssetPathIsRelativeFile(nullptr, 3), 0);
}

// Raw assets need exactly three digits up to 198, and course files exactly two digits in 01..32.
// Texture, mesh and audio files need a non-empty stem without spaces, and paths leaving their
// folder fall to Other; cars.toml is Other too.
TEST(ModFilePolicy, Classes)
{
    struct Case {
        const char *path;
        int32_t kind;
    } cases[] = {
        {"mod.toml", kModFileManifest},
        {"manifest.json", kModFileManifest},
        {"zorv-mod.json", kModFileManifest},
        {"cars.toml", kModFileOther},
        {"raw/asset_000.bin", kModFileRaw},
        {"raw/asset_198.bin", kModFileRaw},
        {"raw/asset_199.bin", kModFileOther},
        {"raw/asset_-01.bin", kModFileOther},
        {"raw/asset_0001.bin", kModFileOther},
        {"raw/course_01.txt", kModFileRaw},
        {"raw/course_32.txt", kModFileRaw},
        {"raw/course_00.txt", kModFileOther},
        {"raw/course_33.txt", kModFileOther},
        {"textures/a.png", kModFileTexture},
        {"textures/a/b_c-d.json", kModFileTexture},
        {"textures/index.txt", kModFileTexture},
        {"textures/.png", kModFileOther},
        {"textures/a b.png", kModFileOther},
        {"textures/a.bmp", kModFileOther},
        {"meshes/car.rmesh", kModFileMesh},
        {"meshes/.rmesh", kModFileOther},
        {"audio/menu.wav", kModFileAudio},
        {"audio/../x.wav", kModFileOther},
        {"/audio/x.wav", kModFileOther},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ModFileClassify(c.path), c.kind) << c.path;
    }
    EXPECT_EQ(ModFileClassify(nullptr), kModFileOther);
}

// Read from the table: flags 0 gives 1 for raw and texture files, 0 for meshes and manifests, and
// -1 for other files. Textures echo flags 4 and 6, meshes and audio echo 2, raw accepts neither 2
// nor 4, and flags 1 or 8 give -1.
TEST(ModFilePolicy, DispositionAndFolders)
{
    struct Case {
        const char *path;
        int32_t flags;
        int32_t result;
    } cases[] = {
        {"cars.toml", 0, -1},         {"raw/asset_001.bin", 0, 1}, {"textures/a.png", 0, 1},
        {"meshes/a.rmesh", 0, 0},     {"mod.toml", 0, 0},          {"textures/a.png", 4, 4},
        {"textures/a.png", 6, 6},     {"meshes/a.rmesh", 4, -1},   {"meshes/a.rmesh", 2, 2},
        {"audio/a.wav", 2, 2},        {"raw/asset_001.bin", 2, -1}, {"textures/a.png", 1, -1},
        {"textures/a.png", 8, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ModFileDisposition(c.path, c.flags), c.result) << c.path << " " << c.flags;
    }
    struct Folder {
        const char *path;
        int allowed;
    } folders[] = {
        {"raw", 1},         {"textures/cars", 1},   {"meshes/a/b/c/d/e/f/g", 1}, {"meshes/a/b/c/d/e/f/g/h", 0},
        {"rawx", 0},        {"textures/../raw", 0}, {"textures/a b", 0},          {"other", 0},
        {"/raw", 0},        {"audio/", 0},
    };
    for (const Folder &f : folders) {
        EXPECT_EQ(ModDirectoryAllowed(f.path), f.allowed) << f.path;
    }
}

TEST(ModFilePolicy, ExclusiveWritesAndSnapshots)
{
    zvtest::TempDir dir;
    std::string a = dir.sub("a");
    // Writing creates the file only if it does not exist; a second write fails and keeps "hello".
    ASSERT_EQ(ModFileWriteExclusive(a.c_str(), "hello", 5), 1);
    EXPECT_EQ(zvtest::ReadFile(a), "hello");
    EXPECT_EQ(ModFileWriteExclusive(a.c_str(), "other", 5), 0) << "an existing file is not replaced";
    EXPECT_EQ(zvtest::ReadFile(a), "hello");
    // Null data and a missing parent folder both fail.
    EXPECT_EQ(ModFileWriteExclusive(dir.sub("n").c_str(), nullptr, 1), 0);
    EXPECT_EQ(ModFileWriteExclusive(dir.sub("missing/x").c_str(), "x", 1), 0);

    std::string big(200 * 1024 + 7, 'x');
    big[150000] = 'y';
    zvtest::WriteFile(dir.sub("big"), big);
    // The total starts at 10 and the copy adds the 204807 bytes copied to it.
    uint64_t total = 10;
    ASSERT_EQ(ModFileSnapshotCopy(dir.sub("big").c_str(), dir.sub("copy").c_str(), &total), 1);
    EXPECT_EQ(total, 10 + big.size());
    EXPECT_EQ(zvtest::ReadFile(dir.sub("copy")), big);
    EXPECT_EQ(ModFileSnapshotMatches(dir.sub("big").c_str(), dir.sub("copy").c_str()), 1);
    std::string changed = big;
    // A single byte changed at offset 199999 is enough for the snapshot comparison to fail, as is
    // a file one byte shorter.
    changed[199999] = 'z';
    zvtest::WriteFile(dir.sub("changed"), changed);
    EXPECT_EQ(ModFileSnapshotMatches(dir.sub("big").c_str(), dir.sub("changed").c_str()), 0);
    zvtest::WriteFile(dir.sub("shorter"), big.substr(0, big.size() - 1));
    EXPECT_EQ(ModFileSnapshotMatches(dir.sub("big").c_str(), dir.sub("shorter").c_str()), 0);

    EXPECT_EQ(ModFileSnapshotCopy(dir.sub("big").c_str(), dir.sub("copy").c_str(), &total), 0)
        << "the destination exists";
    // Adding 204807 bytes would pass the 1 GiB total, so the copy fails, leaves no file and leaves
    // the total untouched.
    uint64_t nearlyFull = (1u << 30) - 100;
    EXPECT_EQ(ModFileSnapshotCopy(dir.sub("big").c_str(), dir.sub("over").c_str(), &nearlyFull), 0);
    EXPECT_FALSE(zvtest::PathExists(dir.sub("over"))) << "a failed copy leaves nothing";
    EXPECT_EQ(nearlyFull, (1u << 30) - 100u);
    ASSERT_EQ(symlink(dir.sub("big").c_str(), dir.sub("link").c_str()), 0);
    // A symlink as the source is refused even when it points at an identical file; a FIFO cannot
    // be copied either.
    EXPECT_EQ(ModFileSnapshotMatches(dir.sub("link").c_str(), dir.sub("big").c_str()), 0) << "links are refused";
    ASSERT_EQ(mkfifo(dir.sub("fifo").c_str(), 0644), 0);
    EXPECT_EQ(ModFileSnapshotCopy(dir.sub("fifo").c_str(), dir.sub("f").c_str(), &total), 0);
}

// A symlinked root ("rootlink") is accepted, but a link anywhere in the relative part, "..", an
// absolute path or a directory as the target is refused. A cap of 5 admits the 5-byte file and 4
// does not; a missing folder in the path reads as missing, and every failure leaves fd at -1.
TEST(ModFilePolicy, OpenBelow)
{
    zvtest::TempDir dir;
    zvtest::MakeDirectories(dir.sub("root/a/b"));
    zvtest::WriteFile(dir.sub("root/a/b/file"), "12345");
    zvtest::WriteFile(dir.sub("outside"), "secret");
    ASSERT_EQ(symlink(dir.sub("outside").c_str(), dir.sub("root/a/link").c_str()), 0);
    ASSERT_EQ(symlink(dir.sub("root/a/b").c_str(), dir.sub("root/a/dirlink").c_str()), 0);
    ASSERT_EQ(symlink(dir.sub("root").c_str(), dir.sub("rootlink").c_str()), 0);
    struct Case {
        const char *root;
        const char *relative;
        uint64_t cap;
        int32_t result;
    } cases[] = {
        {"root", "a/b/file", 5, kModOpenOk},      {"rootlink", "a/b/file", 5, kModOpenOk},
        {"root", "a/b/file", 4, kModOpenTooLarge}, {"root", "a/b/none", 5, kModOpenMissing},
        {"root", "x/b/file", 5, kModOpenMissing},  {"root", "a/link", 100, kModOpenRefused},
        {"root", "a/dirlink/file", 5, kModOpenRefused}, {"root", "a/../../outside", 100, kModOpenRefused},
        {"root", "/etc/passwd", 100000, kModOpenRefused}, {"root", "a/b", 100, kModOpenRefused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.relative);
        int fd = -1;
        uint64_t size = 0;
        EXPECT_EQ(ModFileOpenBelow(dir.sub(c.root).c_str(), c.relative, c.cap, &fd, &size), c.result);
        if (c.result == kModOpenOk) {
            EXPECT_EQ(size, 5u);
            EXPECT_GE(fd, 0);
            close(fd);
        } else {
            EXPECT_EQ(fd, -1);
        }
    }
}

} // namespace
