/*
 * Builds the fixed inputs and GPU work that the native fragment tests run: constant surface, light
 * and material structs, a depth atlas drawn one rectangle at a time, and a single full-target
 * shading draw whose pixel (1, 1) is read back. The pipelines, the float target, both samplers and
 * an empty atlas are created on first use and kept in members, so every later call in the same
 * test reuses them. Shade serves both programs and keeps one pipeline slot for each.
 */
#include "tests/modern/native_fragment_fixture.h"

namespace zvnative {

ProbeVaryings NativeFragmentTest::Surface()
{
    ProbeVaryings in = {};
    in.uvShading[0] = 0.5f;
    in.uvShading[1] = 0.5f;
    for (float &channel : in.color) {
        channel = 1.0f;
    }
    in.normalDepth[2] = 1.0f;
    in.normalDepth[3] = 0.5f;
    in.environment[0] = in.environment[1] = in.environment[2] = 1.0f;
    in.viewDirection[2] = 10.0f;
    return in;
}

NativeSceneLight NativeFragmentTest::SceneLight()
{
    NativeSceneLight light = {};
    light.direction[2] = 1.0f;
    for (int i = 0; i < 3; i++) {
        light.ambient[i] = 0.25f;
        light.diffuse[i] = 0.5f;
    }
    // One atlas texel in normalised coordinates: with kAtlasSide 16 this is 1 / 16 = 0.0625.
    light.shadowParams[1] = 1.0f / kAtlasSide;
    return light;
}

NativeMaterial NativeFragmentTest::Material()
{
    NativeMaterial material = {};
    for (float &channel : material.baseColor) {
        channel = 1.0f;
    }
    // In the lighting override test, -1 leaves the instance's own lighting in effect; tests set 0
    // or 1 to force one.
    material.emissiveAndShading[3] = -1.0f;
    material.surface[0] = 1.0f; // rough: no coat
    material.surface[2] = 1.0f; // opaque
    return material;
}

SDL_GPUTexture *NativeFragmentTest::Atlas(std::initializer_list<AtlasRect> rects)
{
    if (atlasPipeline_ == nullptr) {
        // Depth only: no colour format and zero colour targets, so the shadow program writes just
        // the atlas depth.
        atlasPipeline_ = Pipeline({Probe(kProbeConstant), Shader(kNativeShaderShadow), kInputNone,
                                   SDL_GPU_TEXTUREFORMAT_INVALID, 0, kBlendOff, true, true, true});
    }
    SDL_GPUTexture *atlas = DepthTarget(kAtlasSide, kAtlasSide);
    // The draws keep pointers into depths, so both vectors are sized once before the loop and must
    // live until RunDraws returns.
    std::vector<ProbeVaryings> depths(rects.size(), ProbeVaryings{});
    std::vector<Draw> draws(rects.size(), Draw{});
    size_t i = 0;
    for (const AtlasRect &rect : rects) {
        // Each rectangle is a full-screen triangle clipped by its viewport, carrying that
        // rectangle's depth.
        depths[i].normalDepth[3] = rect.depth;
        draws[i].pipeline = atlasPipeline_;
        draws[i].vertexCount = 3;
        draws[i].vertexUniforms[0] = {&depths[i], sizeof depths[i]};
        draws[i].viewport = {rect.x, rect.y, rect.w, rect.h, 0.0f, 1.0f};
        i++;
    }
    Pass pass = {{}, 0, {0, 0, 0, 0}, atlas};
    RunDraws(pass, draws.data(), draws.size());
    return atlas;
}

Colour4 NativeFragmentTest::Shade(ModernNativeShader program, const ProbeVaryings &in, const NativeSceneLight &light,
                                  const NativeMaterial *material, SDL_GPUTexture *texture, SDL_GPUTexture *atlas,
                                  SDL_GPUSampler *sampler)
{
    // Pipeline slot 1 is the textured program; every other program shares slot 0.
    int which = program == kNativeShaderTextured ? 1 : 0;
    if (target_ == nullptr) {
        target_ = ColorTarget(SDL_GPU_TEXTUREFORMAT_R32G32B32A32_FLOAT, kShadeSide, kShadeSide);
        materialSampler_ = Sampler(SDL_GPU_FILTER_NEAREST, SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE);
        shadowSampler_ = Sampler(SDL_GPU_FILTER_LINEAR, SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE, true);
    }
    if (pipelines_[which] == nullptr) {
        pipelines_[which] = Pipeline({Probe(kProbeConstant), Shader(program), kInputNone,
                                      SDL_GPU_TEXTUREFORMAT_R32G32B32A32_FLOAT, 1, kBlendOff, false, false, false});
    }
    // A null atlas is replaced by one with no rectangles drawn, so the shadow sampler always has a
    // depth texture bound.
    if (atlas == nullptr) {
        if (emptyAtlas_ == nullptr) {
            emptyAtlas_ = Atlas({});
        }
        atlas = emptyAtlas_;
    }
    Draw draw = {};
    draw.pipeline = pipelines_[which];
    draw.vertexCount = 3;
    draw.vertexUniforms[0] = {&in, sizeof in};
    draw.fragmentUniforms[0] = {&light, sizeof light};
    if (which == 1) {
        // Only this branch reads material, which is why ShadeColor can pass null.
        draw.fragmentUniforms[1] = {material, sizeof *material};
        draw.fragmentSamplers[0] = {texture, sampler != nullptr ? sampler : materialSampler_};
        draw.fragmentSamplers[1] = {atlas, shadowSampler_};
    } else {
        draw.fragmentSamplers[0] = {atlas, shadowSampler_};
    }
    // Clearing to -1 lets a discarded fragment show as -1 in every channel.
    Pass pass = {{target_}, 1, {-1, -1, -1, -1}, nullptr};
    Run(pass, {draw});
    // A 1 x 1 read at (1, 1) returns that texel's four floats.
    std::vector<float> texel = ReadFloat4(target_, 1, 1, 1, 1);
    Colour4 out = {};
    for (int k = 0; k < 4; k++) {
        out.v[k] = texel[k];
    }
    return out;
}

Colour4 NativeFragmentTest::ShadeColor(const ProbeVaryings &in, const NativeSceneLight &light, SDL_GPUTexture *atlas)
{
    return Shade(kNativeShaderColor, in, light, nullptr, nullptr, atlas, nullptr);
}

Colour4 NativeFragmentTest::ShadeTextured(const ProbeVaryings &in, const NativeSceneLight &light,
                                          const NativeMaterial &material, SDL_GPUTexture *texture,
                                          SDL_GPUTexture *atlas, SDL_GPUSampler *sampler)
{
    return Shade(kNativeShaderTextured, in, light, &material, texture, atlas, sampler);
}

} // namespace zvnative
