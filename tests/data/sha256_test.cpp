// SHA-256 against the standard's test vectors, whole and in pieces.
#include "data/sha256.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

std::string Hash(const std::string &data, size_t piece)
{
    Sha256State state;
    Sha256Init(&state);
    for (size_t at = 0; at < data.size(); at += piece) {
        Sha256Update(&state, data.data() + at, std::min(piece, data.size() - at));
    }
    char out[kSha256HexSize];
    Sha256Finish(&state, out);
    return out;
}

TEST(Sha256, StandardVectors)
{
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
        {std::string(55, 'x'), nullptr}, // padding fits one block
        {std::string(56, 'x'), nullptr}, // padding needs a second block
        {std::string(64, 'x'), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.size());
        std::string whole = Hash(c.data, c.data.size() + 1);
        if (c.digest != nullptr) {
            EXPECT_EQ(whole, c.digest);
        }
        for (size_t piece : {1, 63, 64, 65, 4096}) {
            EXPECT_EQ(Hash(c.data, piece), whole) << "in pieces of " << piece;
        }
    }
}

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
    ASSERT_EQ(mkfifo(dir.sub("pipe").c_str(), 0600), 0);
    EXPECT_EQ(Sha256File(dir.sub("pipe").c_str(), 100, out), 0) << "a FIFO is refused, not waited on";
}

} // namespace
