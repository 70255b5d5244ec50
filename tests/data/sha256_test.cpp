// SHA-256 on every block function this processor runs (the portable one
// and the x86 SHA extensions), against the standard's vectors and
// sha256sum, whole and in pieces.
#include "data/sha256.h"
#include "data/sha256_internal.h"
#include "tests/data/disc_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Pairs a path constant passed to Sha256InitPath with a name for the trace.
struct Path {
    int path;
    const char *name;
};

// The paths this processor runs; the portable one always.
std::vector<Path> Paths(void)
{
    // The portable path is always listed, and the SHA-extension path only when Sha256HaveShaNi
    // reports it. Otherwise the test checks that asking for that path makes Sha256InitPath return
    // 0.
    std::vector<Path> paths = {{kSha256Portable, "portable"}};
    if (Sha256HaveShaNi()) {
        paths.push_back({kSha256ShaNi, "SHA extensions"});
    } else {
        Sha256State state;
        EXPECT_EQ(Sha256InitPath(&state, kSha256ShaNi), 0) << "a path the processor lacks is refused";
        printf("note: this processor has no SHA extensions; only the portable path was checked\n");
    }
    return paths;
}

// Feeds data in calls of piece bytes, the last one shorter: for example, 130 bytes in pieces of 64
// go as 64, 64 and 2. Empty data makes no Update call at all. The digest comes back in out as a
// nul-terminated hex string, which the std::string conversion relies on.
std::string Hash(int path, const std::string &data, size_t piece)
{
    Sha256State state;
    EXPECT_EQ(Sha256InitPath(&state, path), 1);
    for (size_t at = 0; at < data.size(); at += piece) {
        Sha256Update(&state, data.data() + at, std::min(piece, data.size() - at));
    }
    char out[kSha256HexSize];
    Sha256Finish(&state, out);
    return out;
}

// Digests from the standard's examples and, for the lengths around the
// padding's boundaries (the length field fits after 55 bytes, not after 56;
// a block ends at 64), from sha256sum on n bytes of 'x'.
TEST(Sha256, KnownAnswersOnEveryPath)
{
    // Lengths 119 and 120 repeat the 55/56 boundary one block later (64 + 55, 64 + 56), and 127 to
    // 129 straddle the end of the second block.
    struct Case {
        std::string data;
        const char *digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
         "mnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(1, 'x'), "2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881"},
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {std::string(57, 'x'), "ae14a2563ccf969d99aca69ce6bb74981f734bbf9f655f73b8f06db68cab5217"},
        {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
        {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
        {std::string(120, 'x'), "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
        {std::string(127, 'x'), "70156a14adbabf98cff3a71c7084b417abf057a8efd27329ca36b7202c87d81f"},
        {std::string(128, 'x'), "24da1b81d0b16df6428eee73c69fcb2a93c76bc6df706f0c6670fe6bfe800464"},
        {std::string(129, 'x'), "0ec9eb33e74510bcdd1f2ea55206e82f21649c5c2becbf2b433eb475b34c01bd"},
    };
    for (const Path &path : Paths()) {
        SCOPED_TRACE(path.name);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.data.size());
            // A piece of size + 1 puts everything into one Update call.
            EXPECT_EQ(Hash(path.path, c.data, c.data.size() + 1), c.digest);
            // Pieces of 63 and 65 leave a partial block buffered across calls, and 1 passes every
            // byte through the buffer alone.
            for (size_t piece : {1, 63, 64, 65, 4096}) {
                EXPECT_EQ(Hash(path.path, c.data, piece), c.digest) << "in pieces of " << piece;
            }
        }
    }
}

// Varied bytes over many blocks (every schedule word differs), against
// sha256sum on the same file, in memory and read from the file.
TEST(Sha256, AgreesWithSha256sum)
{
    // 1000003 is 15625 blocks of 64 plus 3, so the final block is padded from a 3-byte tail.
    std::string data(1000003, '\0');
    uint32_t seed = 7;
    for (char &byte : data) {
        // Each linear congruential step yields one data byte, the top byte of the state.
        seed = seed * 1664525u + 1013904223u;
        byte = (char)(seed >> 24);
    }
    zvtest::TempDir dir;
    zvtest::WriteFile(dir.sub("data"), data);
    zvtest::ChildResult tool = zvtest::RunTool("sha256sum", {dir.sub("data")});
    ASSERT_EQ(tool.status, 0) << tool.err;
    // sha256sum prints the 64 hex digits before the file name, so only those are kept.
    const std::string expected = tool.out.substr(0, 64);
    for (const Path &path : Paths()) {
        SCOPED_TRACE(path.name);
        // With pieces of 65536 + 3, not a multiple of 64, every call after the first starts
        // mid-block.
        for (size_t piece : {data.size(), (size_t)1, (size_t)100, (size_t)65536 + 3}) {
            EXPECT_EQ(Hash(path.path, data, piece), expected) << "in pieces of " << piece;
        }
        char out[kSha256HexSize] = "";
        // The limit equals the file's size, which Files shows is allowed: a 3-byte file passes a
        // limit of 3 and fails one of 2.
        ASSERT_EQ(Sha256FileOnPath(dir.sub("data").c_str(), data.size(), out, path.path), 1);
        EXPECT_EQ(out, expected);
    }
    char out[kSha256HexSize] = "";
    // Sha256File chooses its path itself, so it is checked once, outside the loop.
    ASSERT_EQ(Sha256File(dir.sub("data").c_str(), data.size(), out), 1);
    EXPECT_EQ(out, expected);
}

// Each refusal returns 0: a file over the byte limit, a missing file, a folder and a FIFO.
TEST(Sha256, Files)
{
    zvtest::TempDir dir;
    zvtest::WriteFile(dir.sub("abc"), "abc");
    char out[kSha256HexSize] = "";
    EXPECT_EQ(Sha256File(dir.sub("abc").c_str(), 3, out), 1);
    EXPECT_STREQ(out, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256File(dir.sub("abc").c_str(), 2, out), 0) << "over the limit";
    EXPECT_EQ(Sha256File(dir.sub("missing").c_str(), 100, out), 0);
    EXPECT_EQ(Sha256File(dir.path().c_str(), 100, out), 0) << "a folder cannot be read";
    // Nothing ever opens the pipe for writing, so a blocking open for reading would hang the test;
    // a return of 0 shows the call does not wait.
    ASSERT_EQ(mkfifo(dir.sub("pipe").c_str(), 0600), 0);
    EXPECT_EQ(Sha256File(dir.sub("pipe").c_str(), 100, out), 0) << "a FIFO is refused, not waited on";
}

} // namespace
