// The whole program on a builder disc in its window, driven by key presses
// on the X server (XTest): from the title to OPTION, into the sound page, one
// step down of the music volume and back to the row list, stopped in scene
// 23. The keys follow the program's own frame count, read from the GPU
// digest in its log, so a slow machine only takes longer. The per-primitive
// trace of the record sheet's palette shows the music bar one segment
// shorter after the change. On a disc whose option-screen entry is left as
// placeholder bytes the load fails and the scene returns to the front end
// with one log line: the title's prompt is drawn again, and TIME ATTACK
// leads on into menu mode (scene 8), where the run stops.
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/window/window_test_kit.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kLoadMarker[] = "zorv-port: asset load 7 "; // the option screen's request type
const char kFailureLine[] = "zorv options: option screen assets failed; back to the front end";
const char kSheetPrim[] = "clut=7e80"; // the record sheet's palette: the sound page
const char kPromptPrim[] = "clut=7e84"; // the title's PRESS START prompt

// Follows the program's log as it grows.
class LogFollower {
public:
    explicit LogFollower(std::string path) : m_path(std::move(path)) {}
    void Poll(void)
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
    bool Has(const char *text) const { return m_text.find(text) != std::string::npos; }
    bool HasAfter(const char *text, const char *after) const
    {
        const size_t at = m_text.find(after);
        return at != std::string::npos && m_text.find(text, at) != std::string::npos;
    }
    // The display frame of the last digest line, -1 before the first.
    long long Frame(void) const
    {
        const size_t at = m_text.rfind("gpu-digest frame=");
        return at == std::string::npos ? -1 : atoll(m_text.c_str() + at + 17);
    }

private:
    std::string m_path;
    std::string m_text;
};

class KeyDriver {
public:
    KeyDriver(const std::string &log, const std::atomic<bool> *stop) : m_log(log), m_stop(stop) {}
    ~KeyDriver()
    {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    bool Open(void)
    {
        m_display = XOpenDisplay(nullptr);
        while (m_display != nullptr && !m_stop->load()) {
            const Window window =
                (Window)zvwin::FindWindowNamed(m_display, DefaultRootWindow(m_display), "Zorv Vekan");
            XWindowAttributes attributes;
            if (window != 0 && XGetWindowAttributes(m_display, window, &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                m_window = window;
                return true;
            }
            usleep(20000);
        }
        return false;
    }
    // Waits n display frames of the program; false when told to stop or when
    // the marker (if any) shows up first.
    bool WaitFrames(long long n, const char *marker = nullptr)
    {
        m_log.Poll();
        long long start = m_log.Frame();
        while (!m_stop->load()) {
            usleep(10000);
            m_log.Poll();
            if (marker != nullptr && m_log.Has(marker)) {
                return false;
            }
            const long long now = m_log.Frame();
            if (start < 0) {
                start = now;
            } else if (now >= start + n) {
                return true;
            }
        }
        return false;
    }
    // Held four frames, then released for six.
    bool Tap(KeySym key, const char *marker = nullptr)
    {
        XRaiseWindow(m_display, m_window);
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XSync(m_display, False);
        const bool held = WaitFrames(4, marker);
        XTestFakeKeyEvent(m_display, code, False, 0);
        XSync(m_display, False);
        return held && WaitFrames(6, marker);
    }
    // START on the title, UP from GRAND PRIX round to OPTION, CIRCLE, over
    // and over until the option screen's load has ended one way or the
    // other: a START that only skipped a movie costs one more round.
    bool ChooseOption(void)
    {
        while (!m_stop->load()) {
            if (!Tap(XK_Return, kLoadMarker) || !WaitFrames(90, kLoadMarker) || !Tap(XK_Up, kLoadMarker) ||
                !Tap(XK_d, kLoadMarker) || !WaitFrames(30, kLoadMarker)) {
                break;
            }
        }
        return m_log.Has(kLoadMarker);
    }
    // The main menu's exit fade, the scene's entry and its fade in; then the
    // sound row, its music row, one step down and confirm.
    bool ChangeMusicVolume(void)
    {
        if (!WaitFrames(220)) {
            return false;
        }
        for (KeySym key : {XK_Down, XK_Down, XK_x}) {
            Tap(key);
        }
        for (int i = 0; i < 60 && !m_log.Has(kSheetPrim); i++) {
            WaitFrames(1);
        }
        if (!m_log.Has(kSheetPrim)) {
            return false;
        }
        for (KeySym key : {XK_x, XK_Left, XK_x}) {
            Tap(key);
        }
        return true;
    }
    // Waits (at most limit frames) for the text to appear after the log's
    // first line holding after.
    bool WaitFor(const char *text, const char *after, long long limit)
    {
        for (long long i = 0; i < limit && !m_stop->load(); i++) {
            m_log.Poll();
            if (m_log.HasAfter(text, after)) {
                return true;
            }
            WaitFrames(1);
        }
        return false;
    }
    // START opens the main menu, DOWN from GRAND PRIX to TIME ATTACK,
    // CIRCLE: menu mode.
    bool ChooseTimeAttack(void)
    {
        return Tap(XK_Return) && WaitFrames(90) && Tap(XK_Down) && Tap(XK_d);
    }

private:
    LogFollower m_log;
    const std::atomic<bool> *m_stop;
    Display *m_display = nullptr;
    Window m_window = 0;
};

// Music-bar segments (4 x 24 sprites at y 212) of the record sheet's palette
// by display frame, from the per-primitive trace.
std::map<long long, int> MusicSegmentsByFrame(const std::string &log)
{
    std::map<long long, int> frames;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("gpu-prim ", 0) != 0 || line.find(kSheetPrim) == std::string::npos) {
            continue;
        }
        const long long frame = atoll(line.c_str() + line.find("frame=") + 6);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const size_t v0 = line.find(" v0="), v1 = line.find(" v1=");
        if (v0 == std::string::npos || v1 == std::string::npos ||
            sscanf(line.c_str() + v0, " v0=%d,%d", &x0, &y0) != 2 ||
            sscanf(line.c_str() + v1, " v1=%d,%d", &x1, &y1) != 2) {
            continue;
        }
        frames[frame] += y0 == 212 && y1 == 212 && x1 - x0 == 4;
    }
    return frames;
}

class OptionProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The keys go to a real window: without an X display nothing can
        // be checked, and that must not pass as a skip.
        const char *x = getenv("DISPLAY");
        ASSERT_TRUE(x != nullptr && x[0] != '\0') << "needs an X display (scripts/test starts one)";
        zvtest::MakeDirectories(m_dir.sub("work"));
        m_environment = zvwin::ProgramEnvironment(m_dir.path(), x);
        m_environment.push_back("ZORV_GPU_DIGEST=1");
        m_environment.push_back(std::string("ZORV_GPU_TRACE_CLUT=7e80"));
    }

    std::string BuildDisc(const std::vector<std::string> &options)
    {
        const std::string directory = m_dir.sub("disc");
        std::vector<std::string> arguments = {"--archive-assets", "--outputs", "cue"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(directory);
        const zvtest::ChildResult built =
            zvtest::RunChild(ZV_DISC_BUILDER_PATH, arguments, {"PATH=/usr/bin:/bin"}, m_dir.sub("work"));
        EXPECT_EQ(built.status, 0) << built.err;
        return directory + "/cue/Zorv Vekan (Test).cue";
    }

    zvtest::ChildResult Run(const std::string &cue, const std::vector<std::string> &settings)
    {
        std::vector<std::string> arguments = {"--set", "runtime.test_mode=1", "--set", "disc.image=" + cue,
                                              "--set", "diagnostics.asset_trace=1"};
        for (const std::string &setting : settings) {
            arguments.push_back("--set");
            arguments.push_back(setting);
        }
        return zvtest::RunChild(ZV_PROGRAM_PATH, arguments, m_environment, m_dir.sub("work"));
    }

    std::string LogPath(void) { return m_dir.sub("state") + "/zorv-vekan/zorv-vekan.log"; }

    zvtest::TempDir m_dir;
    std::vector<std::string> m_environment;
};

TEST_F(OptionProgramTest, SoundPageRaisesTheMusicVolume)
{
    const std::string cue = BuildDisc({});
    std::atomic<bool> stop(false);
    std::atomic<int> reached(0);
    std::thread keys([&] {
        KeyDriver driver(LogPath(), &stop);
        if (driver.Open() && driver.ChooseOption() && driver.ChangeMusicVolume()) {
            reached.store(1);
        }
    });
    const zvtest::ChildResult result = Run(cue, {"stop.scene=23", "stop.timer=300"});
    stop.store(true);
    keys.join();
    const std::string log = zvtest::ReadFile(LogPath());
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(reached.load(), 1) << "the keys never reached the sound page";
    EXPECT_NE(log.find("zorv-port: asset load 7 done"), std::string::npos);
    EXPECT_NE(log.find("zorv-port: stopping at scene 23"), std::string::npos);
    EXPECT_EQ(log.find("zorv options:"), std::string::npos);
    EXPECT_EQ(log.find("scene-unhandled"), std::string::npos);
    const std::map<long long, int> segments = MusicSegmentsByFrame(log);
    ASSERT_FALSE(segments.empty());
    const int before = segments.begin()->second, after = segments.rbegin()->second;
    EXPECT_GE(before, 2);
    EXPECT_LE(before, 16);
    EXPECT_EQ(after, before - 1) << "first frame " << segments.begin()->first << ", last " << segments.rbegin()->first;
}

TEST_F(OptionProgramTest, FailedLoadReturnsToTheFrontEnd)
{
    // Entry 9 is the option-screen container.
    const std::string cue = BuildDisc({"--archive-placeholder", "9"});
    m_environment.back() = std::string("ZORV_GPU_TRACE_CLUT=7e84");
    std::atomic<bool> stop(false);
    std::atomic<int> reached(0);
    std::thread keys([&] {
        KeyDriver driver(LogPath(), &stop);
        if (driver.Open() && driver.ChooseOption() && driver.WaitFor(kFailureLine, kLoadMarker, 400) &&
            driver.WaitFor(kPromptPrim, kFailureLine, 200) && driver.ChooseTimeAttack()) {
            reached.store(1);
        }
    });
    const zvtest::ChildResult result = Run(cue, {"stop.scene=8", "stop.timer=0"});
    stop.store(true);
    keys.join();
    const std::string log = zvtest::ReadFile(LogPath());
    ASSERT_EQ(result.status, 0) << result.err << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    ASSERT_EQ(reached.load(), 1) << "the title never came back after OPTION";
    EXPECT_NE(log.find("zorv-port: asset load 7 failed"), std::string::npos);
    const size_t line = log.find(kFailureLine);
    ASSERT_NE(line, std::string::npos);
    EXPECT_EQ(log.find(kFailureLine, line + 1), std::string::npos) << "one line";
    EXPECT_NE(log.find("zorv-port: stopping at scene 8", line), std::string::npos);
    EXPECT_EQ(log.find("scene-unhandled"), std::string::npos);
}

} // namespace
