// The native fragment programs fed constant inputs over a whole 4 x 4 float
// target, with a depth atlas drawn by the test for the shadow lookups.
#pragma once

#include "tests/modern/native_shader_kit.h"

namespace zvnative {

constexpr uint32_t kShadeSide = 4;
constexpr uint32_t kAtlasSide = 16; // four 8 x 8 cascade tiles

// A rectangle of the atlas in texels holding one depth.
struct AtlasRect {
    float x, y, w, h;
    float depth;
};

class NativeFragmentTest : public NativeShaderTest {
protected:
    // A surface at the origin facing +z, lit from +z, seen from +z, white,
    // unlit, no shadow reception.
    static ProbeVaryings Surface();
    // Ambient 0.25, diffuse 0.5, sun along +z, no cascades, no spots.
    static NativeSceneLight SceneLight();
    // A white opaque material, rough, without coat.
    static NativeMaterial Material();

    SDL_GPUTexture *Atlas(std::initializer_list<AtlasRect> rects);
    // Pixel (1, 1) of the target after one full-target draw; the target is
    // cleared to -1 first, which is what a discarded fragment leaves.
    Colour4 ShadeColor(const ProbeVaryings &in, const NativeSceneLight &light, SDL_GPUTexture *atlas = nullptr);
    // The texture is sampled nearest unless a sampler is given.
    Colour4 ShadeTextured(const ProbeVaryings &in, const NativeSceneLight &light, const NativeMaterial &material,
                          SDL_GPUTexture *texture, SDL_GPUTexture *atlas = nullptr, SDL_GPUSampler *sampler = nullptr);

private:
    Colour4 Shade(ModernNativeShader program, const ProbeVaryings &in, const NativeSceneLight &light,
                  const NativeMaterial *material, SDL_GPUTexture *texture, SDL_GPUTexture *atlas,
                  SDL_GPUSampler *sampler);
    SDL_GPUGraphicsPipeline *pipelines_[2] = {};
    SDL_GPUGraphicsPipeline *atlasPipeline_ = nullptr;
    SDL_GPUTexture *target_ = nullptr;
    SDL_GPUTexture *emptyAtlas_ = nullptr;
    SDL_GPUSampler *materialSampler_ = nullptr;
    SDL_GPUSampler *shadowSampler_ = nullptr;
};

} // namespace zvnative
