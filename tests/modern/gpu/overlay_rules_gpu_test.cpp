// The replay's shaders and pipelines against the console's rules: packets
// replayed onto a 320 x 240 target (scale 1, 4:3) that samples the
// backend's copy of video memory, read back, and compared with pixels
// worked from the rules by hand: a 4-bit page through its palette with a
// neutral and a halved colour, texel 0 left out, a flat tile, and the
// semi-transparency modes over a known background.
#include "modern/modern_overlay.h"
#include "render/frame_capture.h"
#include "tesk/src/platform/gpu_shader.h"
#include "tests/gpu/gpu_test_kit.h"

#include <SDL3/SDL_gpu.h>

#include <vector>

namespace {

using namespace zvgpu;

constexpr uint32_t Xy(int32_t x, int32_t y)
{
    return (uint32_t)(uint16_t)y << 16 | (uint16_t)x;
}

constexpr uint16_t Rgb15(uint32_t r, uint32_t g, uint32_t b)
{
    return (uint16_t)(r | g << 5 | b << 10);
}

class OverlayRulesTest : public GpuTest {
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        SDL_GPUDevice *device = g_platform.device;
        ASSERT_EQ(ModernOverlayGpuCreate(device, &m_gpu, 1 << 20), 1);
        ASSERT_EQ(ModernOverlayBatchesAllocate(&m_list, 20000, 64), 1);
        m_target.colour = Tesk_CreateTexture2D_SDL3GPU(device, 320, 240,
                                                       SDL_GPU_TEXTUREUSAGE_COLOR_TARGET | SDL_GPU_TEXTUREUSAGE_SAMPLER,
                                                       SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
        m_target.depth = Tesk_CreateTexture2D_SDL3GPU(device, 320, 240, SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET,
                                                      SDL_GPU_TEXTUREFORMAT_D32_FLOAT);
        ASSERT_NE(m_target.colour, nullptr);
        ASSERT_NE(m_target.depth, nullptr);
        m_target.width = 320;
        m_target.height = 240;
        ModernOverlayBatchesReset(&m_list, 0, 1);
        ModernOverlayStateInit(&m_state, 0);
        m_replay = OverlayReplay{&m_list, 320.0f, 0.0f, 320, 240, 0, -1, 0.0f, nullptr, nullptr};
    }
    void TearDown() override
    {
        SDL_WaitForGPUIdle(g_platform.device);
        ModernOverlayGpuRelease(g_platform.device, &m_gpu);
        ModernOverlayBatchesRelease(&m_list);
        SDL_ReleaseGPUTexture(g_platform.device, m_target.colour);
        SDL_ReleaseGPUTexture(g_platform.device, m_target.depth);
        GpuTest::TearDown();
    }
    void Replay(std::vector<uint32_t> words)
    {
        CapturePacket p{};
        p.skyTile = -1;
        p.wordCount = (uint8_t)words.size();
        for (size_t i = 0; i < words.size(); i++) {
            p.words[i] = words[i];
        }
        ModernReplay2DPacket(&m_replay, &p, &m_state);
    }
    // The replayed batches over a black target; its pixels.
    std::vector<uint8_t> Draw(void)
    {
        m_target.vram = Tesk_VideoSnapshotVramTexture_SDL3GPU();
        EXPECT_NE(m_target.vram, nullptr);
        SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(g_platform.device);
        EXPECT_NE(cmd, nullptr);
        EXPECT_EQ(ModernOverlayGpuUpload(g_platform.device, cmd, &m_gpu, &m_list), 1);
        const float black[3] = {0, 0, 0};
        ModernRenderOverlaySelection(cmd, &m_gpu, &m_list, &m_target, 0, 1u << 1, 1, black, 0);
        EXPECT_TRUE(SDL_SubmitGPUCommandBuffer(cmd));
        return ReadTextureRgba(m_target.colour, 0, 0, 320, 240);
    }
    static void ExpectPixel(const std::vector<uint8_t> &pixels, int32_t x, int32_t y, int r, int g, int b,
                            int tolerance = 0)
    {
        const uint8_t *p = &pixels[((size_t)y * 320 + x) * 4];
        EXPECT_NEAR(p[0], r, tolerance) << "red at " << x << "," << y;
        EXPECT_NEAR(p[1], g, tolerance) << "green at " << x << "," << y;
        EXPECT_NEAR(p[2], b, tolerance) << "blue at " << x << "," << y;
    }
    OverlayGpu m_gpu{};
    OverlayBatchList m_list{};
    OverlayPassTarget m_target{};
    OverlayState m_state{};
    OverlayReplay m_replay{};
};

TEST_F(OverlayRulesTest, FourBitPageThroughItsPalette)
{
    // Palette at (0, 480): entry 0 transparent black, 1 (31, 0, 0), 2 (0, 16, 0), 3 (1, 2, 3).
    UploadVram(0, 480, 4, 1, {0, Rgb15(31, 0, 0), Rgb15(0, 16, 0), Rgb15(1, 2, 3)});
    // Page 1 (x 64), 4-bit: row 0 of texels 0..7 is indices 1 2 3 0 | 1 1 1 1.
    UploadVram(64, 0, 2, 1, {(uint16_t)(1 | 2 << 4 | 3 << 8 | 0 << 12), 0x1111});
    const uint32_t page = PageWord(1, 0, 0), clut = ClutWord(0, 480);
    // A neutral sprite 8 x 1 at (10, 20), then one of colour 64 at (10, 30).
    Replay({0x64808080, Xy(10, 20), clut << 16, Xy(8, 1)});
    Replay({0xE1000000 | page});
    Replay({0x64404040, Xy(10, 30), clut << 16, Xy(8, 1)});
    // The sprites take the page from the draw mode: the first ran before it
    // was set, so it read page 0 (all zero, left out).
    const std::vector<uint8_t> pixels = Draw();
    ExpectPixel(pixels, 10, 20, 0, 0, 0);
    // 5-bit k x colour / 16: 31 x 64 / 16 = 124, 16 x 64 / 16 = 64, (1, 2, 3) x 4.
    ExpectPixel(pixels, 10, 30, 124, 0, 0);
    ExpectPixel(pixels, 11, 30, 0, 64, 0);
    ExpectPixel(pixels, 12, 30, 4, 8, 12);
    ExpectPixel(pixels, 13, 30, 0, 0, 0); // index 0: left out
    ExpectPixel(pixels, 14, 30, 124, 0, 0);
    ExpectPixel(pixels, 18, 30, 0, 0, 0); // past the sprite
}

TEST_F(OverlayRulesTest, FlatTileAndSemiTransparencyModes)
{
    // Background tiles of (200, 100, 40), then semi tiles of (100, 60, 20)
    // in modes 0..3: B/2 + F/2, B + F, B - F, B + F/4.
    const struct {
        int32_t mode;
        int r, g, b;
    } rows[] = {{0, 150, 80, 30}, {1, 255, 160, 60}, {2, 100, 40, 20}, {3, 225, 115, 45}};
    for (int32_t i = 0; i < 4; i++) {
        Replay({0x60000000 | 40u << 16 | 100u << 8 | 200u, Xy(i * 20, 0), Xy(10, 10)});
    }
    for (int32_t i = 0; i < 4; i++) {
        Replay({0xE1000000 | (uint32_t)rows[i].mode << 5});
        Replay({0x62000000 | 20u << 16 | 60u << 8 | 100u, Xy(i * 20, 0), Xy(10, 10)});
    }
    const std::vector<uint8_t> pixels = Draw();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.mode);
        // Halving and quartering in the blend unit round either way.
        ExpectPixel(pixels, row.mode * 20 + 5, 5, row.r, row.g, row.b, 1);
    }
    ExpectPixel(pixels, 85, 5, 0, 0, 0);
}

} // namespace
