// Test kit for the window backend: a fixture that starts the platform with
// a real (not headless) window on the X display in DISPLAY for every test
// and shuts it down after, a grab of the window's pixels from the X server
// (ffmpeg's x11grab), the expected window for a picture of video memory, and
// key presses for the whole program paced by its own frames and log.
#pragma once

#include "tesk/src/platform/sdl3_gpu_window.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <initializer_list>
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

// The program's diagnostic log, read as it grows.
class ProgramLog {
public:
    explicit ProgramLog(std::string path) : m_path(std::move(path)) {}
    // Reads what was added since the last call.
    void Poll(void);
    const std::string &text(void) const { return m_text; }
    bool Has(const char *text) const { return m_text.find(text) != std::string::npos; }
    // The display frame of the last GPU digest line, -1 before the first.
    long long Frame(void) const;

private:
    std::string m_path;
    std::string m_text;
};

// Key presses from the X server (XTest) into the program's window, paced
// by the program's own display frames as its log's GPU digest lines count
// them (the program runs with ZORV_GPU_DIGEST=1): a slow machine only takes
// longer. Every wait ends when told to stop, and when the program has drawn
// no frame for two minutes.
class FrameKeys {
public:
    FrameKeys(const std::string &logPath, const std::atomic<bool> *stop) : m_log(logPath), m_stop(stop) {}
    ~FrameKeys();
    FrameKeys(const FrameKeys &) = delete;
    FrameKeys &operator=(const FrameKeys &) = delete;
    // Waits for the window titled "Zorv Vekan" to be shown.
    bool Open(void);
    // Waits n display frames; false when stopped, stalled or when the
    // marker (if any) shows up first.
    bool WaitFrames(long long n, const char *marker = nullptr);
    // Held four frames, then released for six.
    bool Tap(unsigned long keysym, const char *marker = nullptr);
    // Waits at most limit frames for text past the end of the last match
    // this call found (the log's start at first), and moves past it.
    bool WaitForNext(const char *text, long long limit);
    // Once the log shows line (WaitForNext, at most limit frames) and
    // settle more frames have passed, taps the keys in turn.
    bool TapAfter(const char *line, std::initializer_list<unsigned long> keys, long long limit = 6000,
                  long long settle = 60);
    // Asks the window to close.
    void CloseWindow(void);
    ProgramLog &log(void) { return m_log; }
    bool stopped(void) const { return m_stop->load(); }

private:
    // Finds the shown window again (the program may have replaced it).
    bool FindWindow(void);

    ProgramLog m_log;
    const std::atomic<bool> *m_stop;
    void *m_display = nullptr;
    unsigned long m_window = 0;
    size_t m_next = 0;
};

// Where the whole program run with ProgramEnvironment(dir, ...) writes its
// diagnostic log.
std::string ProgramLogPath(const std::string &dir);

// Runs the whole program in test mode on the cue (and the settings given
// as "key=value") in dir/work, while play drives it through a FrameKeys on
// its log. The window is asked to close once play has answered, at once
// when it answered false, else with closeWhenDone; a program that does not
// close within 30 seconds of that is killed (a run never outlives its
// keys). *reached is play's answer.
zvtest::ChildResult RunProgramWithKeys(const std::string &dir, const std::string &cue,
                                       const std::vector<std::string> &environment,
                                       const std::vector<std::string> &settings,
                                       const std::function<bool(FrameKeys &)> &play, bool closeWhenDone,
                                       bool *reached);

// The picture the whole program wrote through capture.path: RGB bytes,
// row by row from the top.
struct RacePicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// What a whole-program race run needs in dir: the builder's disc (*cue) and
// the environment on this display without the leak check, frames back to
// back (the pace is not what these runs look at); fails without a display
// or a disc.
::testing::AssertionResult PrepareRaceProgram(const std::string &dir, std::string *cue,
                                              std::vector<std::string> *environment);

// Runs the whole program in test mode on the cue with the scenario, in this
// presentation at scale 1 and 4:3 without post effects, until race frame
// `frame` (scene 12), which it writes to a picture (dir/work/frame.ppm).
// More settings may be given (a dump of an earlier frame into dir/work).
// Every fault (exit status, no stop line, no picture) is a test failure
// with the log; false then.
bool RunRaceToPicture(const std::string &dir, const std::string &cue, const std::vector<std::string> &environment,
                      const std::string &scenario, const char *renderer, long long frame, RacePicture *out,
                      const std::vector<std::string> &moreSettings = {});

// A binary PPM picture file (P6, 255) into *out; false when it is not one.
bool ReadRacePicture(const std::string &file, RacePicture *out);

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

// The platform's window marked minimised as a window manager marks it
// (_NET_WM_STATE_HIDDEN), for as long as this lives.
class XMinimised {
public:
    XMinimised();
    ~XMinimised();
    XMinimised(const XMinimised &) = delete;
    XMinimised &operator=(const XMinimised &) = delete;
    bool marked(void) const { return m_window != 0; }

private:
    void *m_display;
    unsigned long m_window = 0;
};

} // namespace zvwin
