// Shader objects from the embedded code and the graphics pipelines of the
// console primitives, the rectangle fill and the present.
#include "tesk/src/platform/gpu_shader.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_error.h>

static const char kTeskModule[] = "tesk/src/platform/sdl3_gpu";

// Wrapper for shader code whose Metal entry point is named "main0". The SPIR-V path ignores that
// name and always uses "main".
SDL_GPUShader *Tesk_CreateShader_SDL3GPU(SDL_GPUDevice *device, const unsigned char *spirv, size_t spirvSize,
                                         const unsigned char *msl, size_t mslSize, SDL_GPUShaderStage stage,
                                         uint32_t samplerCount, uint32_t uniformBufferCount)
{
    return Tesk_CreateShaderEntry_SDL3GPU(device, spirv, spirvSize, msl, mslSize, "main0", stage, samplerCount,
                                          uniformBufferCount);
}

// Both code blobs are passed in, and only the one matching the device's formats is handed to SDL.
// It returns null when the device takes neither format or when SDL_CreateGPUShader fails, and logs
// in both cases. The sampler and uniform-buffer counts are given to SDL as they stand, so they
// must match what the shader declares.
SDL_GPUShader *Tesk_CreateShaderEntry_SDL3GPU(SDL_GPUDevice *device, const unsigned char *spirv, size_t spirvSize,
                                              const unsigned char *msl, size_t mslSize, const char *mslEntry,
                                              SDL_GPUShaderStage stage, uint32_t samplerCount,
                                              uint32_t uniformBufferCount)
{
    SDL_GPUShaderFormat formats = SDL_GetGPUShaderFormats(device);
    SDL_GPUShaderCreateInfo info = {};
    // SPIR-V is tested first, so a device that accepts both formats gets the SPIR-V code.
    if (formats & SDL_GPU_SHADERFORMAT_SPIRV) {
        info.code = spirv;
        info.code_size = spirvSize;
        // Only the MSL branch takes the caller's entry name; SPIR-V blobs must export "main".
        info.entrypoint = "main";
        info.format = SDL_GPU_SHADERFORMAT_SPIRV;
    } else if (formats & SDL_GPU_SHADERFORMAT_MSL) {
        info.code = msl;
        info.code_size = mslSize;
        info.entrypoint = mslEntry;
        info.format = SDL_GPU_SHADERFORMAT_MSL;
    } else {
        // The message is stored as the SDL error before logging, so a caller reading SDL_GetError
        // after the null return sees the same text.
        SDL_SetError("no supported GPU shader format (formats=0x%x)", (unsigned)formats);
        TESK_LOG(kTeskLogError, "%s", SDL_GetError());
        return nullptr;
    }
    info.stage = stage;
    info.num_samplers = samplerCount;
    info.num_uniform_buffers = uniformBufferCount;
    SDL_GPUShader *shader = SDL_CreateGPUShader(device, &info);
    if (shader == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_CreateGPUShader: %s", SDL_GetError());
    }
    return shader;
}

// Builds on g_platform.device, so it may only run after that device exists.
SDL_GPUShader *CreateShader(const unsigned char *spirv, size_t spirvSize, const unsigned char *msl, size_t mslSize,
                            SDL_GPUShaderStage stage, uint32_t samplerCount, uint32_t uniformBufferCount)
{
    return Tesk_CreateShader_SDL3GPU(g_platform.device, spirv, spirvSize, msl, mslSize, stage, samplerCount,
                                     uniformBufferCount);
}

// The 20-byte batch vertex: pos, tex, color, twin.
static const SDL_GPUVertexAttribute kConsoleAttributes[] = {
    {0, 0, SDL_GPU_VERTEXELEMENTFORMAT_SHORT2, 0},
    {1, 0, SDL_GPU_VERTEXELEMENTFORMAT_USHORT4, 4},
    {2, 0, SDL_GPU_VERTEXELEMENTFORMAT_UBYTE4_NORM, 12},
    {3, 0, SDL_GPU_VERTEXELEMENTFORMAT_UBYTE4, 16},
};
// A fill uses the same vertex size with only pos and color.
static const SDL_GPUVertexAttribute kClearAttributes[] = {
    {0, 0, SDL_GPU_VERTEXELEMENTFORMAT_SHORT2, 0},
    {1, 0, SDL_GPU_VERTEXELEMENTFORMAT_UBYTE4_NORM, 12},
};
// The single vertex-buffer layout used by both attribute sets, with slot 0, a stride of
// kBatchVertexBytes and one step per vertex. A fill can therefore share the batch's buffer, with
// its colour read at the same offset 12 as a console vertex.
static const SDL_GPUVertexBufferDescription kBatchVertexBuffer = {
    0, kBatchVertexBytes, SDL_GPU_VERTEXINPUTRATE_VERTEX, 0,
};

// Shared pipeline builder. It does not log; each public creator logs SDL's error when this returns
// null. An attribute count of 0 leaves the pipeline with no vertex input at all. A depth mode
// other than kConsoleDepthNone attaches a kDepthFormat target. kConsoleDepthUntested attaches it
// with the test off, and only kConsoleDepthOrderWrite also writes it.
static SDL_GPUGraphicsPipeline *CreatePipeline(SDL_GPUShader *vertexShader, SDL_GPUShader *fragmentShader,
                                               SDL_GPUPrimitiveType primitive,
                                               const SDL_GPUVertexAttribute *attributes, uint32_t attributeCount,
                                               const SDL_GPUColorTargetDescription &target,
                                               ConsoleDepth depth = kConsoleDepthNone)
{
    SDL_GPUGraphicsPipelineCreateInfo info = {};
    info.vertex_shader = vertexShader;
    info.fragment_shader = fragmentShader;
    if (attributeCount > 0) {
        info.vertex_input_state.vertex_buffer_descriptions = &kBatchVertexBuffer;
        info.vertex_input_state.num_vertex_buffers = 1;
        info.vertex_input_state.vertex_attributes = attributes;
        info.vertex_input_state.num_vertex_attributes = attributeCount;
    }
    info.primitive_type = primitive;
    info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
    // With culling off, the winding the callers emit never drops a triangle, so the front-face
    // setting has no effect on what is drawn.
    info.rasterizer_state.cull_mode = SDL_GPU_CULLMODE_NONE;
    info.rasterizer_state.front_face = SDL_GPU_FRONTFACE_COUNTER_CLOCKWISE;
    info.multisample_state.sample_count = SDL_GPU_SAMPLECOUNT_1;
    info.target_info.color_target_descriptions = &target;
    info.target_info.num_color_targets = 1;
    if (depth != kConsoleDepthNone) {
        info.target_info.has_depth_stencil_target = true;
        info.target_info.depth_stencil_format = (SDL_GPUTextureFormat)kDepthFormat;
        info.depth_stencil_state.enable_depth_test = depth != kConsoleDepthUntested;
        info.depth_stencil_state.enable_depth_write = depth == kConsoleDepthOrderWrite;
        // GREATER means a fragment passes only when its depth value is strictly larger than the
        // stored one, so equal values are rejected.
        info.depth_stencil_state.compare_op = SDL_GPU_COMPAREOP_GREATER;
    }
    return SDL_CreateGPUGraphicsPipeline(g_platform.device, &info);
}

// The blend is premultiplied alpha: ADD gives src + dst*(1 - srcA). With subtract,
// REVERSE_SUBTRACT gives dst*(1 - srcA) - src instead. For example, src 0.25 with alpha 0 over dst
// 0.5 gives 0.75 added and 0.25 subtracted.
SDL_GPUGraphicsPipeline *CreateConsolePipeline(SDL_GPUShader *vertexShader, SDL_GPUShader *fragmentShader,
                                               bool subtract, ConsoleDepth depth)
{
    SDL_GPUColorTargetDescription target = {};
    target.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
    SDL_GPUColorTargetBlendState &blend = target.blend_state;
    blend.enable_blend = true;
    blend.src_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
    blend.dst_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    blend.src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
    blend.dst_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    blend.color_blend_op = subtract ? SDL_GPU_BLENDOP_REVERSE_SUBTRACT : SDL_GPU_BLENDOP_ADD;
    // Alpha follows the same operation as colour, so subtract mode also lowers the target's alpha.
    blend.alpha_blend_op = blend.color_blend_op;
    SDL_GPUGraphicsPipeline *pipeline =
        CreatePipeline(vertexShader, fragmentShader, SDL_GPU_PRIMITIVETYPE_TRIANGLELIST, kConsoleAttributes,
                       SDL_arraysize(kConsoleAttributes), target, depth);
    if (pipeline == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_CreateGPUGraphicsPipeline: %s", SDL_GetError());
    }
    return pipeline;
}

// The zeroed target description leaves blending off, so the fill overwrites colour and alpha. It
// draws a triangle strip with no depth target.
SDL_GPUGraphicsPipeline *CreateClearPipeline(SDL_GPUShader *vertexShader, SDL_GPUShader *fragmentShader)
{
    SDL_GPUColorTargetDescription target = {};
    target.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
    SDL_GPUGraphicsPipeline *pipeline =
        CreatePipeline(vertexShader, fragmentShader, SDL_GPU_PRIMITIVETYPE_TRIANGLESTRIP, kClearAttributes,
                       SDL_arraysize(kClearAttributes), target);
    if (pipeline == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_CreateGPUGraphicsPipeline: %s", SDL_GetError());
    }
    return pipeline;
}

// The target format comes from the caller instead of the fixed RGBA8 used by the other pipelines.
// There is no vertex input, no blending and no depth target.
SDL_GPUGraphicsPipeline *CreatePresentPipeline(SDL_GPUShader *vertexShader, SDL_GPUShader *fragmentShader,
                                               SDL_GPUTextureFormat format)
{
    SDL_GPUColorTargetDescription target = {};
    target.format = format;
    SDL_GPUGraphicsPipeline *pipeline =
        CreatePipeline(vertexShader, fragmentShader, SDL_GPU_PRIMITIVETYPE_TRIANGLELIST, nullptr, 0, target);
    if (pipeline == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_CreateGPUGraphicsPipeline (present): %s", SDL_GetError());
    }
    return pipeline;
}

// Creates a single-layer, single-mip, non-multisampled 2D texture. A failure returns null without
// logging.
SDL_GPUTexture *Tesk_CreateTexture2D_SDL3GPU(SDL_GPUDevice *device, uint32_t width, uint32_t height,
                                            SDL_GPUTextureUsageFlags usage, SDL_GPUTextureFormat format)
{
    SDL_GPUTextureCreateInfo info = {};
    info.type = SDL_GPU_TEXTURETYPE_2D;
    info.format = format;
    info.usage = usage;
    info.width = width;
    info.height = height;
    info.layer_count_or_depth = 1;
    info.num_levels = 1;
    info.sample_count = SDL_GPU_SAMPLECOUNT_1;
    return SDL_CreateGPUTexture(device, &info);
}

// The given filter applies to both minification and magnification. All three axes clamp to the
// edge, so coordinates past the border repeat the edge texels.
SDL_GPUSampler *Tesk_CreateClampSampler_SDL3GPU(SDL_GPUDevice *device, SDL_GPUFilter filter)
{
    SDL_GPUSamplerCreateInfo info = {};
    info.min_filter = filter;
    info.mag_filter = filter;
    info.mipmap_mode = SDL_GPU_SAMPLERMIPMAPMODE_NEAREST;
    info.address_mode_u = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    info.address_mode_v = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    info.address_mode_w = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    return SDL_CreateGPUSampler(device, &info);
}
