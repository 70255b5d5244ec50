// The whole program on a builder disc in its window, driven by key presses
// on the X server (XTest) from the title into a new grand prix, through car
// select and customise into design mode and its team name screen: the
// default name is deleted, two letters are typed and the screen ends; then
// the window is closed. The transfer trace shows the name's texture cleared
// and the two glyphs loaded, centred.
//
// Disabled: the way in exists now, but the taps are timed by the clock
// while the program runs at a few frames a second under the sanitizers and
// the software GPU; in runs on a loaded machine car select's DOWN was not
// seen and its CROSS took the race row ("zorv menu: race with car 3"), so
// the run never reached the team name. It needs a readiness signal per
// screen, not pauses.
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/window/window_test_kit.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(DesignModeProgramTest, DISABLED_TeamNameTypedInTheProgramReachesVideoMemory)
{
    const char *x = getenv("DISPLAY");
    ASSERT_TRUE(x != nullptr && x[0] != '\0') << "needs an X display (scripts/test starts one)";
    zvtest::TempDir dir;
    std::string error;
    const std::string cue = zvwin::BuildProgramDisc(dir.path(), &error);
    ASSERT_FALSE(cue.empty()) << error;
    std::vector<std::string> environment = zvwin::ProgramEnvironment(dir.path(), x);
    zvwin::SkipLeakCheck(&environment);
    environment.push_back("ZORV_GPU_VRAM_TRANSFER_TRACE=1");

    // Title, new grand prix (its prologue runs), course select's go-on,
    // car select row 1 (customise), its row 2 (design mode), the hub's row
    // 1 (team name);
    // five deletes (S is TRIANGLE), DOWN to A and CROSS, RIGHT to B and
    // CROSS, then DOWN, DOWN, LEFT, LEFT to the end key and CROSS. The
    // title's START waits until the program has had time to reach it,
    // course select's go-on until a while after menu mode first loads (its
    // transfers reach the trace); the pauses allow for a program that runs
    // at a few frames a second under the sanitizers and the software GPU.
    const std::vector<zvwin::TimedKey> keys = {
        {XK_Return, 15000}, {XK_Return, 3000}, {XK_x, 30000},    {XK_Down, 1500}, {XK_x, 15000},
        {XK_Down, 1500},    {XK_Down, 1500},   {XK_x, 15000},    {XK_Down, 1500}, {XK_x, 10000},
        {XK_s, 1000},       {XK_s, 1000},      {XK_s, 1000},     {XK_s, 1000},    {XK_s, 1000},
        {XK_Down, 1500},    {XK_x, 1000},      {XK_Right, 1500}, {XK_x, 1000},    {XK_Down, 1500},
        {XK_Down, 1500},    {XK_Left, 1500},   {XK_Left, 1500},  {XK_x, 8000},
    };
    const size_t kCourseSelectKey = 2;
    const std::string logPath = dir.sub("state") + "/zorv-vekan/zorv-vekan.log";
    const auto ready = zvwin::TitleThenMarker(25, kCourseSelectKey, logPath, "kind=load scene=8 ", 10);
    std::atomic<int> taps(0);
    std::thread player(zvwin::PlayKeysThenClose, "Zorv Vekan", keys, &taps, ready);
    const zvtest::ChildResult result = zvtest::RunChild(
        ZV_PROGRAM_PATH, {"--set", "runtime.test_mode=1", "--set", "disc.image=" + cue},
        environment, dir.sub("work"));
    player.join();
    // Standard error goes to the diagnostic log once it is open.
    const std::string trace = result.err + zvtest::ReadFile(logPath);
    ASSERT_EQ(result.status, 0) << trace.substr(trace.size() > 4000 ? trace.size() - 4000 : 0);
    EXPECT_EQ(taps.load(), (int)keys.size());
    const size_t cleared = trace.rfind("kind=load scene=8");
    ASSERT_NE(cleared, std::string::npos) << trace;
    EXPECT_NE(trace.find("rect=642,55,12,8"), std::string::npos) << "the name area cleared";
    const size_t first = trace.rfind("rect=646,55,2,8");
    const size_t second = trace.rfind("rect=648,55,2,8");
    ASSERT_NE(first, std::string::npos) << trace;
    ASSERT_NE(second, std::string::npos) << trace;
    EXPECT_LT(first, second) << "A before B";
    EXPECT_EQ(trace.find("rect=644,55,2,8", first > 200 ? first - 200 : 0), std::string::npos)
        << "two letters, centred";
}

} // namespace
