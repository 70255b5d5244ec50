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
#include "modern/modern_present.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"
#include "tests/modern/window/modern_window_kit.h"
#include "tests/window/window_test_kit.h"

#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zvwin;
using zvmodern::AddPacket;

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

// A published capture of the scene holding the given number of 3D faces.
void PublishCapture(int32_t scene, int32_t faces)
{
    ResetGraph(5);
    g_SceneId = scene;
    g_SceneTimer = 200;
    FrameContextBegin(1);
    CaptureFrameBegin();
    if (faces > 0) {
        GteShortVector vertex = {0, 0, 100, 0};
        int32_t projected[4] = {0, 0, 0, 0};
        uint8_t colours[4] = {128, 128, 128, 0};
        CaptureFaceInput face = {};
        face.packet = (uint64_t)(uintptr_t)g_RenderState.primWrite;
        face.depthCue = -1;
        face.cellIndex = -1;
        for (auto &v : face.vertices) {
            v = &vertex;
        }
        face.projected = projected;
        face.colours = colours;
        face.colourCount = 1;
        CaptureModelBegin(0, 7, 0);
        for (int32_t i = 0; i < faces; i++) {
            CaptureFace3D(&face);
        }
        CaptureSubmitEnd();
    }
    CaptureFrameEnd();
    ASSERT_EQ(CaptureCurrent()->faceCount, faces);
    ASSERT_EQ(CaptureCurrent()->scene, scene);
}

// How many presents one wait tick made.
int TickPresents(int32_t threshold)
{
    const int before = s_counts.presents;
    ModernFrameWaitTick(threshold);
    return s_counts.presents - before;
}

// At 4 a second a present is due every 250 ms (long beside a present on
// the software driver): the first tick presents, the next one at once does
// not, and one tick after the interval presents again; the other cases
// never present.
TEST_F(ModernFrontWindowTest, TheVSyncWaitPresentsOncePerDueInterval)
{
    const struct {
        const char *name;
        int32_t fps;
        int32_t threshold;
        int32_t faces;
        bool presents;
    } rows[] = {
        {"race scene, fps 4, threshold 384", 4, 384, 1, true},
        {"threshold 128", 4, 128, 1, false},
        {"the game's own rate", 0, 384, 1, false},
        {"no 3D face", 4, 384, 0, false},
    };
    constexpr uint64_t kPastInterval = 260000000;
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

// The present decision at the game's rate, classic-enhanced at scale 1,
// 4:3, on two published captures (the first is the presented one): a
// frame with no 3D face and one captured without classic sources leave
// video memory alone and make no frame resources; a 3D frame is rendered
// once and its target handed over again while the logic frame stays.
TEST_F(ModernFrontWindowTest, PresentDecisionOnPublishedCaptures)
{
    const struct {
        const char *name;
        int32_t faces;
        bool sources;
        bool rendered;
    } rows[] = {
        {"no 3D face", 0, true, false},
        {"classic without sources", 3, false, false},
        {"a 3D frame", 3, true, true},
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
        PublishCapture(kSceneRace, row.faces);
        PublishCapture(kSceneRace, row.faces);
        ModernSetPresentationForTests(-1, -1);
        zvtest::StderrCapture log;
        const PresentSourceRecord first = Present();
        const std::string firstLog = log.take();
        int32_t w = 0, h = 0;
        EXPECT_EQ(ModernPresentedTexture(&w, &h) != nullptr, row.rendered) << "frame resources";
        EXPECT_EQ(first.skip, 0);
        if (!row.rendered) {
            EXPECT_EQ(first.texture, nullptr);
            EXPECT_EQ(firstLog.find("modern-frame"), std::string::npos) << firstLog;
        } else {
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

} // namespace
