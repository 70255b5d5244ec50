// The shadow depth programs and the lamp glow on the software driver.
#include "tests/modern/native_fragment_fixture.h"

namespace zvnative {
namespace {

class NativeShadowDepthTest : public NativeFragmentTest {};

// A triangle over the whole 4 x 4 depth target, 1 unit in front of a shadow
// camera at the origin with projection (0.5, 0.5, 0.25, 0.5): depth
// 1 * 0.25 + 0.5 = 0.75, wherever placement puts the triangle there; 1.5
// units in front, 0.875.
TEST_F(NativeShadowDepthTest, ProjectsCastersOrthographically)
{
    SDL_GPUGraphicsPipeline *pipeline = Pipeline({Shader(kNativeShaderShadowVertex), Shader(kNativeShaderShadow),
                                                  kInputShadow, SDL_GPU_TEXTUREFORMAT_INVALID, 0, kBlendOff, true,
                                                  true, true});
    NativeShadowCamera camera = FacingShadowCamera();
    NativeShadowInstance instance = {};
    struct Row {
        const char *name;
        float z;
        NativeLocal local;
        float expected;
    };
    const Row rows[] = {
        {"world space", -1.0f, {}, 0.75f},
        // Euler placement with no turn, moved 1 unit back, scaled 2.
        {"placed", 0.0f, {{0, 0, -1, 1}, {2, 2, 2, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}, {}}, 0.75f},
        {"farther", -1.5f, {}, 0.875f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<TestVertex> triangle = CoveringTriangle(row.z);
        SDL_GPUTexture *depth = DepthTarget(kShadeSide, kShadeSide);
        Draw draw = GeometryDraw(pipeline, Vertices(triangle), 3, camera, instance, row.local);
        Pass pass = {{}, 0, {}, depth};
        Run(pass, {draw});
        std::vector<float> values = ReadDepth(depth, kShadeSide, kShadeSide);
        EXPECT_FLOAT_EQ(values[5], row.expected);
    }
}

// fs_shadow_masked lets light through at alpha 0.5 and below, where fs_native
// in mask mode keeps alpha 0.5 (it discards below 0.5 only); the uv offset
// moves the lookup.
TEST_F(NativeShadowDepthTest, DiscardsMaskedTexelsAtHalfAlpha)
{
    SDL_GPUGraphicsPipeline *pipeline = Pipeline({Probe(kProbeConstant), Shader(kNativeShaderShadowMasked),
                                                  kInputNone, SDL_GPU_TEXTUREFORMAT_INVALID, 0, kBlendOff, true,
                                                  true, true});
    SDL_GPUSampler *sampler = Sampler(SDL_GPU_FILTER_NEAREST, SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE);
    struct Row {
        float alpha;
        float expected;
    };
    const Row rows[] = {{0.5f, 1.0f}, {0.75f, 0.25f}, {0.25f, 1.0f}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.alpha);
        SDL_GPUTexture *texture = FloatTexture(1, 1, {row.alpha, row.alpha, row.alpha, row.alpha});
        ProbeVaryings in = Surface();
        in.normalDepth[3] = 0.25f;
        SDL_GPUTexture *depth = DepthTarget(kShadeSide, kShadeSide);
        Draw draw = {};
        draw.pipeline = pipeline;
        draw.vertexCount = 3;
        draw.vertexUniforms[0] = {&in, sizeof in};
        draw.fragmentSamplers[0] = {texture, sampler};
        Pass pass = {{}, 0, {}, depth};
        Run(pass, {draw});
        EXPECT_FLOAT_EQ(ReadDepth(depth, kShadeSide, kShadeSide)[5], row.expected);
    }
}

// vs_shadow adds the instance's uv offset: a texture whose left texel is
// clear and right texel opaque casts only when the offset reaches the right.
TEST_F(NativeShadowDepthTest, MovesMaskedLookupsByTheUvOffset)
{
    SDL_GPUGraphicsPipeline *pipeline = Pipeline({Shader(kNativeShaderShadowVertex),
                                                  Shader(kNativeShaderShadowMasked), kInputShadow,
                                                  SDL_GPU_TEXTUREFORMAT_INVALID, 0, kBlendOff, true, true, true});
    SDL_GPUSampler *sampler = Sampler(SDL_GPU_FILTER_NEAREST, SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE);
    SDL_GPUTexture *texture = Texture(2, 1, {0, 0, 0, 0, 255, 255, 255, 255});
    NativeShadowCamera camera = FacingShadowCamera();
    NativeLocal local = {};
    SDL_GPUBuffer *vertices = Vertices(CoveringTriangle(-1.0f, 0.25f, 0.5f));
    for (float offset : {0.0f, 0.5f}) {
        SCOPED_TRACE(offset);
        NativeShadowInstance instance = {{offset, 0, 0, 0}};
        SDL_GPUTexture *depth = DepthTarget(kShadeSide, kShadeSide);
        Draw draw = GeometryDraw(pipeline, vertices, 3, camera, instance, local);
        draw.fragmentSamplers[0] = {texture, sampler};
        Pass pass = {{}, 0, {}, depth};
        Run(pass, {draw});
        EXPECT_FLOAT_EQ(ReadDepth(depth, kShadeSide, kShadeSide)[5], offset > 0.0f ? 0.75f : 1.0f);
    }
}

// A glow of radius 1 around the target's centre, added to a clear of 0.1:
// pixel (1, 1) lies at r^2 = 0.125 (halo exp(-0.5) = 0.6065307), pixel
// (0, 1) at 0.625 (exp(-2.5) * (1 - 0.4465) = 0.0454324), the corner pixel
// at 1.125 (nothing). Alpha is left as it was.
TEST_F(NativeShadowDepthTest, AddsTheGlowHalo)
{
    SDL_GPUGraphicsPipeline *pipeline = Pipeline({Shader(kNativeShaderGlowVertex), Shader(kNativeShaderGlow),
                                                  kInputNone, SDL_GPU_TEXTUREFORMAT_R32G32B32A32_FLOAT, 1,
                                                  kBlendAdditive, false, false, false});
    SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R32G32B32A32_FLOAT, kShadeSide, kShadeSide);
    NativeGlow glow = {{0, 0, 0.5f, 1}, {1, 1, 0, 0}};
    NativeGlowColor colour = {{1.0f, 0.5f, 0.25f, 0}};
    Draw draw = {};
    draw.pipeline = pipeline;
    draw.vertexCount = 6;
    draw.vertexUniforms[0] = {&glow, sizeof glow};
    draw.fragmentUniforms[0] = {&colour, sizeof colour};
    Pass pass = {{target}, 1, {0.1f, 0.1f, 0.1f, 1.0f}, nullptr};
    Run(pass, {draw});
    std::vector<float> texels = ReadFloat4(target, 0, 0, kShadeSide, kShadeSide);
    struct Row {
        uint32_t x, y;
        float halo;
    };
    const Row rows[] = {{1, 1, 0.6065307f}, {0, 1, 0.0454324f}, {0, 0, 0.0f}, {2, 2, 0.6065307f}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
        const float *texel = &texels[(row.y * kShadeSide + row.x) * 4];
        EXPECT_NEAR(texel[0], 0.1f + row.halo, 1e-5f);
        EXPECT_NEAR(texel[1], 0.1f + row.halo * 0.5f, 1e-5f);
        EXPECT_NEAR(texel[2], 0.1f + row.halo * 0.25f, 1e-5f);
        EXPECT_EQ(texel[3], 1.0f);
    }
}

} // namespace
} // namespace zvnative
