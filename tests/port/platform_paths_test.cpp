/*
 * Tests the port's path helpers: user config and state folders built from the XDG variables or
 * HOME, joining a folder and a name, the config file search, the program's own folder, a path's
 * parent, the portable save folder and creating folders. Every helper writes into a caller's
 * buffer and returns 1 or 0, and the cases check that a refusal leaves the buffer as an empty
 * string rather than a partial path. Each case sets the environment it needs itself and uses the
 * fixture's folders.
 */
#include "port/base/platform_paths.h"
#include "tests/port/port_test_state.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>

namespace {

using zvtest::MakeDirectories;
using zvtest::WriteFile;

// root() and configHome(), used by the tests below, come from zvtest::PortTest.
class PlatformPathsTest : public zvtest::PortTest {};

TEST_F(PlatformPathsTest, UserDirectoriesFollowXdgThenHome)
{
    struct Case {
        const char *name;
        const char *xdg;  // nullptr: unset
        const char *home; // nullptr: unset
        const char *expectConfig;
    };
    // Each case sets or unsets both variables, so no case inherits the environment of the one
    // before it.
    const Case cases[] = {
        {"xdg set", "/x/config", "/h", "/x/config/zorv-vekan"},
        {"trailing slash kept", "/x/config/", "/h", "/x/config//zorv-vekan"},
        {"empty xdg falls back", "", "/h", "/h/.config/zorv-vekan"},
        {"home only", nullptr, "/h", "/h/.config/zorv-vekan"},
        {"empty home", nullptr, "", nullptr},
        {"nothing", nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The conditional is used only for its side effect, either setenv or unsetenv.
        c.xdg != nullptr ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home != nullptr ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        // Prefilled with "junk" so that a refusal is seen to clear the buffer to "".
        char out[kPlatformPathSize] = "junk";
        int ok = PlatformUserConfigDirectory(out, sizeof(out));
        // An empty XDG_CONFIG_HOME falls back to HOME, but an empty HOME is a refusal, the same as
        // no HOME at all.
        EXPECT_EQ(ok, c.expectConfig != nullptr ? 1 : 0);
        EXPECT_STREQ(out, c.expectConfig != nullptr ? c.expectConfig : "");
    }
    unsetenv("XDG_STATE_HOME");
    setenv("HOME", "/h", 1);
    // With XDG_STATE_HOME unset, the state folder is HOME's .local/state/zorv-vekan.
    char state[kPlatformPathSize];
    ASSERT_EQ(PlatformUserStateDirectory(state, sizeof(state)), 1);
    EXPECT_STREQ(state, "/h/.local/state/zorv-vekan");
    // "/h/.local/state/zorv-vekan" cannot fit in 8 bytes, so the call refuses and clears the
    // buffer instead of cutting the path short.
    char tiny[8];
    EXPECT_EQ(PlatformUserStateDirectory(tiny, sizeof(tiny)), 0) << "no truncation";
    EXPECT_STREQ(tiny, "");
}

TEST_F(PlatformPathsTest, JoinPathAddsOneSeparator)
{
    struct Case {
        const char *directory;
        const char *name;
        const char *expected;
    };
    // A trailing '/' or '\' on the folder is kept without adding another separator; an empty
    // folder gives the name alone.
    const Case cases[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a\\", "b", "a\\b"}, {"", "b", "b"}, {"/", "b", "/b"},
    };
    for (const Case &c : cases) {
        char out[16];
        ASSERT_EQ(JoinPath(out, sizeof(out), c.directory, c.name), 1);
        EXPECT_STREQ(out, c.expected);
    }
    // "ab/c" needs 5 bytes with its terminator, one more than this buffer holds.
    char out[4];
    EXPECT_EQ(JoinPath(out, sizeof(out), "ab", "c"), 0);
    EXPECT_STREQ(out, "");
    // With a size of 0 nothing can be written, so only the return value is checked.
    EXPECT_EQ(JoinPath(out, 0, "a", "b"), 0);
}

TEST_F(PlatformPathsTest, FindConfigFileSearchesThreePlaces)
{
    char out[kPlatformPathSize];
    // Nothing exists yet anywhere in the search, so the call refuses and clears the buffer.
    EXPECT_EQ(PlatformFindConfigFile(nullptr, "find-me.ini", out, sizeof(out)), 0);
    EXPECT_STREQ(out, "");

    WriteFile("find-me.ini", "x=1\n");
    ASSERT_EQ(PlatformFindConfigFile(nullptr, "find-me.ini", out, sizeof(out)), 1);
    EXPECT_STREQ(out, "find-me.ini") << "the working directory comes last";

    // A folder with the looked-for name in the config folder is passed over.
    MakeDirectories(configHome() + "/zorv-vekan/find-me.dir");
    ASSERT_EQ(PlatformFindConfigFile(nullptr, "find-me.dir", out, sizeof(out)), 0) << "directories do not count";

    // Once the config folder holds the file, it is found before the copy in the working directory.
    WriteFile(configHome() + "/zorv-vekan/find-me.ini", "x=2\n");
    ASSERT_EQ(PlatformFindConfigFile(nullptr, "find-me.ini", out, sizeof(out)), 1);
    EXPECT_EQ(std::string(out), configHome() + "/zorv-vekan/find-me.ini");

    // With neither variable set there is no config folder, yet the working directory is still
    // searched.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    ASSERT_EQ(PlatformFindConfigFile(nullptr, "find-me.ini", out, sizeof(out)), 1);
    EXPECT_STREQ(out, "find-me.ini");
    EXPECT_EQ(PlatformFindConfigFile(nullptr, "", out, sizeof(out)), 0);
}

TEST_F(PlatformPathsTest, ExecutableDirectoryIsThisProgramsOwn)
{
    char out[kPlatformPathSize];
    ASSERT_EQ(PlatformExecutableDirectory(nullptr, out, sizeof(out)), 1);
    // ZV_TEST_BINARY_DIR is supplied by the build as the folder of this test program.
    std::string expected = ZV_TEST_BINARY_DIR;
    EXPECT_EQ(std::string(out), expected);
}

TEST_F(PlatformPathsTest, ParentDirectoryOfAPath)
{
    struct Case {
        const char *path;
        const char *expected; // nullptr: refused
    };
    // "//zv" gives "/", a trailing slash is dropped, "/" is its own parent, and a bare name or an
    // empty path has no parent.
    const Case cases[] = {
        {"/zv", "/"},           {"/usr/games/zv", "/usr/games"}, {"//zv", "/"}, {"/usr/", "/usr"},
        {"rel/zv", "rel"},      {"zv", nullptr},                 {"", nullptr}, {"/", "/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        char out[kPlatformPathSize] = "junk";
        EXPECT_EQ(PlatformParentDirectory(c.path, out, sizeof(out)), c.expected != nullptr);
        EXPECT_STREQ(out, c.expected != nullptr ? c.expected : "");
    }
    char small[4];
    // The parent "/usr" would fit in 4 bytes only without its terminator, and the call checks the
    // whole path, which is longer still.
    EXPECT_EQ(PlatformParentDirectory("/usr/zv", small, sizeof(small)), 0) << "the path itself must fit";
    EXPECT_EQ(PlatformParentDirectory(nullptr, small, sizeof(small)), 0);
}

TEST_F(PlatformPathsTest, PortableSavesNeedAFileInBu00)
{
    std::string app = root() + "/app";
    MakeDirectories(app + "/bu00/sub");
    char out[kPlatformPathSize];
    // bu00 counts only when it holds a visible regular file; a subfolder or dot files are not
    // enough.
    EXPECT_EQ(PlatformExistingPortableStateDirectory(app.c_str(), out, sizeof(out)), 0) << "a subdirectory only";
    WriteFile(app + "/bu00/.hidden", "x");
    EXPECT_EQ(PlatformExistingPortableStateDirectory(app.c_str(), out, sizeof(out)), 0) << "hidden files only";
    WriteFile(app + "/bu00/save", "x");
    ASSERT_EQ(PlatformExistingPortableStateDirectory(app.c_str(), out, sizeof(out)), 1);
    EXPECT_EQ(std::string(out), app);

    // An application bundle keeps its saves beside the bundle.
    std::string macos = root() + "/Apps/Zorv.app/Contents/MacOS";
    MakeDirectories(macos);
    MakeDirectories(root() + "/Apps/bu00");
    WriteFile(root() + "/Apps/bu00/save", "x");
    // From a bundle's Contents/MacOS folder the answer is three levels up, the folder that holds
    // the bundle.
    ASSERT_EQ(PlatformExistingPortableStateDirectory(macos.c_str(), out, sizeof(out)), 1);
    EXPECT_EQ(std::string(out), root() + "/Apps");
    EXPECT_EQ(PlatformExistingPortableStateDirectory("", out, sizeof(out)), 0);
}

TEST_F(PlatformPathsTest, EnsureDirectoryCreatesParentsAndRefusesFiles)
{
    std::string deep = root() + "/one/two/three";
    ASSERT_EQ(PlatformEnsureDirectory(deep.c_str()), 1);
    EXPECT_TRUE(zvtest::PathExists(deep));
    EXPECT_EQ(PlatformEnsureDirectory(deep.c_str()), 1) << "an existing directory is fine";
    // A trailing slash on an existing folder is accepted.
    EXPECT_EQ(PlatformEnsureDirectory((deep + "/").c_str()), 1);

    WriteFile(root() + "/file", "x");
    // Creation fails where any component of the path is a regular file.
    EXPECT_EQ(PlatformEnsureDirectory((root() + "/file/two/three").c_str()), 0);
    EXPECT_EQ(PlatformEnsureDirectory((root() + "/file").c_str()), 0);
    EXPECT_EQ(PlatformEnsureDirectory(""), 0);
    // A 4096-character name is refused.
    EXPECT_EQ(PlatformEnsureDirectory(std::string(4096, 'd').c_str()), 0);
}

TEST_F(PlatformPathsTest, UserConfigPathJoinsTheName)
{
    char out[kPlatformPathSize];
    ASSERT_EQ(PlatformUserConfigPath("disc-cue-path", out, sizeof(out)), 1);
    EXPECT_EQ(std::string(out), configHome() + "/zorv-vekan/disc-cue-path");
    // An empty name is refused.
    EXPECT_EQ(PlatformUserConfigPath("", out, sizeof(out)), 0);
}

} // namespace
