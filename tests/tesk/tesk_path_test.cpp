/*
 * Checks how Tesk_AdjustPath maps memory card names "buXY:name" to "buXY/name" and creates that
 * folder under the work directory. Paths without a card prefix pass through unchanged. A name that
 * would leave the card folder, or a result that does not fit, gives an empty string and one
 * warning. An optional port callback is asked first. Also checks that Tesk_JoinPath leaves exactly
 * one slash between its parts and refuses results that do not fit.
 */
#include "tesk/src/tesk/tesk.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/sdk_test_state.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

namespace {

// work() is the directory the relative card folders are looked for in.
class TeskPathTest : public zvtest::SdkTest {};

enum CallbackKind { kNoCallback, kAccepting, kDeclining };

static int AcceptingCallback(char *dst, const char *src, int size)
{
    // Returns the non-negative snprintf length; the "cb:" prefix shows its output was used.
    return snprintf(dst, (size_t)size, "cb:%s", src);
}

static int DecliningCallback(char *dst, const char *, int)
{
    // Returning -1 declines: card paths then map to nothing, while host paths fall back to the
    // built-in mapping.
    dst[0] = '\0';
    return -1;
}

TEST_F(TeskPathTest, AdjustPathMapsCardNamesAndKeepsHostPaths)
{
    struct Case {
        CallbackKind callback;
        const char *src;
        int size;
        // When expected is nullptr, dst must still hold the 63 'Q' fill.
        const char *expected;  // nullptr: dst left untouched
        const char *warning;   // a warning the call must log, or nullptr
        // Names the one folder that must exist after the call, or nullptr when neither may.
        const char *createdDirectory;
    };
    // Sizes count the terminator: "bu00/" needs 6 bytes, so size 5 leaves dst untouched, and
    // "bu00:F" needs 7, so size 6 gives an empty string and a warning. A '*' after the colon ends
    // the name.
    const Case cases[] = {
        {kNoCallback, "bu00:", 64, "bu00/", nullptr, "bu00"},
        {kNoCallback, "bu00:*", 64, "bu00/", nullptr, "bu00"},
        {kNoCallback, "bu00:*ignored", 64, "bu00/", nullptr, "bu00"},
        {kNoCallback, "bu00:F", 64, "bu00/F", nullptr, "bu00"},
        {kNoCallback, "buXY:a", 64, "buXY/a", nullptr, "buXY"},
        {kNoCallback, "/host/dir/file", 64, "/host/dir/file", nullptr, nullptr},
        {kNoCallback, "cdrom:\\DATA;1", 64, "cdrom:\\DATA;1", nullptr, nullptr},
        {kNoCallback, "bu00", 64, "bu00", nullptr, nullptr},
        // Names that would leave the card folder map to nothing.
        {kNoCallback, "bu00:..", 64, "", "leaves its card folder", nullptr},
        {kNoCallback, "bu00:.", 64, "", "leaves its card folder", nullptr},
        {kNoCallback, "bu00:../escape", 64, "", "leaves its card folder", nullptr},
        {kNoCallback, "bu00:a\\b", 64, "", "leaves its card folder", nullptr},
        {kAccepting, "bu00:..", 64, "", "leaves its card folder", nullptr},
        // Sizes at the edges: too small to map at all, exactly enough, one short.
        {kNoCallback, "bu00:", 5, nullptr, nullptr, nullptr},
        {kNoCallback, "bu00:", 6, "bu00/", nullptr, "bu00"},
        {kNoCallback, "bu00:*", 6, "bu00/", nullptr, "bu00"},
        {kNoCallback, "bu00:F", 6, "", "does not fit in 6 bytes", nullptr},
        {kNoCallback, "bu00:F", 7, "bu00/F", nullptr, "bu00"},
        {kNoCallback, "abcdef", 6, "", "does not fit in 6 bytes", nullptr},
        {kNoCallback, "abcdef", 7, "abcdef", nullptr, nullptr},
        // The port's callback first; a declined host path falls back to the
        // built-in mapping, a declined card path maps to nothing.
        {kAccepting, "bu00:F", 64, "cb:bu00:F", nullptr, nullptr},
        {kAccepting, "/host/file", 64, "cb:/host/file", nullptr, nullptr},
        {kDeclining, "bu00:F", 64, "", "refused by the port's mapping", nullptr},
        {kDeclining, "bu00:", 64, "", "refused by the port's mapping", nullptr},
        {kDeclining, "/host/file", 64, "/host/file", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.src) + " size " + std::to_string(c.size));
        // Both folders are removed so the existence checks reflect only this call.
        zvtest::RemoveTree(work() + "/bu00");
        zvtest::RemoveTree(work() + "/buXY");
        // Set on every case, so nullptr clears the callback left by the previous case.
        Tesk_AdjustPathCB(c.callback == kAccepting   ? AcceptingCallback
                          : c.callback == kDeclining ? DecliningCallback
                                                     : nullptr);
        // Created per case, so the warning count covers only this call.
        zvtest::SdkLogCapture capture;
        char dst[64];
        // The 'Q' fill with a terminator makes an untouched dst show as 63 'Q's.
        memset(dst, 'Q', sizeof(dst));
        dst[sizeof(dst) - 1] = '\0';
        Tesk_AdjustPath(dst, c.src, c.size);
        if (c.expected == nullptr) {
            EXPECT_EQ(std::string(dst), std::string(63, 'Q'));
        } else {
            EXPECT_STREQ(dst, c.expected);
        }
        if (c.warning != nullptr) {
            EXPECT_EQ(capture.count(c.warning), 1);
        } else {
            EXPECT_TRUE(capture.lines().empty());
        }
        EXPECT_EQ(zvtest::PathExists(work() + "/bu00"), c.createdDirectory && strcmp(c.createdDirectory, "bu00") == 0);
        EXPECT_EQ(zvtest::PathExists(work() + "/buXY"), c.createdDirectory && strcmp(c.createdDirectory, "buXY") == 0);
    }
}

TEST_F(TeskPathTest, AdjustPathLeavesAnExistingFileInPlaceOfTheCardFolder)
{
    // A plain file named bu10 stands where the card folder would go; mapping still succeeds and
    // the file keeps its contents.
    zvtest::WriteFile(work() + "/bu10", "not a folder");
    char dst[64];
    Tesk_AdjustPath(dst, "bu10:SAVE", sizeof(dst));
    EXPECT_STREQ(dst, "bu10/SAVE");
    EXPECT_EQ(zvtest::ReadFile(work() + "/bu10"), "not a folder");
}

TEST_F(TeskPathTest, JoinPathPutsExactlyOneSlashAtTheSeam)
{
    struct Case {
        const char *dst;
        const char *name;
        int size;
        const char *expected; // nullptr: refused, dst unchanged
    };
    // "dir/name" is 8 characters, so it needs size 9 and is refused at 8. An empty dst and size 0
    // are also refused.
    const Case cases[] = {
        {"dir/", "/name", 64, "dir/name"},
        {"dir", "name", 64, "dir/name"},
        {"dir/", "name", 64, "dir/name"},
        {"dir", "/name", 64, "dir/name"},
        {"dir", "name", 9, "dir/name"},
        {"dir", "name", 8, nullptr},
        {"dir/", "/name", 9, "dir/name"},
        {"dir/", "/name", 8, nullptr},
        {"abc", "x", 4, nullptr},
        {"", "name", 64, nullptr},
        {"dir", "name", 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dst) + " + " + c.name + " in " + std::to_string(c.size));
        char dst[64];
        // dst starts as a copy of c.dst, so a refused join can be checked by comparing against it.
        snprintf(dst, sizeof(dst), "%s", c.dst);
        char *result = Tesk_JoinPath(dst, c.name, c.size);
        if (c.expected == nullptr) {
            EXPECT_EQ(result, nullptr);
            EXPECT_STREQ(dst, c.dst);
        } else {
            EXPECT_EQ(result, dst);
            EXPECT_STREQ(dst, c.expected);
        }
    }
    char dst[8] = "dir";
    // A null destination or a null name returns nullptr.
    EXPECT_EQ(Tesk_JoinPath(nullptr, "x", 8), nullptr);
    EXPECT_EQ(Tesk_JoinPath(dst, nullptr, 8), nullptr);
}

} // namespace
