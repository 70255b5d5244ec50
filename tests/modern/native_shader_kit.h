// Running the native shaders on the software Vulkan driver: the GPU test
// kit's device (validation layers on, a test fails on any message), targets,
// pipelines, uploads, one render pass of draws, and read-back.
#pragma once

#include "modern/native_shaders.h"
#include "tests/gpu/gpu_test_kit.h"

#include <SDL3/SDL_gpu.h>

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

struct RenderWorld;

namespace zvnative {

// The 56-byte vertex the native pipelines read, written here from its
// documented layout.
struct TestVertex {
    float position[3];
    float uv[2];
    uint8_t color[4];
    float normal[3];
    float fog[4];
    float depthBias;
};
static_assert(sizeof(TestVertex) == kNativeVertexPitch, "the native vertex");

// The test programs beside the native ones.
enum ProbeShader { kProbeOutputs, kProbeConstant };

// What probe_constant.vert hands to a native fragment program.
struct ProbeVaryings {
    float uvShading[4]; // uv, lighting, shadow reception
    float color[4];
    float normalDepth[4]; // normal, window depth
    float fog[4];
    float environment[4];
    float viewDirection[4];
    float worldPosition[4];
    float uvStep[4]; // uv change per unit of normalised x and y (0: constant); z: the
                     // third corner's clip w (0: 1), for a uv in perspective
};
static_assert(sizeof(ProbeVaryings) == 128, "eight float4");

// One RGBA float pixel read back.
struct Colour4 {
    float v[4];
};

enum VertexInput { kInputNone, kInputNative, kInputShadow };
enum Blend { kBlendOff, kBlendAlpha, kBlendAdditive };

struct PipelineDesc {
    SDL_GPUShader *vertex;
    SDL_GPUShader *fragment;
    VertexInput input;
    SDL_GPUTextureFormat colorFormat; // INVALID: no colour target
    uint32_t colorTargets;
    Blend blend;
    bool depthTarget;
    bool depthTest; // less-or-equal
    bool depthWrite;
};

struct Sampled {
    SDL_GPUTexture *texture;
    SDL_GPUSampler *sampler;
};

struct Uniform {
    const void *data;
    uint32_t size;
};

struct Draw {
    SDL_GPUGraphicsPipeline *pipeline;
    SDL_GPUBuffer *vertices; // null: generated vertices
    uint32_t vertexCount;
    Uniform vertexUniforms[3];
    Uniform fragmentUniforms[2];
    Sampled fragmentSamplers[2];
    // Zero size: the whole target.
    SDL_GPUViewport viewport;
};

struct Pass {
    SDL_GPUTexture *colors[4];
    uint32_t colorCount;
    float clear[4];
    SDL_GPUTexture *depth; // cleared to 1, stored
};

// A draw of native geometry with the three vertex uniforms of vs_native or
// vs_shadow: the camera, the instance and the local placement.
template <class Camera, class Instance>
Draw GeometryDraw(SDL_GPUGraphicsPipeline *pipeline, SDL_GPUBuffer *vertices, uint32_t count, const Camera &camera,
                  const Instance &instance, const NativeLocal &local)
{
    Draw draw = {};
    draw.pipeline = pipeline;
    draw.vertices = vertices;
    draw.vertexCount = count;
    draw.vertexUniforms[0] = {&camera, sizeof camera};
    draw.vertexUniforms[1] = {&instance, sizeof instance};
    draw.vertexUniforms[2] = {&local, sizeof local};
    return draw;
}

class NativeShaderTest : public zvgpu::GpuTest {
protected:
    void SetUp() override;
    void TearDown() override;

    SDL_GPUDevice *device = nullptr;
    SDL_GPUShader *Shader(ModernNativeShader shader);
    SDL_GPUShader *Probe(ProbeShader shader);
    SDL_GPUGraphicsPipeline *Pipeline(const PipelineDesc &desc);
    SDL_GPUTexture *ColorTarget(SDL_GPUTextureFormat format, uint32_t w, uint32_t h);
    SDL_GPUTexture *DepthTarget(uint32_t w, uint32_t h);
    // An RGBA8 texture with the given texels, sampled by the shaders.
    SDL_GPUTexture *Texture(uint32_t w, uint32_t h, const std::vector<uint8_t> &rgba);
    // The same with RGBA float texels, for values eight bits cannot hold.
    SDL_GPUTexture *FloatTexture(uint32_t w, uint32_t h, const std::vector<float> &rgba);
    SDL_GPUSampler *Sampler(SDL_GPUFilter filter, SDL_GPUSamplerAddressMode u, bool compare = false);
    SDL_GPUSampler *Sampler(const SDL_GPUSamplerCreateInfo &info);
    SDL_GPUBuffer *Vertices(const std::vector<TestVertex> &vertices);
    // Records the draws in one pass, submits and waits.
    void Run(const Pass &pass, std::initializer_list<Draw> draws);
    void RunDraws(const Pass &pass, const Draw *draws, size_t count);
    // The native sky over a whole colour target of the given format, the
    // panorama sampled nearest with u repeating.
    void DrawSky(SDL_GPUTexture *target, SDL_GPUTextureFormat format, const NativeCamera &camera,
                 const NativeSkyColors &sky, SDL_GPUTexture *panorama);
    // The native renderer prepares the world for a w x h target and draws
    // its main view (cleared, without the sky) in one command buffer,
    // submitted and waited for; what it said meanwhile.
    std::string DrawNativeWorld(const RenderWorld &world, SDL_GPUTexture *target, SDL_GPUTexture *depth, uint32_t w,
                                uint32_t h);
    std::vector<float> ReadFloat4(SDL_GPUTexture *texture, uint32_t x, uint32_t y, uint32_t w, uint32_t h);
    // Level `level` of an RGBA8 texture, w x h being that level's size.
    std::vector<uint8_t> ReadRgba8(SDL_GPUTexture *texture, uint32_t w, uint32_t h, uint32_t level = 0);
    std::vector<float> ReadDepth(SDL_GPUTexture *texture, uint32_t w, uint32_t h);

private:
    SDL_GPUGraphicsPipeline *skyPipelines_[2] = {};
    SDL_GPUSampler *skySampler_ = nullptr;
    std::vector<SDL_GPUShader *> shaders_;
    std::vector<SDL_GPUGraphicsPipeline *> pipelines_;
    std::vector<SDL_GPUTexture *> textures_;
    std::vector<SDL_GPUSampler *> samplers_;
    std::vector<SDL_GPUBuffer *> buffers_;
    SDL_GPUTexture *SampledTexture(SDL_GPUTextureFormat format, uint32_t w, uint32_t h, const void *bytes, uint32_t size);
    std::vector<uint8_t> Download(SDL_GPUTexture *texture, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                  uint32_t texelBytes, uint32_t level = 0);
};

// A shadow camera at the origin looking down -z with projection (0.5, 0.5,
// 0.25, 0.5): a caster at z writes depth -z x 0.25 + 0.5.
NativeShadowCamera FacingShadowCamera();
// A triangle at z that covers the whole target in front of that camera,
// every vertex with texture coordinates (u, v).
std::vector<TestVertex> CoveringTriangle(float z, float u = 0.0f, float v = 0.0f);

// A camera at position looking down -z with no rotation, projection scales
// sx, sy and the depth terms of near and far; fog off unless set.
NativeCamera StraightCamera(const float position[3], float sx, float sy, float nearPlane, float farPlane);
void SetFog(NativeCamera *camera, float fogNear, float fogFar, const float colour[3]);

} // namespace zvnative
