// The whole program on a builder disc in its window, driven by key presses
// on the X server (XTest): from the title to OPTION, into the sound page, one
// step down of the music volume and back to the row list, stopped in scene
// 23. The keys follow the program's own frame count, read from the GPU
// digest in its log, so a slow machine only takes longer. The per-primitive
// trace of the record sheet's palette shows the music bar one segment
// shorter after the change. With the music turned down to 0 and the sound
// output dumped, the menus' cues end by themselves: the output falls silent,
// and each later press is heard again. On a disc whose option-screen entry is left as
// placeholder bytes the load fails and the scene returns to the front end
// with one log line: the title's prompt is drawn again, and TIME ATTACK
// leads on into menu mode (scene 8), where the run stops.
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/window/window_test_kit.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kLoadMarker[] = "zorv-port: asset load 7 "; // the option screen's request type
const char kFailureLine[] = "zorv options: option screen assets failed; back to the front end";
const char kSheetPrim[] = "clut=7e80"; // the record sheet's palette: the sound page
const char kPromptPrim[] = "clut=7e84"; // the title's PRESS START prompt

// START on the title, UP from GRAND PRIX round to OPTION, CIRCLE, over and
// over until the option screen's load has ended one way or the other: a
// START that only skipped a movie costs one more round.
bool ChooseOption(zvwin::FrameKeys &keys)
{
    while (!keys.stopped()) {
        if (!keys.Tap(XK_Return, kLoadMarker) || !keys.WaitFrames(90, kLoadMarker) ||
            !keys.Tap(XK_Up, kLoadMarker) || !keys.Tap(XK_d, kLoadMarker) || !keys.WaitFrames(30, kLoadMarker)) {
            break;
        }
    }
    return keys.log().Has(kLoadMarker);
}

// The main menu's exit fade, the scene's entry and its fade in; then the
// sound row, until the sound page is drawn.
bool OpenSoundPage(zvwin::FrameKeys &keys)
{
    if (!keys.WaitFrames(220)) {
        return false;
    }
    for (KeySym key : {XK_Down, XK_Down, XK_x}) {
        keys.Tap(key);
    }
    return keys.WaitForNext(kSheetPrim, 60);
}

// The sound page, its music row, one step down and confirm.
bool ChangeMusicVolume(zvwin::FrameKeys &keys)
{
    if (!OpenSoundPage(keys)) {
        return false;
    }
    for (KeySym key : {XK_x, XK_Left, XK_x}) {
        keys.Tap(key);
    }
    return true;
}

// The PCM dump of the sound output: 44,100 stereo frames of 16 bits a
// second, written as the audio thread renders them, in real time.
enum { kDumpRate = 44100 };

long long DumpFrames(const std::string &dump)
{
    struct stat st;
    return stat(dump.c_str(), &st) == 0 ? (long long)st.st_size / 4 : 0;
}

// Waits until the dump has grown by that many seconds of sound; false when
// the program stopped or the dump stood still for ten seconds.
bool WaitDumpSeconds(zvwin::FrameKeys &keys, const std::string &dump, double seconds)
{
    const long long until = DumpFrames(dump) + (long long)(seconds * kDumpRate);
    long long last = -1;
    int still = 0;
    for (long long now = DumpFrames(dump); now < until; now = DumpFrames(dump)) {
        still = now == last ? still + 1 : 0;
        last = now;
        if (keys.stopped() || still > 1000) {
            return false;
        }
        usleep(10000);
    }
    return !keys.stopped();
}

// RMS of both channels over frames [from, to) of the dump.
double DumpRms(const std::vector<int16_t> &samples, long long from, long long to)
{
    double sum = 0.0;
    long long count = 0;
    for (long long i = from * 2; i < to * 2 && i < (long long)samples.size(); i++) {
        sum += (double)samples[(size_t)i] * samples[(size_t)i];
        count++;
    }
    return count > 0 ? sqrt(sum / (double)count) : -1.0;
}

// Where in the dump the keys fell.
struct DumpMarks {
    long long quietFrom = 0, quietTo = 0;
    std::vector<long long> presses;
};

// Into the music row, LEFT fifteen times (volume 0), three seconds left
// alone; then CIRCLE (back to the rows), DOWN and UP, a second and a half
// apart.
bool TurnTheMusicOffAndPress(zvwin::FrameKeys &keys, const std::string &dump, DumpMarks *marks)
{
    if (!OpenSoundPage(keys)) {
        return false;
    }
    keys.Tap(XK_x);
    for (int i = 0; i < 15; i++) {
        keys.Tap(XK_Left);
    }
    marks->quietFrom = DumpFrames(dump);
    if (!WaitDumpSeconds(keys, dump, 3.0)) {
        return false;
    }
    marks->quietTo = DumpFrames(dump);
    for (KeySym key : {XK_x, XK_Down, XK_Up}) {
        marks->presses.push_back(DumpFrames(dump));
        if (!keys.Tap(key) || !WaitDumpSeconds(keys, dump, 1.5)) {
            return false;
        }
    }
    return true;
}

// START opens the main menu, DOWN from GRAND PRIX to TIME ATTACK, CIRCLE:
// menu mode.
bool ChooseTimeAttack(zvwin::FrameKeys &keys)
{
    return keys.Tap(XK_Return) && keys.WaitFrames(90) && keys.Tap(XK_Down) && keys.Tap(XK_d);
}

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

    // The run stops by its stop settings once the keys are through. The
    // menus' traces are the subject, not the picture: the classic
    // presentation.
    zvtest::ChildResult Run(const std::string &cue, const std::vector<std::string> &settings,
                            const std::function<bool(zvwin::FrameKeys &)> &play, bool *reached)
    {
        std::vector<std::string> all = {"diagnostics.asset_trace=1", "video.renderer=classic"};
        all.insert(all.end(), settings.begin(), settings.end());
        return zvwin::RunProgramWithKeys(m_dir.path(), cue, m_environment, all, play, false, reached);
    }

    std::string LogPath(void) { return zvwin::ProgramLogPath(m_dir.path()); }

    zvtest::TempDir m_dir;
    std::vector<std::string> m_environment;
};

TEST_F(OptionProgramTest, SoundPageRaisesTheMusicVolume)
{
    const std::string cue = BuildDisc({});
    bool reached = false;
    const zvtest::ChildResult result = Run(
        cue, {"stop.scene=23", "stop.timer=300"},
        [](zvwin::FrameKeys &keys) { return ChooseOption(keys) && ChangeMusicVolume(keys); }, &reached);
    const std::string log = zvtest::ReadFile(LogPath());
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(reached) << "the keys never reached the sound page";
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

// Builder disc, real keys: the music at 0, the output falls silent within
// a second and a half of the last LEFT (the menus' cues play once) and
// stays silent but for the cue of each later press, which finds a voice.
TEST_F(OptionProgramTest, CuesEndAndEveryLaterPressIsHeardWithTheMusicOff)
{
    const std::string cue = BuildDisc({});
    const std::string dump = m_dir.sub("output.pcm");
    m_environment.push_back("SDL_AUDIO_DRIVER=dummy");
    m_environment.push_back("TESK_AUDIO_PCM_DUMP=" + dump);
    // The run ends by closing its window.
    zvwin::SkipLeakCheck(&m_environment);
    DumpMarks marks;
    bool reached = false;
    const zvtest::ChildResult result =
        zvwin::RunProgramWithKeys(m_dir.path(), cue, m_environment,
                                  {"diagnostics.asset_trace=1", "video.renderer=classic"},
                                  [&](zvwin::FrameKeys &keys) {
                                      return ChooseOption(keys) && TurnTheMusicOffAndPress(keys, dump, &marks);
                                  },
                                  true, &reached);
    const std::string log = zvtest::ReadFile(LogPath());
    ASSERT_EQ(result.status, 0) << result.err << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    ASSERT_TRUE(reached) << "the keys never reached the sound page";
    const std::map<long long, int> segments = MusicSegmentsByFrame(log);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.rbegin()->second, 1) << "the music bar at volume 0";
    EXPECT_EQ(result.out.find("Too many voice"), std::string::npos) << "a cue found no voice";

    const std::string bytes = zvtest::ReadFile(dump);
    std::vector<int16_t> samples(bytes.size() / 2);
    memcpy(samples.data(), bytes.data(), samples.size() * 2);
    ASSERT_GE((long long)samples.size() / 2, marks.presses.back() + kDumpRate) << "the dump ends early";
    const long long second = kDumpRate;
    EXPECT_LT(DumpRms(samples, marks.quietFrom + 3 * second / 2, marks.quietTo), 50.0)
        << "silent from 1.5 s after the last LEFT";
    for (size_t i = 0; i < marks.presses.size(); i++) {
        SCOPED_TRACE("later press " + std::to_string(i));
        const long long at = marks.presses[i];
        EXPECT_LT(DumpRms(samples, at - second / 4, at), 50.0) << "silent before it";
        EXPECT_GT(DumpRms(samples, at, at + 3 * second / 4), 1000.0) << "its cue heard";
    }
}

TEST_F(OptionProgramTest, FailedLoadReturnsToTheFrontEnd)
{
    // Entry 9 is the option-screen container.
    const std::string cue = BuildDisc({"--archive-placeholder", "9"});
    m_environment.back() = std::string("ZORV_GPU_TRACE_CLUT=7e84");
    bool reached = false;
    const zvtest::ChildResult result = Run(
        cue, {"stop.scene=8", "stop.timer=0"},
        [](zvwin::FrameKeys &keys) {
            return ChooseOption(keys) && keys.WaitForNext(kLoadMarker, 1) && keys.WaitForNext(kFailureLine, 400) &&
                   keys.WaitForNext(kPromptPrim, 200) && ChooseTimeAttack(keys);
        },
        &reached);
    const std::string log = zvtest::ReadFile(LogPath());
    ASSERT_EQ(result.status, 0) << result.err << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    ASSERT_TRUE(reached) << "the title never came back after OPTION";
    EXPECT_NE(log.find("zorv-port: asset load 7 failed"), std::string::npos);
    const size_t line = log.find(kFailureLine);
    ASSERT_NE(line, std::string::npos);
    EXPECT_EQ(log.find(kFailureLine, line + 1), std::string::npos) << "one line";
    EXPECT_NE(log.find("zorv-port: stopping at scene 8", line), std::string::npos);
    EXPECT_EQ(log.find("scene-unhandled"), std::string::npos);
}

} // namespace
