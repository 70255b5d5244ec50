// The renderer's front end on the real backend in a window (software
// Vulkan driver): its callbacks chained into the backend and given back,
// the sampled copy of video memory and the movie zoom read back pixel by
// pixel, and the display-rate presents of the VSync wait counted.
#include "data/fmv_local.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "modern/modern_frame.h"
#include "modern/native_importer.h"
#include "modern/modern_present.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"
#include "tests/modern/window/modern_window_kit.h"
#include "tests/window/window_test_kit.h"
#include "game/camera/game_camera.h"
#include "game/race/race_state.h"

#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>
#include <X11/keysym.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zvwin;
using zvmodern::AddPacket;
using zvmodern::PublishCapture;
using zvmodern::PushKeyTap;

struct HookCounts {
    int presents, inits, destroys, laterPresents;
};
HookCounts s_counts;
PresentSourceHook s_laterPrevious;

void RecordPresent(PresentSourceRecord *)
{
    s_counts.presents++;
}
void RecordInit(SDL_Window *, SDL_GPUDevice *)
{
    s_counts.inits++;
}
void RecordDestroy(void)
{
    s_counts.destroys++;
}
// A client that chains over the renderer after it started.
void LaterPresent(PresentSourceRecord *record)
{
    s_counts.laterPresents++;
    s_laterPrevious(record);
}

class ModernFrontWindowTest : public zvmodern::ModernWindowTest {
protected:
    void SetUp() override
    {
        ModernWindowTest::SetUp();
        s_counts = {};
    }
    static void Start(int32_t fps = -1, float scale = 4.0f, int32_t aspect = kPortAspect16x9)
    {
        PortConfig config;
        PortConfigDefaults(&config);
        config.modern = 0; // classic enhanced: active, no native assets needed
        config.fps = fps;
        config.internal_scale = scale;
        config.aspect = aspect;
        // The replay's own picture, at its own cost: FXAA and grading
        // have tests of their own.
        config.post = 0;
        config.grading = 0;
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernInit(&config), 1);
    }
    static SDL_GPUDevice *Device(void)
    {
        SDL_GPUDevice *device = nullptr;
        EXPECT_EQ(Tesk_VideoGetPresentationDevice_SDL3GPU(nullptr, &device), 1);
        return device;
    }
};

// A console pixel as the renderer's RGBA8 copies hold it: each 5-bit channel
// k as (k * 255 + 15) / 31, alpha from the mask bit.
void ConsoleRgba(uint16_t pixel, uint8_t out[4])
{
    for (int c = 0; c < 3; c++) {
        out[c] = (uint8_t)((((pixel >> (5 * c)) & 31u) * 255u + 15u) / 31u);
    }
    out[3] = (pixel & 0x8000u) ? 255 : 0;
}

// Texels of a read-back against the console pixels of video memory at
// (x0, y0), w x h; names the first few that differ.
::testing::AssertionResult MatchesVram(const std::vector<uint8_t> &texels, const std::vector<uint16_t> &vram,
                                       int32_t vramWidth, int32_t x0, int32_t y0, int32_t w, int32_t h)
{
    int wrong = 0;
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            uint8_t expected[4];
            ConsoleRgba(vram[(size_t)(y0 + y) * vramWidth + (x0 + x)], expected);
            const uint8_t *got = &texels[((size_t)y * w + x) * 4];
            if (memcmp(expected, got, 4) != 0 && wrong++ < 6) {
                result << "(" << x << "," << y << ") " << (int)got[0] << "," << (int)got[1] << "," << (int)got[2]
                       << "," << (int)got[3] << " want " << (int)expected[0] << "," << (int)expected[1] << ","
                       << (int)expected[2] << "," << (int)expected[3] << "; ";
            }
        }
    }
    return wrong == 0 ? ::testing::AssertionSuccess() : result << wrong << " texels differ";
}

TEST_F(ModernFrontWindowTest, CallbacksChainAndGoBack)
{
    Tesk_PresentSource_SDL3GPU(RecordPresent);
    Tesk_OverlayInit_SDL3GPU(RecordInit);
    Tesk_OverlayDestroyCB(RecordDestroy);
    Start();
    Tesk_VideoVSync(0);
    EXPECT_EQ(s_counts.presents, 1);
    QuitPlatform();
    EXPECT_EQ(s_counts.destroys, 1);
    ASSERT_TRUE(InitPlatform());
    EXPECT_EQ(s_counts.inits, 1);
    Tesk_VideoVSync(0);
    EXPECT_EQ(s_counts.presents, 2);

    zvtest::StderrCapture quiet;
    ModernShutdown();
    EXPECT_EQ(Tesk_PresentSource_SDL3GPU(RecordPresent), RecordPresent);
    EXPECT_EQ(Tesk_OverlayInit_SDL3GPU(RecordInit), RecordInit);
    EXPECT_EQ(Tesk_OverlayDestroyCB(RecordDestroy), RecordDestroy);
    ModernShutdown();
    EXPECT_EQ(Tesk_PresentSource_SDL3GPU(RecordPresent), RecordPresent) << "a second shutdown does nothing";
}

TEST_F(ModernFrontWindowTest, AHookChainedOverOursSurvivesOurShutdown)
{
    Tesk_PresentSource_SDL3GPU(RecordPresent);
    Start();
    s_laterPrevious = Tesk_PresentSource_SDL3GPU(LaterPresent);
    ASSERT_NE(s_laterPrevious, RecordPresent);
    {
        zvtest::StderrCapture quiet;
        ModernShutdown();
    }
    Tesk_VideoVSync(0);
    EXPECT_EQ(s_counts.laterPresents, 1) << "the later hook is still the backend's";
    EXPECT_EQ(s_counts.presents, 1) << "and still reaches the first one through ours";

    // The later client leaves, ours is on top again: the next shutdown
    // gives the first hook back.
    Tesk_PresentSource_SDL3GPU(s_laterPrevious);
    Start();
    zvtest::StderrCapture quiet;
    ModernShutdown();
    EXPECT_EQ(Tesk_PresentSource_SDL3GPU(RecordPresent), RecordPresent);
}

TEST_F(ModernFrontWindowTest, SampledVideoMemoryIsTheConsoleColourOncePerKey)
{
    Start();
    SDL_GPUDevice *device = Device();
    ASSERT_NE(device, nullptr);
    ResetGraph(5);
    constexpr int16_t kX = 200, kY = 100, kW = 48, kH = 20;
    std::vector<uint16_t> pattern = zvgpu::Pattern((size_t)kW * kH, 80);
    RECT rect = {kX, kY, kW, kH};
    LoadImage(&rect, pattern.data());
    DrawSync(0);

    SampledVramSnapshot *snapshot = ModernSampledVram();
    const uint64_t copies = ModernSampledVramCopies();
    SDL_GPUTexture *texture = ModernVramSnapshotForFrame(snapshot, 5, 9, 2, ModernCaptureVramSnapshot, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(ModernSampledVramCopies(), copies + 1);
    EXPECT_TRUE(MatchesVram(zvgpu::ReadTextureRgba(texture, kX, kY, kW, kH), pattern, kW, 0, 0, kW, kH));

    EXPECT_EQ(ModernVramSnapshotForFrame(snapshot, 5, 9, 2, ModernCaptureVramSnapshot, nullptr), texture);
    EXPECT_EQ(ModernSampledVramCopies(), copies + 1) << "the same key makes no copy";
    EXPECT_EQ(ModernVramSnapshotLookup(snapshot, 5, 9, 2), texture);
    EXPECT_EQ(ModernVramSnapshotLookup(snapshot, 5, 10, 2), nullptr);
    EXPECT_EQ(ModernVramSnapshotForFrame(snapshot, 6, 9, 2, ModernCaptureVramSnapshot, nullptr), texture);
    EXPECT_EQ(ModernSampledVramCopies(), copies + 2) << "a new frame copies again, into the same texture";
}

TEST_F(ModernFrontWindowTest, MovieZoomCropsVideoMemoryToFillTheWindow)
{
    Store("video.fmv_zoom", "1");
    Start();
    SDL_GPUDevice *device = Device();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(SDL_SetWindowSize(g_platform.window, 640, 360));
    SDL_SyncWindow(g_platform.window);
    int w = 0, h = 0;
    ASSERT_TRUE(SDL_GetWindowSizeInPixels(g_platform.window, &w, &h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 360);

    // The display area at (32, 16); a 256 x 176 movie centred in its 240
    // lines starts at row 16 + 32. Across 640 x 360 a band of
    // round(256 * 360 / 640) = 144 rows fills the window: rows 16 + 48 on,
    // columns 32 on.
    g_displayState.displayArea.x = 32;
    g_displayState.displayArea.y = 16;
    constexpr int32_t kAreaW = 352, kAreaH = 256;
    const std::vector<uint16_t> vram = zvgpu::Pattern((size_t)kAreaW * kAreaH, 81);
    zvgpu::UploadVram(0, 0, kAreaW, kAreaH, vram);
    FmvHost saved = g_fmvHost;
    std::vector<uint8_t> movie((size_t)256 * 176 * 3);
    g_fmvHost.pixels = movie.data();
    g_fmvHost.width = 256;
    g_fmvHost.height = 176;
    PresentSourceRecord record = {};
    const int zoomed = ModernFmvZoomPresent(device, g_platform.window, &record);
    g_fmvHost = saved;
    ASSERT_EQ(zoomed, 1);
    ASSERT_NE(record.texture, nullptr);
    EXPECT_EQ(record.width, 256u);
    EXPECT_EQ(record.height, 144u);
    EXPECT_FLOAT_EQ(record.aspect, 256.0f / 144.0f);
    EXPECT_TRUE(MatchesVram(zvgpu::ReadTextureRgba(record.texture, 0, 0, 256, 144), vram, kAreaW, 32, 64, 256, 144));
}

TEST_F(ModernFrontWindowTest, MovieZoomIsOffUnlessAsked)
{
    Start();
    FmvHost saved = g_fmvHost;
    std::vector<uint8_t> movie((size_t)256 * 176 * 3);
    g_fmvHost.pixels = movie.data();
    g_fmvHost.width = 256;
    g_fmvHost.height = 176;
    PresentSourceRecord record = {};
    EXPECT_EQ(ModernFmvZoomPresent(Device(), g_platform.window, &record), 0);
    g_fmvHost = saved;
    EXPECT_EQ(record.texture, nullptr);
}

// How many presents one wait tick made.
int TickPresents(int32_t threshold)
{
    const int before = s_counts.presents;
    ModernFrameWaitTick(threshold);
    return s_counts.presents - before;
}

// At 1 a second a present is due every second (long beside a present on
// the software driver, even on a loaded machine): the first tick presents,
// the next one at once does not, and one tick after the interval presents
// again; the other cases never present.
TEST_F(ModernFrontWindowTest, TheVSyncWaitPresentsOncePerDueInterval)
{
    const struct {
        const char *name;
        int32_t fps;
        int32_t threshold;
        int32_t faces;
        bool presents;
    } rows[] = {
        {"race scene, fps 1, threshold 384", 1, 384, 1, true},
        {"threshold 128", 1, 128, 1, false},
        {"the game's own rate", 0, 384, 1, false},
        {"no 3D face", 1, 384, 0, false},
    };
    constexpr uint64_t kPastInterval = 1010000000;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Tesk_PresentSource_SDL3GPU(RecordPresent);
        Start(row.fps);
        // The presented frame is the one before the current capture.
        PublishCapture(kSceneRace, row.faces);
        PublishCapture(kSceneRace, row.faces);
        const int first = TickPresents(row.threshold);
        const int atOnce = TickPresents(row.threshold);
        SDL_DelayNS(kPastInterval);
        const int later = TickPresents(row.threshold);
        EXPECT_EQ(first, row.presents ? 1 : 0);
        EXPECT_EQ(atOnce, 0);
        EXPECT_EQ(later, row.presents ? 1 : 0);
        zvtest::StderrCapture quiet;
        ModernShutdown();
        CaptureResetForTests();
    }
}

// The classic presentation at scale 1, 4:3: a full-screen tile and a raw
// 15-bit sprite replayed onto the 320 x 240 target; then a submission made
// to fail on frame 12, once, and the frame after the rebuild.
TEST_F(ModernFrontWindowTest, ClassicFrameAndAnInjectedSubmitFailure)
{
    setenv("ZORV_PORT_MODERN_FAIL_SUBMIT_FRAME", "12", 1);
    ModernRereadSubmitFailureForTests();
    Start(-1, 1.0f, kPortAspect4x3);
    {
        zvtest::StderrCapture log;
        ASSERT_EQ(ModernCreateFrameResources(), 1);
        EXPECT_EQ(log.take(), "zorv-port: classic renderer target 320x240\n");
    }
    std::vector<uint16_t> texels = zvgpu::Pattern(16 * 16, 82);
    for (uint16_t &t : texels) {
        t |= 0x8000; // none transparent
    }
    zvgpu::UploadVram(640, 0, 16, 16, texels);
    auto capture = std::make_unique<CaptureSnapshot>();
    capture->frame = 7;
    AddPacket(capture.get(), {0x601E140A, 0, 240u << 16 | 320u});            // (10, 20, 30) over the screen
    AddPacket(capture.get(), {0xE1000000 | zvgpu::PageWord(10, 0, 2)});     // 15-bit page at x 640
    AddPacket(capture.get(), {0x65000000, 50u << 16 | 100u, 0, 16u << 16 | 16u}); // raw sprite 16 x 16
    ASSERT_EQ(ModernRender(capture.get()), 1);
    int32_t w = 0, h = 0;
    SDL_GPUTexture *target = ModernPresentedTexture(&w, &h);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    const std::vector<uint8_t> pixels = zvgpu::ReadTextureRgba(target, 0, 0, 320, 240);
    const uint8_t *fill = &pixels[(5 * 320 + 5) * 4];
    EXPECT_EQ(fill[0], 10);
    EXPECT_EQ(fill[1], 20);
    EXPECT_EQ(fill[2], 30);
    // Raw: each 5-bit channel k times the neutral 128, over 16: 8 k.
    int wrong = 0;
    for (int32_t y = 0; y < 16; y++) {
        for (int32_t x = 0; x < 16; x++) {
            const uint16_t t = texels[(size_t)y * 16 + x];
            const uint8_t *p = &pixels[((size_t)(50 + y) * 320 + 100 + x) * 4];
            for (int c = 0; c < 3; c++) {
                wrong += p[c] != ((t >> (5 * c)) & 31) * 8 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // The capture writes the same picture, its alpha dropped.
    zvtest::TempDir dir;
    const std::string path = dir.sub("frame.ppm");
    ASSERT_EQ(ModernCaptureFrame(path.c_str()), 1);
    std::string expected = "P6\n320 240\n255\n";
    for (size_t i = 0; i < pixels.size(); i += 4) {
        expected.append((const char *)&pixels[i], 3);
    }
    EXPECT_TRUE(zvtest::ReadFile(path) == expected);
    EXPECT_EQ(ModernCaptureFrame(""), 0);

    capture->frame = 12;
    {
        zvtest::StderrCapture log;
        EXPECT_EQ(ModernRender(capture.get()), 0);
        EXPECT_EQ(log.take(), "zorv-port: injected modern submit failure frame=12\n"
                              "zorv-port: modern submit failed frame=12; rebuilding presentation resources\n"
                              "zorv-port: GPU submission error: injected failure\n");
    }
    EXPECT_EQ(ModernPresentedTexture(&w, &h), nullptr) << "the resources went";
    zvtest::StderrCapture quiet;
    ASSERT_EQ(ModernCreateFrameResources(), 1);
    capture->frame = 13;
    EXPECT_EQ(ModernRender(capture.get()), 1);
    capture->frame = 12;
    EXPECT_EQ(ModernRender(capture.get()), 1) << "once a run";
    unsetenv("ZORV_PORT_MODERN_FAIL_SUBMIT_FRAME");
}

// The widened HUD draws its left-anchored elements 53 units left of their
// console place and its right-anchored ones 53 right, into the overscan
// band of 16:9; the classic presentation at scale 1 (426 x 240) shows them
// at round((x + 53.333344) x 426 / 426.6667): an element of the HUD's x 8
// (drawn at -45) covers target columns 8..23, one of x 244 (drawn at 297)
// columns 350..365.
TEST_F(ModernFrontWindowTest, WidenedHudPacketsLandInTheOverscanBand)
{
    Start(-1, 1.0f, kPortAspect16x9);
    {
        zvtest::StderrCapture log;
        ASSERT_EQ(ModernCreateFrameResources(), 1);
        EXPECT_EQ(log.take(), "zorv-port: classic renderer target 426x240\n");
    }
    auto capture = std::make_unique<CaptureSnapshot>();
    capture->frame = 3;
    const uint32_t kRed = 0x600000FF;
    AddPacket(capture.get(), {kRed, 100u << 16 | (uint16_t)-45, 8u << 16 | 16u});
    AddPacket(capture.get(), {kRed, 100u << 16 | 297u, 8u << 16 | 16u});
    ASSERT_EQ(ModernRender(capture.get()), 1);
    int32_t w = 0, h = 0;
    SDL_GPUTexture *target = ModernPresentedTexture(&w, &h);
    ASSERT_EQ(w, 426);
    const std::vector<uint8_t> row = zvgpu::ReadTextureRgba(target, 0, 104, 426, 1);
    std::string shown, expected;
    for (int32_t x = 0; x < 426; x++) {
        shown += row[(size_t)x * 4] == 255 ? 'R' : (row[(size_t)x * 4] == 0 ? '.' : '?');
        expected += (x >= 8 && x <= 23) || (x >= 350 && x <= 365) ? 'R' : '.';
    }
    EXPECT_EQ(shown, expected);
}

// Only a whole unsigned decimal number injects the failure: each of these
// leaves frame 12 (and every other) submitting normally.
TEST_F(ModernFrontWindowTest, MalformedSubmitFailureFramesNeverFire)
{
    const char *values[] = {"12x", "-1", " 12", "+12", "", "18446744073709551628", "4294967308"};
    Start(-1, 1.0f, kPortAspect4x3);
    auto capture = std::make_unique<CaptureSnapshot>();
    AddPacket(capture.get(), {0x601E140A, 0, 240u << 16 | 320u});
    for (const char *value : values) {
        SCOPED_TRACE(value);
        setenv("ZORV_PORT_MODERN_FAIL_SUBMIT_FRAME", value, 1);
        ModernRereadSubmitFailureForTests();
        zvtest::StderrCapture log;
        ASSERT_EQ(ModernCreateFrameResources(), 1);
        for (uint32_t frame : {12u, 0u, 4294967295u}) {
            capture->frame = frame;
            EXPECT_EQ(ModernRender(capture.get()), 1) << frame;
        }
        EXPECT_EQ(log.take().find("submit fail"), std::string::npos);
    }
    unsetenv("ZORV_PORT_MODERN_FAIL_SUBMIT_FRAME");
}

PresentSourceRecord s_record;
// Over the renderer's source: what it answered at the last present.
void KeepRecord(PresentSourceRecord *record)
{
    s_laterPrevious(record);
    s_record = *record;
}

// One VSync's present; the record the renderer filled.
PresentSourceRecord Present(void)
{
    s_record = PresentSourceRecord{};
    Tesk_VideoVSync(0);
    return s_record;
}

// Pumps the window's events until the window manager's word that it is
// minimised (or no longer) has come; false when it never does.
bool WaitUntilMinimised(bool minimised)
{
    SDL_Window *window = nullptr;
    Tesk_VideoGetPresentationDevice_SDL3GPU(&window, nullptr);
    for (int i = 0; i < 200 && window != nullptr; i++) {
        SDL_PumpEvents();
        if (((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) == minimised) {
            return true;
        }
        SDL_DelayNS(10000000);
    }
    return false;
}

// The present decision at the game's rate, classic-enhanced at scale 1,
// 4:3, on two published captures (the first is the presented one): a
// frame with no 3D face, one captured without classic sources and one of
// a 480- or 256-line display leave video memory alone and make no frame
// resources; a minimised window gets nothing presented; a 3D frame is
// rendered once and its target handed over again while the logic frame
// stays.
TEST_F(ModernFrontWindowTest, PresentDecisionOnPublishedCaptures)
{
    enum Outcome { kUntouched, kSkipped, kRendered };
    const struct {
        const char *name;
        int32_t faces;
        bool sources;
        int32_t displayHeight;
        bool minimised;
        Outcome outcome;
    } rows[] = {
        {"no 3D face", 0, true, 0, false, kUntouched},
        {"classic without sources", 3, false, 0, false, kUntouched},
        {"a 480-line display", 3, true, 480, false, kUntouched},
        {"a 256-line display", 3, true, 256, false, kUntouched},
        {"a minimised window", 3, true, 0, true, kSkipped},
        {"a 3D frame", 3, true, 0, false, kRendered},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Store("diagnostics.performance", "1");
        Store("diagnostics.performance_trace", "1");
        Start(0, 1.0f, kPortAspect4x3);
        s_laterPrevious = Tesk_PresentSource_SDL3GPU(KeepRecord);
        // A capture taken while the modern presentation draws has no
        // classic sources.
        ModernSetPresentationForTests(-1, row.sources ? -1 : 1);
        PublishCapture(kSceneRace, row.faces, row.displayHeight);
        PublishCapture(kSceneRace, row.faces, row.displayHeight);
        ModernSetPresentationForTests(-1, -1);
        std::unique_ptr<XMinimised> minimised;
        if (row.minimised) {
            minimised = std::make_unique<XMinimised>();
            ASSERT_TRUE(minimised->marked());
            ASSERT_TRUE(WaitUntilMinimised(true)) << "the window never reported being minimised";
        }
        zvtest::StderrCapture log;
        const PresentSourceRecord first = Present();
        const std::string firstLog = log.take();
        int32_t w = 0, h = 0;
        EXPECT_EQ(ModernPresentedTexture(&w, &h) != nullptr, row.outcome == kRendered) << "frame resources";
        EXPECT_EQ(first.skip, row.outcome == kSkipped ? 1 : 0);
        if (row.outcome != kRendered) {
            EXPECT_EQ(first.texture, nullptr);
            EXPECT_EQ(firstLog.find("modern-frame"), std::string::npos) << firstLog;
        }
        if (row.outcome == kSkipped) {
            EXPECT_NE(firstLog.find(" occluded=1\n"), std::string::npos) << firstLog;
            minimised.reset();
            ASSERT_TRUE(WaitUntilMinimised(false)) << "the window stayed minimised";
        }
        if (row.outcome == kRendered) {
            EXPECT_NE(first.texture, nullptr);
            EXPECT_EQ(first.width, 320u);
            EXPECT_EQ(first.height, 240u);
            EXPECT_FLOAT_EQ(first.aspect, 1.3333334f);
            EXPECT_NE(firstLog.find("zorv-port: classic renderer target 320x240\n"), std::string::npos) << firstLog;
            EXPECT_NE(firstLog.find("modern-frame frame="), std::string::npos) << firstLog;
            const PresentSourceRecord again = Present();
            EXPECT_EQ(again.texture, first.texture);
            EXPECT_EQ(log.take().find("modern-frame"), std::string::npos) << "rendered once a logic frame";
        }
        Tesk_PresentSource_SDL3GPU(s_laterPrevious);
        ModernShutdown();
        CaptureResetForTests();
        RuntimeConfigReset();
    }
}

// Presents until the window's keyboard state shows the key as wanted (the
// X server delivers asynchronously), then one more, which reads it.
void PresentUntilKey(SDL_Scancode key, bool down)
{
    for (int i = 0; i < 200; i++) {
        int count = 0;
        const bool *state = SDL_GetKeyboardState(&count);
        if ((key < count && state[key]) == down) {
            break;
        }
        Present();
    }
    Present();
}

// A key pressed and released through the X server, each edge seen by a
// present.
void TapThroughPresents(XKeyboard *keys, unsigned long keysym, SDL_Scancode key)
{
    keys->Key(keysym, true);
    PresentUntilKey(key, true);
    keys->Key(keysym, false);
    PresentUntilKey(key, false);
}

// The restart diagnostic at frames 100 and 160 (count 2): each restart is
// reported, the frame is still rendered after it, and nothing restarts
// between, before or after.
TEST_F(ModernFrontWindowTest, RestartDiagnosticRestartsAtItsFrames)
{
    Store("diagnostics.renderer_restart_count", "2");
    Store("diagnostics.renderer_restart_frame", "100");
    Start(0, 1.0f, kPortAspect4x3);
    s_laterPrevious = Tesk_PresentSource_SDL3GPU(KeepRecord);
    const char *kFirst = "zorv-port: modern presentation restart index=1 result=ok meshes=0 retained=1 device=1\n";
    const char *kSecond = "zorv-port: modern presentation restart index=2 result=ok meshes=0 retained=1 device=1\n";
    const struct {
        int32_t frame;
        const char *restart; // the line expected, or null for none
    } steps[] = {{98, nullptr}, {99, nullptr}, {100, kFirst}, {159, nullptr}, {160, kSecond}, {220, nullptr}};
    g_FrameCounter = 97;
    PublishCapture(kSceneRace, 3);
    for (const auto &step : steps) {
        SCOPED_TRACE(step.frame);
        g_FrameCounter = step.frame;
        PublishCapture(kSceneRace, 3);
        zvtest::StderrCapture log;
        const PresentSourceRecord record = Present();
        const std::string text = log.take();
        const size_t restart = text.find("presentation restart");
        if (step.restart == nullptr) {
            EXPECT_EQ(restart, std::string::npos) << text;
        } else {
            EXPECT_NE(text.find(step.restart), std::string::npos) << text;
            EXPECT_EQ(text.find("presentation restart", restart + 1), std::string::npos) << "once: " << text;
        }
        EXPECT_EQ(record.skip, 0);
        EXPECT_NE(record.texture, nullptr) << "rendered after the restart too";
    }
    Tesk_PresentSource_SDL3GPU(s_laterPrevious);
}

// The mark key (M) through the X server: with marker capture on, a press
// before any frame was rendered writes what was shown, video memory's own
// picture at the display's 256 x 240, as mark-01.ppm under the
// configuration folder; a press after one writes the renderer's frame as
// mark-02.ppm, the first number without a file. Without marker capture the key does nothing.
// The same presses start marker bursts, kept in the temporary state folder.
TEST_F(ModernFrontWindowTest, MarkKeyWritesTheShownFrame)
{
    zvtest::TempDir home;
    const std::string config = home.sub("config");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_STATE_HOME", home.sub("state").c_str(), 1);
    Store("diagnostics.marker_capture", "1");
    Start(0, 1.0f, kPortAspect4x3);
    s_laterPrevious = Tesk_PresentSource_SDL3GPU(KeepRecord);
    Draw_DisplayEnable(1); // the window is shown at the next present
    PresentAndSettle();
    XKeyboard keys;
    ASSERT_TRUE(keys.FocusWindow());
    g_SceneId = kSceneRace;
    g_SceneTimer = 31;
    g_CourseIndex = 5;
    g_Camera.view = 1;
    auto tap = [&keys](std::string *log) {
        zvtest::StderrCapture capture;
        TapThroughPresents(&keys, XK_m, SDL_SCANCODE_M);
        *log = capture.take();
    };
    std::string log;
    tap(&log);
    EXPECT_NE(log.find("zorv-port: mark 1 scene=12 timer=31 course=5 "), std::string::npos) << log;
    EXPECT_NE(log.find(" view=1\n"), std::string::npos) << log;
    const std::string plain = config + "/zorv-vekan/mark-01.ppm";
    EXPECT_NE(log.find("zorv-port: mark 1 written to " + plain + "\n"), std::string::npos) << log;
    EXPECT_EQ(zvtest::ReadFile(plain).size(), strlen("P6\n256 240\n255\n") + 256u * 240u * 3u);
    EXPECT_EQ(zvtest::ReadFile(plain).rfind("P6\n256 240\n255\n", 0), 0u);

    PublishCapture(kSceneRace, 3);
    PublishCapture(kSceneRace, 3);
    const PresentSourceRecord rendered = Present();
    ASSERT_NE(rendered.texture, nullptr);
    tap(&log);
    const std::string path = config + "/zorv-vekan/mark-02.ppm";
    EXPECT_NE(log.find("zorv-port: mark 2 written to " + path + "\n"), std::string::npos) << log;
    const std::string image = zvtest::ReadFile(path);
    EXPECT_EQ(image.size(), strlen("P6\n320 240\n255\n") + 320u * 240u * 3u);
    EXPECT_EQ(image.rfind("P6\n320 240\n255\n", 0), 0u);
    Tesk_PresentSource_SDL3GPU(s_laterPrevious);
    ModernShutdown();

    RuntimeConfigReset();
    Start(0, 1.0f, kPortAspect4x3);
    tap(&log);
    EXPECT_EQ(log.find("zorv-port: mark"), std::string::npos) << log;
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_STATE_HOME");
}

// The modern presentation started as at start-up, a race capture drawn
// and presented; the later present source records each present.
void StartModernDrawing(void)
{
    PortConfig config;
    PortConfigDefaults(&config);
    config.modern = 1;
    config.fps = 0;
    config.internal_scale = 1.0f;
    config.aspect = kPortAspect4x3;
    {
        // Start-up starts the live importer, the modern presentation's
        // native asset source, before the renderer.
        zvtest::StderrCapture quiet;
        NativeAssetImporterInit();
        ASSERT_EQ(ModernInit(&config), 1);
    }
    s_laterPrevious = Tesk_PresentSource_SDL3GPU(KeepRecord);
    PublishCapture(kSceneRace, 3);
    PublishCapture(kSceneRace, 3);
    Draw_DisplayEnable(1);
    ASSERT_NE(Present().texture, nullptr) << "the modern presentation draws";
}

// F10 through the X server switches the modern presentation to the
// classic one; a classic capture is then waited for: video memory is shown
// while the presented capture was taken by the modern presentation, and
// the first classic one is rendered.
TEST_F(ModernFrontWindowTest, ToggleKeySwitchesAndWaitsForAClassicCapture)
{
    ASSERT_NO_FATAL_FAILURE(StartModernDrawing());
    XKeyboard keys;
    ASSERT_TRUE(keys.FocusWindow());

    zvtest::StderrCapture log;
    TapThroughPresents(&keys, XK_F10, SDL_SCANCODE_F10);
    EXPECT_NE(log.take().find("zorv-port: renderer switched to classic\n"), std::string::npos);
    EXPECT_EQ(Present().texture, nullptr) << "the presented capture is the modern presentation's";
    // Captures are taken as the classic presentation now draws.
    PublishCapture(kSceneRace, 3);
    PublishCapture(kSceneRace, 3);
    EXPECT_NE(Present().texture, nullptr) << "a classic capture is rendered";
    Tesk_PresentSource_SDL3GPU(s_laterPrevious);
}

// F10 pressed and released between two presents (both events drained by
// one VSync, as at a low frame rate) switches the renderer once, at the
// next present; the presents after it switch nothing.
TEST_F(ModernFrontWindowTest, ToggleKeyTappedBetweenTwoPresentsSwitchesOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartModernDrawing());
    zvtest::StderrCapture log;
    ASSERT_NO_FATAL_FAILURE(PushKeyTap(SDL_SCANCODE_F10));
    for (int i = 0; i < 4; i++) {
        Present();
    }
    const std::string text = log.take();
    EXPECT_EQ(zvtest::CountOf(text, "zorv-port: renderer switched to classic\n"), 1) << text;
    EXPECT_EQ(zvtest::CountOf(text, "zorv-port: renderer switched to modern\n"), 0) << text;
    Tesk_PresentSource_SDL3GPU(s_laterPrevious);
}

} // namespace
