// The whole program on a builder disc in its window, driven by key presses
// on the X server (XTest) from the title into TIME ATTACK, course select,
// car select's customise row and its tire dialog: LEFT or RIGHT until
// compound 2, confirm, and the window closed once the 35-frame lock has
// passed. The GPU packet trace of the menu scene shows the slider's left
// marker, the vertical line one pixel left of the compound's x, at x 214
// (compound 2 sits at 215) on the last frames it was drawn.
#include "game/car/car_tables.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/window/window_test_kit.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

enum { kTimeAttackCar = 3, kWantedCompound = 2 };

// The x of the last slider marker line in the trace: a flat line (code 40)
// from (x, 76) to (x, 132); -1 none.
int32_t LastLeftMarkerX(const std::string &trace)
{
    int32_t x = -1;
    size_t at = 0;
    while ((at = trace.find("code=40 length=3 words=", at)) != std::string::npos) {
        const size_t words = at + 23;
        at = words;
        unsigned colour = 0, a = 0, b = 0;
        if (sscanf(trace.c_str() + words, "%x,%x,%x", &colour, &a, &b) != 3) {
            continue;
        }
        if ((a & 0xFFFF) == (b & 0xFFFF) && (a >> 16) == 76 && (b >> 16) == 132) {
            x = (int32_t)(a & 0xFFFF);
        }
    }
    return x;
}

TEST(GarageProgramTest, TireCompoundChosenInTheProgramShowsOnTheSlider)
{
    const char *x = getenv("DISPLAY");
    ASSERT_TRUE(x != nullptr && x[0] != '\0') << "needs an X display (scripts/test starts one)";
    zvtest::TempDir dir;
    zvtest::MakeDirectories(dir.sub("work"));
    zvtest::MakeDirectories(dir.sub("disc"));
    const zvtest::ChildResult built =
        zvtest::RunChild(ZV_DISC_BUILDER_PATH, {"--archive-assets", "--outputs", "cue", dir.sub("disc")},
                         {"PATH=/usr/bin:/bin"}, dir.sub("work"));
    ASSERT_EQ(built.status, 0) << built.err;
    std::vector<std::string> environment = zvwin::ProgramEnvironment(dir.path(), x);
    environment.push_back("ZORV_GPU_GP0_TRACE=1");
    environment.push_back("ZORV_GPU_GP0_TRACE_SCENE=8");

    // The default row's compound, and the presses that bring it to 2:
    // LEFT raises it, RIGHT lowers it.
    const int32_t start = g_SaveDefaults.cars[kTimeAttackCar].tireCompound;
    std::vector<zvwin::TimedKey> keys = {
        {XK_Return, 1500}, {XK_Return, 1500}, {XK_Down, 400}, {XK_Return, 6000}, // TIME ATTACK
        {XK_Return, 3000},                                                        // course select goes on
        {XK_Down, 400},    {XK_Return, 2500},                                     // car select's customise row
        {XK_Return, 1500},                                                        // the tire dialog
    };
    for (int32_t c = start; c < kWantedCompound; c++) {
        keys.push_back({XK_Left, 400});
    }
    for (int32_t c = start; c > kWantedCompound; c--) {
        keys.push_back({XK_Right, 400});
    }
    keys.push_back({XK_Return, 1000}); // 35 frames are 1.2 s at most
    std::atomic<int> taps(0);
    std::thread player(zvwin::PlayKeysThenClose, "Zorv Vekan", keys, &taps);
    const zvtest::ChildResult result = zvtest::RunChild(
        ZV_PROGRAM_PATH, {"--set", "runtime.test_mode=1", "--set", "disc.image=" + dir.sub("disc") +
                                                                        "/cue/Zorv Vekan (Test).cue"},
        environment, dir.sub("work"));
    player.join();
    ASSERT_EQ(result.status, 0) << result.err.substr(0, 4000);
    EXPECT_EQ(taps.load(), (int)keys.size());
    EXPECT_EQ(LastLeftMarkerX(result.err), 215 - 1) << "the slider's marker on compound 2";
}

} // namespace
