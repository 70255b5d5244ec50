// Pacing on a fake clock (one tick a microsecond, one tick more at every
// read, a sleep that oversleeps by a set amount): the limiter, the schedule
// of blanks under the main loop's pattern, the VSync counts, and the
// setters' validation, worked by hand.
#include "tests/support/sdk_log_capture.h"
#include "tests/video/video_cpu_fixture.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

uint64_t s_now;
uint64_t s_oversleepUs;
std::vector<uint64_t> s_sleeps;

uint64_t FakeCounter(void)
{
    return s_now++;
}

uint64_t FakeFrequency(void)
{
    return 1000000;
}

void FakeSleep(uint64_t nanoseconds)
{
    s_sleeps.push_back(nanoseconds);
    s_now += nanoseconds / 1000 + s_oversleepUs;
}

class PacingTest : public zvtest::VideoCpuTest {
protected:
    void SetUp() override
    {
        VideoCpuTest::SetUp();
        s_now = 1000000;
        s_oversleepUs = 0;
        s_sleeps.clear();
        g_pacingClock = {FakeCounter, FakeFrequency, FakeSleep};
    }
    // One frame's limiter wait after work microseconds of frame work from
    // the last VSync(0)'s return.
    void Frame(uint64_t workUs)
    {
        s_now = g_videoPacing.lastVsyncReturn + workUs;
        PaceLimitFrame(g_videoPacing);
        PaceEndFrame(g_videoPacing);
    }
    // The pacing the platform's start would choose.
    static void UsePacing(bool driverVsync)
    {
        g_videoPacing.driverVsync = driverVsync;
        g_videoPacing.limiter = !driverVsync;
    }
};

TEST_F(PacingTest, LimiterSleepsToOneMillisecondBeforeTheDeadlineAndLearnsDrift)
{
    ASSERT_EQ(Tesk_VideoSetTargetFramerate(50.0), 0); // 20000 us, a schedule from now
    s_oversleepUs = 1500;
    Frame(5000);
    // 20000 - 5000 left: sleep 14000 us, wake 500 us late, learn a tenth.
    ASSERT_EQ(s_sleeps.size(), 1u);
    EXPECT_EQ(s_sleeps[0], 14000000u);
    EXPECT_NEAR(g_video.frameMicroseconds, 20500.0, 4.0);
    EXPECT_NEAR(g_videoPacing.driftMicroseconds, -50.0, 1.0);
    for (int i = 0; i < 200; i++) {
        Frame(5000);
    }
    // The busy-wait covers 1000 us of the oversleep; the drift settles
    // where it cancels the other 500.
    EXPECT_NEAR(g_videoPacing.driftMicroseconds, -500.0, 10.0);
    EXPECT_NEAR(g_video.frameMicroseconds, 20000.0, 10.0);
    EXPECT_EQ(g_video.vsyncCount, 201u);
}

TEST_F(PacingTest, LimiterCases)
{
    struct Case {
        const char *name;
        int32_t vsyncMode;
        uint64_t workUs, oversleepUs;
        size_t sleeps;
        double drift;       // after one frame
        double frameUs;     // its length
        uint64_t blankUs;   // the blank it belongs to, from the schedule's start
    };
    const Case cases[] = {
        // 25000 us of work: nothing left to wait, 5000 us late; a late
        // frame teaches the drift nothing. The frame is the first blank's.
        {"late frame", 2, 25000, 0, 0, 0.0, 25000.0, 20000},
        // More than a whole period late: the frame is the second blank's.
        {"frame late by more than a period", 2, 45000, 0, 0, 0.0, 45000.0, 40000},
        // 500 us left: busy-wait only, to the due time.
        {"short wait", 2, 19500, 0, 0, 0.0, 20000.0, 20000},
        // 50 us left: below the 100 us threshold, no wait at all, and the
        // frame still is the first blank's.
        {"nearly done", 2, 19950, 0, 0, 0.0, 19950.0, 20000},
        // A 100 ms oversleep: the drift stops at its bound, and the frame
        // ends at 119000, past the blank at 100000.
        {"drift bound", 2, 5000, 100000, 1, -5000.0, 119000.0, 100000},
        // Mode 3 counts its own steps.
        {"unpaced", 3, 5000, 0, 0, 0.0, 5000.0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s_sleeps.clear();
        s_oversleepUs = c.oversleepUs;
        ASSERT_EQ(Tesk_VideoSetVsyncMode(c.vsyncMode), 0);
        ASSERT_EQ(Tesk_VideoSetTargetFramerate(50.0), 0);
        const uint64_t start = s_now;
        // No platform start: the pacing flags keep their start values, and
        // the mode alone must keep mode 3 from waiting.
        Frame(c.workUs);
        EXPECT_EQ(s_sleeps.size(), c.sleeps);
        EXPECT_NEAR(g_videoPacing.driftMicroseconds, c.drift, 1.0);
        EXPECT_NEAR(g_video.frameMicroseconds, c.frameUs, 4.0);
        if (c.vsyncMode == 3) {
            EXPECT_EQ(Tesk_VideoVSync(1), 256);
            continue;
        }
        // VSync(1) counts from the frame's blank: a frame after the next.
        s_now = start + c.blankUs + 19990;
        EXPECT_EQ(Tesk_VideoVSync(1), 0) << "10 us before the next blank";
        s_now = start + c.blankUs + 20010;
        EXPECT_EQ(Tesk_VideoVSync(1), 256) << "10 us after it";
    }
}

// VSync(0) frame after frame with work before each, at 50 Hz (20000 us):
// the lengths between returns and what VSync(1) says 15000 us after each
// return, worked by hand from the schedule's start at 0.
TEST_F(PacingTest, FramesFollowTheScheduleOfBlanks)
{
    struct Case {
        const char *name;
        bool driverVsync;
        uint64_t workUs[4];
        double frameUs[4];
        int vsyncOne[4];
    };
    const Case cases[] = {
        // Ends at 20000, 65000 (past the blank at 60000, which it takes),
        // 80000 and 100000: the late frame costs the blanks it missed, the
        // one after it ends at the next blank, nothing catches up.
        {"limiter", false, {5000, 45000, 5000, 5000}, {20000, 45000, 15000, 20000}, {0, 256, 0, 0}},
        // The limiter does not wait. Ends at 5000 and 10000, before the
        // blanks at 20000 and 25000: each time the display took the frame
        // earlier than the schedule, which starts again there. Then 35000,
        // past the blank at 30000, which it takes; then 40000, early again.
        {"display's vsync", true, {5000, 5000, 25000, 5000}, {5000, 5000, 25000, 5000}, {0, 0, 256, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Tesk_VideoSetTargetFramerate(50.0), 0);
        UsePacing(c.driverVsync);
        for (int i = 0; i < 4; i++) {
            SCOPED_TRACE(i);
            Frame(c.workUs[i]);
            EXPECT_NEAR(g_video.frameMicroseconds, c.frameUs[i], 4.0);
            const uint64_t returned = s_now;
            s_now = g_videoPacing.lastVsyncReturn + 15000;
            EXPECT_EQ(Tesk_VideoVSync(1), c.vsyncOne[i]);
            s_now = returned;
        }
    }
}

// The main loop's pattern: wait until VSync(1) reaches the scene's frame
// threshold, then VSync(0) after a present that takes its time (the fake
// clock moves 1 us at each look, so the wait ends within 1 us of the
// threshold). Periods between the ends of the waits, worked by hand in
// periods of 1000000 / fps us: a present shorter than a period costs
// nothing; a slower one costs the blanks it overran, and the periods after
// it are whole again, with no burst to catch up.
TEST_F(PacingTest, TheMainLoopKeepsThePeriodWhateverThePresentTakes)
{
    struct Case {
        const char *name;
        double fps;
        bool driverVsync;
        int32_t threshold;
        int slowFrame;        // its present takes slowPresentUs; -1 none
        uint64_t slowPresentUs;
        int periods;          // between waits, in periods of the frame rate
        int slowPeriods;      // the one after the slow present
    };
    const Case cases[] = {
        {"race at 60 Hz", 60.0, false, 384, -1, 0, 2, 0},
        {"menu at 60 Hz", 60.0, false, 128, -1, 0, 1, 0},
        {"race at 50 Hz", 50.0, false, 384, -1, 0, 2, 0},
        {"race with the display's vsync", 60.0, true, 384, -1, 0, 2, 0},
        // The wait of frame 3 ends at 8 periods (133333 us); the present
        // ends at 173333 = 10.4 periods, so the frame is blank 10's and the
        // next wait ends at 12: 4 periods.
        {"40 ms present in a race", 60.0, false, 384, 3, 40000, 2, 4},
        {"40 ms present with the display's vsync", 60.0, true, 384, 3, 40000, 2, 4},
        // At 4 periods (66667 us) + 20000 = 5.2: blank 5, next wait at 6.
        {"20 ms present in a menu", 60.0, false, 128, 3, 20000, 1, 2},
        // At 8 periods + 90000 = 223333 us = 13.4: blank 13, next at 15.
        {"90 ms present in a race", 60.0, false, 384, 3, 90000, 2, 7},
    };
    const int kFrames = 30;
    const uint64_t kPresentUs = 10000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Tesk_VideoSetTargetFramerate(c.fps), 0);
        UsePacing(c.driverVsync);
        const double period = 1000000.0 / c.fps;
        const uint64_t start = s_now;
        uint64_t lastWaitEnd = 0;
        uint64_t lastReturn = 0;
        int totalPeriods = 0;
        for (int frame = 0; frame < kFrames; frame++) {
            SCOPED_TRACE(frame);
            while (Tesk_VideoVSync(1) < c.threshold) {
            }
            const uint64_t waitEnd = s_now;
            s_now += frame == c.slowFrame ? c.slowPresentUs : kPresentUs;
            g_video.presentEnd = s_now;
            ASSERT_EQ(Tesk_VideoVSync(0), 0);
            const int periods = frame == c.slowFrame + 1 ? c.slowPeriods : c.periods;
            totalPeriods += frame == 0 ? c.periods : periods;
            if (frame > 0) {
                EXPECT_NEAR((double)(waitEnd - lastWaitEnd), periods * period, 1.0);
                EXPECT_NEAR(g_video.frameMicroseconds, (double)(s_now - lastReturn), 2.0)
                    << "the statistics' frame runs from return to return";
            }
            lastWaitEnd = waitEnd;
            lastReturn = s_now;
        }
        // Whole periods from the schedule's start, with no error piling up.
        EXPECT_NEAR((double)(lastWaitEnd - start), totalPeriods * period, 2.0);
    }
}

TEST_F(PacingTest, VSyncOneCountsWholeFramesOrUnpacedSteps)
{
    ASSERT_EQ(Tesk_VideoSetTargetFramerate(50.0), 0);
    EXPECT_EQ(Tesk_VideoVSync(0), 0);
    const uint64_t start = g_videoPacing.lastVsyncReturn;
    struct Step {
        uint64_t afterUs;
        int expected;
    };
    // Whole frames since the last VSync(0)'s blank (its return, within a
    // few microseconds, here) times 256, cut to 16 bits.
    const Step steps[] = {{0, 0}, {19990, 0}, {20000, 256}, {50000, 512}, {6000000, (300 * 256) & 0xFFFF}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.afterUs);
        s_now = start + step.afterUs;
        EXPECT_EQ(Tesk_VideoVSync(1), step.expected);
    }

    ASSERT_EQ(Tesk_VideoSetVsyncMode(3), 0);
    EXPECT_EQ(Tesk_VideoVSync(0), 0);
    for (int expected : {256, 512, 512, 512}) {
        EXPECT_EQ(Tesk_VideoVSync(1), expected);
    }
    EXPECT_EQ(Tesk_VideoVSync(0), 0);
    EXPECT_EQ(Tesk_VideoVSync(1), 256) << "VSync(0) starts the count again";
    EXPECT_EQ(Tesk_VideoVSync(-1), 3);
    g_video.vsyncCount = 0x12345;
    EXPECT_EQ(Tesk_VideoVSync(-1), 0x2345);
}

// No display to try again on and a video driver SDL does not have, while it
// lives: a platform start fails at once.
class NoVideoDriver {
public:
    NoVideoDriver()
    {
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEO_DRIVER"}) {
            const char *value = getenv(name);
            if (value != nullptr) {
                m_saved.emplace_back(name, value);
            }
            unsetenv(name);
        }
        setenv("SDL_VIDEO_DRIVER", "zv-no-such-driver", 1);
    }
    ~NoVideoDriver()
    {
        unsetenv("SDL_VIDEO_DRIVER");
        for (const auto &[name, value] : m_saved) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_saved;
};

// A thousand VSync(0) calls with the platform not started, counted on the
// fake clock: the limiter's sleeps, and the counter's advance (one tick a
// read), which a busy-wait would also show. Mode 3 neither sleeps nor
// waits, whether the start was tried and failed before the mode was set or
// is tried by the first VSync(0); the limiter's mode 2 sleeps once a call
// and takes its 16,683 us a frame at 59.94 Hz.
TEST_F(PacingTest, UnpacedVSyncNeverWaitsBeforeThePlatformStarts)
{
    struct Case {
        const char *name;
        int mode;
        bool startTried;
        size_t sleeps;
        uint64_t minUs, maxUs; // fake time the calls took
    };
    const int kCalls = 1000;
    const Case cases[] = {
        {"unpaced, start failed before", 3, true, 0, 0, 100 * kCalls},
        {"unpaced, start tried at the first VSync(0)", 3, false, 0, 0, 100 * kCalls},
        {"limiter, start failed before", 2, true, kCalls, 16683 * (kCalls - 1), 16700 * kCalls},
    };
    NoVideoDriver noDriver;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_platform = GpuPlatform{};
        g_platform.initialized = c.startTried;
        g_videoPacing = VideoPacing{59.94, 1000000.0 / 59.94, false, 0.0, 0, 0};
        g_video.vsyncCount = 0;
        ASSERT_EQ(Tesk_VideoSetVsyncMode(c.mode), 0);
        ASSERT_TRUE(g_videoPacing.limiter) << "no pacing chosen: the flag holds its start value";
        s_sleeps.clear();
        const uint64_t start = s_now;
        for (int i = 0; i < kCalls; i++) {
            ASSERT_EQ(VSync(0), 0);
        }
        EXPECT_FALSE(g_platform.initializedOk);
        EXPECT_EQ(s_sleeps.size(), c.sleeps);
        EXPECT_GE(s_now - start, c.minUs);
        EXPECT_LE(s_now - start, c.maxUs);
        EXPECT_EQ(VSync(-1), kCalls);
    }
}

// The test kit's switch: the platform's start takes the unpaced mode from
// TESK_TEST_UNPACED=1 only, whatever mode was asked; VSync(1) then counts
// a step a call at once where the display's pace would count none yet. A
// start that found no platform (a headless run without a display) keeps
// the limiter's pace, and the switch holds there the same.
TEST_F(PacingTest, TheTestSwitchStartsUnpaced)
{
    struct Case {
        const char *value;
        int expectedMode;
        int expectedCount;
    };
    const Case cases[] = {{"1", 3, 256}, {"0", 2, 0}, {"yes", 2, 0}, {nullptr, 2, 0}};
    NoVideoDriver noDriver;
    for (const bool platform : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.value != nullptr ? c.value : "(unset)") +
                         (platform ? ", platform started" : ", no platform"));
            g_videoPacing = VideoPacing{59.94, 1000000.0 / 59.94, false, 0.0, 0, 0};
            if (c.value != nullptr) {
                setenv("TESK_TEST_UNPACED", c.value, 1);
            } else {
                unsetenv("TESK_TEST_UNPACED");
            }
            ASSERT_EQ(Tesk_VideoSetVsyncMode(2), 0);
            if (platform) {
                UsePacing(false);
                PaceStart();
            } else {
                // No video driver of that name: the platform's start fails.
                g_platform = GpuPlatform{};
                ASSERT_FALSE(InitPlatform());
            }
            EXPECT_EQ(g_videoPacing.vsyncMode, c.expectedMode);
            EXPECT_EQ(Tesk_VideoVSync(0), 0);
            EXPECT_EQ(Tesk_VideoVSync(1), c.expectedCount);
        }
    }
    unsetenv("TESK_TEST_UNPACED");
}

TEST_F(PacingTest, SettersRefuseWhatTheyCannotUse)
{
    struct RateCase {
        double fps;
        int expected;
    };
    const RateCase rates[] = {{1.0, 0},     {1000.0, 0}, {59.94, 0},      {0.999, -1},     {1000.5, -1},
                              {0.0, -1},    {-60.0, -1}, {NAN, -1},       {INFINITY, -1},  {-INFINITY, -1}};
    for (const RateCase &c : rates) {
        SCOPED_TRACE(c.fps);
        ASSERT_EQ(Tesk_VideoSetTargetFramerate(30.0), 0);
        EXPECT_EQ(Tesk_VideoSetTargetFramerate(c.fps), c.expected);
        const double target = c.expected == 0 ? c.fps : 30.0;
        EXPECT_EQ(g_videoPacing.targetFps, target);
        EXPECT_DOUBLE_EQ(g_videoPacing.targetFrameMicroseconds, 1000000.0 / target);
    }
    for (int mode : {-1, 4, 100}) {
        EXPECT_EQ(Tesk_VideoSetVsyncMode(mode), -1);
        EXPECT_EQ(Tesk_VideoSetAspectMode(mode), -1);
        EXPECT_EQ(Tesk_VideoSetDitheringMode(mode), -1);
    }
    EXPECT_EQ(Tesk_VideoSetAspectMode(2), -1);
    EXPECT_EQ(Tesk_VideoSetDitheringMode(2), -1);
    EXPECT_EQ(g_videoPacing.vsyncMode, 0);
    EXPECT_EQ(g_video.aspectMode, 0);
    EXPECT_EQ(g_drawState.ditherMode, 0);
    for (int mode : {0, 1, 2, 3}) {
        EXPECT_EQ(Tesk_VideoSetVsyncMode(mode), 0);
        EXPECT_EQ(g_videoPacing.vsyncMode, mode);
    }
    EXPECT_EQ(Tesk_VideoSetAspectMode(1), 0);
    EXPECT_EQ(g_video.aspectMode, 1);
    EXPECT_EQ(Tesk_VideoSetDitheringMode(1), 0);
    EXPECT_EQ(g_drawState.ditherMode, 1);

    VideoStats stats;
    EXPECT_EQ(Tesk_VideoStats(nullptr), -1);
    EXPECT_EQ(Tesk_VideoStats(&stats), -1) << "no statistics before a successful start";
    EXPECT_EQ(Tesk_VideoGetCaptureState(nullptr), -1);

    Tesk_SetTitle("Race");
    Tesk_SetTitle(nullptr);
    EXPECT_STREQ(g_video.title, "Race");
    const std::string longTitle(300, 'z');
    Tesk_SetTitle(longTitle.c_str());
    EXPECT_EQ(strlen(g_video.title), 255u);

    SDL_Window *window = reinterpret_cast<SDL_Window *>(1);
    SDL_GPUDevice *device = reinterpret_cast<SDL_GPUDevice *>(1);
    EXPECT_EQ(Tesk_VideoGetPresentationDevice_SDL3GPU(&window, &device), 0);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(Tesk_VideoGetPresentationDevice_SDL3GPU(nullptr, nullptr), 0);
    const VideoDisplaySize size = Tesk_VideoGetDisplaySize();
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 0);
}

TEST_F(PacingTest, InternalResolutionAcceptsOneToEight)
{
    zvtest::SdkLogCapture log;
    EXPECT_EQ(Tesk_VideoSetInternalResolution(9), -1);
    EXPECT_EQ(log.count("[W][tesk/src/platform/sdl3_gpu:"), 1);
    EXPECT_EQ(log.count("internal resolution 9x exceeds maximum value of 8x"), 1);
    log.clear();
    EXPECT_EQ(Tesk_VideoSetInternalResolution(0), -1);
    EXPECT_EQ(Tesk_VideoSetInternalResolution(-3), -1);
    EXPECT_TRUE(log.lines().empty()) << "0 and below are refused silently";
    EXPECT_EQ(g_gpu.setInternalRes, 1);
    EXPECT_EQ(Tesk_VideoSetInternalResolution(8), 0);
    EXPECT_EQ(g_gpu.setInternalRes, 8) << "kept for the start";
    EXPECT_EQ(Tesk_VideoGetInternalResolution(), 1) << "the factor in use";
}

TEST_F(PacingTest, NothingIsCapturedWithoutADevice)
{
    zvtest::SdkLogCapture log;
    int w = 7;
    int h = 7;
    EXPECT_EQ(Tesk_VideoAllocCapturedFrame(&w, &h), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(log.count("[E][tesk/src/platform/sdl3_gpu:"), 1);
    EXPECT_EQ(log.count("GPU device not initialized"), 1);
    log.clear();
    w = h = 7;
    EXPECT_EQ(Tesk_VideoAllocCapturedDrawPage(&w, &h), nullptr);
    EXPECT_EQ(w + h, 0);
    w = h = 7;
    EXPECT_EQ(Tesk_VideoAllocCapturedVram(&w, &h), nullptr);
    EXPECT_EQ(w + h, 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(Tesk_VideoSnapshotVramTexture_SDL3GPU(), nullptr);
    EXPECT_EQ(Tesk_VideoGetVramTexture_SDL3GPU(), nullptr);
    EXPECT_EQ(g_gpu.externalVramHandle, 0);
    const uint8_t rgb[3] = {1, 2, 3};
    EXPECT_EQ(Tesk_VideoUploadRgb24Frame(rgb, 1, 1), 0);
    EXPECT_EQ(Tesk_VideoUploadRgb24Frame(nullptr, 1, 1), 0);
}

TEST_F(PacingTest, ADitheringChangeFlushesOnlyWhenTheDrawModeDithers)
{
    struct Case {
        int32_t ditherBit;
        int mode;
        bool flushed;
    };
    // Without a device a flush drops the batch (and says so).
    const Case cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.ditherBit) + "/" + std::to_string(c.mode));
        g_drawState.ditherMode = 0;
        g_drawState.dither = c.ditherBit;
        Draw_ResetBuffer();
        g_batch.vertices[0] = {};
        g_batch.vertexCur++;
        g_batch.nVertices = 1;
        EXPECT_EQ(Tesk_VideoSetDitheringMode(c.mode), 0);
        EXPECT_EQ(g_batch.nVertices == 0, c.flushed);
        EXPECT_EQ(g_drawState.ditherMode, c.mode);
        Draw_ResetBuffer();
    }
}

} // namespace
