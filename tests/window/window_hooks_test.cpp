// The hooks around a present in a real window: their order, a skipped
// frame, the debug view over a skip, the init and destroy hooks at start
// and shutdown, the setters' returned hooks, the hook of a start that
// fails; and F4 and F6 with key repeat.
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/host_events.h"
#include "tesk/src/platform/host_input_local.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/window/window_test_kit.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_stdinc.h>

#include <stdlib.h>
#include <string>
#include <vector>

namespace {

using namespace zvwin;

std::vector<std::string> s_calls;
bool s_skip;
SDL_Window *s_initWindow;
SDL_GPUDevice *s_initDevice;
bool s_destroyHadResources;

void SourceHook(PresentSourceRecord *record)
{
    // Drawing recorded before the present was submitted before this call.
    s_calls.push_back(g_gpu.pendingCmd == nullptr ? "source after submit" : "source before submit");
    record->skip = s_skip ? 1 : 0;
}
void FrameHook(void)
{
    s_calls.push_back("frame");
}
void RenderHook(SDL_GPUCommandBuffer *cmd, SDL_GPURenderPass *pass)
{
    s_calls.push_back(cmd != nullptr && pass != nullptr ? "render" : "render without a pass");
}
void InitHook(SDL_Window *window, SDL_GPUDevice *device)
{
    s_initWindow = window;
    s_initDevice = device;
}
void DestroyHook(void)
{
    s_destroyHadResources = g_platform.device != nullptr && g_gpu.vramRender != nullptr && g_gpu.pipePresent != nullptr;
    s_calls.push_back("destroy");
}

TEST_F(WindowTest, HooksRunAfterTheSubmitAndASkipSuppressesThem)
{
    Draw_DisplayEnable(1);
    EXPECT_EQ(Tesk_PresentSource_SDL3GPU(SourceHook), nullptr);
    EXPECT_EQ(Tesk_OverlayFrameCB(FrameHook), nullptr);
    EXPECT_EQ(Tesk_OverlayRender_SDL3GPU(RenderHook), nullptr);
    s_calls.clear();
    s_skip = false;
    VideoStats before;
    ASSERT_EQ(Tesk_VideoStats(&before), 0);

    zvgpu::FillVram(0, 0, 16, 16, 0x7FFF); // pending work before the present
    ASSERT_NE(g_gpu.pendingCmd, nullptr);
    Tesk_VideoVSync(0);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"source after submit", "frame", "render"}));

    s_calls.clear();
    s_skip = true;
    zvgpu::FillVram(0, 0, 16, 16, 0x001F);
    Tesk_VideoVSync(0);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"source after submit"})) << "a skip runs no other hook";
    EXPECT_EQ(g_gpu.pendingCmd, nullptr) << "the drawing submitted before the hook stays submitted";
    VideoStats after;
    ASSERT_EQ(Tesk_VideoStats(&after), 0);
    EXPECT_EQ(after.presentedFrames - before.presentedFrames, 1u);
    EXPECT_EQ(after.vsyncCount - before.vsyncCount, 2u);

    // The debug view shows video memory even over a skip.
    s_calls.clear();
    g_video.debugView = true;
    Tesk_VideoVSync(0);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"source after submit", "frame", "render"}));

    // Each setter hands back the hook it replaces.
    EXPECT_EQ(Tesk_PresentSource_SDL3GPU(nullptr), SourceHook);
    EXPECT_EQ(Tesk_OverlayFrameCB(nullptr), FrameHook);
    EXPECT_EQ(Tesk_OverlayRender_SDL3GPU(nullptr), RenderHook);
}

TEST_F(WindowTest, InitHookAtAStartAndDestroyHookBeforeTheRelease)
{
    s_initWindow = nullptr;
    s_initDevice = nullptr;
    EXPECT_EQ(Tesk_OverlayInit_SDL3GPU(InitHook), nullptr);
    EXPECT_EQ(s_initDevice, nullptr) << "a hook installed after the start is not called";
    SDL_Window *window = nullptr;
    SDL_GPUDevice *device = nullptr;
    EXPECT_EQ(Tesk_VideoGetPresentationDevice_SDL3GPU(&window, &device), 1);
    EXPECT_EQ(window, g_platform.window);
    EXPECT_EQ(device, g_platform.device);

    ResetPlatform();
    ASSERT_TRUE(InitPlatform());
    EXPECT_EQ(s_initWindow, g_platform.window);
    EXPECT_EQ(s_initDevice, g_platform.device);

    s_calls.clear();
    s_destroyHadResources = false;
    EXPECT_EQ(Tesk_OverlayDestroyCB(DestroyHook), nullptr);
    ResetPlatform();
    EXPECT_EQ(s_calls, (std::vector<std::string>{"destroy"}));
    EXPECT_TRUE(s_destroyHadResources) << "the destroy hook runs before anything is released";
    EXPECT_EQ(g_platform.device, nullptr);
    EXPECT_EQ(Tesk_VideoGetPresentationDevice_SDL3GPU(&window, &device), 0);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(Tesk_OverlayDestroyCB(nullptr), DestroyHook);
    EXPECT_EQ(Tesk_OverlayInit_SDL3GPU(nullptr), InitHook);
}

std::vector<std::string> s_startFailures;
void StartFailedHook(const char *reason)
{
    s_startFailures.push_back(reason);
}

// With no display to be had the start fails: its hook hears it once, with
// SDL's reason, however often the platform is asked again; a headless run,
// which goes on without a window, never calls it.
TEST_F(WindowTest, AFailedStartCallsItsHookOnceUnlessHeadless)
{
    const std::string display = getenv("DISPLAY");
    struct Case {
        const char *name;
        const char *headless;
        size_t calls;
    };
    const Case cases[] = {{"windowed", "0", 1}, {"headless", "1", 0}};
    EXPECT_EQ(Tesk_VideoStartFailedCB(StartFailedHook), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetPlatform();
        unsetenv("DISPLAY");
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "DISPLAY");
        SDL_SetHint("TESK_HEADLESS", c.headless);
        s_startFailures.clear();
        EXPECT_FALSE(InitPlatform());
        EXPECT_FALSE(InitPlatform());
        setenv("DISPLAY", display.c_str(), 1);
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "DISPLAY", display.c_str(), true);
        ASSERT_EQ(s_startFailures.size(), c.calls);
        if (c.calls > 0) {
            EXPECT_EQ(s_startFailures[0], "No available video device");
        }
    }
    EXPECT_EQ(Tesk_VideoStartFailedCB(nullptr), StartFailedHook);
    SDL_ResetHint("TESK_HEADLESS");
    Restart();
}

void PushKey(SDL_Scancode code, bool repeat)
{
    SDL_Event event = {};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.scancode = code;
    event.key.down = true;
    event.key.repeat = repeat;
    ASSERT_TRUE(SDL_PushEvent(&event));
}

TEST_F(WindowTest, F4TogglesFullscreenOncePerPressAndF6OnEveryRepeat)
{
    Draw_DisplayEnable(1);
    zvtest::SdkLogCapture log;
    PushKey(SDL_SCANCODE_F4, false);
    PushKey(SDL_SCANCODE_F4, true);
    PushKey(SDL_SCANCODE_F4, true);
    PollEvents();
    EXPECT_TRUE(g_video.fullscreen);
    // One toggle for a held key. (Without a window manager SDL may give up
    // the mode switch later and say so in its own words.)
    EXPECT_EQ(log.count("entered exclusive fullscreen") + log.count("entered borderless desktop fullscreen"), 1);
    PushKey(SDL_SCANCODE_F4, false);
    PollEvents();
    EXPECT_FALSE(g_video.fullscreen);
    EXPECT_EQ(log.count("returned to windowed mode"), 1);

    PushKey(SDL_SCANCODE_F6, false);
    PushKey(SDL_SCANCODE_F6, true);
    PollEvents();
    EXPECT_FALSE(g_video.debugView) << "a press and a repeat toggle twice";
    PushKey(SDL_SCANCODE_F6, true);
    PollEvents();
    EXPECT_TRUE(g_video.debugView);
}

SDL_GPUTexture *s_sourceTexture;
void TextureSource(PresentSourceRecord *record)
{
    record->texture = s_sourceTexture;
    record->width = 4;
    record->height = 2;
    record->aspect = 4.0f; // 640 x 160 in the window, 160 from the top
    record->displaySync = 1;
}

TEST_F(WindowTest, APresentSourceTextureReplacesVideoMemoryAndAsksForDisplaySync)
{
    Draw_DisplayEnable(1);
    // A 4 x 2 texture of console pixels, drawn nearest: 160 x 80 blocks.
    SDL_GPUTextureCreateInfo info = {};
    info.type = SDL_GPU_TEXTURETYPE_2D;
    info.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
    info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER;
    info.width = 4;
    info.height = 2;
    info.layer_count_or_depth = 1;
    info.num_levels = 1;
    s_sourceTexture = SDL_CreateGPUTexture(g_platform.device, &info);
    ASSERT_NE(s_sourceTexture, nullptr);
    const std::vector<uint16_t> pixels = {0x001F, 0x03E0, 0x7C00, 0x7FFF, 0x0000, 0x0210, 0x4010, 0x2108};
    zvgpu::UploadVramTo(s_sourceTexture, 0, 0, 4, 2, pixels);
    zvtest::SdkLogCapture log;
    Tesk_PresentSource_SDL3GPU(TextureSource);
    PresentAndSettle();
    EXPECT_EQ(log.count("presentation mode=vsync host_display_sync=1"), 1) << "asked once, set once";
    std::string error;
    const Grab grab = GrabWindow(&error);
    Tesk_PresentSource_SDL3GPU(nullptr);
    SDL_ReleaseGPUTexture(g_platform.device, s_sourceTexture);
    ASSERT_FALSE(grab.pixels.empty()) << error;
    EXPECT_TRUE(WindowMatches(grab, 640, 480, [&](int32_t x, int32_t y) {
        if (y < 160 || y >= 320) {
            return Rgb{0, 0, 0};
        }
        return ScreenColour(pixels[(size_t)((y - 160) / 80) * 4 + (size_t)(x / 160)]);
    }));
    // Without the source the display sync is dropped again.
    log.clear();
    Tesk_VideoVSync(0);
    EXPECT_EQ(log.count("presentation mode=immediate host_display_sync=0"), 1);
}

TEST_F(WindowTest, IntermediatePresentsDoNotPaceOrCount)
{
    Draw_DisplayEnable(1);
    VideoStats before;
    ASSERT_EQ(Tesk_VideoStats(&before), 0);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(Tesk_VideoPresentIntermediate(), 0);
    }
    SDL_WaitForGPUIdle(g_platform.device);
    VideoStats after;
    ASSERT_EQ(Tesk_VideoStats(&after), 0);
    EXPECT_EQ(after.vsyncCount, before.vsyncCount);
    EXPECT_LE(after.presentedFrames - before.presentedFrames, 3u) << "a frame without a free image is dropped";
    EXPECT_GE(after.presentedFrames - before.presentedFrames, 1u);
}

TEST_F(WindowTest, VsyncModesChooseThePacingAtOnce)
{
    zvtest::SdkLogCapture log;
    struct Case {
        int mode;
        const char *line;
        bool driver;
        bool limiter;
    };
    const Case cases[] = {
        {1, "vsync forced ON (driver VSync)", true, false},
        {2, "vsync forced OFF (frame limiter)", false, true},
        {3, "vsync forced OFF, internal frame limiter disabled", false, false},
        {0, "monitor refresh rate unknown, use frame limiter", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        log.clear();
        ASSERT_EQ(Tesk_VideoSetVsyncMode(c.mode), 0);
        EXPECT_EQ(log.count(c.line), 1);
        EXPECT_EQ(g_videoPacing.driverVsync, c.driver);
        EXPECT_EQ(g_videoPacing.limiter, c.limiter);
    }
    log.clear();
    ASSERT_EQ(Tesk_VideoSetVsyncMode(1), 0);
    EXPECT_EQ(log.count("presentation mode=vsync host_display_sync=0 logic_driver_vsync=1"), 1);
    Tesk_VideoVSync(0);
    VideoStats stats;
    ASSERT_EQ(Tesk_VideoStats(&stats), 0);
    EXPECT_EQ(stats.displayVsync, 1u);
}

int s_exitStatus;
int s_exits;
void RecordExit(int status)
{
    s_exitStatus = status;
    s_exits++;
}

TEST_F(WindowTest, ClosingTheWindowReleasesEverythingBeforeTheExit)
{
    Draw_DisplayEnable(1);
    s_calls.clear();
    s_exits = 0;
    s_exitStatus = -1;
    const HostExitFunction previous = g_hostExit;
    g_hostExit = RecordExit;
    Tesk_OverlayDestroyCB(DestroyHook);
    SDL_Event quit = {};
    quit.type = SDL_EVENT_QUIT;
    ASSERT_TRUE(SDL_PushEvent(&quit));
    Tesk_VideoVSync(0);
    g_hostExit = previous;
    EXPECT_EQ(s_exits, 1);
    EXPECT_EQ(s_exitStatus, 0);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(g_platform.device, nullptr);
    EXPECT_EQ(g_platform.window, nullptr);
    // What exit handlers of other modules might still call finds nothing
    // to release and does no harm.
    int w = 1;
    int h = 1;
    EXPECT_EQ(Tesk_VideoSnapshotVramTexture_SDL3GPU(), nullptr);
    EXPECT_EQ(Tesk_VideoAllocCapturedVram(&w, &h), nullptr);
    EXPECT_EQ(Tesk_VideoGetVramTexture_SDL3GPU(), nullptr);
    EXPECT_EQ(Tesk_VideoGetPresentationDevice_SDL3GPU(nullptr, nullptr), 0);
    Tesk_OverlayDestroyCB(nullptr);
}

} // namespace
