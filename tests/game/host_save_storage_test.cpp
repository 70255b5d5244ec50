/*
 * Tests the host save storage. HostInitStorage makes a "zorv-vekan" folder under the state home,
 * with card folders "bu00" and "bu10", and installs AdjustMemoryCardPath as the SDK's path
 * callback, which turns console card names such as "bu00:SAVE" into host paths inside those
 * folders. Refused names and outputs that do not fit give -1 and an empty string, never a
 * truncated path. Storage failures come back through HostStorageProblem or a stderr line. Tests
 * that change the environment clear the callback with Tesk_AdjustPathCB(nullptr) before calling
 * HostInitStorage again.
 */
#include "game/save/host_save_storage.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/plat_unix.h"
#include "tesk/src/tesk/tesk.h"
#include "tesk/src/tesk/tesk_sys.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Adds nothing to the hermetic fixture; its stateHome() and work() folders are what every expected
// path is built from.
class HostSaveStorageTest : public zvtest::HermeticTest {};

TEST_F(HostSaveStorageTest, PreparesCardFoldersAndInstallsTheMapping)
{
    ASSERT_EQ(HostInitStorage(), 1);
    std::string saves = stateHome() + "/zorv-vekan";
    EXPECT_EQ(std::string(HostSaveDirectory()), saves);
    EXPECT_TRUE(zvtest::PathExists(saves + "/bu00"));
    EXPECT_TRUE(zvtest::PathExists(saves + "/bu10"));
    EXPECT_EQ(Tesk_GetAdjustPathCB(), &AdjustMemoryCardPath);

    struct Case {
        const char *console;
        const char *expected; // nullptr: not a card path
    };
    // Only slots bu00 and bu10 map. The name after the colon is appended as given, while "*" and
    // anything after it map to the card folder itself. Names that are "." or "..", or that contain
    // either slash, are refused, so no mapped path can leave its card folder.
    const Case cases[] = {
        {"bu00:ZORVSAVE", "/bu00/ZORVSAVE"},
        {"bu10:FILE", "/bu10/FILE"},
        {"bu00:", "/bu00/"},
        {"bu00:*", "/bu00/"},
        {"bu00:*ignored", "/bu00/"},
        {"bu20:FILE", nullptr},
        {"bu01:FILE", nullptr},
        {"bu00", nullptr},
        {"cdrom:FILE", nullptr},
        {"bu00:..", nullptr},
        {"bu00:.", nullptr},
        {"bu00:../escape", nullptr},
        {"bu00:a/b", nullptr},
        {"bu00:a\\b", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.console);
        // Prefilled with "junk" so a refusal is seen to write the empty string rather than leave
        // the buffer as it was.
        char out[4096] = "junk";
        int length = AdjustMemoryCardPath(out, c.console, sizeof(out));
        if (c.expected == nullptr) {
            EXPECT_EQ(length, -1);
            EXPECT_STREQ(out, "");
        } else {
            std::string expected = saves + c.expected;
            EXPECT_EQ(std::string(out), expected);
            // The returned length excludes the terminator: "bu00:" gives saves + "/bu00/", and its
            // length is that string's size.
            EXPECT_EQ(length, (int)expected.size());
        }
    }

    // A result that does not fit is refused, never cut short.
    std::string full = saves + "/bu00/SAVE";
    char exact[4096];
    // The size counts the terminating byte. A buffer of full.size() + 1 takes the path and its NUL
    // and returns full.size(), while one byte less is refused.
    EXPECT_EQ(AdjustMemoryCardPath(exact, "bu00:SAVE", (int)full.size() + 1), (int)full.size());
    EXPECT_EQ(AdjustMemoryCardPath(exact, "bu00:SAVE", (int)full.size()), -1);
    EXPECT_STREQ(exact, "");
    // A null output or a zero size is refused with -1 as well.
    EXPECT_EQ(AdjustMemoryCardPath(nullptr, "bu00:SAVE", 10), -1);
    EXPECT_EQ(AdjustMemoryCardPath(exact, "bu00:SAVE", 0), -1);
}

// "<state>/zorv-vekan/bu00/" and the 25-character temporary of a 20-character
// card file name must fit in 4,095 characters: a state folder of 4,053
// characters is the longest.
TEST_F(HostSaveStorageTest, RefusesASaveFolderWithNoRoomForCardFiles)
{
    std::string base = work();
    // Builds a path of the asked length by appending "/" plus step - 1 'd's, so each step adds
    // step characters, with no component longer than 200.
    auto stateOf = [&](size_t length) {
        std::string path = base;
        while (path.size() < length) {
            size_t step = std::min<size_t>(200, length - path.size());
            path += "/" + std::string(step > 1 ? step - 1 : 1, 'd');
        }
        return path;
    };
    // 4053 is the longest state folder that still fits; 4054 is one over, and 4075 is further
    // past.
    for (size_t length : {(size_t)4053, (size_t)4054, (size_t)4075}) {
        SCOPED_TRACE(length);
        std::string state = stateOf(length);
        ASSERT_EQ(state.size(), length);
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        // Clears any mapping left by the previous case, so a refused start can be seen to install
        // none.
        Tesk_AdjustPathCB(nullptr);
        int fits = length <= 4053;
        zvtest::StderrCapture capture;
        EXPECT_EQ(HostInitStorage(), fits);
        if (!fits) {
            EXPECT_NE(capture.take().find("leaves no room for card files"), std::string::npos);
            EXPECT_EQ(Tesk_GetAdjustPathCB(), nullptr) << "no mapping installed";
            continue;
        }
        char mapped[kTeskCardPathSize];
        // A card file name of the longest allowed length must still map completely under the
        // longest state folder.
        const std::string name(kTeskCardFileNameMax, 'N');
        Tesk_AdjustPath(mapped, ("bu10:" + name).c_str(), sizeof(mapped));
        EXPECT_EQ(std::string(mapped), state + "/zorv-vekan/bu10/" + name);
    }
    EXPECT_FALSE(zvtest::PathExists(work() + "/bu00")) << "nothing lands in the working directory";
}

// Once the port maps the cards, a card path it refuses opens nothing, and
// nothing is created under the working directory.
TEST_F(HostSaveStorageTest, ARefusedCardPathNeverFallsBackToTheWorkingDirectory)
{
    ASSERT_EQ(HostInitStorage(), 1);
    zvtest::SdkLogCapture log;
    // A 16-byte buffer cannot hold the save folder, so the mapping is refused and leaves ""
    // instead of a cut path.
    char mapped[16] = "junk";
    Tesk_AdjustPath(mapped, "bu00:SAVE", sizeof(mapped));
    EXPECT_STREQ(mapped, "") << "the save folder does not fit in 16 bytes";
    EXPECT_LT(tesk_open("bu01:SAVE", kCardOpenWrite | kCardOpenCreate), 0) << "no such card slot";
    // One log line for each refusal: the short buffer and the unknown slot bu01.
    EXPECT_EQ(log.count("refused by the port's mapping"), 2);
    EXPECT_FALSE(zvtest::PathExists(work() + "/bu00"));
    EXPECT_FALSE(zvtest::PathExists(work() + "/bu01"));
}

// A card folder that cannot be made (a file in its place) is named in one
// line and start goes on: saves to that card fail, the other card takes
// them.
TEST_F(HostSaveStorageTest, ACardFolderThatCannotBeMadeRefusesItsSaves)
{
    const std::string saves = stateHome() + "/zorv-vekan";
    for (const char *card : {"bu00", "bu10"}) {
        SCOPED_TRACE(card);
        zvtest::RemoveTree(saves);
        zvtest::MakeDirectories(saves);
        // A plain file takes the card folder's name, so making that folder fails with "Not a
        // directory".
        zvtest::WriteFile(saves + "/" + card, "x");
        Tesk_AdjustPathCB(nullptr);
        zvtest::StderrCapture capture;
        EXPECT_EQ(HostInitStorage(), 1);
        // Exactly one stderr line, naming the folder and the system's reason.
        EXPECT_EQ(capture.take(), "zorv-port: saves cannot be written to " + saves + "/" + card + ": Not a directory\n");
        // A failed card folder is not a storage failure: start succeeds and reports no problem.
        EXPECT_STREQ(HostStorageProblem(), "");
        EXPECT_EQ(Tesk_GetAdjustPathCB(), &AdjustMemoryCardPath);
        const std::string other = std::string(card) == "bu00" ? "bu10" : "bu00";
        // The blocked card refuses saves, while the other card's folder still takes a new file.
        EXPECT_LT(tesk_open((std::string(card) + ":SAVE").c_str(), kCardOpenWrite | kCardOpenCreate), 0);
        const int32_t fd = tesk_open((other + ":SAVE").c_str(), kCardOpenWrite | kCardOpenCreate);
        EXPECT_GE(fd, 0) << "the other card";
        if (fd >= 0) {
            tesk_close(fd);
        }
        EXPECT_EQ(zvtest::ReadFile(saves + "/" + card), "x") << "the file in the folder's place untouched";
    }
}

// A save folder that cannot be made fails with the folder and the system's
// reason, for the start-up line.
TEST_F(HostSaveStorageTest, FailsNamingTheFolderAndTheReason)
{
    const std::string file = work() + "/file";
    zvtest::WriteFile(file, "x");
    struct Case {
        const char *name;
        const char *stateHome; // nullptr: no home at all
        std::string problem;
    };
    const Case cases[] = {
        {"no home", nullptr, "no state folder: XDG_STATE_HOME and HOME are not set"},
        {"a state home that is a file", "file", file + "/zorv-vekan: Not a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are cleared so that only the case's own setting decides where the state
        // folder is.
        unsetenv("HOME");
        unsetenv("XDG_STATE_HOME");
        if (c.stateHome != nullptr) {
            setenv("XDG_STATE_HOME", (work() + "/" + c.stateHome).c_str(), 1);
        }
        // A state home that is a file fails when the save folder under it is made, and the problem
        // names that path.
        EXPECT_EQ(HostInitStorage(), 0);
        EXPECT_EQ(HostStorageProblem(), c.problem);
    }
}

} // namespace
