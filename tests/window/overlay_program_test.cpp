// The settings overlay in the whole program, driven through the X server
// with xdotool as a player would: Esc opens the panel, the window is
// resized, the arrows change a row, a click outside closes it, Esc opens it
// again and "Quit game" ends the program with status 0. What the program
// shows is read from its panel dump ("diagnostics.overlay_dump"), whose
// size must follow the layout rule for the window size (worked by hand)
// and whose pixels must be those of the panel painted for the model state
// the keys should have led to.
#include "port/base/port_config.h"
#include "port/overlay_model.h"
#include "port/overlay_raster.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const double kWaitSeconds = 90.0; // the program starts slowly under the sanitizers

double Now(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

bool WaitFor(const std::function<bool()> &done, double seconds)
{
    const double end = Now() + seconds;
    while (!done()) {
        if (Now() > end) {
            return false;
        }
        usleep(50 * 1000);
    }
    return true;
}

// Runs a shell command and returns its standard output.
std::string Shell(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[256];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        out.append(buffer, got);
    }
    pclose(pipe);
    return out;
}

bool Xdotool(const std::string &arguments)
{
    return system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// The panel the program should show for a model state in a window of the
// given size, as its dump writes it.
std::string ExpectedDump(const OverlayModel &model, int32_t width, int32_t height, const zvtest::TempDir &dir)
{
    OverlayLayout layout;
    OverlayComputeLayout(OverlayModelRowCount(&model), width, height, &layout);
    OverlaySurface surface = {nullptr, 0, 0};
    EXPECT_EQ(OverlaySurfaceResize(&surface, layout.width, layout.height), 1);
    OverlayPaint(&surface, &model, &layout);
    const std::string path = dir.sub("expected.ppm");
    EXPECT_EQ(OverlaySurfaceDump(&surface, path.c_str()), 1);
    OverlaySurfaceRelease(&surface);
    return zvtest::ReadFile(path);
}

class OverlayProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (getenv("DISPLAY") == nullptr) {
            FAIL() << "needs an X display (scripts/test starts one)";
        }
        if (!Xdotool("version")) {
            FAIL() << "needs xdotool (scripts/setup.sh installs it)";
        }
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    void Start(const std::vector<std::string> &arguments)
    {
        zvtest::MakeDirectories(m_dir.sub("work"));
        std::vector<std::string> environment = {
            "PATH=/usr/bin:/bin",
            "HOME=" + m_dir.sub("home"),
            "XDG_CONFIG_HOME=" + m_dir.sub("config"),
            "XDG_STATE_HOME=" + m_dir.sub("state"),
            std::string("DISPLAY=") + getenv("DISPLAY"),
            "SDL_AUDIO_DRIVER=dummy",
            // SDL unloads the X and Vulkan driver libraries when the window
            // closes; what they kept cannot be named or freed by then.
            "ASAN_OPTIONS=detect_leaks=0",
        };
        const char *icd = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";
        if (access(icd, R_OK) == 0) {
            environment.push_back(std::string("VK_ICD_FILENAMES=") + icd);
        }
        m_pid = (pid_t)zvtest::StartChild(ZV_PROGRAM_PATH, arguments, environment, m_dir.sub("work"),
                                          m_dir.sub("stdout.txt"), m_dir.sub("stderr.txt"));
        ASSERT_GT(m_pid, 0);
    }

    // The exit status, or -1 when the program is still running.
    int WaitExit(double seconds)
    {
        int status = -1;
        const bool ended = WaitFor(
            [&] {
                int s = 0;
                if (waitpid(m_pid, &s, WNOHANG) == m_pid) {
                    status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
                    return true;
                }
                return false;
            },
            seconds);
        if (ended) {
            m_pid = 0;
        }
        return status;
    }

    std::string Output() { return zvtest::ReadFile(m_dir.sub("stdout.txt")) + zvtest::ReadFile(m_dir.sub("stderr.txt")); }

    zvtest::TempDir m_dir;
    pid_t m_pid = 0;
};

TEST_F(OverlayProgram, EscArrowsClickOutsideAndQuitThroughTheXServer)
{
    const std::string dump = m_dir.sub("panel.ppm");
    // The panel shows the default settings: the quality step-down, which
    // may lower them on a slow machine, is off, and the settings a software
    // device starts lower (the renderer and frame rate too on a machine of
    // two processors) are given at their defaults.
    Start({"--set", "runtime.test_mode=1", "--set", "video.auto_quality=off", "--set", "video.internal_scale=4",
           "--set", "video.shadows=high", "--set", "video.ssao=on", "--set", "video.post=fxaa", "--set",
           "video.renderer=modern", "--set", "video.fps=vsync", "--set", "diagnostics.overlay_dump=" + dump});
    std::string window;
    ASSERT_TRUE(WaitFor(
        [&] {
            window = Shell("xdotool search --onlyvisible --name '^Zorv Vekan$' 2>/dev/null");
            return !window.empty();
        },
        kWaitSeconds))
        << "no window\n" << Output();
    window = window.substr(0, window.find('\n'));
    ASSERT_TRUE(Xdotool("windowfocus --sync " + window));
    // The pointer away from the window: no hover picks a row by chance.
    ASSERT_TRUE(Xdotool("mousemove 0 0"));

    // The model the keys should lead to, from the settings the program
    // starts with (the defaults: no settings file).
    PortConfig config;
    PortConfigDefaults(&config);
    PortSessionOptions session;
    memset(&session, 0, sizeof(session));
    OverlayModel model;
    memset(&model, 0, sizeof(model));
    OverlayModelOpen(&model, &config, &session);
    const auto shows = [&](const std::string &want) {
        return WaitFor([&] { return zvtest::ReadFile(dump) == want; }, kWaitSeconds);
    };
    const auto header = [&] {
        const std::string text = zvtest::ReadFile(dump);
        return text.substr(0, text.find("255\n"));
    };

    // 640 x 480: min(1.003, 0.585) is below a half: 300 x 407.
    ASSERT_TRUE(Xdotool("key Escape"));
    ASSERT_TRUE(shows(ExpectedDump(model, 640, 480, m_dir))) << header() << Output();
    EXPECT_EQ(header(), "P6\n300 407\n");

    // Resized while open to 900 x 700: min(1.41, 0.854) -> 0.75, 450 x 611.
    ASSERT_TRUE(Xdotool("windowsize --sync " + window + " 900 700"));
    ASSERT_TRUE(shows(ExpectedDump(model, 900, 700, m_dir))) << header() << Output();
    EXPECT_EQ(header(), "P6\n450 611\n");

    // Down to "Render resolution", Right from 4x to 6x.
    ASSERT_TRUE(Xdotool("key Down Right"));
    model.row = 1;
    model.config.internal_scale = 6.0f;
    ASSERT_TRUE(shows(ExpectedDump(model, 900, 700, m_dir))) << "the arrows did not change the row\n" << Output();

    // A click in the window's corner, outside the panel, closes it; Esc
    // opens it again on the first row, showing the setting now in force.
    ASSERT_TRUE(Xdotool("mousemove --window " + window + " 6 6 click 1"));
    ASSERT_TRUE(Xdotool("key Escape"));
    model.row = 0;
    ASSERT_TRUE(shows(ExpectedDump(model, 900, 700, m_dir))) << "the click did not close the panel\n" << Output();

    // Up wraps to "Quit game"; Return ends the program normally.
    ASSERT_TRUE(Xdotool("key Up Return"));
    EXPECT_EQ(WaitExit(kWaitSeconds), 0) << Output();
}

} // namespace
