// zorv-vekan --help (or -h) through the built program: the usage that
// scripts/run --help prints too, status 0, and nothing started: no settings
// read, no log or state folder made, no window (there is no display here).
// The value of an option is not a request for help. An argument that is
// no option ends the start the same way, named.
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

// The program started in dir's "work" folder with a private home and
// settings and state folders, none of which exist yet.
zvtest::ChildResult RunProgram(const zvtest::TempDir &dir, const std::vector<std::string> &arguments)
{
    zvtest::MakeDirectories(dir.sub("work"));
    std::vector<std::string> environment = zvtest::SanitizerVariables();
    environment.push_back("PATH=/usr/bin:/bin");
    environment.push_back("HOME=" + dir.sub("home"));
    environment.push_back("XDG_CONFIG_HOME=" + dir.sub("config"));
    environment.push_back("XDG_STATE_HOME=" + dir.sub("state"));
    return zvtest::RunChild(ZV_PROGRAM_PATH, arguments, environment, dir.sub("work"));
}

// Nothing of a start: no settings, state or home folder made.
void ExpectNothingStarted(const zvtest::TempDir &dir)
{
    EXPECT_FALSE(Exists(dir.sub("state"))) << "a state folder was made";
    EXPECT_FALSE(Exists(dir.sub("config"))) << "a settings folder was made";
    EXPECT_FALSE(Exists(dir.sub("home"))) << "the home folder was written";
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
        // Help is answered before any argument is judged.
        {{"game.cue", "--bogus", "--help"}, true},
        // A settings file named --help: no help, and the start fails on
        // the missing file.
        {{"--config", "--help"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        zvtest::TempDir dir;
        const zvtest::ChildResult result = RunProgram(dir, c.arguments);
        if (c.help) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.out, usage);
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "");
        }
        ExpectNothingStarted(dir);
    }
}

// An argument that is none of the program's options is named in one line
// with status 2 and a pointer to --help, and nothing starts: it is not
// ignored for a start without it. One that is a file, or is named like a
// disc image, is told to go as the disc.image setting, in words the shell
// takes back as they are printed.
TEST(HelpProgram, AnArgumentThatIsNoOptionIsNamed)
{
    const std::string help = " (--help lists the options)\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string file; // made in the working folder first, when given
        std::string said;
    };
    const Case cases[] = {
        {{"--bogus"}, "", "zorv-port: unknown argument --bogus; --help lists the options\n"},
        {{"--set", "stop.scene=1", "-x.cue"}, "", "zorv-port: unknown argument -x.cue; --help lists the options\n"},
        {{"DISC.cue"}, "", "zorv-port: DISC.cue is no option; to play it, give it as --set disc.image=DISC.cue" + help},
        {{"--set", "video.fps=30", "game.CHD", "--bogus"}, "",
         "zorv-port: game.CHD is no option; to play it, give it as --set disc.image=game.CHD" + help},
        {{"/tmp/Zorv Vekan (Test).bin"}, "",
         "zorv-port: '/tmp/Zorv Vekan (Test).bin' is no option; to play it, give it as --set "
         "'disc.image=/tmp/Zorv Vekan (Test).bin'" + help},
        {{"my disc"}, "my disc",
         "zorv-port: 'my disc' is no option; to play it, give it as --set 'disc.image=my disc'" + help},
        {{"it's.img"}, "it's.img",
         "zorv-port: 'it'\\''s.img' is no option; to play it, give it as --set 'disc.image=it'\\''s.img'" + help},
        {{"notes"}, "", "zorv-port: unknown argument notes; --help lists the options\n"},
        {{""}, "", "zorv-port: unknown argument ''; --help lists the options\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        zvtest::TempDir dir;
        if (!c.file.empty()) {
            zvtest::MakeDirectories(dir.sub("work"));
            zvtest::WriteFile(dir.sub("work") + "/" + c.file, "not a disc");
        }
        const zvtest::ChildResult result = RunProgram(dir, c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.said);
        ExpectNothingStarted(dir);
    }
}

} // namespace
