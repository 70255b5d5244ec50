#include "game/save/host_save_storage.h"
#include "port/base/runtime_config.h"
#include "tesk/src/tesk/tesk_sys.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
        char out[4096] = "junk";
        int length = AdjustMemoryCardPath(out, c.console, sizeof(out));
        if (c.expected == nullptr) {
            EXPECT_EQ(length, -1);
            EXPECT_STREQ(out, "");
        } else {
            std::string expected = saves + c.expected;
            EXPECT_EQ(std::string(out), expected);
            EXPECT_EQ(length, (int)expected.size());
        }
    }

    // A result that does not fit is refused, never cut short.
    std::string full = saves + "/bu00/SAVE";
    char exact[4096];
    EXPECT_EQ(AdjustMemoryCardPath(exact, "bu00:SAVE", (int)full.size() + 1), (int)full.size());
    EXPECT_EQ(AdjustMemoryCardPath(exact, "bu00:SAVE", (int)full.size()), -1);
    EXPECT_STREQ(exact, "");
    EXPECT_EQ(AdjustMemoryCardPath(nullptr, "bu00:SAVE", 10), -1);
    EXPECT_EQ(AdjustMemoryCardPath(exact, "bu00:SAVE", 0), -1);
}

TEST_F(HostSaveStorageTest, FailsWithoutAHomeDirectory)
{
    unsetenv("HOME");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(HostInitStorage(), 0);
}

} // namespace
