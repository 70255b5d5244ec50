// The presented frame's screen-space effects on the software Vulkan driver
// (validation on), 64 x 48 targets read back: grading on constant colours
// worked by hand from its formula, FXAA on pictures whose answer follows
// from its steps (flat areas and edges along the search stay, a staircase
// blends, alpha and the clamped border survive), and ambient occlusion of
// depths drawn by the native vertex program with a known camera.
#include "modern/modern_post.h"
#include "tests/modern/native_shader_kit.h"

#include <SDL3/SDL_error.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <vector>

namespace {

using namespace zvnative;

constexpr uint32_t kW = 64, kH = 48;

struct Rgba {
    uint8_t r, g, b, a;
};

class PostEffectsTest : public NativeShaderTest {
protected:
    void TearDown() override
    {
        if (device != nullptr) {
            SDL_WaitForGPUIdle(device);
            for (SDL_GPUGraphicsPipeline *pipeline : post_) {
                SDL_ReleaseGPUGraphicsPipeline(device, pipeline);
            }
            if (linear_ != nullptr) {
                SDL_ReleaseGPUSampler(device, linear_);
            }
        }
        ModernSsaoDestroy();
        NativeShaderTest::TearDown();
    }
    // The picture passed through one of the full-screen programs with the
    // renderer's linear, edge-clamped sampler; the result read back.
    std::vector<uint8_t> FullscreenOver(ModernPostProgram program, const std::vector<uint8_t> &picture)
    {
        SDL_GPUGraphicsPipeline *pipeline = ModernCreateFullscreenPipeline(device, program);
        EXPECT_NE(pipeline, nullptr) << SDL_GetError();
        if (pipeline == nullptr) {
            return {};
        }
        post_.push_back(pipeline);
        if (linear_ == nullptr) {
            linear_ = ModernCreatePostSampler(device);
        }
        SDL_GPUTexture *source = Texture(kW, kH, picture);
        SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, kW, kH);
        SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
        const SDL_GPUTextureSamplerBinding input = {source, linear_};
        ModernFullscreenPass(cmd, target, false, pipeline, &input, 1, nullptr, 0);
        EXPECT_TRUE(SDL_SubmitGPUCommandBuffer(cmd));
        return ReadRgba8(target, kW, kH);
    }

    std::vector<SDL_GPUGraphicsPipeline *> post_;
    SDL_GPUSampler *linear_ = nullptr;
};

std::vector<uint8_t> Picture(const std::function<Rgba(int32_t, int32_t)> &at)
{
    std::vector<uint8_t> pixels(kW * kH * 4);
    for (uint32_t y = 0; y < kH; y++) {
        for (uint32_t x = 0; x < kW; x++) {
            const Rgba c = at((int32_t)x, (int32_t)y);
            uint8_t *p = &pixels[(y * kW + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return pixels;
}

// Saturation 1.16 about the luma, then contrast 1.04 about mid grey,
// worked by hand; alpha always 255.
TEST_F(PostEffectsTest, GradingOnConstantColours)
{
    struct Row {
        Rgba in, out;
    };
    const Row rows[] = {
        {{128, 64, 191, 255}, {133, 56, 209, 255}},
        {{64, 128, 32, 77}, {56, 133, 17, 255}},
        {{255, 0, 0, 0}, {255, 0, 0, 255}}, // both ends clamped
        {{128, 128, 128, 128}, {128, 128, 128, 255}},
        {{0, 0, 0, 0}, {0, 0, 0, 255}},
        {{255, 255, 255, 255}, {255, 255, 255, 255}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << (int)row.in.r << "," << (int)row.in.g << "," << (int)row.in.b << ","
                                        << (int)row.in.a);
        const std::vector<uint8_t> out =
            FullscreenOver(kModernProgramGrading, Picture([&](int32_t, int32_t) { return row.in; }));
        ASSERT_EQ(out.size(), (size_t)kW * kH * 4);
        int wrong = 0;
        for (size_t i = 0; i < out.size(); i += 4) {
            const uint8_t want[4] = {row.out.r, row.out.g, row.out.b, row.out.a};
            for (int c = 0; c < 4; c++) {
                wrong += abs((int)out[i + c] - (int)want[c]) > (c == 3 ? 0 : 1) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "first pixel " << (int)out[0] << "," << (int)out[1] << "," << (int)out[2] << ","
                            << (int)out[3];
    }
}

// What FXAA must leave of a picture.
enum FxaaRule {
    kAllStay,     // every pixel exactly as it was
    kFlatStay,    // pixels whose clamped 3 x 3 colours are one colour stay
    kEdgesBlend,  // as kFlatStay, and pixels beside one of the other colour blend
};

// The colour (alpha aside) at a position clamped into the picture.
uint32_t ColourAt(const std::vector<uint8_t> &picture, int32_t x, int32_t y)
{
    x = x < 0 ? 0 : (x >= (int32_t)kW ? (int32_t)kW - 1 : x);
    y = y < 0 ? 0 : (y >= (int32_t)kH ? (int32_t)kH - 1 : y);
    const uint8_t *p = &picture[((size_t)y * kW + x) * 4];
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
}

// A flat colour has no contrast; a vertical edge's search runs along the
// edge, over pixels of its own colour; a black and white staircase's edge
// pixels take from both sides; quadrants that differ from the opposite
// border show that the border's taps are clamped, not wrapped. Alpha, a
// pattern of its own, always stays the centre's.
TEST_F(PostEffectsTest, FxaaKeepsFlatAreasAndBlendsOnlyEdges)
{
    constexpr Rgba kBlack = {0, 0, 0, 0}, kWhite = {255, 255, 255, 0}, kBlue = {90, 150, 210, 0};
    struct Row {
        const char *name;
        std::function<Rgba(int32_t, int32_t)> colour;
        FxaaRule rule;
    };
    const Row rows[] = {
        {"flat", [&](int32_t, int32_t) { return kBlue; }, kAllStay},
        {"vertical edge", [&](int32_t x, int32_t) { return x >= 32 ? kWhite : kBlack; }, kAllStay},
        {"staircase", [&](int32_t x, int32_t y) { return x >= y + 8 ? kWhite : kBlack; }, kEdgesBlend},
        {"quadrants", [&](int32_t x, int32_t y) { return (x < 32) != (y < 24) ? kWhite : kBlue; }, kFlatStay},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> in = Picture([&](int32_t x, int32_t y) {
            Rgba c = row.colour(x, y);
            c.a = (uint8_t)(x * 37 + y * 11);
            return c;
        });
        const std::vector<uint8_t> out = FullscreenOver(kModernProgramFxaa, in);
        ASSERT_EQ(out.size(), in.size());
        int moved = 0, unblended = 0, alpha = 0, blended = 0;
        for (int32_t y = 0; y < (int32_t)kH; y++) {
            for (int32_t x = 0; x < (int32_t)kW; x++) {
                const size_t i = ((size_t)y * kW + x) * 4;
                const uint32_t centre = ColourAt(in, x, y);
                alpha += out[i + 3] != in[i + 3] ? 1 : 0;
                bool flat = true;
                for (int32_t dy = -1; dy <= 1; dy++) {
                    for (int32_t dx = -1; dx <= 1; dx++) {
                        flat = flat && ColourAt(in, x + dx, y + dy) == centre;
                    }
                }
                if (row.rule == kAllStay || flat) {
                    if (memcmp(&out[i], &in[i], 4) != 0 && moved++ < 4) {
                        ADD_FAILURE() << "(" << x << "," << y << ") moved to " << (int)out[i] << "," << (int)out[i + 1]
                                      << "," << (int)out[i + 2];
                    }
                    continue;
                }
                const bool beside = ColourAt(in, x - 1, y) != centre || ColourAt(in, x + 1, y) != centre ||
                                    ColourAt(in, x, y - 1) != centre || ColourAt(in, x, y + 1) != centre;
                const bool inner = x > 0 && y > 0 && x + 1 < (int32_t)kW && y + 1 < (int32_t)kH;
                if (row.rule == kEdgesBlend && beside && inner) {
                    blended++;
                    for (int c = 0; c < 3; c++) {
                        if ((out[i + c] == 0 || out[i + c] == 255) && unblended++ < 4) {
                            ADD_FAILURE() << "(" << x << "," << y << ") channel " << c << " is " << (int)out[i + c];
                        }
                    }
                }
            }
        }
        EXPECT_EQ(moved, 0);
        EXPECT_EQ(unblended, 0);
        EXPECT_EQ(alpha, 0);
        if (row.rule == kEdgesBlend) {
            EXPECT_GT(blended, 40) << "the staircase's edge pixels were checked";
        }
    }
}

// Occlusion over a main target of one colour (its alpha a half) with the
// depth drawn by the native vertex program: a camera at the origin looking
// down -z, x scale 1, y scale 4 / 3 (square pixels), near 10, far 100,000.
class OcclusionTest : public PostEffectsTest {
protected:
    void SetUp() override
    {
        PostEffectsTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const float origin[3] = {0, 0, 0};
        camera_ = StraightCamera(origin, 1.0f, 4.0f / 3.0f, 10.0f, 100000.0f);
        depthOnly_ = Pipeline({Shader(kNativeShaderVertex), Shader(kNativeShaderShadow), kInputNative,
                               SDL_GPU_TEXTUREFORMAT_INVALID, 0, kBlendOff, true, true, true});
        SDL_GPUShader *vertex = ModernCreatePostVertexShader(device);
        ASSERT_NE(vertex, nullptr) << SDL_GetError();
        const int made = ModernSsaoCreate(device, vertex, (int32_t)kW, (int32_t)kH);
        SDL_ReleaseGPUShader(device, vertex);
        ASSERT_EQ(made, 1) << SDL_GetError();
        ASSERT_EQ(ModernSsaoReady(), 1);
    }
    static TestVertex At(float x, float y, float z)
    {
        TestVertex vertex = {};
        vertex.position[0] = x;
        vertex.position[1] = y;
        vertex.position[2] = z;
        return vertex;
    }
    // The triangles' depths, then occlusion over the main target.
    std::vector<uint8_t> Occlude(const std::vector<TestVertex> &triangles)
    {
        SDL_GPUTexture *main = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, kW, kH);
        SDL_GPUTexture *depth = DepthTarget(kW, kH);
        Run(Pass{{main}, 1, {kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f, 0.5f}, nullptr}, {});
        const NativeInstance instance = {};
        const NativeLocal local = {};
        if (triangles.empty()) {
            Run(Pass{{}, 0, {}, depth}, {});
        } else {
            Run(Pass{{}, 0, {}, depth}, {GeometryDraw(depthOnly_, Vertices(triangles), (uint32_t)triangles.size(),
                                                      camera_, instance, local)});
        }
        SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
        ModernSsaoApply(cmd, main, depth, camera_.projection);
        EXPECT_TRUE(SDL_SubmitGPUCommandBuffer(cmd));
        return ReadRgba8(main, kW, kH);
    }
    // A quad of two triangles.
    static void Quad(std::vector<TestVertex> *out, TestVertex a, TestVertex b, TestVertex c, TestVertex d)
    {
        out->insert(out->end(), {a, b, c, a, c, d});
    }
    // Two walls meeting in a vertical crease straight ahead at the depth,
    // each turned 45 degrees toward the camera (an inner corner) and
    // running sideways 0.3 of the depth: at 20,000 all of it lies beyond
    // 12,000. Sky around it.
    static std::vector<TestVertex> Corner(float depth)
    {
        std::vector<TestVertex> v;
        const float run = depth * 0.3f, top = depth * 2.0f, near = -(depth - run);
        Quad(&v, At(-run, -top, near), At(0, -top, -depth), At(0, top, -depth), At(-run, top, near));
        Quad(&v, At(0, -top, -depth), At(run, -top, near), At(run, top, near), At(0, top, -depth));
        return v;
    }

    static constexpr uint8_t kGrey = 200;
    NativeCamera camera_ = {};
    SDL_GPUGraphicsPipeline *depthOnly_ = nullptr;
};

// How many pixels differ from the untouched grey, half-alpha target.
int Changed(const std::vector<uint8_t> &pixels)
{
    int changed = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        changed += pixels[i] != 200 || pixels[i + 1] != 200 || pixels[i + 2] != 200 || pixels[i + 3] != 128 ? 1 : 0;
    }
    return changed;
}

// Sky everywhere, and a wall square to the view (every sample lies in
// front of it), leave the picture exactly as it was.
TEST_F(OcclusionTest, SkyAndAFacingPlaneStayUnchanged)
{
    EXPECT_EQ(Changed(Occlude({})), 0) << "sky";
    std::vector<TestVertex> plane;
    Quad(&plane, At(-5000, -5000, -1000), At(5000, -5000, -1000), At(5000, 5000, -1000), At(-5000, 5000, -1000));
    EXPECT_EQ(Changed(Occlude(plane)), 0) << "a plane at 1,000";
}

// An inner corner darkens its crease by a visibility below 0.9 against the
// walls far from it, near the camera (full effect below 3,000) as at
// 2,000; beyond the fade's end at 12,000 nothing changes. Alpha stays.
TEST_F(OcclusionTest, AnInnerCornerDarkensItsCreaseUntilTheFadeEnds)
{
    struct Row {
        float depth;
        bool darkened;
    };
    const Row rows[] = {{1500.0f, true}, {2000.0f, true}, {20000.0f, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "corner at " << row.depth);
        const std::vector<uint8_t> pixels = Occlude(Corner(row.depth));
        int alpha = 0;
        for (size_t i = 3; i < pixels.size(); i += 4) {
            alpha += pixels[i] != 128 ? 1 : 0;
        }
        EXPECT_EQ(alpha, 0);
        if (!row.darkened) {
            EXPECT_EQ(Changed(pixels), 0);
            continue;
        }
        // The crease is between columns 31 and 32; columns 20 and 43 lie
        // about 0.27 of the depth to its side.
        for (uint32_t y = 8; y < kH - 8; y += 8) {
            const uint8_t *row0 = &pixels[(size_t)y * kW * 4];
            const int crease = row0[31 * 4] < row0[32 * 4] ? row0[31 * 4] : row0[32 * 4];
            for (uint32_t x : {20u, 43u}) {
                EXPECT_EQ(row0[x * 4], kGrey) << "row " << y << " column " << x;
            }
            EXPECT_LT(crease, kGrey * 0.9) << "row " << y;
            EXPECT_EQ(row0[31 * 4], row0[31 * 4 + 1]) << "grey stays grey";
        }
    }
}

} // namespace
