// The whole program with the pad trace on: the right arrow held on the X
// server (XTest) in the program's window reaches the game's pad state
// through the main loop, which traces a press on the first frame and the
// held button on every frame after it.
#include "tests/support/child_process.h"
#include "tests/window/window_test_kit.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits for the program's window, focuses it and holds the key until told
// to stop; reports whether the key went down.
void HoldKeyInWindow(const char *title, KeySym key, const std::atomic<bool> *stop, std::atomic<int> *held)
{
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    // Focus goes only to a window that is shown.
    Window window = 0;
    while (window == 0 && !stop->load()) {
        window = zvwin::FindWindowNamed(display, DefaultRootWindow(display), title);
        XWindowAttributes attributes;
        if (window != 0 && (XGetWindowAttributes(display, window, &attributes) == 0 ||
                            attributes.map_state != IsViewable)) {
            window = 0;
        }
        usleep(20000);
    }
    if (window != 0) {
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, 0);
        XSync(display, False);
        held->store(1);
        while (!stop->load()) {
            usleep(20000);
        }
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, 0);
        XSync(display, False);
    }
    XCloseDisplay(display);
}

TEST(PadTraceProgram, HeldArrowIsTracedFromTheFrameItArrives)
{
    // The key goes to a real window: without an X display nothing can be
    // checked, and that must not pass as a skip.
    const char *x = getenv("DISPLAY");
    if (x == nullptr || x[0] == '\0') {
        FAIL() << "needs an X display (scripts/test starts one)";
    }
    zvtest::TempDir dir;
    zvtest::MakeDirectories(dir.sub("work"));
    const std::vector<std::string> environment = zvwin::ProgramEnvironment(dir.path(), x);
    // About 300 frames: the boot logo runs until it starts the intro movie.
    const std::vector<std::string> arguments = {"--set", "runtime.test_mode=1",       "--set", "stop.scene=5",
                                                "--set", "stop.timer=0",              "--set",
                                                "diagnostics.input.debug=1"};

    std::atomic<bool> stop(false);
    std::atomic<int> held(0);
    std::thread keys(HoldKeyInWindow, "Zorv Vekan", (KeySym)XK_Right, &stop, &held);
    zvtest::ChildResult result = zvtest::RunChild(ZV_PROGRAM_PATH, arguments, environment, dir.sub("work"));
    stop.store(true);
    keys.join();

    ASSERT_EQ(result.status, 0) << result.err << zvtest::ReadFile(dir.sub("state") + "/zorv-vekan/zorv-vekan.log");
    ASSERT_EQ(held.load(), 1) << "the program's window never appeared";
    std::vector<std::string> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("pad input:", 0) == 0) {
            lines.push_back(line);
        }
    }
    // The key may arrive a few frames late but is held to the end.
    ASSERT_GE(lines.size(), 40u) << result.out;
    EXPECT_EQ(lines[0], "pad input: raw=00,41,df,ff type=41 held=2000 pressed=2000");
    for (size_t i = 1; i < lines.size(); i++) {
        EXPECT_EQ(lines[i], "pad input: raw=00,41,df,ff type=41 held=2000 pressed=0000") << i;
    }
}

} // namespace
