// Test kit for the window backend: a fixture that starts the platform with
// a real (not headless) window on the X display in DISPLAY for every test
// and shuts it down after, a grab of the window's pixels from the X server
// (ffmpeg's x11grab), and the expected window for a picture of video memory.
#pragma once

#include "tesk/src/platform/sdl3_gpu_window.h"
#include "tests/gpu/gpu_test_kit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <functional>
#include <stdint.h>
#include <string>
#include <vector>

namespace zvwin {

// A test without DISPLAY is skipped; with one, a platform that does not
// start fails it.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    // Starts the platform again (after a test changed how it starts).
    void Restart();
};

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb &other) const { return r == other.r && g == other.g && b == other.b; }
};

struct Grab {
    int32_t width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int32_t x, int32_t y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

// The window's client area as the X server shows it; empty on failure,
// with the reason in error.
Grab GrabWindow(std::string *error);

// How a console pixel looks on the screen: each 5-bit channel k as
// (k * 255 + 15) / 31.
Rgb ScreenColour(uint16_t pixel);

// Compares a grab with the expected colour of every window pixel, naming
// the first few that differ.
::testing::AssertionResult WindowMatches(const Grab &grab, int32_t width, int32_t height,
                                         const std::function<Rgb(int32_t, int32_t)> &expected);

// VSync(0) twice and waits for the GPU, so the X server holds the frame.
void PresentAndSettle(void);

// The environment of the whole program run in its window: the sanitizer
// settings (the window's system libraries' allocations kept out of the
// leak report), PATH, a home and XDG folders below dir, the display.
std::vector<std::string> ProgramEnvironment(const std::string &dir, const char *display);

// No leak check at the program's end: SDL unloads the X and Vulkan driver
// libraries when the window closes, and what they kept can then be neither
// named nor freed.
void SkipLeakCheck(std::vector<std::string> *environment);

// The disc builder's disc with the archive's assets, a cue sheet below
// dir/disc (the builder working in dir/work): the cue sheet's path, or
// empty with the builder's standard error in *error.
std::string BuildProgramDisc(const std::string &dir, std::string *error);

// The X window of that title at or below window (XFetchName), 0 none. The
// display and window are Xlib's, passed as pointer and number.
unsigned long FindWindowNamed(void *display, unsigned long window, const char *title);

// Taps the keys (X key symbols) in turn in the program's window of that
// title once it is shown, each held 150 ms and gapMicroseconds apart,
// until told to stop; counts the taps. The list starts over after its
// last key, or with repeatLast that key repeats.
void TapKeysInWindow(const char *title, std::vector<unsigned long> keys, const std::atomic<bool> *stop,
                     std::atomic<int> *taps, bool repeatLast = false, unsigned gapMicroseconds = 600000);

// A key to tap and the pause after it.
struct TimedKey {
    unsigned long key; // X key symbol
    int32_t pauseMs;
};
// Taps the keys in order in the window of that title (once it is shown),
// each held 200 ms, then asks the window to close; counts the taps. With
// ready given, key i waits (a minute at most) until ready(i) answers true.
void PlayKeysThenClose(const char *title, std::vector<TimedKey> keys, std::atomic<int> *taps,
                       std::function<bool(size_t)> ready = nullptr);

// A readiness check for PlayKeysThenClose on a program that shows the
// title after a slow start: key 0 waits titleSeconds from now, key
// gatedKey until the file at logPath holds marker and settleSeconds more
// have passed; every other key is ready at once.
std::function<bool(size_t)> TitleThenMarker(int32_t titleSeconds, size_t gatedKey, const std::string &logPath,
                                            const std::string &marker, int32_t settleSeconds);

// Real key presses from the X server (XTest) into the platform's window.
// Keys still down are released when it goes.
class XKeyboard {
public:
    XKeyboard();
    ~XKeyboard();
    XKeyboard(const XKeyboard &) = delete;
    XKeyboard &operator=(const XKeyboard &) = delete;
    // Fails without a display, XTest or a window; else raises the window
    // and gives it the keyboard focus.
    ::testing::AssertionResult FocusWindow();
    void Key(unsigned long keysym, bool down);

private:
    void *m_display;
    std::vector<unsigned long> m_down;
};

} // namespace zvwin
