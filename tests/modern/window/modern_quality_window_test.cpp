// The quality step-down on the real backend (software Vulkan driver): the
// renderer at scale 2, 4:3 (a 640 x 480 target), at the game's own rate,
// with a 50 Hz display frame and one logic frame a display frame, so a
// frame is wanted every 20 ms and 25 ms is the most a window's median may
// be. Every present renders a new logic frame for real; the governor's
// clock (a seam) says how long each presented frame took. After each
// making of the frame resources a warm-up runs (60 frames or a second) and
// then a window (120 intervals or two seconds); its steps are taken at the
// next present: the frame resources follow them, the published settings
// say so, and the log has its one line. On a software device the classic
// presentation drawn once a logic frame is one rung further, judged by the
// logic frames of a stretch past the scene's first seconds.
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "modern/modern_pipelines.h"
#include "modern/modern_present.h"
#include "modern/modern_quality.h"
#include "modern/native_importer.h"
#include "modern/native_textures.h"
#include "modern/rgba_image.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"
#include "render/native_draw.h"
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/host_cpus.h"
#include "tesk/src/platform/video.h"
#include "tests/modern/window/modern_window_kit.h"
#include "tests/support/test_environment.h"

#include <SDL3/SDL_gpu.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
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

// A material source of the test's own: a 2 x 1 image, and a count of the
// loads it served.
uint32_t s_loads;
int CountedMaterial(const RenderInstance *, uint32_t, uint8_t, RenderMaterial *material, RgbaImage *image, char *)
{
    static const uint8_t kTexels[8] = {10, 20, 30, 255, 40, 50, 60, 255};
    s_loads++;
    RenderMaterialDefault(material);
    image->pixels = (uint8_t *)malloc(sizeof(kTexels));
    memcpy(image->pixels, kTexels, sizeof(kTexels));
    image->size = sizeof(kTexels);
    image->width = 2;
    image->height = 1;
    return 1;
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
        ModernNativeTextureSourceForTests(nullptr);
        // The suite's devices answer as hardware ones (the window kit).
        Tesk_VideoSetDeviceKindForTests(kVideoDeviceHardware, "test hardware");
        Tesk_HostCpuCountSetForTests(0);
        ModernWindowTest::TearDown();
    }
    // The renderer started as start-up would from these settings; frames
    // presented back to back (the pacing's own waits are not what is
    // measured), each a 50 Hz display frame long by the settings. effects:
    // ambient occlusion and FXAA on; fps -1 the display's rate.
    static void Start(int32_t modern, int32_t effects = 0, int32_t fps = 0)
    {
        PortConfig config;
        PortConfigDefaults(&config);
        config.modern = modern;
        config.fps = fps;
        config.internal_scale = 2.0f;
        config.aspect = kPortAspect4x3;
        config.ssao = effects;
        config.post = effects;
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
    // The modern presentation at the display's rate, as a player's start
    // has it. Its frames between logic frames come when the real clock says
    // one is due; a fraction of the way between two logic frames, pinned,
    // has every present render one, whatever the machine's pace.
    static void StartAtDisplayRate(void)
    {
        Store("diagnostics.display_fraction_percent", "50");
        Start(1, 0, -1);
    }
    static void PublishNext(void)
    {
        g_FrameCounter++;
        PublishCapture(kSceneRace, 3);
    }
    // Presents n new logic frames of a race; the log's lines holding one of
    // kept, by default those of the step and of the targets made (other
    // lines belong to other parts).
    static std::string Present(int n, std::initializer_list<const char *> kept = {"frame rate not held",
                                                                                   "renderer target"})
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
            if (std::any_of(kept.begin(), kept.end(),
                            [&](const char *k) { return line.find(k) != std::string::npos; })) {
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

// The presents from a making of the frame resources (the present that made
// them is the first) to the one that closes the first window: the warm-up
// ends with its frame a second after its first, and the window with
// intervals adding up to two seconds. At 25 ms: 41 and 80; at 30 ms: 35
// (34 x 30 = 1,020 ms) and 67 (2,010 ms); at 100 ms: 11 and 20.
constexpr int kDecidedAt25Ms = 121;
constexpr int kDecidedAt30Ms = 102;
constexpr int kDecidedAt100Ms = 31;
// A slow window with nothing left to lower, once a scene.
constexpr const char *kFloorAt100Ms =
    "zorv-port: frame rate not held at the lowest quality (10.0 frames a second, 100.0 ms a frame, 20.0 ms wanted)\n";

// Nothing given: a window at exactly 25 ms does not step; one at 30 ms
// halves the scale (30 x 0.813 = 24.4 ms is expected to hold), and the
// present after it makes the targets at 320 x 240; then, a warm-up and a
// window each, shadows standard (15.3 ms expected) and off; nothing is
// left to lower (ambient occlusion and FXAA are off already) and nothing
// more happens.
TEST_F(ModernQualityWindowTest, SlowWindowsStepDownTheLiveFrameResources)
{
    Start(1);
    s_frameNs = 25 * kMs;
    EXPECT_EQ(Present(kDecidedAt25Ms), "zorv-port: modern renderer target 640x480\n")
        << "a median of exactly 1.25 x";
    EXPECT_EQ(TargetSize(), "640x480");

    // The next window starts from the frame that closed the last one.
    s_frameNs = 30 * kMs;
    EXPECT_EQ(Present(66), "") << "1,980 ms: the window is still open";
    EXPECT_EQ(Present(1), "") << "decided, not taken yet";
    EXPECT_EQ(TargetSize(), "640x480");
    EXPECT_EQ(Present(1), "zorv-port: frame rate not held (30.0 ms a frame, 20.0 ms wanted); internal scale 1\n"
                          "zorv-port: modern renderer target 320x240\n");
    EXPECT_EQ(TargetSize(), "320x240");
    EXPECT_EQ(PortActiveConfig()->internal_scale, 1.0f);
    EXPECT_EQ(PortActiveConfig()->shadows, 2);

    // The present that took the step made the resources again: a new
    // warm-up from it.
    EXPECT_EQ(Present(kDecidedAt30Ms),
              "zorv-port: frame rate not held (30.0 ms a frame, 20.0 ms wanted); shadows standard\n"
              "zorv-port: modern renderer target 320x240\n");
    EXPECT_EQ(PortActiveConfig()->shadows, 1);
    EXPECT_EQ(Present(kDecidedAt30Ms),
              "zorv-port: frame rate not held (30.0 ms a frame, 20.0 ms wanted); shadows off\n"
              "zorv-port: modern renderer target 320x240\n");
    EXPECT_EQ(PortActiveConfig()->shadows, 0);
    EXPECT_EQ(Present(kDecidedAt30Ms + 1), "zorv-port: frame rate not held at the lowest quality (33.3 frames a "
                                           "second, 30.0 ms a frame, 20.0 ms wanted)\n")
        << "nothing left to lower";
    const PortConfig *active = PortActiveConfig();
    EXPECT_EQ(active->internal_scale, 1.0f);
    EXPECT_EQ(active->ssao, 0);
    EXPECT_EQ(active->post, 0);
    EXPECT_EQ(active->grading, 0) << "grading is never lowered";
    EXPECT_EQ(active->modern, 1);
    EXPECT_EQ(TargetSize(), "320x240");
}

// video.internal_scale given: a window five times too slow lowers the
// shadows to off at once (100 x 0.51 = 51 ms is still slow), and the
// targets stay 640 x 480 through the one restart.
TEST_F(ModernQualityWindowTest, AGivenScaleIsNeverChanged)
{
    Store("video.internal_scale", "2");
    Start(1);
    EXPECT_EQ(Present(kDecidedAt100Ms + 1),
              "zorv-port: modern renderer target 640x480\n"
              "zorv-port: frame rate not held (100.0 ms a frame, 20.0 ms wanted); shadows off\n"
              "zorv-port: modern renderer target 640x480\n");
    EXPECT_EQ(Present(kDecidedAt100Ms + 1), std::string(kFloorAt100Ms));
    EXPECT_EQ(TargetSize(), "640x480");
    EXPECT_EQ(PortActiveConfig()->internal_scale, 2.0f);
    EXPECT_EQ(PortActiveConfig()->shadows, 0);
}

// The player lowers the shadows to standard in the overlay: from then on
// they are the player's. The slow window halves the scale, and then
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
    EXPECT_EQ(Present(kDecidedAt100Ms + 1),
              "zorv-port: modern renderer target 640x480\n"
              "zorv-port: frame rate not held (100.0 ms a frame, 20.0 ms wanted); internal scale 1\n"
              "zorv-port: modern renderer target 320x240\n");
    EXPECT_EQ(Present(kDecidedAt100Ms + 1), std::string(kFloorAt100Ms));
    EXPECT_EQ(PortActiveConfig()->shadows, 1);
    EXPECT_EQ(PortActiveConfig()->internal_scale, 1.0f);
}

// The classic presentation (F10) steps by the same rule, but only its
// scale and FXAA: 100 ms halves the scale (81.3 ms expected, still slow)
// and turns FXAA off in one restart; ambient occlusion and shadows, which
// it does not draw, stay as they were.
TEST_F(ModernQualityWindowTest, TheClassicPresentationStepsItsScaleAndFxaa)
{
    Start(0, 1);
    EXPECT_EQ(Present(kDecidedAt100Ms + 1),
              "zorv-port: classic renderer target 640x480\n"
              "zorv-port: frame rate not held (100.0 ms a frame, 20.0 ms wanted); internal scale 1, "
              "anti-aliasing off\n"
              "zorv-port: classic renderer target 320x240\n");
    EXPECT_EQ(Present(kDecidedAt100Ms + 1), std::string(kFloorAt100Ms)) << "nothing it draws is left to lower";
    EXPECT_EQ(TargetSize(), "320x240");
    const PortConfig *active = PortActiveConfig();
    EXPECT_EQ(active->modern, 0);
    EXPECT_EQ(active->internal_scale, 1.0f);
    EXPECT_EQ(active->post, 0);
    EXPECT_EQ(active->ssao, 1);
    EXPECT_EQ(active->shadows, 2);
}

// Presents of the title (2D, no world) with the clock moved on by the
// given time between them.
void PresentTitle(int n, uint64_t away)
{
    zvtest::StderrCapture quiet;
    for (int i = 0; i < n; i++) {
        g_FrameCounter++;
        PublishCapture(kSceneTitle, 0);
        Tesk_VideoVSync(0);
    }
    s_now += away;
}

// Half a minute of menus between two frames of a race is no frame of it.
// At 20 ms a frame the warm-up ends at the 51st present (a second after
// the first) and the first window holds one race frame when the menus
// come (the first of their presents still shows the race). Counted, the
// 30 s would close that window at its third interval with the median of
// 20 ms, 40 ms (a hitch after the menus) and 30 s: 40 ms, and the scale
// and the shadows would go down for it. Not counted, the window goes on
// to two seconds of 20 ms frames with one hitch.
TEST_F(ModernQualityWindowTest, TimeWithoutTheWorldIsNoFrame)
{
    Start(1);
    s_frameNs = 20 * kMs;
    EXPECT_EQ(Present(51), "zorv-port: modern renderer target 640x480\n");
    PresentTitle(3, 30000 * kMs);
    EXPECT_EQ(Present(2), "") << "the title's last capture, then the race's first frame";
    s_frameNs = 40 * kMs;
    EXPECT_EQ(Present(1), "");
    s_frameNs = 20 * kMs;
    EXPECT_EQ(Present(100), "");
    EXPECT_EQ(PortActiveConfig()->internal_scale, 2.0f);
    EXPECT_EQ(PortActiveConfig()->shadows, 2);
}

// Nothing left to lower (the scale and the shadows given, the rest off):
// the first slow window says so with its figure, the next ones in the
// scene say nothing, and the race after a stretch of the title says it
// once again.
TEST_F(ModernQualityWindowTest, AtTheFloorASlowSceneIsSaidOnce)
{
    Store("video.internal_scale", "2");
    Store("video.shadows", "high");
    Start(1);
    EXPECT_EQ(Present(kDecidedAt100Ms), std::string("zorv-port: modern renderer target 640x480\n") + kFloorAt100Ms);
    EXPECT_EQ(Present(3 * 20), "") << "three more windows";
    PresentTitle(3, 0);
    // The title's last capture, a race frame starting the interval, a
    // window of 20.
    EXPECT_EQ(Present(2 + 20), kFloorAt100Ms);
    EXPECT_EQ(Present(20), "");
    EXPECT_EQ(PortActiveConfig()->internal_scale, 2.0f);
    EXPECT_EQ(PortActiveConfig()->shadows, 2);
}

// A step restarts the presentation on the same device: the textures the
// native renderer loaded before it are still cached after it, and nothing
// is loaded again.
TEST_F(ModernQualityWindowTest, AStepKeepsTheLoadedTextures)
{
    ModernNativeTextureSourceForTests(CountedMaterial);
    s_loads = 0;
    Start(1);
    EXPECT_EQ(Present(2), "zorv-port: modern renderer target 640x480\n");
    SDL_Window *window = nullptr;
    SDL_GPUDevice *device = nullptr;
    Tesk_VideoGetPresentationDevice_SDL3GPU(&window, &device);
    ASSERT_NE(device, nullptr);
    RenderNativeDraw span = {};
    span.assetKey = 77;
    span.assetSet = 1;
    span.material = 5;
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    ASSERT_NE(cmd, nullptr);
    ModernNativeLoadTexture(cmd, &span);
    ASSERT_TRUE(SDL_SubmitGPUCommandBuffer(cmd));
    SDL_WaitForGPUIdle(device);
    ModernNativeReleasePendingUploads();
    ASSERT_NE(ModernNativeTextureFind(&span), nullptr);
    const uint32_t cached = ModernNativeTextureCount();
    const uint32_t loads = s_loads;
    SDL_GPUTexture *texture = ModernNativeTextureFind(&span)->texture;

    // 100 ms at scale 2: the scale to 1 (81.3 ms), shadows standard (41.5)
    // and off, in one restart at the present after the deciding one (two
    // of them were presented above); three frames drawn after it.
    EXPECT_EQ(Present(kDecidedAt100Ms + 1 - 2 + 3),
              "zorv-port: frame rate not held (100.0 ms a frame, 20.0 ms wanted); internal scale 1, shadows off\n"
              "zorv-port: modern renderer target 320x240\n");
    EXPECT_EQ(ModernNativeTextureCount(), cached);
    const ModernNativeTexture *entry = ModernNativeTextureFind(&span);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->texture, texture);
    EXPECT_EQ(s_loads, loads) << "nothing was loaded again";
}

// With the setting off slow frames change nothing, in either presentation.
TEST_F(ModernQualityWindowTest, OffNothingSteps)
{
    Store("video.auto_quality", "off");
    for (const int32_t modern : {1, 0}) {
        SCOPED_TRACE(modern);
        Start(modern);
        const std::string log = Present(kDecidedAt100Ms + 1);
        EXPECT_EQ(log, std::string("zorv-port: ") + (modern ? "modern" : "classic") + " renderer target 640x480\n");
        EXPECT_EQ(TargetSize(), "640x480");
        const PortConfig *active = PortActiveConfig();
        EXPECT_EQ(active->internal_scale, 2.0f);
        EXPECT_EQ(active->shadows, 2);
        {
            zvtest::StderrCapture quiet;
            ModernShutdown();
        }
        CaptureResetForTests();
    }
}

// The pipelines the world's frames draw with are made on the frames before
// them that show no 3D world, one a frame: ten native ones in the modern
// presentation, the 2D replay's two, FXAA's and occlusion's three (grading
// is off). The first world frame makes none, nor does the one after a step
// (a restart of the presentation on the same device), nor any other.
TEST_F(ModernQualityWindowTest, WorldFramesMakeNoPipeline)
{
    for (const int32_t modern : {1, 0}) {
        SCOPED_TRACE(modern);
        Start(modern, 1);
        const uint32_t made = ModernPipelinesMade();
        const uint32_t whileDrawing = ModernPipelinesMadeWhileDrawing();
        const uint32_t wanted = (modern ? 10u : 0u) + 2u + 1u + 3u;
        PublishCapture(kSceneTitle, 0); // in front of the race's, which Start published
        for (uint32_t i = 0; i < wanted + 3; i++) {
            g_FrameCounter++;
            PublishCapture(kSceneTitle, 0);
            Tesk_VideoVSync(0);
            EXPECT_EQ(ModernPipelinesMade() - made, std::min(i + 1, wanted)) << "one a frame, frame " << i;
        }
        EXPECT_EQ(TargetSize(), "none") << "the frame resources wait for a world frame";

        s_frameNs = 100 * kMs;
        Present(2); // the presented capture is the one before
        EXPECT_EQ(TargetSize(), "640x480");
        Present(kDecidedAt100Ms + 3);
        EXPECT_EQ(PortActiveConfig()->internal_scale, 1.0f) << "a step restarted the presentation";
        EXPECT_EQ(TargetSize(), "320x240");
        EXPECT_EQ(ModernPipelinesMadeWhileDrawing(), whileDrawing);
        EXPECT_EQ(ModernPipelinesMade() - made, wanted) << "the step kept them";
        {
            zvtest::StderrCapture quiet;
            ModernShutdown();
        }
        CaptureResetForTests();
    }
}

// The last rung's lines: its own, and those naming the presentation after it.
const std::initializer_list<const char *> kRungLines = {"quality goes to", "renderer toggle=", "renderer switched"};
constexpr const char *kRungAt30Ms = "zorv-port: frame rate not held at the lowest quality (33.3 frames a second of "
                                    "50.0 over 4.0 s); quality goes to";
constexpr const char *kMore = " (give these settings for more)\n";

// The renderer on a software device of eight processors: the rung it holds
// (scale 1, no shadows, occlusion or FXAA) is the floor of the steps, and
// the modern presentation starts at the display's rate. At 30 ms a logic frame of 20 the warm-up ends at the 35th present (1,020
// ms after the first), the scene's first five seconds end at the 168th
// (5,010 ms), which opens the stretch, and the stretch closes at the 302nd
// (9,030 ms): 134 logic frames in 4.02 s, 33.3 a second. The rung is taken
// at the present after it, in one restart into the classic presentation
// once a logic frame, whose line names it; the stretches after it, as
// short, take nothing again.
TEST_F(ModernQualityWindowTest, AStretchShortPastTheStartTakesTheLastRungOnce)
{
    Tesk_VideoSetDeviceKindForTests(kVideoDeviceSoftware, "test device");
    Tesk_HostCpuCountSetForTests(8);
    StartAtDisplayRate();
    s_frameNs = 30 * kMs;
    EXPECT_EQ(Present(301, kRungLines), "");
    EXPECT_EQ(Present(1, kRungLines), "") << "decided, not taken yet";
    EXPECT_EQ(PortActiveConfig()->modern, 1);
    EXPECT_EQ(Present(1, kRungLines), std::string(kRungAt30Ms) + " video.fps=logic video.renderer=classic" + kMore +
                                          "zorv-port: renderer toggle=F10; active=classic\n");
    EXPECT_EQ(PortActiveConfig()->modern, 0);
    EXPECT_EQ(PortActiveConfig()->fps, 0);
    EXPECT_EQ(ModernIsEnabled(), 0);
    EXPECT_EQ(PortActiveConfig()->internal_scale, 1.0f) << "the floor stays";

    EXPECT_EQ(Present(200, kRungLines), "") << "a warm-up and a stretch as short";
    EXPECT_EQ(PortActiveConfig()->modern, 0);
}

// Each row on a software device of eight processors (a hardware one where
// said) from the start at the floor, then 10 s of presents: a
// stretch holds at 97% of the logic rate (20.6 ms a frame of 20: 195 in
// 4,017 ms, 97.1%; 20.7 ms: 194 in 4,015.8 ms, 96.6%). A start 4.4 s slow
// then held is no stretch's. What the player gave, in the settings, with
// F10 or in the overlay, stays: the rung takes only the rest of it.
TEST_F(ModernQualityWindowTest, TheLastRungKeepsWhatThePlayerGave)
{
    enum Choice { kNone, kToggleTwice, kOverlayFps30 };
    const std::string rung = kRungAt30Ms;
    const struct {
        const char *name;
        int32_t kind;
        std::vector<std::pair<const char *, const char *>> settings;
        Choice choice;
        uint64_t frameNs;
        std::string lines;
        int32_t modern, fps;
        int32_t spike = 0; // presents of 100 ms first
    } rows[] = {
        {"held at 20.6 ms", kVideoDeviceSoftware, {}, kNone, 20600000, "", 1, -1},
        {"short at 20.7 ms, which the windows pass", kVideoDeviceSoftware, {}, kNone, 20700000,
         "zorv-port: frame rate not held at the lowest quality (48.3 frames a second of 50.0 over 4.0 s); quality "
         "goes to video.fps=logic video.renderer=classic" + std::string(kMore) +
             "zorv-port: renderer toggle=F10; active=classic\n",
         0, 0},
        {"a start slow for 4.4 s, then held at 20 ms", kVideoDeviceSoftware, {}, kNone, 20 * kMs, "", 1, -1, 45},
        {"a hardware device at the floor", kVideoDeviceHardware,
         {{"video.internal_scale", "1"}, {"video.shadows", "off"}, {"video.ssao", "off"}, {"video.post", "none"}},
         kNone, 30 * kMs, "", 1, -1},
        {"the modern presentation given", kVideoDeviceSoftware, {{"video.renderer", "modern"}}, kNone, 30 * kMs,
         rung + " video.fps=logic" + kMore + "zorv-port: renderer toggle=F10; active=modern\n", 1, 0},
        {"the rate given", kVideoDeviceSoftware, {{"video.fps", "vsync"}}, kNone, 30 * kMs,
         rung + " video.renderer=classic" + kMore + "zorv-port: renderer switched to classic\n", 0, -1},
        {"both given", kVideoDeviceSoftware, {{"video.renderer", "modern"}, {"video.fps", "vsync"}}, kNone,
         30 * kMs, "", 1, -1},
        {"F10 pressed twice", kVideoDeviceSoftware, {}, kToggleTwice, 30 * kMs,
         "zorv-port: renderer switched to classic\nzorv-port: renderer switched to modern\n" + rung +
             " video.fps=logic" + kMore + "zorv-port: renderer toggle=F10; active=modern\n",
         1, 0},
        {"30 a second chosen in the overlay", kVideoDeviceSoftware, {}, kOverlayFps30, 30 * kMs,
         rung + " video.renderer=classic" + kMore + "zorv-port: renderer switched to classic\n", 0, 30},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RuntimeConfigReset();
        for (const auto &setting : row.settings) {
            ASSERT_EQ(Store(setting.first, setting.second), 1);
        }
        Tesk_VideoSetDeviceKindForTests(row.kind, "test device");
        Tesk_HostCpuCountSetForTests(8);
        s_now = 1000 * kMs;
        StartAtDisplayRate();
        std::string lines;
        s_frameNs = 100 * kMs;
        lines += Present(row.spike, kRungLines);
        s_frameNs = row.frameNs;
        if (row.choice == kToggleTwice) {
            lines += Present(1, kRungLines); // the key's first read counts nothing
            for (int i = 0; i < 2; i++) {
                ASSERT_NO_FATAL_FAILURE(zvmodern::PushKeyTap(SDL_SCANCODE_F10));
                lines += Present(2, kRungLines); // the tap, and a read of the key up
            }
        } else if (row.choice == kOverlayFps30) {
            PortConfig pending = *PortActiveConfig();
            pending.fps = 30;
            zvtest::StderrCapture quiet;
            ASSERT_EQ(ModernApplyConfig(&pending), 1);
        }
        lines += Present((int)(10000 * kMs / row.frameNs), kRungLines);
        EXPECT_EQ(lines, row.lines);
        EXPECT_EQ(PortActiveConfig()->modern, row.modern);
        EXPECT_EQ(ModernIsEnabled(), row.modern);
        EXPECT_EQ(PortActiveConfig()->fps, row.fps);
        {
            zvtest::StderrCapture quiet;
            ModernShutdown();
        }
        CaptureResetForTests();
    }
}

} // namespace
