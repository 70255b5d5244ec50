// The replay's shaders and pipelines against the console's rules: packets
// replayed onto a 4:3 target at scale 1 (320 x 240) or 4 (1280 x 960) that
// samples the backend's copy of video memory, read back, and compared with
// pixels worked from the rules by hand: a 4-bit page through its palette
// with a neutral and a halved colour, texel 0 left out, a flat tile, the
// semi-transparency modes over a known background, lines from end pixel to
// end pixel, and a terrain cell with its seam lines behind it.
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
        ASSERT_EQ(ModernOverlayGpuCreate(g_platform.device, &m_gpu, 1 << 20), 1);
        ASSERT_EQ(ModernOverlayBatchesAllocate(&m_list, 20000, 64), 1);
        UseScale(1);
    }
    void TearDown() override
    {
        SDL_WaitForGPUIdle(g_platform.device);
        ModernOverlayGpuRelease(g_platform.device, &m_gpu, 0);
        ModernOverlayBatchesRelease(&m_list);
        ReleaseTarget();
        GpuTest::TearDown();
    }
    // A fresh 4:3 target of 320 f x 240 f pixels, an empty list and state.
    void UseScale(int32_t f)
    {
        SDL_WaitForGPUIdle(g_platform.device);
        ReleaseTarget();
        SDL_GPUDevice *device = g_platform.device;
        m_scale = f;
        m_target.width = 320 * f;
        m_target.height = 240 * f;
        m_target.colour = Tesk_CreateTexture2D_SDL3GPU(device, m_target.width, m_target.height,
                                                       SDL_GPU_TEXTUREUSAGE_COLOR_TARGET | SDL_GPU_TEXTUREUSAGE_SAMPLER,
                                                       SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
        m_target.depth = Tesk_CreateTexture2D_SDL3GPU(device, m_target.width, m_target.height,
                                                      SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET,
                                                      SDL_GPU_TEXTUREFORMAT_D32_FLOAT);
        ASSERT_NE(m_target.colour, nullptr);
        ASSERT_NE(m_target.depth, nullptr);
        ModernOverlayBatchesReset(&m_list, 0, 1);
        ModernOverlayStateInit(&m_state, 0);
        m_replay = OverlayReplay{&m_list, 320.0f, 0.0f, m_target.width, m_target.height, 0, -1, 0.0f, nullptr, nullptr};
    }
    void ReleaseTarget(void)
    {
        SDL_ReleaseGPUTexture(g_platform.device, m_target.colour);
        SDL_ReleaseGPUTexture(g_platform.device, m_target.depth);
        m_target.colour = m_target.depth = nullptr;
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
    // The replayed batches over a target cleared to the colour; its pixels
    // (all of them, or the top-left kCorner f x kCorner f).
    std::vector<uint8_t> Draw(const float clear[3] = kBlack, bool corner = false)
    {
        m_target.vram = Tesk_VideoSnapshotVramTexture_SDL3GPU();
        EXPECT_NE(m_target.vram, nullptr);
        SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(g_platform.device);
        EXPECT_NE(cmd, nullptr);
        EXPECT_EQ(ModernOverlayGpuUpload(g_platform.device, cmd, &m_gpu, &m_list), 1);
        ModernRenderOverlaySelection(cmd, &m_gpu, &m_list, &m_target, 0, 1u << 1, 1, clear, 0);
        EXPECT_TRUE(SDL_SubmitGPUCommandBuffer(cmd));
        return corner ? ReadTextureRgba(m_target.colour, 0, 0, kCorner * m_scale, kCorner * m_scale)
                      : ReadTextureRgba(m_target.colour, 0, 0, m_target.width, m_target.height);
    }
    static void ExpectPixel(const std::vector<uint8_t> &pixels, int32_t x, int32_t y, int r, int g, int b,
                            int tolerance = 0)
    {
        const uint8_t *p = &pixels[((size_t)y * 320 + x) * 4];
        EXPECT_NEAR(p[0], r, tolerance) << "red at " << x << "," << y;
        EXPECT_NEAR(p[1], g, tolerance) << "green at " << x << "," << y;
        EXPECT_NEAR(p[2], b, tolerance) << "blue at " << x << "," << y;
    }
    static constexpr float kBlack[3] = {0, 0, 0};
    static constexpr int32_t kCorner = 32; // console pixels
    int32_t m_scale = 1;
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

// Which of the target's pixels differ from the console pixels of the set
// (x, y pairs) drawn as whole f x f blocks over the first w x h console
// pixels: each lit block takes the colour, every other pixel the
// background; up to eight are named.
::testing::AssertionResult BlocksMatch(const std::vector<uint8_t> &pixels, int32_t targetWidth, int32_t f,
                                       const std::vector<std::pair<int32_t, int32_t>> &lit, int32_t w, int32_t h,
                                       const uint8_t colour[3], const uint8_t background[3])
{
    std::vector<bool> on((size_t)w * h, false);
    for (const auto &p : lit) {
        on[(size_t)p.second * w + p.first] = true;
    }
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    int32_t wrong = 0;
    for (int32_t y = 0; y < h * f; y++) {
        for (int32_t x = 0; x < w * f; x++) {
            const uint8_t *want = on[(size_t)(y / f) * w + x / f] ? colour : background;
            const uint8_t *got = &pixels[((size_t)y * targetWidth + x) * 4];
            if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
                if (wrong++ < 8) {
                    result = ::testing::AssertionFailure()
                             << result.message() << " target (" << x << ", " << y << ") of console (" << x / f << ", "
                             << y / f << ") is " << (int)got[0] << "," << (int)got[1] << "," << (int)got[2] << ";";
                }
            }
        }
    }
    if (wrong > 0) {
        return result << " " << wrong << " pixels differ";
    }
    return result;
}

// The console draws a line one pixel per step along its longer axis, from
// its first end pixel to its last, each the pixel nearest the line; at
// scale 4 each of those pixels fills its 4 x 4 block, the way the console
// picture scaled up looks, so the game's seam lines cover at every scale
// what they cover on the console.
TEST_F(OverlayRulesTest, LinesFromEndPixelToEndPixelAtScalesOneAndFour)
{
    const struct {
        int32_t x0, y0, x1, y1;
        std::vector<std::pair<int32_t, int32_t>> pixels; // worked by hand
    } rows[] = {
        {2, 1, 9, 1, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}},
        {9, 3, 2, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}}},
        {12, 1, 12, 8, {{12, 1}, {12, 2}, {12, 3}, {12, 4}, {12, 5}, {12, 6}, {12, 7}, {12, 8}}},
        {14, 8, 14, 1, {{14, 1}, {14, 2}, {14, 3}, {14, 4}, {14, 5}, {14, 6}, {14, 7}, {14, 8}}},
        // y = 10 + 0.4 x: 10, 10.4, 10.8, 11.2, 11.6, 12, 12.4, 12.8, 13.2, 13.6, 14.
        {
         0,
         10,
         10,
         14,
         {{0, 10}, {1, 10}, {2, 11}, {3, 11}, {4, 12}, {5, 12}, {6, 12}, {7, 13}, {8, 13}, {9, 14}, {10, 14}}},
        // Drawn from its right end: y = 20 - 0.4 (10 - x).
        {
         10,
         20,
         0,
         16,
         {{0, 16}, {1, 16}, {2, 17}, {3, 17}, {4, 18}, {5, 18}, {6, 18}, {7, 19}, {8, 19}, {9, 20}, {10, 20}}},
        // x = 16 + 0.4 (y - 12).
        {
         16,
         12,
         20,
         22,
         {{16, 12}, {16, 13}, {17, 14}, {17, 15}, {18, 16}, {18, 17}, {18, 18}, {19, 19}, {19, 20}, {20, 21}, {20, 22}}},
    };
    const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
    for (int32_t f : {1, 4}) {
        SCOPED_TRACE(f);
        UseScale(f);
        std::vector<std::pair<int32_t, int32_t>> all;
        for (const auto &row : rows) {
            Replay({0x40FFFFFF, Xy(row.x0, row.y0), Xy(row.x1, row.y1)});
            all.insert(all.end(), row.pixels.begin(), row.pixels.end());
        }
        const std::vector<uint8_t> pixels = Draw(kBlack, true);
        ASSERT_EQ(pixels.size(), (size_t)kCorner * kCorner * f * f * 4);
        EXPECT_TRUE(BlocksMatch(pixels, kCorner * f, f, all, 24, 24, white, black));
    }
}

// A terrain cell as the game queues it: its two seam polylines over the
// outline 0-1-3 and 0-2-3 behind it, then the cell as one quad (two
// triangles sharing the edge 1-2), over the sky. Corners (4, 4), (20, 4),
// (0, 8), (24, 8): the console fills rows 4 to 8 from x = 8 - y to 16 + y,
// both ends included (its polygons include both edges and the lines draw
// the outline). None of that may show the sky at any scale.
TEST_F(OverlayRulesTest, TerrainCellShowsNoSkyAtScalesOneToFour)
{
    const float sky[3] = {0.25f, 0.5f, 1.0f};
    for (int32_t f : {1, 2, 3, 4}) {
        SCOPED_TRACE(f);
        UseScale(f);
        Replay({0x48303030, Xy(4, 4), Xy(20, 4), Xy(24, 8), 0x55555555});
        Replay({0x48303030, Xy(4, 4), Xy(0, 8), Xy(24, 8), 0x55555555});
        Replay({0x2820A020, Xy(4, 4), Xy(20, 4), Xy(0, 8), Xy(24, 8)});
        const std::vector<uint8_t> pixels = Draw(sky, true);
        ASSERT_EQ(pixels.size(), (size_t)kCorner * kCorner * f * f * 4);
        const uint8_t *skyPixel = &pixels[0];
        ASSERT_NE(skyPixel[2], 0x30) << "the corner of the target is sky";
        int32_t skyInside = 0;
        for (int32_t y = 4; y <= 8; y++) {
            for (int32_t x = 8 - y; x <= 16 + y; x++) {
                for (int32_t ty = y * f; ty < (y + 1) * f; ty++) {
                    for (int32_t tx = x * f; tx < (x + 1) * f; tx++) {
                        const uint8_t *p = &pixels[((size_t)ty * kCorner * f + tx) * 4];
                        if (p[0] == skyPixel[0] && p[1] == skyPixel[1] && p[2] == skyPixel[2] &&
                            skyInside++ < 8) {
                            ADD_FAILURE() << "sky at target (" << tx << ", " << ty << ") of console (" << x << ", "
                                          << y << ")";
                        }
                    }
                }
            }
        }
        EXPECT_EQ(skyInside, 0);
    }
}

} // namespace
