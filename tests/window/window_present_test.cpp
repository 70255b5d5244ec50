// Presentation in a real window: when the window appears, what it shows
// (video memory scaled into the window with the aspect bars, black while
// the display is off), the frame counts, pacing, and a headless run.
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/gpu_shader.h"
#include "tests/window/window_test_kit.h"

#include <SDL3/SDL_timer.h>

#include <stdlib.h>
#include <vector>

namespace {

using namespace zvwin;

const Rgb kBlack = {0, 0, 0};

// A picture of distinct pixels: red from x, green from y, blue from both.
uint16_t Pattern(int32_t x, int32_t y)
{
    return (uint16_t)((x & 31) | ((y & 31) << 5) | (((x / 32 + y / 32 * 3) & 31) << 10));
}

void UploadPattern(int32_t w, int32_t h)
{
    std::vector<uint16_t> pixels((size_t)w * (size_t)h);
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            pixels[(size_t)y * (size_t)w + (size_t)x] = Pattern(x, y);
        }
    }
    zvgpu::UploadVram(0, 0, w, h, pixels);
}

int s_frameHooks;
int s_renderHooks;
void CountFrame(void)
{
    s_frameHooks++;
}
void CountRender(SDL_GPUCommandBuffer *, SDL_GPURenderPass *)
{
    s_renderHooks++;
}

TEST_F(WindowTest, TheWindowAppearsOnlyWhenTheDisplayIsEnabled)
{
    EXPECT_NE(SDL_GetWindowFlags(g_platform.window) & SDL_WINDOW_HIDDEN, 0u) << "hidden after the start";
    Tesk_VideoVSync(0);
    Draw_DisplayEnable(0);
    EXPECT_NE(SDL_GetWindowFlags(g_platform.window) & SDL_WINDOW_HIDDEN, 0u) << "a display switched off shows nothing";
    Draw_DisplayEnable(1);
    EXPECT_EQ(SDL_GetWindowFlags(g_platform.window) & SDL_WINDOW_HIDDEN, 0u);
    EXPECT_TRUE(g_video.windowVisible);
    const VideoDisplaySize size = Tesk_VideoGetDisplaySize();
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(size.height, 480);
}

TEST_F(WindowTest, VideoMemoryIsScaledIntoTheWindowWithTheAspectBars)
{
    UploadPattern(320, 240);
    Draw_DisplayEnable(1);
    struct Case {
        const char *name;
        uint32_t modeWord;
        int32_t aspectMode;
        int32_t lines;  // vertical display range
        PresentView view;
        int32_t yScale; // window rows per video-memory row
    };
    const Case cases[] = {
        // 256 / 240 in 640 x 480: 512 wide, bars of 64 left and right.
        {"size aspect, 256 x 240", 0x00, 1, 240, {64, 0, 512, 480}, 2},
        // Full ranges: 4 / 3, the whole window.
        {"range aspect, 320 x 240", 0x01, 0, 240, {0, 0, 640, 480}, 2},
        // Half the lines: 8 / 3, 240 high, bars of 120 above and below.
        {"range aspect, half the lines", 0x01, 0, 120, {0, 120, 640, 240}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Draw_SetDisplayMode(c.modeWord);
        Draw_DisplayHorizontalRange(608, 3168);
        Draw_DisplayVerticalRange(16, 16 + c.lines);
        ASSERT_EQ(Tesk_VideoSetAspectMode(c.aspectMode), 0);
        PresentAndSettle();
        std::string error;
        const Grab grab = GrabWindow(&error);
        ASSERT_FALSE(grab.pixels.empty()) << error;
        const PresentView v = c.view;
        EXPECT_TRUE(WindowMatches(grab, 640, 480, [&](int32_t x, int32_t y) {
            if (x < v.x || x >= v.x + v.w || y < v.y || y >= v.y + v.h) {
                return kBlack;
            }
            return ScreenColour(Pattern((x - v.x) / 2, (y - v.y) / c.yScale));
        }));
    }
}

SDL_GPUTexture *s_sourceTexture;
void ShowSourceTexture(PresentSourceRecord *record)
{
    record->texture = s_sourceTexture;
    record->width = 16;
    record->height = 16;
}

// A kept plain picture is the picture the window showed at that present,
// pixel for pixel, and stays so while video memory moves on; a present of
// a source's texture keeps none, a display switched off keeps black.
TEST_F(WindowTest, APlainPictureIsKeptAsTheWindowShowedIt)
{
    UploadPattern(320, 240);
    Draw_SetDisplayMode(0x01);
    Draw_DisplayEnable(1);
    Draw_DisplayHorizontalRange(608, 3168);
    Draw_DisplayVerticalRange(16, 256);
    ASSERT_EQ(Tesk_VideoSetAspectMode(0), 0);
    uint32_t w = 0, h = 0;
    EXPECT_EQ(Tesk_VideoKeptPlainPicture_SDL3GPU(&w, &h), nullptr) << "nothing kept unless asked";
    Tesk_VideoKeepPlainPictures_SDL3GPU(1);
    PresentAndSettle();
    std::string error;
    const Grab grab = GrabWindow(&error);
    ASSERT_FALSE(grab.pixels.empty()) << error;
    // Video memory drawn over after the present, as the game does.
    std::vector<uint16_t> other((size_t)320 * 240, 0x7C00);
    zvgpu::UploadVram(0, 0, 320, 240, other);
    SDL_GPUTexture *kept = Tesk_VideoKeptPlainPicture_SDL3GPU(&w, &h);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(w, 320u);
    ASSERT_EQ(h, 240u);
    const std::vector<uint8_t> pixels = zvgpu::ReadTextureRgba(kept, 0, 0, 320, 240);
    int wrong = 0;
    for (int32_t y = 0; y < 240; y++) {
        for (int32_t x = 0; x < 320; x++) {
            const uint8_t *p = &pixels[((size_t)y * 320 + (size_t)x) * 4];
            const Rgb shown = grab.at(2 * x, 2 * y); // the window shows it twice as large
            wrong += Rgb{p[0], p[1], p[2]} == shown && shown == ScreenColour(Pattern(x, y)) ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);

    s_sourceTexture = Tesk_CreateTexture2D_SDL3GPU(g_platform.device, 16, 16,
                                                   SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET,
                                                   SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
    ASSERT_NE(s_sourceTexture, nullptr);
    Tesk_PresentSource_SDL3GPU(ShowSourceTexture);
    Tesk_VideoVSync(0);
    EXPECT_EQ(Tesk_VideoKeptPlainPicture_SDL3GPU(&w, &h), nullptr) << "the last present showed the source's";
    EXPECT_EQ(w, 0u);
    Tesk_PresentSource_SDL3GPU(nullptr);
    // A display switched off is shown black, and kept so.
    Draw_DisplayEnable(0);
    Tesk_VideoVSync(0);
    kept = Tesk_VideoKeptPlainPicture_SDL3GPU(&w, &h);
    ASSERT_NE(kept, nullptr);
    const std::vector<uint8_t> black = zvgpu::ReadTextureRgba(kept, 0, 0, (int32_t)w, (int32_t)h);
    wrong = 0;
    for (size_t i = 0; i < black.size(); i += 4) {
        wrong += black[i] != 0 || black[i + 1] != 0 || black[i + 2] != 0 ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
    Tesk_VideoKeepPlainPictures_SDL3GPU(0);
    EXPECT_EQ(Tesk_VideoKeptPlainPicture_SDL3GPU(&w, &h), nullptr);
    SDL_ReleaseGPUTexture(g_platform.device, s_sourceTexture);
}

TEST_F(WindowTest, ADisabledDisplayIsBlackAndTheHooksStillRun)
{
    UploadPattern(320, 240);
    Draw_SetDisplayMode(0x01);
    Draw_DisplayEnable(1);
    Draw_DisplayEnable(0);
    s_frameHooks = s_renderHooks = 0;
    Tesk_OverlayFrameCB(CountFrame);
    Tesk_OverlayRender_SDL3GPU(CountRender);
    PresentAndSettle();
    EXPECT_EQ(s_frameHooks, 2);
    EXPECT_EQ(s_renderHooks, 2);
    std::string error;
    const Grab grab = GrabWindow(&error);
    ASSERT_FALSE(grab.pixels.empty()) << error;
    EXPECT_TRUE(WindowMatches(grab, 640, 480, [](int32_t, int32_t) { return kBlack; }));
}

TEST_F(WindowTest, PresentedFramesCountUpAndTheLimiterPaces)
{
    Draw_DisplayEnable(1);
    VideoStats before;
    ASSERT_EQ(Tesk_VideoStats(&before), 0);
    ASSERT_EQ(Tesk_VideoSetTargetFramerate(100.0), 0);
    const uint64_t start = SDL_GetTicksNS();
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(Tesk_VideoVSync(0), 0);
    }
    const uint64_t elapsedMs = (SDL_GetTicksNS() - start) / 1000000;
    VideoStats after;
    ASSERT_EQ(Tesk_VideoStats(&after), 0);
    EXPECT_EQ(after.vsyncCount - before.vsyncCount, 10u);
    EXPECT_EQ(after.presentedFrames - before.presentedFrames, 10u);
    EXPECT_EQ(after.targetFrameMicroseconds, 10000.0);
    // The virtual display reports no refresh rate: the limiter paces.
    EXPECT_EQ(after.displayVsync, 0u);
    EXPECT_GE(elapsedMs, 90u) << "ten frames at 100 Hz take at least 90 ms (the first starts at once)";
    EXPECT_GT(after.frameMicroseconds, 0.0);
    EXPECT_GE(after.frameMicroseconds, after.presentMicroseconds);
}

TEST_F(WindowTest, AHeadlessRunPresentsNothingButPaces)
{
    setenv("TESK_HEADLESS", "1", 1);
    Restart();
    EXPECT_FALSE(g_platform.swapchainOk);
    Draw_DisplayEnable(1);
    EXPECT_NE(SDL_GetWindowFlags(g_platform.window) & SDL_WINDOW_HIDDEN, 0u) << "never shown";
    s_frameHooks = 0;
    Tesk_OverlayFrameCB(CountFrame);
    ASSERT_EQ(Tesk_VideoSetTargetFramerate(100.0), 0);
    const uint64_t start = SDL_GetTicksNS();
    for (int i = 0; i < 10; i++) {
        Tesk_VideoVSync(0);
    }
    const uint64_t elapsedMs = (SDL_GetTicksNS() - start) / 1000000;
    VideoStats stats;
    ASSERT_EQ(Tesk_VideoStats(&stats), 0);
    EXPECT_EQ(stats.vsyncCount, 10u);
    EXPECT_EQ(stats.presentedFrames, 0u);
    EXPECT_EQ(s_frameHooks, 10) << "the frame hook runs at every present without a swapchain";
    EXPECT_GE(elapsedMs, 90u);
}

} // namespace
