// The whole program on a builder disc in its window, driven by key presses
// on the X server (XTest) from the title into a new grand prix, through car
// select and customise into design mode and its team name screen: the
// default name is deleted, two letters are typed and the screen ends; then
// the window is closed. The transfer trace shows the name's texture cleared
// and the two glyphs loaded, centred.
//
// Disabled until car select (screens 3 and 4) and customise (screen 5) are
// in: without them menu mode never reaches design mode from the title.
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/window/window_test_kit.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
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

struct Key {
    KeySym key;
    int32_t pauseMs; // after the tap
};

// Taps the keys in order in the program's window, then asks the window to
// close.
void PlayKeys(std::vector<Key> keys, std::atomic<int> *taps)
{
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    Window window = 0;
    for (int i = 0; i < 600 && window == 0; i++) {
        window = (Window)zvwin::FindWindowNamed(display, DefaultRootWindow(display), "Zorv Vekan");
        usleep(50000);
    }
    for (const Key &k : keys) {
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        const KeyCode code = XKeysymToKeycode(display, k.key);
        XTestFakeKeyEvent(display, code, True, 0);
        XSync(display, False);
        usleep(100000);
        XTestFakeKeyEvent(display, code, False, 0);
        XSync(display, False);
        taps->fetch_add(1);
        usleep((useconds_t)k.pauseMs * 1000);
    }
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSendEvent(display, window, False, NoEventMask, &close);
    XSync(display, False);
    XCloseDisplay(display);
}

TEST(DesignModeProgramTest, DISABLED_TeamNameTypedInTheProgramReachesVideoMemory)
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
    environment.push_back("ZORV_GPU_VRAM_TRANSFER_TRACE=1");

    // Title, new grand prix (the prologue is skipped), car select row 1
    // (customise), its row 2 (design mode), the hub's row 1 (team name);
    // five deletes (S is TRIANGLE), DOWN to A and CROSS, RIGHT to B and
    // CROSS, then DOWN, DOWN, LEFT, LEFT to the end key and CROSS.
    const std::vector<Key> keys = {
        {XK_Return, 1500}, {XK_Return, 6000}, {XK_Down, 400}, {XK_x, 2500}, {XK_Down, 400}, {XK_Down, 400},
        {XK_x, 2500},      {XK_Down, 400},    {XK_x, 2500},   {XK_s, 300},  {XK_s, 300},    {XK_s, 300},
        {XK_s, 300},       {XK_s, 300},       {XK_Down, 600}, {XK_x, 300},  {XK_Right, 600}, {XK_x, 300},
        {XK_Down, 600},    {XK_Down, 600},    {XK_Left, 600}, {XK_Left, 600}, {XK_x, 3000},
    };
    std::atomic<int> taps(0);
    std::thread player(PlayKeys, keys, &taps);
    const zvtest::ChildResult result = zvtest::RunChild(
        ZV_PROGRAM_PATH, {"--set", "runtime.test_mode=1", "--set", "disc.image=" + dir.sub("disc") +
                                                                        "/cue/Zorv Vekan (Test).cue"},
        environment, dir.sub("work"));
    player.join();
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(taps.load(), (int)keys.size());
    const std::string &trace = result.err;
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
