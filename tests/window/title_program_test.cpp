// The whole program on a builder disc in its window: Return, Down and
// Return pressed on the X server (XTest), over and over, skip the boot logo
// and the intro movie, open the main menu and choose an entry, and the
// program reaches menu mode (scene 8) and stops there cleanly; no scene on
// the way lacks a handler. Left alone, the title runs its first frames,
// every scene handled, and draws the same in either presentation of the
// renderer. A capture at the title or at a menu writes the picture shown.
// On the software driver the quality settings not given start low.
#include "data/png_reader.h"
#include "tests/support/child_process.h"
#include "tests/support/ffmpeg_decode.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"
#include "tests/window/window_test_kit.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class TitleProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The keys go to a real window: without an X display nothing can
        // be checked, and that must not pass as a skip.
        const char *x = getenv("DISPLAY");
        ASSERT_TRUE(x != nullptr && x[0] != '\0') << "needs an X display (scripts/test starts one)";
        zvtest::MakeDirectories(m_dir.sub("work"));
        zvtest::MakeDirectories(m_dir.sub("disc"));
        DiscBuild();
        m_environment = zvwin::ProgramEnvironment(m_dir.path(), x);
    }

    void DiscBuild(void)
    {
        const zvtest::ChildResult built =
            zvtest::RunChild(ZV_DISC_BUILDER_PATH, {"--archive-assets", "--outputs", "cue", m_dir.sub("disc")},
                             {"PATH=/usr/bin:/bin"}, m_dir.sub("work"));
        ASSERT_EQ(built.status, 0) << built.err;
        m_cue = m_dir.sub("disc") + "/cue/Zorv Vekan (Test).cue";
    }

    zvtest::ChildResult Run(const std::vector<std::string> &settings, const std::string &scenario = "")
    {
        std::vector<std::string> arguments = {"--set", "runtime.test_mode=1", "--set", "disc.image=" + m_cue};
        if (!scenario.empty()) {
            arguments.insert(arguments.begin(), {"--scenario", scenario});
        }
        for (const std::string &setting : settings) {
            arguments.push_back("--set");
            arguments.push_back(setting);
        }
        return zvtest::RunChild(ZV_PROGRAM_PATH, arguments, m_environment, m_dir.sub("work"));
    }

    std::string Log(void) { return zvtest::ReadFile(m_dir.sub("state") + "/zorv-vekan/zorv-vekan.log"); }

    zvtest::TempDir m_dir;
    std::vector<std::string> m_environment;
    std::string m_cue;
};

TEST_F(TitleProgramTest, KeysLeadFromTheTitleIntoMenuMode)
{
    std::atomic<bool> stop(false);
    std::atomic<int> taps(0);
    std::thread keys(zvwin::TapKeysInWindow, "Zorv Vekan",
                     std::vector<unsigned long>{XK_Return, XK_Down, XK_Return}, &stop, &taps, false, 600000);
    const zvtest::ChildResult result = Run({"stop.scene=8", "stop.timer=0"});
    stop.store(true);
    keys.join();
    const std::string log = Log();
    ASSERT_EQ(result.status, 0) << result.err << log;
    EXPECT_GE(taps.load(), 3) << "the program's window never took the keys";
    EXPECT_NE(log.find("zorv-port: stopping at scene 8"), std::string::npos) << log;
    EXPECT_EQ(log.find("scene-unhandled"), std::string::npos) << log;
    EXPECT_EQ(result.err.find("scene-unhandled"), std::string::npos) << result.err;
}

// Headless on the software Vulkan driver, with shadows, the renderer and
// the rate given (so any number of processors will do): the other three
// quality settings start at the rung that driver holds, and the log names
// the device and the settings to give for more.
TEST_F(TitleProgramTest, ASoftwareDeviceStartsTheQualityItDidNotGetLow)
{
    m_environment.push_back("TESK_HEADLESS=1");
    m_environment.push_back("TESK_TEST_UNPACED=1");
    const zvtest::ChildResult result =
        Run({"stop.scene=4", "stop.timer=1", "video.shadows=high", "video.renderer=modern", "video.fps=vsync"});
    const std::string log = Log();
    ASSERT_EQ(result.status, 0) << result.err << log;
    EXPECT_NE(log.find("zorv-port: software GPU device (llvmpipe ("), std::string::npos) << log;
    EXPECT_NE(log.find("); quality starts at video.internal_scale=1 video.ssao=off video.post=none (give these "
                       "settings for more)\n"),
              std::string::npos)
        << log;
}

// A binary PPM of that size whose pixels are not all one colour.
::testing::AssertionResult IsPicture(const std::string &file, int32_t width, int32_t height)
{
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    if (file.compare(0, header.size(), header) != 0 || file.size() != header.size() + (size_t)width * height * 3) {
        return ::testing::AssertionFailure() << "not a " << width << " x " << height << " PPM: "
                                             << file.substr(0, 16);
    }
    for (size_t i = header.size() + 3; i + 3 <= file.size(); i += 3) {
        if (file.compare(i, 3, file, header.size(), 3) != 0) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "one colour";
}

// The program started on two processors (this thread's affinity, which the
// child inherits, narrowed to two of its own): on the software driver the
// classic presentation drawn once a logic frame is the last rung, said in
// the rung's line, and the line after it names it the active one (and no
// line before it names another).
TEST_F(TitleProgramTest, OnTwoProcessorsASoftwareDeviceStartsClassic)
{
    cpu_set_t whole;
    ASSERT_EQ(sched_getaffinity(0, sizeof(whole), &whole), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; cpu++) {
        if (CPU_ISSET(cpu, &whole)) {
            CPU_SET(cpu, &two);
            taken++;
        }
    }
    m_environment.push_back("TESK_HEADLESS=1");
    m_environment.push_back("TESK_TEST_UNPACED=1");
    ASSERT_EQ(sched_setaffinity(0, sizeof(two), &two), 0);
    const zvtest::ChildResult result = Run({"stop.scene=4", "stop.timer=1"});
    ASSERT_EQ(sched_setaffinity(0, sizeof(whole), &whole), 0);
    const std::string log = Log();
    ASSERT_EQ(result.status, 0) << result.err << log;
    EXPECT_NE(log.find("); quality starts at video.internal_scale=1 video.shadows=off video.ssao=off video.post=none "
                       "video.fps=logic video.renderer=classic (give these settings for more)\n"
                       "zorv-port: renderer toggle=F10; active=classic\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(zvtest::CountOf(log, "zorv-port: renderer toggle="), 1) << log;
}

// The last frame's GPU digest without its frame number: what was drawn.
std::string LastDrawing(const std::string &log)
{
    const size_t line = log.rfind("gpu-digest frame=");
    if (line == std::string::npos) {
        return "";
    }
    const size_t hash = log.find(" count=", line);
    return log.substr(hash, log.find('\n', hash) - hash);
}

// Left alone, the title runs its first frames with a handler for every
// scene on the way. It holds no 3D face: both presentations show plain
// video memory, and the capture writes that picture, the same in both, at
// the display's size. No key is pressed, so the frames run back to back.
TEST_F(TitleProgramTest, TitleRunsItsFirstFramesTheSameInEitherPresentation)
{
    m_environment.push_back("ZORV_GPU_DIGEST=1");
    m_environment.push_back("TESK_TEST_UNPACED=1");
    std::string drawings[2], pictures[2];
    const char *const renderers[] = {"modern", "classic"};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(renderers[i]);
        zvtest::RemoveTree(m_dir.sub("state"));
        const zvtest::ChildResult result = Run({"stop.scene=4", "stop.timer=30", std::string("video.renderer=") +
                                                renderers[i], "capture.path=frame.ppm"});
        const std::string log = Log();
        ASSERT_EQ(result.status, 0) << result.err << log;
        EXPECT_NE(log.find(std::string("zorv-port: renderer toggle=F10; active=") + renderers[i] + "\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("zorv-port: frame written to frame.ppm (PPM)\n"), std::string::npos) << log;
        pictures[i] = zvtest::ReadFile(m_dir.sub("work") + "/frame.ppm");
        EXPECT_TRUE(IsPicture(pictures[i], 320, 240));
        EXPECT_NE(log.find("zorv-port: stopping at scene 4 timer 30"), std::string::npos) << log;
        EXPECT_EQ(log.find("scene-unhandled"), std::string::npos) << log;
        EXPECT_EQ(result.err.find("scene-unhandled"), std::string::npos) << result.err;
        drawings[i] = LastDrawing(log);
        EXPECT_FALSE(drawings[i].empty()) << log;
    }
    EXPECT_EQ(drawings[0], drawings[1]);
    EXPECT_TRUE(pictures[0] == pictures[1]) << "both showed video memory's picture";
}

// A PNG's pixels as the binary PPM of the same picture, read by the
// program's own PNG reader and by ffmpeg, which must agree; empty when
// either cannot read it.
std::string PngAsPpm(const std::string &path, std::string *error)
{
    const std::string file = zvtest::ReadFile(path);
    uint32_t width = 0, height = 0;
    uint8_t *rgba = nullptr;
    const char *reason = "";
    if (!PngDecodeRgbaWithin((const uint8_t *)file.data(), file.size(), kPngWidthMax, &width, &height, &rgba,
                             &reason)) {
        *error = std::string("the PNG reader: ") + reason;
        return "";
    }
    std::string rgb;
    for (size_t i = 0; i < (size_t)width * height; i++) {
        rgb.append((const char *)&rgba[i * 4], 3);
    }
    free(rgba);
    std::vector<uint8_t> theirs;
    if (!zvtest::FfmpegDecodeRgb24(path, &theirs, error)) {
        return "";
    }
    if (rgb != std::string(theirs.begin(), theirs.end())) {
        *error = "ffmpeg reads other pixels";
        return "";
    }
    return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" + rgb;
}

// A scenario goes through the menus into a new grand prix: its prologue
// shows the 3D world in the renderer's own target (320 x 240 here), then
// menu mode (scene 8) shows video memory's own picture, 320 x 480. The
// capture there is the menu as shown, the same in both presentations, not
// the prologue's last frame left in the target; the classic presentation's
// is named .png and written as a PNG. The screen effects are off and the
// scale is 1: the prologue's pictures are not the subject.
TEST_F(TitleProgramTest, AMenuFrameAfterThePrologueIsCapturedAsShown)
{
    m_environment.push_back("TESK_HEADLESS=1");
    m_environment.push_back("TESK_TEST_UNPACED=1");
    const std::string scenario = m_dir.sub("menus.ini");
    zvtest::WriteFile(scenario, "[race]\nmode = grand-prix\ncourse = 1\n");
    std::string pictures[2];
    const char *const renderers[] = {"modern", "classic"};
    const char *const files[][2] = {{"menu.ppm", "PPM"}, {"menu.png", "PNG"}};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(renderers[i]);
        zvtest::RemoveTree(m_dir.sub("state"));
        const zvtest::ChildResult result =
            Run({"stop.scene=8", "stop.timer=10", std::string("video.renderer=") + renderers[i],
                 "video.internal_scale=1", "video.aspect=4:3", "video.post=none", "video.ssao=off",
                 "video.shadows=off", std::string("capture.path=") + files[i][0]},
                scenario);
        const std::string log = Log();
        ASSERT_EQ(result.status, 0) << result.err << log;
        EXPECT_NE(log.find(std::string("zorv-port: ") + renderers[i] + " renderer target 320x240\n"),
                  std::string::npos)
            << "the prologue drew into the target\n" << log;
        EXPECT_NE(log.find(std::string("zorv-port: frame written to ") + files[i][0] + " (" + files[i][1] +
                           ")\nzorv-port: stopping at scene 8 timer 10\n"),
                  std::string::npos)
            << log;
        const std::string path = m_dir.sub("work") + "/" + files[i][0];
        std::string error;
        pictures[i] = i == 0 ? zvtest::ReadFile(path) : PngAsPpm(path, &error);
        EXPECT_TRUE(IsPicture(pictures[i], 320, 480)) << error;
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << "both showed video memory's picture";
}

} // namespace
