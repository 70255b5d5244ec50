// The whole program on a builder disc in its window, driven by key presses
// on the X server (XTest) from the title into TIME ATTACK, course select,
// car select's customise row and its tire dialog: LEFT or RIGHT until
// compound 2, confirm, and the window closed once the 35-frame lock has
// passed. The keys follow the program's own frames and the menu's log line
// for each screen it enters. The GPU packet trace of the menu scene shows
// the slider's left marker, the vertical line one pixel left of the
// compound's x, at x 214 (compound 2 sits at 215) on the last frames it
// was drawn.
#include "game/car/car_tables.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/window/window_test_kit.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

enum { kTimeAttackCar = 3, kWantedCompound = 2 };

const char kPromptPrim[] = "clut=7e84"; // the title's PRESS START prompt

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

// The log without the packet trace, for a failure's message.
std::string WithoutTrace(const std::string &log)
{
    std::string out;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        end = end == std::string::npos ? log.size() : end + 1;
        if (log.compare(at, 4, "gp0-") != 0 && log.compare(at, 9, "gpu-prim ") != 0 &&
            log.compare(at, 11, "gpu-digest ") != 0) {
            out.append(log, at, end - at);
        }
        at = end;
    }
    return out;
}

// The title's prompt once it is drawn, START, DOWN to TIME ATTACK, START;
// course select goes on, car select's customise row, its tire dialog (the
// slider takes keys once the dialog has run in), the presses, confirm, and
// the lock's 35 frames and more.
bool ChooseCompound(zvwin::FrameKeys &keys, const std::vector<KeySym> &presses)
{
    if (!keys.TapAfter(kPromptPrim, {XK_Return}) || !keys.WaitFrames(90) || !keys.Tap(XK_Down) ||
        !keys.Tap(XK_Return) || !keys.TapAfter("zorv menu: screen 1\n", {XK_Return}) ||
        !keys.TapAfter("zorv menu: screen 4\n", {XK_Down, XK_Return}) ||
        !keys.TapAfter("zorv menu: screen 5\n", {XK_Return}) || !keys.WaitFrames(60)) {
        return false;
    }
    for (KeySym key : presses) {
        if (!keys.Tap(key)) {
            return false;
        }
    }
    return keys.Tap(XK_Return) && keys.WaitFrames(60);
}

TEST(GarageProgramTest, TireCompoundChosenInTheProgramShowsOnTheSlider)
{
    const char *x = getenv("DISPLAY");
    ASSERT_TRUE(x != nullptr && x[0] != '\0') << "needs an X display (scripts/test starts one)";
    zvtest::TempDir dir;
    std::string error;
    const std::string cue = zvwin::BuildProgramDisc(dir.path(), &error);
    ASSERT_FALSE(cue.empty()) << error;
    std::vector<std::string> environment = zvwin::ProgramEnvironment(dir.path(), x);
    zvwin::SkipLeakCheck(&environment);
    environment.push_back("ZORV_GPU_DIGEST=1");
    environment.push_back("ZORV_GPU_TRACE_CLUT=7e84");
    environment.push_back("ZORV_GPU_GP0_TRACE=1");
    environment.push_back("ZORV_GPU_GP0_TRACE_SCENE=8");

    // The default row's compound, and the presses that bring it to 2:
    // LEFT raises it, RIGHT lowers it.
    const int32_t start = g_SaveDefaults.cars[kTimeAttackCar].tireCompound;
    std::vector<KeySym> presses;
    for (int32_t c = start; c < kWantedCompound; c++) {
        presses.push_back(XK_Left);
    }
    for (int32_t c = start; c > kWantedCompound; c--) {
        presses.push_back(XK_Right);
    }
    bool reached = false;
    // The packet trace is the subject, not the picture: the classic
    // presentation.
    const zvtest::ChildResult result = zvwin::RunProgramWithKeys(
        dir.path(), cue, environment, {"video.renderer=classic"},
        [&](zvwin::FrameKeys &keys) { return ChooseCompound(keys, presses); }, true, &reached);
    // Standard error goes to the diagnostic log once it is open.
    const std::string log = zvtest::ReadFile(zvwin::ProgramLogPath(dir.path()));
    ASSERT_EQ(result.status, 0) << result.err << WithoutTrace(log);
    ASSERT_TRUE(reached) << "the keys never got through the tire dialog\n" << WithoutTrace(log);
    EXPECT_NE(log.find("zorv menu: screen 5\n"), std::string::npos);
    EXPECT_EQ(LastLeftMarkerX(log), 215 - 1) << "the slider's marker on compound 2\n" << WithoutTrace(log);
}

} // namespace
