// The capture at the stop on the real backend (software Vulkan driver), its
// presents made by the backend's VSync: the frame the last present showed,
// written in the format its name asks for and read back pixel for pixel by
// the program's own PNG reader and by ffmpeg; a present that showed nothing
// new leaves the frame shown before it to capture; and each reason a
// capture is refused, with nothing written.
#include "data/fmv_local.h"
#include "data/png_reader.h"
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "modern/modern_local.h"
#include "modern/modern_present.h"
#include "port/base/port_config.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/gpu_shader.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tests/modern/window/modern_window_kit.h"
#include "tests/support/ffmpeg_decode.h"
#include "tests/support/temp_dir.h"
#include "tests/window/window_test_kit.h"

#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_video.h>

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

using zvmodern::PublishCapture;

constexpr int32_t kWidth = 320, kHeight = 240;

// The classic presentation at scale 1, 4:3 (a 320 x 240 target), at a rate
// of fps (0: the game's own, one frame rendered a logic frame).
void Start(int32_t fps)
{
    const PortConfig config = zvmodern::ClassicScale1Config(fps);
    zvtest::StderrCapture quiet;
    ASSERT_EQ(ModernInit(&config), 1);
}

// Video memory's top-left 320 x 240 of random pixels shown whole: the
// pixels.
std::vector<uint16_t> ShowVideoMemory(void)
{
    const std::vector<uint16_t> vram = zvgpu::Pattern((size_t)kWidth * kHeight, 119);
    zvgpu::UploadVram(0, 0, kWidth, kHeight, vram);
    Draw_SetDisplayMode(0x01);
    Draw_DisplayEnable(1);
    Draw_DisplayHorizontalRange(608, 3168);
    Draw_DisplayVerticalRange(16, 16 + kHeight);
    EXPECT_EQ(Tesk_VideoSetAspectMode(0), 0);
    return vram;
}

// One present of the previous logic frame: a menu's (no 3D face) or a race
// frame's.
void Present(int32_t faces)
{
    PublishCapture(kSceneRace, faces);
    PublishCapture(kSceneRace, faces);
    zvtest::StderrCapture quiet;
    Tesk_VideoVSync(0);
}

class ModernCaptureWindowTest : public zvmodern::ModernWindowTest {
protected:
    zvtest::TempDir m_dir;
};

struct Written {
    int ok;
    std::string format, why;
};

Written Capture(const std::string &path)
{
    const char *format = "", *why = "";
    Written w;
    w.ok = ModernCaptureFrameSaying(path.c_str(), &format, &why);
    w.format = format;
    w.why = why;
    return w;
}

// The RGB bytes of a console picture as the screen shows it.
std::vector<uint8_t> ScreenRgb(const std::vector<uint16_t> &vram)
{
    std::vector<uint8_t> rgb;
    for (uint16_t pixel : vram) {
        const zvwin::Rgb c = zvwin::ScreenColour(pixel);
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
    return rgb;
}

// The RGB bytes of an RGBA read-back.
std::vector<uint8_t> Rgb(const std::vector<uint8_t> &rgba)
{
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    }
    return rgb;
}

// Whether the file at path is a PNG of 8-bit RGB (colour type 2) of w x h
// holding rgb, as the PNG standard lays out its header, as the program's
// own PNG reader reads it (opaque), and as ffmpeg reads it.
::testing::AssertionResult PngHolds(const std::string &path, int32_t w, int32_t h, const std::vector<uint8_t> &rgb)
{
    const std::string file = zvtest::ReadFile(path);
    const std::string header = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    if (file.size() < 26 || file.compare(0, header.size(), header) != 0 ||
        PngRead32((const uint8_t *)&file[16]) != (uint32_t)w || PngRead32((const uint8_t *)&file[20]) != (uint32_t)h ||
        file[24] != 8 || file[25] != 2) {
        return ::testing::AssertionFailure() << "not the header of an 8-bit RGB PNG of " << w << " x " << h;
    }
    uint32_t width = 0, height = 0;
    uint8_t *rgba = nullptr;
    const char *reason = "";
    if (!PngDecodeRgbaWithin((const uint8_t *)file.data(), file.size(), kPngWidthMax, &width, &height, &rgba,
                             &reason)) {
        return ::testing::AssertionFailure() << "the PNG reader: " << reason;
    }
    const std::vector<uint8_t> ours(rgba, rgba + (size_t)width * height * 4);
    free(rgba);
    int opaque = 1;
    for (size_t i = 3; i < ours.size(); i += 4) {
        opaque &= ours[i] == 255 ? 1 : 0;
    }
    if (width != (uint32_t)w || height != (uint32_t)h || Rgb(ours) != rgb || !opaque) {
        return ::testing::AssertionFailure() << "the PNG reader reads other pixels";
    }
    std::vector<uint8_t> theirs;
    std::string error;
    if (!zvtest::FfmpegDecodeRgb24(path, &theirs, &error)) {
        return ::testing::AssertionFailure() << error;
    }
    if (theirs != rgb) {
        return ::testing::AssertionFailure() << "ffmpeg reads other pixels";
    }
    return ::testing::AssertionSuccess();
}

// Whether the file at path is a binary PPM of w x h holding rgb.
::testing::AssertionResult PpmHolds(const std::string &path, int32_t w, int32_t h, const std::vector<uint8_t> &rgb)
{
    const std::string expected = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" +
                                 std::string(rgb.begin(), rgb.end());
    if (zvtest::ReadFile(path) != expected) {
        return ::testing::AssertionFailure() << "not that PPM";
    }
    return ::testing::AssertionSuccess();
}

// A menu shows video memory's own picture; the capture asked for at the
// start keeps it. A name ending in .png, in either case, is written as a
// PNG; any other name as a binary PPM. The pixels are the console's
// colours as the screen shows them, worked apart from the renderer.
TEST_F(ModernCaptureWindowTest, TheNameSaysTheFormatWritten)
{
    Store("capture.path", "frame.png");
    Start(0);
    const std::vector<uint8_t> rgb = ScreenRgb(ShowVideoMemory());
    Present(0);
    const struct {
        const char *name;
        const char *format;
    } rows[] = {
        {"frame.png", "PNG"}, {"FRAME.PNG", "PNG"}, {"frame.ppm", "PPM"},
        {"frame", "PPM"},     {"frame.png.ppm", "PPM"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = m_dir.sub(row.name);
        const Written written = Capture(path);
        ASSERT_EQ(written.ok, 1) << written.why;
        EXPECT_EQ(written.format, row.format);
        if (written.format == "PNG") {
            EXPECT_TRUE(PngHolds(path, kWidth, kHeight, rgb));
        } else {
            EXPECT_TRUE(PpmHolds(path, kWidth, kHeight, rgb));
        }
    }
    // ffmpeg reads the PPM alike.
    std::vector<uint8_t> theirs;
    std::string error;
    ASSERT_TRUE(zvtest::FfmpegDecodeRgb24(m_dir.sub("frame.ppm"), &theirs, &error)) << error;
    EXPECT_TRUE(theirs == rgb);
    // Written again over the old file, through a temporary that goes.
    const Written again = Capture(m_dir.sub("frame.png"));
    ASSERT_EQ(again.ok, 1) << again.why;
    EXPECT_TRUE(PngHolds(m_dir.sub("frame.png"), kWidth, kHeight, rgb));
    EXPECT_EQ(zvtest::FolderEntries(m_dir.path()).size(), 5u) << "no temporaries left";
}

// At one frame a second the first present renders a race frame and hands
// over the target; the next one, at once, has no frame due and shows
// nothing new, so the window still shows the target's frame: that is the
// frame captured, not video memory's picture below it.
TEST_F(ModernCaptureWindowTest, APresentThatShowsNothingNewLeavesTheFrameBefore)
{
    Store("capture.path", "frame.png");
    Start(1);
    const std::vector<uint8_t> plain = ScreenRgb(ShowVideoMemory());
    Present(1);
    int32_t w = 0, h = 0;
    SDL_GPUTexture *target = ModernPresentedTexture(&w, &h);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    const std::vector<uint8_t> rendered = Rgb(zvgpu::ReadTextureRgba(target, 0, 0, kWidth, kHeight));
    ASSERT_NE(rendered, plain) << "the target's frame is not video memory's picture";
    {
        zvtest::StderrCapture quiet;
        Tesk_VideoVSync(0);
    }
    EXPECT_EQ(ModernPresentedTexture(&w, &h), target);
    const Written written = Capture(m_dir.sub("after.png"));
    ASSERT_EQ(written.ok, 1) << written.why;
    EXPECT_TRUE(PngHolds(m_dir.sub("after.png"), kWidth, kHeight, rendered));
}

SDL_GPUTexture *s_otherTexture;
// A source below the renderer that shows a texture of its own.
void ShowOtherTexture(PresentSourceRecord *record)
{
    record->texture = s_otherTexture;
    record->width = 16;
    record->height = 16;
}

// The presents a refusal follows: none, a menu's, a race frame's, and a
// menu's while a movie of 256 x 176 plays.
void PresentNothing(void)
{
}

void PresentMenu(void)
{
    Present(0);
}

void PresentRace(void)
{
    Present(1);
}

void PresentMovie(void)
{
    FmvHost saved = g_fmvHost;
    std::vector<uint8_t> movie((size_t)256 * 176 * 3);
    g_fmvHost.pixels = movie.data();
    g_fmvHost.width = 256;
    g_fmvHost.height = 176;
    Present(0);
    g_fmvHost = saved;
}

// The frame resources made again, as after a failed submission.
void Rebuild(void)
{
    zvtest::StderrCapture quiet;
    ModernDestroyFrameResources(0);
    ASSERT_EQ(ModernCreateFrameResources(), 1);
}

// Each refusal says why and leaves no file: before any present; video
// memory's picture shown with no capture asked for at the start; a source
// below the renderer showing its own picture; the movie zoom shown, then
// released with the frame resources; the renderer's frame shown, then the
// resources rebuilt, holding no frame until the next is rendered (that one
// is captured); no name; the renderer stopped. Each shown picture could be
// captured before it went.
TEST_F(ModernCaptureWindowTest, EachRefusalSaysWhy)
{
    const struct {
        const char *name;
        bool keep, zoom, other; // capture.path given, video.fmv_zoom, a source below
        void (*present)(void);
        void (*after)(void); // what happens after a capture of the frame shown, or null
        const char *why;
    } rows[] = {
        {"nothing presented", true, false, false, PresentNothing, nullptr, "no frame has been presented yet"},
        {"video memory's picture not kept", false, false, false, PresentMenu, nullptr,
         "video memory's picture shown was not kept"},
        {"another source's", true, false, true, PresentMenu, nullptr, "the frame shown is another source's"},
        {"the movie zoom released", true, true, false, PresentMovie, Rebuild, "the movie picture shown is gone"},
        {"the renderer's frame rebuilt", true, false, false, PresentRace, Rebuild,
         "the renderer's frame shown is gone"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RuntimeConfigReset();
        if (row.keep) {
            Store("capture.path", "frame.png");
        }
        if (row.zoom) {
            Store("video.fmv_zoom", "1");
        }
        if (row.other) {
            s_otherTexture = Tesk_CreateTexture2D_SDL3GPU(
                g_platform.device, 16, 16, SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET,
                SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
            ASSERT_NE(s_otherTexture, nullptr);
            Tesk_PresentSource_SDL3GPU(ShowOtherTexture);
        }
        Start(0);
        ShowVideoMemory();
        row.present();
        if (row.after != nullptr) {
            const Written shown = Capture(m_dir.sub("shown.ppm"));
            EXPECT_EQ(shown.ok, 1) << "before it went: " << shown.why;
            zvtest::RemoveTree(m_dir.sub("shown.ppm"));
            row.after();
        }
        const Written refused = Capture(m_dir.sub("refused.png"));
        EXPECT_EQ(refused.ok, 0);
        EXPECT_EQ(refused.why, row.why);
        EXPECT_EQ(zvtest::FolderEntries(m_dir.path()).size(), 0u);
        if (row.present == PresentRace) {
            PresentRace();
            const Written rendered = Capture(m_dir.sub("rendered.png"));
            EXPECT_EQ(rendered.ok, 1) << "the next frame rendered: " << rendered.why;
            zvtest::RemoveTree(m_dir.sub("rendered.png"));
        }
        zvtest::StderrCapture quiet;
        ModernShutdown();
        if (row.other) {
            Tesk_PresentSource_SDL3GPU(nullptr);
            SDL_ReleaseGPUTexture(g_platform.device, s_otherTexture);
        }
    }
    const Written stopped = Capture(m_dir.sub("stopped.png"));
    EXPECT_EQ(stopped.ok, 0);
    EXPECT_EQ(stopped.why, "the modern renderer is not running");
    Start(0);
    const Written nameless = Capture("");
    EXPECT_EQ(nameless.ok, 0);
    EXPECT_EQ(nameless.why, "no file is named");
    EXPECT_EQ(zvtest::FolderEntries(m_dir.path()).size(), 0u);
}

} // namespace
