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
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "render/frame_capture.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/support/test_environment.h"
#include "tests/window/window_test_kit.h"

#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <string.h>
#include <vector>

namespace {

using namespace zvwin;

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

class ModernFrontWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        RuntimeConfigReset();
        PortConfigResetForTests();
        CaptureResetForTests();
        s_counts = {};
    }
    void TearDown() override
    {
        {
            zvtest::StderrCapture quiet;
            ModernShutdown();
        }
        CaptureResetForTests();
        PortConfigResetForTests();
        RuntimeConfigReset();
        WindowTest::TearDown();
    }
    static void Start(int32_t fps = -1)
    {
        PortConfig config;
        PortConfigDefaults(&config);
        config.modern = 0; // classic enhanced: active, no native assets needed
        config.fps = fps;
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

// Wait ticks for a time: how many presents reached the present source.
int PresentsDuring(int32_t threshold, uint64_t nanoseconds)
{
    const int before = s_counts.presents;
    const uint64_t end = SDL_GetTicksNS() + nanoseconds;
    while (SDL_GetTicksNS() < end) {
        ModernFrameWaitTick(threshold);
    }
    return s_counts.presents - before;
}

TEST_F(ModernFrontWindowTest, TheVSyncWaitPresentsOncePerDueInterval)
{
    const struct {
        const char *name;
        int32_t fps;
        int32_t threshold;
        int32_t faces;
        bool presents;
    } rows[] = {
        {"race scene, fps 60, threshold 384", 60, 384, 1, true},
        {"threshold 128", 60, 128, 1, false},
        {"the game's own rate", 0, 384, 1, false},
        {"no 3D face", 60, 384, 0, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Tesk_PresentSource_SDL3GPU(RecordPresent);
        Start(row.fps);
        PublishCapture(kSceneRace, row.faces);
        s_counts.presents = 0;
        // 0.25 s at 60 a second: 15 presents due, give or take the edges
        // and one slot a slow present may skip.
        const int presents = PresentsDuring(row.threshold, 250000000);
        if (row.presents) {
            EXPECT_GE(presents, 12);
            EXPECT_LE(presents, 16);
        } else {
            EXPECT_EQ(presents, 0);
        }
        zvtest::StderrCapture quiet;
        ModernShutdown();
        CaptureResetForTests();
    }
}

} // namespace
