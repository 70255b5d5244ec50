// The native renderer's ten pipelines. All draw triangle lists, single
// sample, no culling, counter-clockwise fronts, into an RGBA8 colour target
// and a 32-bit float depth target; they differ in programs, vertex input,
// blending and depth states, as the table below says.
#include "modern/modern_native_local.h"
#include "modern/modern_pipelines.h"
#include "modern/native_shaders.h"

#include <initializer_list>

// Generated input binds no vertex buffer, so its vertex program makes its own positions; native
// and shadow input both read slot 0 at kNativeVertexPitch and differ only in the attribute list
// ModernNativeVertexAttributes returns.
enum NativeInput : uint8_t { kInputGenerated, kInputNative, kInputShadow };
// NoTarget gives a pipeline no colour target at all, so it writes depth only; Off keeps the zeroed
// blend state, which leaves blending disabled.
enum NativeBlend : uint8_t { kBlendOff, kBlendAlpha, kBlendAdditive, kBlendNoTarget };

// One row per pipeline, read only by CreatePipeline; the three flags become the depth test, the
// depth write and the depth clip of that pipeline.
struct NativePipelineRow {
    ModernNativeShader vertex, fragment;
    NativeInput input;
    NativeBlend blend;
    bool depthTest, depthWrite, depthClip;
};

// In ModernNativePipeline order. Decal pipelines equal their twins: decals
// are kept apart by the geometry's lift and by draw order. Shadows do not
// clip depth, so casters in front of the light's near plane still write.
static const NativePipelineRow kRows[kNativePipelineCount] = {
    {kNativeShaderVertex, kNativeShaderTextured, kInputNative, kBlendOff, true, true, true},
    {kNativeShaderVertex, kNativeShaderTextured, kInputNative, kBlendAlpha, true, false, true},
    {kNativeShaderVertex, kNativeShaderTextured, kInputNative, kBlendOff, true, true, true},
    {kNativeShaderVertex, kNativeShaderTextured, kInputNative, kBlendAlpha, true, false, true},
    {kNativeShaderVertex, kNativeShaderColor, kInputNative, kBlendOff, true, true, true},
    {kNativeShaderVertex, kNativeShaderColor, kInputNative, kBlendOff, true, true, true},
    {kNativeShaderSkyVertex, kNativeShaderSky, kInputGenerated, kBlendOff, false, false, false},
    {kNativeShaderShadowVertex, kNativeShaderShadow, kInputShadow, kBlendNoTarget, true, true, false},
    {kNativeShaderShadowVertex, kNativeShaderShadowMasked, kInputShadow, kBlendNoTarget, true, true, false},
    {kNativeShaderGlowVertex, kNativeShaderGlow, kInputGenerated, kBlendAdditive, true, false, true},
};

static SDL_GPUColorTargetBlendState BlendState(NativeBlend blend)
{
    SDL_GPUColorTargetBlendState state = {};
    if (blend == kBlendAlpha) {
        state.enable_blend = true;
        state.src_color_blendfactor = SDL_GPU_BLENDFACTOR_SRC_ALPHA;
        state.dst_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        state.color_blend_op = SDL_GPU_BLENDOP_ADD;
        state.src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
        state.dst_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        state.alpha_blend_op = SDL_GPU_BLENDOP_ADD;
    } else if (blend == kBlendAdditive) {
        state.enable_blend = true;
        state.src_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
        state.dst_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
        state.color_blend_op = SDL_GPU_BLENDOP_ADD;
        state.src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ZERO;
        state.dst_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
        state.alpha_blend_op = SDL_GPU_BLENDOP_ADD;
    }
    return state;
}

static SDL_GPUGraphicsPipeline *CreatePipeline(SDL_GPUDevice *device, SDL_GPUShader *const shaders[],
                                               const NativePipelineRow &row)
{
    // Only referenced when the row reads vertices; being local, its address stays valid just
    // through the create call below.
    SDL_GPUVertexBufferDescription buffer = {};
    buffer.slot = 0;
    buffer.pitch = kNativeVertexPitch;
    buffer.input_rate = SDL_GPU_VERTEXINPUTRATE_VERTEX;
    SDL_GPUColorTargetDescription target = {};
    target.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
    target.blend_state = BlendState(row.blend);

    SDL_GPUGraphicsPipelineCreateInfo info = {};
    info.vertex_shader = shaders[row.vertex];
    info.fragment_shader = shaders[row.fragment];
    // Sky and glow rows skip this, so they run with no vertex buffer and no attributes.
    if (row.input != kInputGenerated) {
        info.vertex_input_state.vertex_buffer_descriptions = &buffer;
        info.vertex_input_state.num_vertex_buffers = 1;
        info.vertex_input_state.vertex_attributes =
            ModernNativeVertexAttributes(row.input == kInputShadow, &info.vertex_input_state.num_vertex_attributes);
    }
    info.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
    info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
    info.rasterizer_state.cull_mode = SDL_GPU_CULLMODE_NONE;
    info.rasterizer_state.front_face = SDL_GPU_FRONTFACE_COUNTER_CLOCKWISE;
    // Off only for the two shadow rows, so geometry nearer than the light's near plane is not cut
    // away.
    info.rasterizer_state.enable_depth_clip = row.depthClip;
    info.multisample_state.sample_count = SDL_GPU_SAMPLECOUNT_1;
    info.depth_stencil_state.enable_depth_test = row.depthTest;
    info.depth_stencil_state.enable_depth_write = row.depthWrite;
    // Less-or-equal everywhere, so a fragment at exactly the stored depth still passes, which lets
    // later draws over equal depth show.
    info.depth_stencil_state.compare_op = SDL_GPU_COMPAREOP_LESS_OR_EQUAL;
    // Shadow rows get no colour target and render into the depth atlas alone.
    if (row.blend != kBlendNoTarget) {
        info.target_info.color_target_descriptions = &target;
        info.target_info.num_color_targets = 1;
    }
    // Every pipeline, the sky's included, declares a 32-bit float depth target, matching both the
    // shadow atlas and the main depth.
    info.target_info.depth_stencil_format = SDL_GPU_TEXTUREFORMAT_D32_FLOAT;
    info.target_info.has_depth_stencil_target = true;
    return ModernCreateGraphicsPipeline(device, &info);
}

void ModernNativeReleasePipelines(SDL_GPUDevice *device, SDL_GPUGraphicsPipeline *pipelines[kNativePipelineCount])
{
    // Every slot ends null even with a null device, so a later create call remakes them; with no
    // device nothing is released.
    for (uint32_t i = 0; i < kNativePipelineCount; i++) {
        if (pipelines[i] != nullptr && device != nullptr) {
            SDL_ReleaseGPUGraphicsPipeline(device, pipelines[i]);
        }
        pipelines[i] = nullptr;
    }
}

void ModernNativeCreatePipelines(SDL_GPUDevice *device, SDL_GPUGraphicsPipeline *pipelines[kNativePipelineCount],
                                 uint32_t first, uint32_t end)
{
    SDL_GPUShader *shaders[kNativeShaderCount] = {};
    // Indices past the pipeline count are ignored, so an end beyond ten does no harm.
    for (uint32_t i = first; i < end && i < kNativePipelineCount; i++) {
        const NativePipelineRow &row = kRows[i];
        // An existing pipeline is kept as it is and its programs are not made for it.
        if (pipelines[i] != nullptr) {
            continue;
        }
        // Programs are made lazily and shared across rows within this call, so each is compiled at
        // most once per call.
        for (ModernNativeShader stage : {row.vertex, row.fragment}) {
            if (shaders[stage] == nullptr) {
                shaders[stage] = ModernNativeShaderCreate(device, stage);
            }
        }
        // A program that fails to compile leaves this pipeline null, and the caller treats a null
        // slot as failure.
        pipelines[i] = shaders[row.vertex] != nullptr && shaders[row.fragment] != nullptr
                           ? CreatePipeline(device, shaders, row)
                           : nullptr;
    }
    // Pipelines keep what they need of their programs.
    for (SDL_GPUShader *shader : shaders) {
        // Programs are freed once every requested pipeline is made; a later call makes them again
        // if needed.
        if (shader != nullptr) {
            SDL_ReleaseGPUShader(device, shader);
        }
    }
}
