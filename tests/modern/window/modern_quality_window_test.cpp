// The quality step-down on the real backend (software Vulkan driver): the
// modern presentation at scale 2, 4:3 (a 640 x 480 target), at the game's
// own rate, with a 50 Hz display frame and one logic frame a display
// frame, so a frame is wanted every 20 ms and 25 ms is the most a window's
// median may be. Every present renders a new logic frame for real; the
// governor's clock (a seam) says how long each presented frame took. A
// window is decided after the 60 warm-up frames and 120 intervals, and its
// step is taken at the next present: the frame resources follow it, the
// published settings say so, and the log has its one line.
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "modern/modern_present.h"
#include "modern/modern_quality.h"
#include "modern/native_importer.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/video.h"
#include "tests/modern/window/modern_window_kit.h"
#include "tests/support/test_environment.h"

#include <string>

namespace {

using namespace zvwin;
using zvmodern::PublishCapture;

constexpr uint64_t kMs = 1000000;

uint64_t s_now;
uint64_t s_frameNs; // what each presented frame takes by the seam's clock

uint64_t SeamClock(void)
{
    s_now += s_frameNs;
    return s_now;
}

class ModernQualityWindowTest : public zvmodern::ModernWindowTest {
protected:
    void SetUp() override
    {
        ModernWindowTest::SetUp();
        s_now = 1000 * kMs;
        s_frameNs = 100 * kMs;
        ModernQualitySetClockForTests(SeamClock);
    }
    void TearDown() override
    {
        {
            zvtest::StderrCapture quiet;
            ModernShutdown();
        }
        NativeAssetImporterShutdown();
        ModernQualitySetClockForTests(nullptr);
        ModernWindowTest::TearDown();
    }
    // The renderer started as start-up would from these settings; frames
    // presented back to back (the pacing's own waits are not what is
    // measured), each a 50 Hz display frame long by the settings.
    static void Start(int32_t modern)
    {
        PortConfig config;
        PortConfigDefaults(&config);
        config.modern = modern;
        config.fps = 0;
        config.internal_scale = 2.0f;
        config.aspect = kPortAspect4x3;
        config.ssao = 0;
        config.post = 0;
        config.grading = 0;
        PortConfigSetActive(&config);
        zvtest::StderrCapture quiet;
        ASSERT_EQ(NativeAssetImporterInit(), 1);
        ASSERT_EQ(ModernInit(&config), 1);
        ASSERT_EQ(Tesk_VideoSetTargetFramerate(50.0), 0);
        ASSERT_EQ(Tesk_VideoSetVsyncMode(3), 0);
        g_FrameSyncThreshold = kFrameSyncOnePerFrame;
        Draw_DisplayEnable(1);
        // The presented capture is the one before the current one.
        PublishNext();
    }
    static void PublishNext(void)
    {
        g_FrameCounter++;
        PublishCapture(kSceneRace, 3);
    }
    // Presents n new logic frames of a race; the log's lines of the step
    // and of the targets made (other lines belong to other parts).
    static std::string Present(int n)
    {
        zvtest::StderrCapture capture;
        for (int i = 0; i < n; i++) {
            PublishNext();
            Tesk_VideoVSync(0);
        }
        const std::string log = capture.take();
        std::string lines;
        for (size_t at = 0, end; at < log.size(); at = end + 1) {
            end = log.find('\n', at);
            end = end == std::string::npos ? log.size() : end;
            const std::string line = log.substr(at, end - at);
            if (line.find("frame rate not held") != std::string::npos ||
                line.find("renderer target") != std::string::npos) {
                lines += line + "\n";
            }
        }
        return lines;
    }
    static std::string TargetSize(void)
    {
        int32_t w = 0, h = 0;
        if (ModernPresentedTexture(&w, &h) == nullptr) {
            return "none";
        }
        return std::to_string(w) + "x" + std::to_string(h);
    }
};

// The 60 warm-up frames and the 120 intervals of a window: the last of
// them decides, and the present after it takes the step.
constexpr int kFramesToDecision = kQualityWarmupFrames + kQualityWindowFrames;

// Nothing given: a window at exactly 25 ms does not step; one at 30 ms
// halves the scale, and the present after it makes the targets at 320 x
// 240; then, a warm-up and a window each, shadows standard and off; nothing
// is left to lower (ambient occlusion and FXAA are off already) and
// nothing more happens.
TEST_F(ModernQualityWindowTest, SlowWindowsStepDownTheLiveFrameResources)
{
    Start(1);
    s_frameNs = 25 * kMs;
    EXPECT_EQ(Present(kFramesToDecision), "zorv-port: modern renderer target 640x480\n")
        << "a median of exactly 1.25 x";
    EXPECT_EQ(TargetSize(), "640x480");

    s_frameNs = 30 * kMs;
    EXPECT_EQ(Present(kQualityWindowFrames), "") << "decided, not taken yet";
    EXPECT_EQ(TargetSize(), "640x480");
    EXPECT_EQ(Present(1), "zorv-port: frame rate not held (30.0 ms a frame, 20.0 ms wanted); internal scale 1\n"
                          "zorv-port: modern renderer target 320x240\n");
    EXPECT_EQ(TargetSize(), "320x240");
    EXPECT_EQ(PortActiveConfig()->internal_scale, 1.0f);
    EXPECT_EQ(PortActiveConfig()->shadows, 2);

    // The present that took the step made the resources again: a new
    // warm-up from it.
    EXPECT_EQ(Present(kFramesToDecision),
              "zorv-port: frame rate not held (30.0 ms a frame, 20.0 ms wanted); shadows standard\n"
              "zorv-port: modern renderer target 320x240\n");
    EXPECT_EQ(PortActiveConfig()->shadows, 1);
    EXPECT_EQ(Present(kFramesToDecision),
              "zorv-port: frame rate not held (30.0 ms a frame, 20.0 ms wanted); shadows off\n"
              "zorv-port: modern renderer target 320x240\n");
    EXPECT_EQ(PortActiveConfig()->shadows, 0);
    EXPECT_EQ(Present(kFramesToDecision + 1), "") << "nothing left to lower";
    const PortConfig *active = PortActiveConfig();
    EXPECT_EQ(active->internal_scale, 1.0f);
    EXPECT_EQ(active->ssao, 0);
    EXPECT_EQ(active->post, 0);
    EXPECT_EQ(active->grading, 0) << "grading is never lowered";
    EXPECT_EQ(active->modern, 1);
    EXPECT_EQ(TargetSize(), "320x240");
}

// video.internal_scale given: the slow windows lower the shadows only, and
// the targets stay 640 x 480 through both restarts.
TEST_F(ModernQualityWindowTest, AGivenScaleIsNeverChanged)
{
    Store("video.internal_scale", "2");
    Start(1);
    EXPECT_EQ(Present(kFramesToDecision + 1),
              "zorv-port: modern renderer target 640x480\n"
              "zorv-port: frame rate not held (100.0 ms a frame, 20.0 ms wanted); shadows standard\n"
              "zorv-port: modern renderer target 640x480\n");
    EXPECT_EQ(Present(kFramesToDecision),
              "zorv-port: frame rate not held (100.0 ms a frame, 20.0 ms wanted); shadows off\n"
              "zorv-port: modern renderer target 640x480\n");
    EXPECT_EQ(Present(kFramesToDecision + 1), "");
    EXPECT_EQ(TargetSize(), "640x480");
    EXPECT_EQ(PortActiveConfig()->internal_scale, 2.0f);
    EXPECT_EQ(PortActiveConfig()->shadows, 0);
}

// The player lowers the shadows to standard in the overlay: from then on
// they are the player's. The slow windows halve the scale, and then
// nothing is left to lower.
TEST_F(ModernQualityWindowTest, AFieldThePlayerChangedInTheOverlayIsTheirs)
{
    Start(1);
    PortConfig pending = *PortActiveConfig();
    pending.shadows = 1;
    {
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernApplyConfig(&pending), 1);
    }
    EXPECT_EQ(Present(kFramesToDecision + 1),
              "zorv-port: modern renderer target 640x480\n"
              "zorv-port: frame rate not held (100.0 ms a frame, 20.0 ms wanted); internal scale 1\n"
              "zorv-port: modern renderer target 320x240\n");
    EXPECT_EQ(Present(kFramesToDecision + 1), "");
    EXPECT_EQ(PortActiveConfig()->shadows, 1);
    EXPECT_EQ(PortActiveConfig()->internal_scale, 1.0f);
}

// With the setting off, and in the classic presentation, slow frames change
// nothing.
TEST_F(ModernQualityWindowTest, OffOrClassicNothingSteps)
{
    const struct {
        const char *name;
        const char *autoQuality; // null: not given
        int32_t modern;
        const char *target;
    } rows[] = {
        {"video.auto_quality=off", "off", 1, "modern renderer target 640x480"},
        {"the classic presentation", nullptr, 0, "classic renderer target 640x480"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.autoQuality != nullptr) {
            Store("video.auto_quality", row.autoQuality);
        }
        Start(row.modern);
        const std::string log = Present(kFramesToDecision + 1);
        EXPECT_EQ(log, std::string("zorv-port: ") + row.target + "\n");
        EXPECT_EQ(TargetSize(), "640x480");
        const PortConfig *active = PortActiveConfig();
        EXPECT_EQ(active->internal_scale, 2.0f);
        EXPECT_EQ(active->shadows, 2);
        {
            zvtest::StderrCapture quiet;
            ModernShutdown();
        }
        RuntimeConfigReset();
        CaptureResetForTests();
    }
}

} // namespace
