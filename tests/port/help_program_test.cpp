// zorv-vekan --help (or -h) through the built program: the usage that
// scripts/run --help prints too, status 0, and nothing started: no settings
// read, no log or state folder made, no window (there is no display here).
// The value of an option is not a request for help.
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

bool Exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

TEST(HelpProgram, PrintsTheUsageAndStartsNothing)
{
    const std::string usage = zvtest::ReadFile(ZV_USAGE_PATH);
    // What a new player needs from it: the menu keys (confirm is the pad's
    // 0x0860, cross circle start; back 0x0090, square triangle, on the
    // default keys X D Return and Z S), the race's, where a disc and the
    // log come from, and the settings file's variable.
    for (const char *said : {"Usage: zorv-vekan", "Menus: X, D or Return confirm; Z or S go back.",
                             "X accelerates, Z brakes", "S changes the view", "scripts/disc-builder",
                             "zorv-vekan.log", "(or ZORV_CONFIG)", "Esc settings"}) {
        EXPECT_NE(usage.find(said), std::string::npos) << said;
    }
    struct Case {
        std::vector<std::string> arguments;
        bool help;
    };
    const Case cases[] = {
        {{"--help"}, true},
        {{"-h"}, true},
        {{"--set", "disc.image=game.cue", "--help"}, true},
        {{"--config", "my.ini", "-h", "--set", "stop.scene=1"}, true},
        // A settings file named --help: no help, and the start fails on
        // the missing file.
        {{"--config", "--help"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        zvtest::TempDir dir;
        zvtest::MakeDirectories(dir.sub("work"));
        std::vector<std::string> environment = zvtest::SanitizerVariables();
        environment.push_back("PATH=/usr/bin:/bin");
        environment.push_back("HOME=" + dir.sub("home"));
        environment.push_back("XDG_CONFIG_HOME=" + dir.sub("config"));
        environment.push_back("XDG_STATE_HOME=" + dir.sub("state"));
        const zvtest::ChildResult result = zvtest::RunChild(ZV_PROGRAM_PATH, c.arguments, environment, dir.sub("work"));
        if (c.help) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.out, usage);
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "");
        }
        EXPECT_FALSE(Exists(dir.sub("state"))) << "a state folder was made";
        EXPECT_FALSE(Exists(dir.sub("home"))) << "the home folder was written";
    }
}

} // namespace
