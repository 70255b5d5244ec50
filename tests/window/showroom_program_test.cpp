// The whole program on a builder disc in its window, from the title
// through TIME ATTACK, course select and car select to the race: Return,
// Down and Return choose TIME ATTACK, Return goes on from course select and
// Return takes car select's race row with the car on show; the round
// screen leads into the race, where the program stops. The way there is
// the subject, not the picture: the race is drawn in the classic
// presentation, which prepares no native world.
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/window/window_test_kit.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ShowroomProgramTest, TimeAttackFromTheTitleToTheRace)
{
    const char *x = getenv("DISPLAY");
    ASSERT_TRUE(x != nullptr && x[0] != '\0') << "needs an X display (scripts/test starts one)";
    zvtest::TempDir dir;
    std::string error;
    const std::string cue = zvwin::BuildProgramDisc(dir.path(), &error);
    ASSERT_FALSE(cue.empty()) << error;

    std::atomic<bool> stop(false);
    std::atomic<int> taps(0);
    // Each key once, a second and a half apart, the last (race) repeated.
    std::thread keys(zvwin::TapKeysInWindow, "Zorv Vekan",
                     std::vector<unsigned long>{XK_Return, XK_Return, XK_Down, XK_Return, XK_Return, XK_Return}, &stop,
                     &taps, true, 1500000);
    const zvtest::ChildResult result =
        zvtest::RunChild(ZV_PROGRAM_PATH,
                         {"--set", "runtime.test_mode=1", "--set", "disc.image=" + cue, "--set", "stop.scene=12",
                          "--set", "stop.timer=60", "--set", "video.renderer=classic"},
                         zvwin::ProgramEnvironment(dir.path(), x), dir.sub("work"));
    stop.store(true);
    keys.join();
    const std::string log = zvtest::ReadFile(dir.sub("state") + "/zorv-vekan/zorv-vekan.log");
    ASSERT_EQ(result.status, 0) << result.err << log;
    EXPECT_NE(log.find("zorv-port: stopping at scene 12 timer 60"), std::string::npos) << log;
    EXPECT_NE(log.find("zorv menu: race with car 3 on course"), std::string::npos) << "the car on show races";
    for (const char *failure : {"scene-unhandled", "failed", "refused"}) {
        EXPECT_EQ(log.find(failure), std::string::npos) << failure << "\n" << log;
    }
}

} // namespace
