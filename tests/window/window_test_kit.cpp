/*
 * Shared fixture and helpers for tests that run the platform in a real X window or run the whole
 * program as a child process. WindowTest resets every backend global and starts the platform
 * before each test; GrabWindow reads the window's pixels through ffmpeg's x11grab, and
 * WindowMatches compares them with a per-pixel expectation. XKeyboard, XMinimised and SendKey act
 * on the window through their own X connections, using XTest and window properties. For child
 * runs, ProgramLog tails the program's log and reads its latest frame number. FrameKeys uses that
 * frame count to time key taps, RunProgramWithKeys runs it all on a player thread, and the race
 * helpers build a disc, run to a stop point and read back the captured PPM picture.
 */
#include "tests/window/window_test_kit.h"

#include "tesk/src/platform/host_input_local.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_video.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace zvwin {

// Used only when this manifest exists on the machine; otherwise the Vulkan loader picks its driver
// as usual.
static const char kSoftwareDriverManifest[] = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";

// SDL loads the X libraries when its video starts and unloads them when it
// quits; held here, the allocations they keep until the process ends stay
// under their names for the leak reports.
static void PinDisplayLibraries(void)
{
    // A library that fails to load is ignored, because the dlopen result is discarded.
    for (const char *name : {"libX11.so.6", "libX11-xcb.so.1", "libxcb.so.1", "libXext.so.6", "libXcursor.so.1",
                             "libXi.so.6", "libXrandr.so.2", "libXfixes.so.3", "libXss.so.1", "libxkbcommon.so.0",
                             "libvulkan.so.1", "libvulkan_lvp.so", "libdbus-1.so.3"}) {
        // RTLD_NODELETE keeps the library mapped after SDL's own dlclose, so leak reports at
        // process exit can still resolve its symbols.
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
    }
}

// Runs once for the suite, before any SetUp.
void WindowTest::SetUpTestSuite()
{
    PinDisplayLibraries();
    struct stat info;
    if (stat(kSoftwareDriverManifest, &info) == 0) {
        // VK_ICD_FILENAMES limits the Vulkan loader to the software driver's manifest, so every
        // run uses the same device.
        setenv("VK_ICD_FILENAMES", kSoftwareDriverManifest, 1);
        setenv("NODEVICE_SELECT", "1", 1);
    }
    // A TESK_HEADLESS left in the environment would start the platform without a window. Without
    // WAYLAND_DISPLAY, SDL uses X11, which the ffmpeg grab and XTest input both need.
    unsetenv("TESK_HEADLESS");
    unsetenv("WAYLAND_DISPLAY");
    // The renderer's tests look at the video settings' defaults, which a
    // software device (this driver) would lower as the renderer gets it;
    // the device here answers as a hardware one.
    Tesk_VideoSetDeviceKindForTests(kVideoDeviceHardware, "test hardware");
}

static void ResetBackend(void)
{
    // The platform is released first, while the globals still describe what it holds; the backend
    // state is reset to its defaults only after that.
    ResetPlatform();
    g_video = VideoBackend{};
    // The first two values are a rate of 59.94 and its period in microseconds: 1000000 / 59.94 ≈
    // 16683.35.
    g_videoPacing = VideoPacing{59.94, 1000000.0 / 59.94, false, 0.0, 0, 0};
    Draw_ResetStateForTests();
    Draw_ResetBuffer();
    HostInput_ResetForTests();
}

void WindowTest::Restart()
{
    ResetBackend();
    // The message names the display and SDL's last error, so a start that fails on the test
    // machine can be traced.
    ASSERT_TRUE(InitPlatform()) << "the platform did not start on X display " << getenv("DISPLAY")
                                << " (last SDL error: " << SDL_GetError() << ")";
}

void WindowTest::SetUp()
{
    // These tests look at a real window's pixels: without an X display they
    // cannot check anything, and that must not pass as a skip.
    if (getenv("DISPLAY") == nullptr) {
        // A fatal failure in SetUp keeps the test body from running, so no check silently passes.
        FAIL() << "needs an X display (scripts/test starts one)";
    }
    Restart();
}

void WindowTest::TearDown()
{
    ResetBackend();
    // AHeadlessRunPresentsNothingButPaces sets TESK_HEADLESS with setenv; unsetting it here keeps
    // it out of later tests.
    unsetenv("TESK_HEADLESS");
}

Rgb ScreenColour(uint16_t pixel)
{
    uint8_t rgba[4];
    // Each 5-bit channel k is scaled to 0..255, rounding to the nearest value: k = 31 gives 7920 /
    // 31 = 255, and k = 16 gives 4095 / 31 = 132.
    const auto channel = [](uint32_t k) { return (uint8_t)((k * 255u + 15u) / 31u); };
    rgba[0] = channel(pixel & 31u);
    rgba[1] = channel((pixel >> 5) & 31u);
    rgba[2] = channel((pixel >> 10) & 31u);
    return {rgba[0], rgba[1], rgba[2]};
}

Grab GrabWindow(std::string *error)
{
    Grab grab;
    int x = 0, y = 0, w = 0, h = 0;
    // The grab covers the window's position and its size in pixels. Any failure returns an empty
    // Grab and sets *error, which callers print.
    if (g_platform.window == nullptr || !SDL_GetWindowPosition(g_platform.window, &x, &y) ||
        !SDL_GetWindowSizeInPixels(g_platform.window, &w, &h) || w <= 0 || h <= 0) {
        *error = "no window to grab";
        return grab;
    }
    char command[512];
    // ffmpeg captures one frame of that rectangle, without the mouse pointer, as raw rgb24 on
    // stdout.
    snprintf(command, sizeof(command),
             "ffmpeg -nostdin -loglevel error -f x11grab -draw_mouse 0 -video_size %dx%d -i '%s+%d,%d' "
             "-frames:v 1 -f rawvideo -pix_fmt rgb24 -",
             w, h, getenv("DISPLAY"), x, y);
    FILE *pipe = popen(command, "r");
    if (pipe == nullptr) {
        *error = "cannot run ffmpeg";
        return grab;
    }
    std::vector<uint8_t> bytes((size_t)w * (size_t)h * 3);
    const size_t got = fread(bytes.data(), 1, bytes.size(), pipe);
    const int status = pclose(pipe);
    // The output must be exactly w·h·3 bytes with a zero exit status; a short read or a failed
    // capture leaves the Grab empty.
    if (got != bytes.size() || status != 0) {
        *error = "ffmpeg gave " + std::to_string(got) + " of " + std::to_string(bytes.size()) +
                 " bytes, status " + std::to_string(status) + ": " + command;
        return grab;
    }
    grab.width = w;
    grab.height = h;
    grab.pixels.resize((size_t)w * (size_t)h);
    for (size_t i = 0; i < grab.pixels.size(); i++) {
        // The bytes come as packed RGB triples in row order, so byte 3i starts window pixel i.
        grab.pixels[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]};
    }
    return grab;
}

::testing::AssertionResult WindowMatches(const Grab &grab, int32_t width, int32_t height,
                                         const std::function<Rgb(int32_t, int32_t)> &expected)
{
    // A size mismatch fails at once, before any pixel is compared.
    if (grab.width != width || grab.height != height) {
        return ::testing::AssertionFailure() << "the window is " << grab.width << " x " << grab.height
                                             << ", expected " << width << " x " << height;
    }
    int differing = 0;
    std::string report;
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            const Rgb want = expected(x, y);
            const Rgb got = grab.at(x, y);
            if (want == got) {
                continue;
            }
            // Every differing pixel is counted, but only the first 8 are described, so the failure
            // message stays short.
            if (++differing <= 8) {
                char line[128];
                snprintf(line, sizeof(line), "\n  window pixel (%d, %d): expected %d,%d,%d got %d,%d,%d", x, y,
                         want.r, want.g, want.b, got.r, got.g, got.b);
                report += line;
            }
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << differing << " window pixels differ" << report;
}

void PresentAndSettle(void)
{
    // Two presents run here, and the wait then lets the GPU finish before the caller grabs the
    // window or reads textures. ADisabledDisplayIsBlackAndTheHooksStillRun relies on the count of
    // two.
    for (int i = 0; i < 2; i++) {
        Tesk_VideoVSync(0);
    }
    SDL_WaitForGPUIdle(g_platform.device);
}

// The connection is separate from SDL's. It may be null, and every member checks for that first.
XKeyboard::XKeyboard() : m_display(XOpenDisplay(nullptr)) {}

XKeyboard::~XKeyboard()
{
    if (m_display == nullptr) {
        return;
    }
    // Key removes the released key from m_down, so this loop ends; held keys are released
    // last-pressed first.
    while (!m_down.empty()) {
        Key(m_down.back(), false);
    }
    XCloseDisplay((Display *)m_display);
}

::testing::AssertionResult XKeyboard::FocusWindow()
{
    Display *display = (Display *)m_display;
    if (display == nullptr) {
        return ::testing::AssertionFailure() << "cannot open the X display";
    }
    int event = 0, error = 0, major = 0, minor = 0;
    // XTestFakeKeyEvent needs the XTest extension.
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        return ::testing::AssertionFailure() << "the X server lacks XTest";
    }
    SDL_Window *window = g_platform.window;
    // The X window id comes from SDL's window properties. It is 0 when there is no window or the
    // window is not an X11 one.
    Window xwindow = window == nullptr ? 0
                                       : (Window)SDL_GetNumberProperty(SDL_GetWindowProperties(window),
                                                                       SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    if (xwindow == 0) {
        return ::testing::AssertionFailure() << "the platform has no X window";
    }
    XRaiseWindow(display, xwindow);
    XSetInputFocus(display, xwindow, RevertToParent, CurrentTime);
    // XSync waits until the server has handled the raise and the focus, so the caller's next keys
    // reach this window.
    XSync(display, False);
    return ::testing::AssertionSuccess();
}

static unsigned long PlatformXWindow(void)
{
    SDL_Window *window = g_platform.window;
    // Returns the same lookup as in FocusWindow: 0 when there is no window.
    return window == nullptr ? 0
                             : (unsigned long)SDL_GetNumberProperty(SDL_GetWindowProperties(window),
                                                                    SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
}

XMinimised::XMinimised() : m_display(XOpenDisplay(nullptr))
{
    Display *display = (Display *)m_display;
    const Window window = PlatformXWindow();
    if (display == nullptr || window == 0) {
        return;
    }
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    // PropModeReplace overwrites _NET_WM_STATE with the hidden atom alone.
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace, (const unsigned char *)&hidden, 1);
    XSync(display, False);
    // m_window is set only once the property has been written; the destructor deletes the property
    // only when m_window is nonzero.
    m_window = window;
}

XMinimised::~XMinimised()
{
    Display *display = (Display *)m_display;
    if (display == nullptr) {
        return;
    }
    if (m_window != 0) {
        // The whole _NET_WM_STATE property is deleted, not returned to what it held before.
        XDeleteProperty(display, m_window, XInternAtom(display, "_NET_WM_STATE", False));
    }
    XCloseDisplay(display);
}

// A key press or release from the X server; a press first raises the
// window (if any) and gives it the focus.
static void SendKey(Display *display, Window window, unsigned long keysym, bool down)
{
    // Only a press raises the window and gives it focus; a window of 0 skips this.
    if (window != 0 && down) {
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    // The keysym is mapped to this server's keycode. XSync makes sure the fake event has been sent
    // before returning.
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, (KeySym)keysym), down ? True : False, 0);
    XSync(display, False);
}

void XKeyboard::Key(unsigned long keysym, bool down)
{
    Display *display = (Display *)m_display;
    if (display == nullptr) {
        return;
    }
    // Sent without a target window: the focus set by FocusWindow decides where the key goes.
    SendKey(display, 0, keysym, down);
    // m_down holds each key at most once, in press order, which the destructor relies on to
    // release them.
    std::erase(m_down, keysym);
    if (down) {
        m_down.push_back(keysym);
    }
}

// Depth-first search by window name, starting with the given window and going into its children in
// XQueryTree order. It returns the first match, or 0 when nothing matches or the tree query fails.
unsigned long FindWindowNamed(void *opaque, unsigned long window, const char *title)
{
    Display *display = (Display *)opaque;
    char *name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        bool match = strcmp(name, title) == 0;
        XFree(name);
        if (match) {
            return window;
        }
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; i++) {
        found = (Window)FindWindowNamed(display, children[i], title);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// The window of that title once it is shown (focus can only go to a shown
// window), else 0.
static Window ShownWindow(Display *display, const char *title)
{
    const Window window = (Window)FindWindowNamed(display, DefaultRootWindow(display), title);
    XWindowAttributes attributes;
    // IsViewable also requires every ancestor to be mapped.
    if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
        return 0;
    }
    return window;
}

// The program may replace its window while it starts: a request for a
// window just gone is no reason to end the test (Xlib's own handler exits).
static int IgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

static void TapKey(Display *display, Window window, unsigned long key, unsigned holdMicroseconds)
{
    SendKey(display, window, key, true);
    usleep(holdMicroseconds);
    SendKey(display, window, key, false);
}

// Runs on its own thread until *stop is set. While no window with the title is shown, it polls
// every 20 ms. Each tap is held for 150 ms and counted in *taps. The keys are sent in order: with
// keys {A, B, C}, repeatLast gives A, B, C, C, C… and otherwise A, B, C, A, B…
void TapKeysInWindow(const char *title, std::vector<unsigned long> keys, const std::atomic<bool> *stop,
                     std::atomic<int> *taps, bool repeatLast, unsigned gapMicroseconds)
{
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr || keys.empty()) {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
        return;
    }
    // The Xlib error handler is process-wide, so the previous one is given back after the display
    // is closed.
    const XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    size_t next = 0;
    while (!stop->load()) {
        const Window window = ShownWindow(display, title);
        if (window == 0) {
            usleep(20000);
            continue;
        }
        TapKey(display, window, keys[next], 150000);
        taps->fetch_add(1);
        next = next + 1 < keys.size() ? next + 1 : repeatLast ? next : 0;
        usleep(gapMicroseconds);
    }
    XCloseDisplay(display);
    XSetErrorHandler(previous);
}

// Reads only what was added since the last poll, starting at the length already held. This relies
// on the log only growing. A log that does not exist yet leaves m_text as it is.
void ProgramLog::Poll(void)
{
    FILE *file = fopen(m_path.c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    if (fseek(file, (long)m_text.size(), SEEK_SET) == 0) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) {
            m_text.append(buffer, n);
        }
    }
    fclose(file);
}

long long ProgramLog::Frame(void) const
{
    static const char kDigest[] = "gpu-digest frame=";
    const size_t at = m_text.rfind(kDigest);
    // Parses the number after the last "gpu-digest frame=" in the log; the minus one skips the
    // array's terminating NUL. It returns -1 when the log has no such line yet.
    return at == std::string::npos ? -1 : atoll(m_text.c_str() + at + sizeof kDigest - 1);
}

// The handler before a driver's, given back when it goes.
static XErrorHandler s_previousXErrorHandler;

FrameKeys::~FrameKeys()
{
    // The handler is given back only when Open made a connection and so installed IgnoreXError.
    if (m_display != nullptr) {
        XCloseDisplay((Display *)m_display);
        XSetErrorHandler(s_previousXErrorHandler);
    }
}

bool FrameKeys::Open(void)
{
    // The display is opened once. IgnoreXError is installed because the program may replace its
    // window while requests still name the old one.
    if (m_display == nullptr) {
        m_display = XOpenDisplay(nullptr);
        if (m_display != nullptr) {
            s_previousXErrorHandler = XSetErrorHandler(IgnoreXError);
        }
    }
    return FindWindow();
}

bool FrameKeys::FindWindow(void)
{
    // Polls every 20 ms and has no time limit of its own: it ends when the window is shown, when
    // *m_stop is set (as RunProgramWithKeys does once the child exits), or when there is no
    // display.
    while (m_display != nullptr && !m_stop->load()) {
        m_window = ShownWindow((Display *)m_display, "Zorv Vekan");
        if (m_window != 0) {
            return true;
        }
        usleep(20000);
    }
    return false;
}

// Waits until the logged frame number reaches n beyond where it stood; if no frame was logged yet,
// the first frame seen becomes the start. With start 100 and n 4, it returns true once the log
// shows frame 104. It returns false if the marker text appears, if *m_stop is set, or if no new
// frame is logged for two minutes.
bool FrameKeys::WaitFrames(long long n, const char *marker)
{
    using Clock = std::chrono::steady_clock;
    m_log.Poll();
    long long start = m_log.Frame(), last = start;
    Clock::time_point moved = Clock::now();
    while (!m_stop->load() && Clock::now() - moved < std::chrono::minutes(2)) {
        usleep(10000);
        m_log.Poll();
        if (marker != nullptr && m_log.Has(marker)) {
            return false;
        }
        const long long now = m_log.Frame();
        if (now != last) {
            last = now;
            moved = Clock::now();
        }
        if (start < 0) {
            start = now;
        } else if (now >= start + n) {
            return true;
        }
    }
    return false;
}

bool FrameKeys::Tap(unsigned long keysym, const char *marker)
{
    // The window the program shows now.
    if (!FindWindow()) {
        return false;
    }
    Display *display = (Display *)m_display;
    SendKey(display, m_window, keysym, true);
    // The key is held for four frames so the program sees it down, and it is released even when
    // that wait fails.
    const bool held = WaitFrames(4, marker);
    SendKey(display, m_window, keysym, false);
    // The six frames after the release let the program handle the key before the next tap.
    return held && WaitFrames(6, marker);
}

bool FrameKeys::WaitForNext(const char *text, long long limit)
{
    for (long long i = 0; i < limit && !m_stop->load(); i++) {
        m_log.Poll();
        // The search starts at m_next and then moves past the match, so each call finds a later
        // occurrence than the previous one.
        const size_t at = m_log.text().find(text, m_next);
        if (at != std::string::npos) {
            m_next = at + strlen(text);
            return true;
        }
        // Waits one frame between searches, so the limit counts frames.
        if (!WaitFrames(1)) {
            return false;
        }
    }
    return false;
}

bool FrameKeys::TapAfter(const char *line, std::initializer_list<unsigned long> keys, long long limit,
                         long long settle)
{
    // After the line appears, settle frames pass before the keys are tapped in order; the first
    // failed tap stops the sequence.
    if (!WaitForNext(line, limit) || !WaitFrames(settle)) {
        return false;
    }
    for (unsigned long key : keys) {
        if (!Tap(key)) {
            return false;
        }
    }
    return true;
}

void FrameKeys::CloseWindow(void)
{
    Display *display = (Display *)m_display;
    if (display == nullptr) {
        return;
    }
    // The window shown now, if the program replaced the one last used.
    const Window shown = ShownWindow(display, "Zorv Vekan");
    m_window = shown != 0 ? shown : m_window;
    if (m_window == 0) {
        return;
    }
    // What the window's close button would send.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = m_window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSendEvent(display, m_window, False, NoEventMask, &close);
    XSync(display, False);
}

std::string ProgramLogPath(const std::string &dir)
{
    // Matches XDG_STATE_HOME, which ProgramEnvironment sets to dir + "/state".
    return dir + "/state/zorv-vekan/zorv-vekan.log";
}

zvtest::ChildResult RunProgramWithKeys(const std::string &dir, const std::string &cue,
                                       const std::vector<std::string> &environment,
                                       const std::vector<std::string> &settings,
                                       const std::function<bool(FrameKeys &)> &play, bool closeWhenDone,
                                       bool *reached)
{
    std::vector<std::string> arguments = {"--set", "runtime.test_mode=1", "--set", "disc.image=" + cue};
    for (const std::string &setting : settings) {
        arguments.push_back("--set");
        arguments.push_back(setting);
    }
    zvtest::MakeDirectories(dir + "/work");
    const std::string outPath = dir + "/program.out", errPath = dir + "/program.err";
    const int pid = zvtest::StartChild(ZV_PROGRAM_PATH, arguments, environment, dir + "/work", outPath, errPath);
    // When the child did not start, stop is true from the beginning, so the player's waits end at
    // once.
    std::atomic<bool> stop(pid <= 0);
    std::atomic<bool> answered(false);
    std::thread player([&] {
        FrameKeys keys(ProgramLogPath(dir), &stop);
        // play runs only after a shown window was found. answered records whether both succeeded.
        const bool done = keys.Open() && play(keys);
        answered.store(done);
        if (done && !closeWhenDone) {
            return;
        }
        keys.CloseWindow();
        // A program that does not take the close is ended: the test fails
        // rather than waits for ever.
        for (int i = 0; i < 600 && !stop.load(); i++) {
            usleep(50000);
        }
        if (!stop.load()) {
            kill((pid_t)pid, SIGKILL);
        }
    });
    zvtest::ChildResult result{-1, "", ""};
    int status = 0;
    if (pid > 0 && waitpid((pid_t)pid, &status, 0) == (pid_t)pid) {
        // An exit code is reported as is, and a signal as 128 plus its number, so a SIGKILL gives
        // 137.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Set only after waitpid, so the player thread's waits end, and then the thread is joined.
    stop.store(true);
    player.join();
    result.out = zvtest::ReadFile(outPath);
    result.err = zvtest::ReadFile(errPath);
    *reached = answered.load();
    return result;
}

void SkipLeakCheck(std::vector<std::string> *environment)
{
    for (std::string &variable : *environment) {
        // An existing ASAN_OPTIONS gets the option appended; otherwise a new variable is added.
        if (variable.rfind("ASAN_OPTIONS=", 0) == 0) {
            variable += ":detect_leaks=0";
            return;
        }
    }
    environment->push_back("ASAN_OPTIONS=detect_leaks=0");
}

std::string BuildProgramDisc(const std::string &dir, std::string *error)
{
    zvtest::MakeDirectories(dir + "/work");
    zvtest::MakeDirectories(dir + "/disc");
    const zvtest::ChildResult built =
        zvtest::RunChild(ZV_DISC_BUILDER_PATH, {"--archive-assets", "--outputs", "cue", dir + "/disc"},
                         {"PATH=/usr/bin:/bin"}, dir + "/work");
    // On failure the builder's stderr becomes the error, and the returned path is empty.
    if (built.status != 0) {
        *error = built.err;
        return std::string();
    }
    return dir + "/disc/cue/Zorv Vekan (Test).cue";
}

// Builds the child's whole environment: the sanitizer variables, with the suppressions added to
// LSAN_OPTIONS, a fixed PATH, and home, config and state directories under dir, so that the log
// lands where ProgramLogPath looks.
std::vector<std::string> ProgramEnvironment(const std::string &dir, const char *display)
{
    // D-Bus and the software Vulkan driver keep allocations until the
    // process ends; their names stay out of the child's leak report.
    const std::string suppressions = dir + "/lsan.supp";
    zvtest::WriteFile(suppressions, "leak:libdbus-1.so\nleak:libvulkan_lvp.so\n");
    std::vector<std::string> environment;
    std::string lsan = "LSAN_OPTIONS=suppressions=" + suppressions;
    for (const std::string &variable : zvtest::SanitizerVariables()) {
        if (variable.rfind("LSAN_OPTIONS=", 0) == 0) {
            // Keeps the caller's LSAN_OPTIONS and adds the suppressions file to it.
            lsan = variable + ":suppressions=" + suppressions;
        } else {
            environment.push_back(variable);
        }
    }
    environment.push_back(lsan);
    environment.push_back("PATH=/usr/bin:/bin");
    environment.push_back("HOME=" + dir + "/home");
    environment.push_back("XDG_CONFIG_HOME=" + dir + "/config");
    environment.push_back("XDG_STATE_HOME=" + dir + "/state");
    environment.push_back(std::string("DISPLAY=") + display);
    return environment;
}

::testing::AssertionResult PrepareRaceProgram(const std::string &dir, std::string *cue,
                                              std::vector<std::string> *environment)
{
    const char *x = getenv("DISPLAY");
    // An empty DISPLAY counts as no display.
    if (x == nullptr || x[0] == '\0') {
        return ::testing::AssertionFailure() << "needs an X display (scripts/test starts one)";
    }
    std::string error;
    *cue = BuildProgramDisc(dir, &error);
    if (cue->empty()) {
        return ::testing::AssertionFailure() << error;
    }
    *environment = ProgramEnvironment(dir, x);
    SkipLeakCheck(environment);
    environment->push_back("TESK_TEST_UNPACED=1");
    return ::testing::AssertionSuccess();
}

bool RunRaceToPicture(const std::string &dir, const std::string &cue, const std::vector<std::string> &environment,
                      const std::string &scenario, const char *renderer, long long frame, RacePicture *out,
                      const std::vector<std::string> &moreSettings)
{
    *out = RacePicture{};
    std::vector<std::string> arguments = {"--scenario", scenario};
    // The fixed settings come first and moreSettings after them on the command line.
    for (const std::string &setting :
         {std::string("runtime.test_mode=1"), "disc.image=" + cue, std::string("video.renderer=") + renderer,
          std::string("video.internal_scale=1"), std::string("video.aspect=4:3"), std::string("video.post=none"),
          std::string("stop.scene=12"), "stop.timer=" + std::to_string(frame), std::string("capture.path=frame.ppm")}) {
        arguments.push_back("--set");
        arguments.push_back(setting);
    }
    for (const std::string &setting : moreSettings) {
        arguments.push_back("--set");
        arguments.push_back(setting);
    }
    // The old state directory and frame.ppm are removed, so the log and the picture read below
    // come from this run.
    zvtest::RemoveTree(dir + "/state");
    const std::string work = dir + "/work";
    zvtest::RemoveTree(work + "/frame.ppm");
    const zvtest::ChildResult result = zvtest::RunChild(ZV_PROGRAM_PATH, arguments, environment, work);
    const std::string log = zvtest::ReadFile(ProgramLogPath(dir));
    EXPECT_EQ(result.status, 0) << renderer << ": " << result.err << log;
    // The run counts only if the log has the exact stop line for scene 12 at the given timer.
    const bool stopped =
        log.find("zorv-port: stopping at scene 12 timer " + std::to_string(frame) + "\n") != std::string::npos;
    EXPECT_TRUE(stopped) << renderer << ": " << log;
    if (!ReadRacePicture(work + "/frame.ppm", out)) {
        ADD_FAILURE() << renderer << ": no picture of the frame\n" << log;
        return false;
    }
    // Each failure is also recorded as a non-fatal test failure, with the log included.
    return result.status == 0 && stopped;
}

bool ReadRacePicture(const std::string &file, RacePicture *out)
{
    *out = RacePicture{};
    const std::string picture = zvtest::ReadFile(file);
    int width = 0, height = 0, max = 0, used = 0;
    // %n gives the header length up to the maxval. After it comes one whitespace byte and then the
    // pixels, so a 320 x 240 picture must be used + 1 + 230400 bytes long. Only a maxval of 255,
    // with one byte per channel, is read.
    if (sscanf(picture.c_str(), "P6 %d %d %d%n", &width, &height, &max, &used) != 3 || max != 255 || width <= 0 ||
        height <= 0 || picture.size() != (size_t)used + 1 + 3 * (size_t)width * (size_t)height) {
        return false;
    }
    out->width = width;
    out->height = height;
    out->rgb.assign(picture.begin() + used + 1, picture.end());
    return true;
}

} // namespace zvwin
