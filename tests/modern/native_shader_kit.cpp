/*
 * Gives gtest fixtures a small kit for drawing with the native programs on the platform's GPU
 * device and reading the results back. Every shader, pipeline, texture, sampler and buffer a
 * helper makes is added to a list, and TearDown releases all of them after the device goes idle.
 * Uploads, passes, world draws and downloads each submit their own command buffer and wait on its
 * fence before returning, so a test can read a target straight after drawing into it. SetUp must
 * run first, since every helper uses the device it stores. The free functions at the end build
 * cameras, fog and geometry for those draws.
 */
#include "tests/modern/native_shader_kit.h"
#include "modern/modern_native_gpu.h"
#include "tesk/src/platform/gpu_shader.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tests/support/test_environment.h"

#include <SDL3/SDL_error.h>

#include <string.h>

// The probe programs are linked in twice, as SPIR-V and as MSL bytes with their lengths, and Probe
// hands both forms to the shader creator.
extern const unsigned char probe_outputs_frag_spv[];
extern const uint32_t probe_outputs_frag_spv_len;
extern const unsigned char probe_outputs_frag_msl[];
extern const uint32_t probe_outputs_frag_msl_len;
extern const unsigned char probe_constant_vert_spv[];
extern const uint32_t probe_constant_vert_spv_len;
extern const unsigned char probe_constant_vert_msl[];
extern const uint32_t probe_constant_vert_msl_len;

namespace zvnative {

// If the base setup failed fatally this returns before touching the device, which leaves device
// null and makes TearDown skip every release.
void NativeShaderTest::SetUp()
{
    zvgpu::GpuTest::SetUp();
    if (HasFatalFailure()) {
        return;
    }
    // The backend's own recorded work goes first, on its own.
    SubmitPendingCmd(true);
    // Taken from the global platform only after the base setup and the pending submit; every
    // helper below creates its objects on it.
    device = g_platform.device;
    ASSERT_NE(device, nullptr);
}

void NativeShaderTest::TearDown()
{
    // Waiting for idle first means no submitted work still uses an object when it is released.
    // Pipelines go before the shaders they were built from.
    if (device != nullptr) {
        SDL_WaitForGPUIdle(device);
        for (SDL_GPUGraphicsPipeline *pipeline : pipelines_) {
            SDL_ReleaseGPUGraphicsPipeline(device, pipeline);
        }
        for (SDL_GPUShader *shader : shaders_) {
            SDL_ReleaseGPUShader(device, shader);
        }
        for (SDL_GPUTexture *texture : textures_) {
            SDL_ReleaseGPUTexture(device, texture);
        }
        for (SDL_GPUSampler *sampler : samplers_) {
            SDL_ReleaseGPUSampler(device, sampler);
        }
        for (SDL_GPUBuffer *buffer : buffers_) {
            SDL_ReleaseGPUBuffer(device, buffer);
        }
    }
    zvgpu::GpuTest::TearDown();
}

// A failed creation is a non-fatal expectation and returns nullptr, which is not recorded. Passing
// that nullptr on to Pipeline then fails there with its own message.
SDL_GPUShader *NativeShaderTest::Shader(ModernNativeShader shader)
{
    SDL_GPUShader *made = ModernNativeShaderCreate(device, shader);
    EXPECT_NE(made, nullptr) << ModernNativeShaderEntry(shader) << ": " << SDL_GetError();
    if (made != nullptr) {
        shaders_.push_back(made);
    }
    return made;
}

SDL_GPUShader *NativeShaderTest::Probe(ProbeShader shader)
{
    // Any value other than kProbeOutputs gives the constant vertex probe.
    SDL_GPUShader *made =
        shader == kProbeOutputs
            ? Tesk_CreateShaderEntry_SDL3GPU(device, probe_outputs_frag_spv, probe_outputs_frag_spv_len,
                                             probe_outputs_frag_msl, probe_outputs_frag_msl_len, "fs_probe_outputs",
                                             SDL_GPU_SHADERSTAGE_FRAGMENT, 0, 1)
            : Tesk_CreateShaderEntry_SDL3GPU(device, probe_constant_vert_spv, probe_constant_vert_spv_len,
                                             probe_constant_vert_msl, probe_constant_vert_msl_len,
                                             "vs_probe_constant", SDL_GPU_SHADERSTAGE_VERTEX, 0, 1);
    EXPECT_NE(made, nullptr) << SDL_GetError();
    if (made != nullptr) {
        shaders_.push_back(made);
    }
    return made;
}

SDL_GPUGraphicsPipeline *NativeShaderTest::Pipeline(const PipelineDesc &desc)
{
    if (desc.vertex == nullptr || desc.fragment == nullptr) {
        ADD_FAILURE() << "pipeline without its shaders";
        return nullptr;
    }
    // One buffer in slot 0, stepping kNativeVertexPitch bytes per vertex. It is only attached when
    // the description asks for vertex input.
    SDL_GPUVertexBufferDescription buffer = {0, kNativeVertexPitch, SDL_GPU_VERTEXINPUTRATE_VERTEX, 0};
    SDL_GPUGraphicsPipelineCreateInfo info = {};
    info.vertex_shader = desc.vertex;
    info.fragment_shader = desc.fragment;
    // kInputNone leaves the vertex input state empty, for programs drawn without a vertex buffer
    // such as the sky.
    if (desc.input != kInputNone) {
        info.vertex_input_state.vertex_buffer_descriptions = &buffer;
        info.vertex_input_state.num_vertex_buffers = 1;
        // The attribute layout depends only on whether the input is the shadow kind; the call also
        // fills in the attribute count.
        info.vertex_input_state.vertex_attributes = ModernNativeVertexAttributes(
            desc.input == kInputShadow, &info.vertex_input_state.num_vertex_attributes);
    }
    info.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
    info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
    // With no culling, the winding of a test's triangles never hides them.
    info.rasterizer_state.cull_mode = SDL_GPU_CULLMODE_NONE;
    info.rasterizer_state.front_face = SDL_GPU_FRONTFACE_COUNTER_CLOCKWISE;
    info.rasterizer_state.enable_depth_clip = true;
    SDL_GPUColorTargetDescription colors[4] = {};
    for (uint32_t i = 0; i < desc.colorTargets && i < 4; i++) {
        colors[i].format = desc.colorFormat;
        SDL_GPUColorTargetBlendState &blend = colors[i].blend_state;
        // Colour becomes src*a + dst*(1-a) and alpha becomes src + dst*(1-a). For example, red at
        // alpha 0.25 over opaque blue gives (0.25, 0, 0.75) with alpha 0.25 + 0.75 = 1.
        if (desc.blend == kBlendAlpha) {
            blend.enable_blend = true;
            blend.src_color_blendfactor = SDL_GPU_BLENDFACTOR_SRC_ALPHA;
            blend.dst_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
            blend.color_blend_op = SDL_GPU_BLENDOP_ADD;
            blend.src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
            blend.dst_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
            blend.alpha_blend_op = SDL_GPU_BLENDOP_ADD;
        } else if (desc.blend == kBlendAdditive) {
            blend.enable_blend = true;
            blend.src_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
            blend.dst_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
            blend.color_blend_op = SDL_GPU_BLENDOP_ADD;
            blend.src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ZERO;
            blend.dst_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
            blend.alpha_blend_op = SDL_GPU_BLENDOP_ADD;
        }
    }
    info.target_info.color_target_descriptions = colors;
    info.target_info.num_color_targets = desc.colorTargets;
    // The depth format matches DepthTarget. LESS_OR_EQUAL lets a fragment at exactly the cleared
    // depth of 1.0 pass. Without a depth target, test and write stay off whatever the description
    // says.
    if (desc.depthTarget) {
        info.target_info.has_depth_stencil_target = true;
        info.target_info.depth_stencil_format = SDL_GPU_TEXTUREFORMAT_D32_FLOAT;
        info.depth_stencil_state.enable_depth_test = desc.depthTest;
        info.depth_stencil_state.enable_depth_write = desc.depthWrite;
        info.depth_stencil_state.compare_op = SDL_GPU_COMPAREOP_LESS_OR_EQUAL;
    }
    SDL_GPUGraphicsPipeline *pipeline = SDL_CreateGPUGraphicsPipeline(device, &info);
    EXPECT_NE(pipeline, nullptr) << SDL_GetError();
    if (pipeline != nullptr) {
        pipelines_.push_back(pipeline);
    }
    return pipeline;
}

// Records nothing itself; each caller adds the texture to textures_ only when creation succeeded.
static SDL_GPUTexture *MakeTexture(SDL_GPUDevice *device, SDL_GPUTextureFormat format, SDL_GPUTextureUsageFlags usage,
                                   uint32_t w, uint32_t h)
{
    SDL_GPUTexture *texture = Tesk_CreateTexture2D_SDL3GPU(device, w, h, usage, format);
    EXPECT_NE(texture, nullptr) << SDL_GetError();
    return texture;
}

// The sampler usage lets a rendered target be bound as a texture in a later draw.
SDL_GPUTexture *NativeShaderTest::ColorTarget(SDL_GPUTextureFormat format, uint32_t w, uint32_t h)
{
    SDL_GPUTexture *texture =
        MakeTexture(device, format, SDL_GPU_TEXTUREUSAGE_COLOR_TARGET | SDL_GPU_TEXTUREUSAGE_SAMPLER, w, h);
    if (texture != nullptr) {
        textures_.push_back(texture);
    }
    return texture;
}

SDL_GPUTexture *NativeShaderTest::DepthTarget(uint32_t w, uint32_t h)
{
    // D32 float, so ReadDepth can read each texel back as one 4-byte float.
    SDL_GPUTexture *texture = MakeTexture(device, SDL_GPU_TEXTUREFORMAT_D32_FLOAT,
                                          SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET | SDL_GPU_TEXTUREUSAGE_SAMPLER, w, h);
    if (texture != nullptr) {
        textures_.push_back(texture);
    }
    return texture;
}

// Copies bytes into a new GPU buffer or texture region through one staging
// buffer, submitted and waited for.
static bool Upload(SDL_GPUDevice *device, const void *bytes, uint32_t size, SDL_GPUBuffer *buffer,
                   SDL_GPUTexture *texture, uint32_t w, uint32_t h)
{
    // The staging buffer is exactly size bytes. Each early failure releases what was made so far
    // and returns false.
    SDL_GPUTransferBufferCreateInfo stagingInfo = {SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD, size, 0};
    SDL_GPUTransferBuffer *staging = SDL_CreateGPUTransferBuffer(device, &stagingInfo);
    if (staging == nullptr) {
        return false;
    }
    void *mapped = SDL_MapGPUTransferBuffer(device, staging, false);
    if (mapped == nullptr) {
        SDL_ReleaseGPUTransferBuffer(device, staging);
        return false;
    }
    memcpy(mapped, bytes, size);
    SDL_UnmapGPUTransferBuffer(device, staging);
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
    // A non-null buffer selects the buffer copy; otherwise the texture path writes a w x h region
    // at the origin. Its rows are w texels long and the region is h rows deep, so the bytes must
    // be tightly packed.
    if (buffer != nullptr) {
        SDL_GPUTransferBufferLocation source = {staging, 0};
        SDL_GPUBufferRegion region = {buffer, 0, size};
        SDL_UploadToGPUBuffer(copy, &source, &region, false);
    } else {
        SDL_GPUTextureTransferInfo source = {staging, 0, w, h};
        SDL_GPUTextureRegion region = {};
        region.texture = texture;
        region.w = w;
        region.h = h;
        region.d = 1;
        SDL_UploadToGPUTexture(copy, &source, &region, false);
    }
    SDL_EndGPUCopyPass(copy);
    SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
    // Success needs both a fence and a completed wait. The staging buffer is released only after
    // the wait, once the copy has read it.
    bool done = fence != nullptr && SDL_WaitForGPUFences(device, true, &fence, 1);
    SDL_ReleaseGPUFence(device, fence);
    SDL_ReleaseGPUTransferBuffer(device, staging);
    return done;
}

// The texture is recorded before the upload, so TearDown still releases it if the upload fails.
// The byte count must match format x w x h; this function does not check it.
SDL_GPUTexture *NativeShaderTest::SampledTexture(SDL_GPUTextureFormat format, uint32_t w, uint32_t h, const void *bytes,
                                          uint32_t size)
{
    SDL_GPUTexture *texture = MakeTexture(device, format, SDL_GPU_TEXTUREUSAGE_SAMPLER, w, h);
    if (texture == nullptr) {
        return nullptr;
    }
    textures_.push_back(texture);
    EXPECT_TRUE(Upload(device, bytes, size, nullptr, texture, w, h)) << SDL_GetError();
    return texture;
}

SDL_GPUTexture *NativeShaderTest::Texture(uint32_t w, uint32_t h, const std::vector<uint8_t> &rgba)
{
    // Four bytes per texel, so a 2 x 2 image needs 16 bytes.
    EXPECT_EQ(rgba.size(), (size_t)w * h * 4);
    return SampledTexture(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, w, h, rgba.data(), (uint32_t)rgba.size());
}

SDL_GPUTexture *NativeShaderTest::FloatTexture(uint32_t w, uint32_t h, const std::vector<float> &rgba)
{
    // The size is in floats, converted to bytes on the next line. A 2 x 2 image is 16 floats,
    // which is 64 bytes.
    EXPECT_EQ(rgba.size(), (size_t)w * h * 4);
    return SampledTexture(SDL_GPU_TEXTUREFORMAT_R32G32B32A32_FLOAT, w, h, rgba.data(), (uint32_t)(rgba.size() * 4));
}

// Only u's addressing is chosen; v and w always clamp to the edge. The compare op applies only
// when compare is true, and then a stored depth passes when the reference is less than or equal to
// it.
SDL_GPUSampler *NativeShaderTest::Sampler(SDL_GPUFilter filter, SDL_GPUSamplerAddressMode u, bool compare)
{
    SDL_GPUSamplerCreateInfo info = {};
    info.min_filter = filter;
    info.mag_filter = filter;
    info.mipmap_mode = SDL_GPU_SAMPLERMIPMAPMODE_NEAREST;
    info.address_mode_u = u;
    info.address_mode_v = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    info.address_mode_w = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    info.enable_compare = compare;
    info.compare_op = SDL_GPU_COMPAREOP_LESS_OR_EQUAL;
    return Sampler(info);
}

SDL_GPUSampler *NativeShaderTest::Sampler(const SDL_GPUSamplerCreateInfo &info)
{
    SDL_GPUSampler *sampler = SDL_CreateGPUSampler(device, &info);
    EXPECT_NE(sampler, nullptr) << SDL_GetError();
    if (sampler != nullptr) {
        samplers_.push_back(sampler);
    }
    return sampler;
}

SDL_GPUBuffer *NativeShaderTest::Vertices(const std::vector<TestVertex> &vertices)
{
    // The byte size is vertex count x sizeof(TestVertex), uploaded from offset 0 of the new
    // buffer.
    uint32_t size = (uint32_t)(vertices.size() * sizeof(TestVertex));
    SDL_GPUBufferCreateInfo info = {SDL_GPU_BUFFERUSAGE_VERTEX, size, 0};
    SDL_GPUBuffer *buffer = SDL_CreateGPUBuffer(device, &info);
    EXPECT_NE(buffer, nullptr) << SDL_GetError();
    if (buffer == nullptr) {
        return nullptr;
    }
    buffers_.push_back(buffer);
    EXPECT_TRUE(Upload(device, vertices.data(), size, buffer, nullptr, 0, 0)) << SDL_GetError();
    return buffer;
}

void NativeShaderTest::Run(const Pass &pass, std::initializer_list<Draw> draws)
{
    RunDraws(pass, draws.begin(), draws.size());
}

// Records every draw into one render pass on one command buffer, then submits it and waits, so the
// targets hold all the draws' results on return.
void NativeShaderTest::RunDraws(const Pass &pass, const Draw *draws, size_t count)
{
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    ASSERT_NE(cmd, nullptr) << SDL_GetError();
    SDL_GPUColorTargetInfo colors[4] = {};
    // Each colour target is cleared to pass.clear and stored. The depth target, when present, is
    // cleared to 1.0.
    for (uint32_t i = 0; i < pass.colorCount; i++) {
        colors[i].texture = pass.colors[i];
        colors[i].clear_color = {pass.clear[0], pass.clear[1], pass.clear[2], pass.clear[3]};
        colors[i].load_op = SDL_GPU_LOADOP_CLEAR;
        colors[i].store_op = SDL_GPU_STOREOP_STORE;
    }
    SDL_GPUDepthStencilTargetInfo depth = {};
    depth.texture = pass.depth;
    depth.clear_depth = 1.0f;
    depth.load_op = SDL_GPU_LOADOP_CLEAR;
    depth.store_op = SDL_GPU_STOREOP_STORE;
    depth.stencil_load_op = SDL_GPU_LOADOP_DONT_CARE;
    depth.stencil_store_op = SDL_GPU_STOREOP_DONT_CARE;
    SDL_GPURenderPass *render =
        SDL_BeginGPURenderPass(cmd, colors, pass.colorCount, pass.depth != nullptr ? &depth : nullptr);
    ASSERT_NE(render, nullptr) << SDL_GetError();
    for (size_t i = 0; i < count; i++) {
        const Draw &draw = draws[i];
        if (draw.pipeline == nullptr) {
            ADD_FAILURE() << "draw without a pipeline";
            continue;
        }
        // A draw with a viewport width of 0 sets neither viewport nor scissor. Otherwise the
        // scissor is the viewport rectangle with its coordinates truncated to integers.
        if (draw.viewport.w > 0.0f) {
            SDL_SetGPUViewport(render, &draw.viewport);
            SDL_Rect scissor = {(int)draw.viewport.x, (int)draw.viewport.y, (int)draw.viewport.w, (int)draw.viewport.h};
            SDL_SetGPUScissor(render, &scissor);
        }
        SDL_BindGPUGraphicsPipeline(render, draw.pipeline);
        if (draw.vertices != nullptr) {
            SDL_GPUBufferBinding binding = {draw.vertices, 0};
            SDL_BindGPUVertexBuffers(render, 0, &binding, 1);
        }
        // Up to three vertex uniform slots, and two fragment uniform and sampler slots. A slot
        // with null data or a null texture is skipped. Uniform data goes to the command buffer,
        // texture bindings to the pass.
        for (uint32_t slot = 0; slot < 3; slot++) {
            if (draw.vertexUniforms[slot].data != nullptr) {
                SDL_PushGPUVertexUniformData(cmd, slot, draw.vertexUniforms[slot].data, draw.vertexUniforms[slot].size);
            }
        }
        for (uint32_t slot = 0; slot < 2; slot++) {
            if (draw.fragmentUniforms[slot].data != nullptr) {
                SDL_PushGPUFragmentUniformData(cmd, slot, draw.fragmentUniforms[slot].data,
                                               draw.fragmentUniforms[slot].size);
            }
            if (draw.fragmentSamplers[slot].texture != nullptr) {
                SDL_GPUTextureSamplerBinding binding = {draw.fragmentSamplers[slot].texture,
                                                        draw.fragmentSamplers[slot].sampler};
                SDL_BindGPUFragmentSamplers(render, slot, &binding, 1);
            }
        }
        // One instance, starting at vertex 0, with no index buffer.
        SDL_DrawGPUPrimitives(render, draw.vertexCount, 1, 0, 0);
    }
    SDL_EndGPURenderPass(render);
    SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
    ASSERT_NE(fence, nullptr) << SDL_GetError();
    EXPECT_TRUE(SDL_WaitForGPUFences(device, true, &fence, 1));
    SDL_ReleaseGPUFence(device, fence);
}

// Captures stderr around the backend's prepare and draw and returns the captured text, so a test
// can check what the backend printed.
std::string NativeShaderTest::DrawNativeWorld(const RenderWorld &world, SDL_GPUTexture *target, SDL_GPUTexture *depth,
                                              uint32_t w, uint32_t h)
{
    zvtest::StderrCapture capture;
    // The aspect ratio is w/h; for example, a 64 x 32 target gives 2.0.
    ModernNativeGpuPrepare(&world, (float)w / (float)h);
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    EXPECT_NE(cmd, nullptr);
    ModernNativeGpuDraw(cmd, target, depth, 1, 0, (int32_t)h);
    SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
    EXPECT_TRUE(fence != nullptr && SDL_WaitForGPUFences(device, true, &fence, 1)) << SDL_GetError();
    SDL_ReleaseGPUFence(device, fence);
    // Called only after the fence wait, once the backend's commands have finished on the GPU.
    ModernNativeGpuSubmitted();
    return capture.take();
}

void NativeShaderTest::DrawSky(SDL_GPUTexture *target, SDL_GPUTextureFormat format, const NativeCamera &camera,
                               const NativeSkyColors &sky, SDL_GPUTexture *panorama)
{
    // Index 0 holds the pipeline for RGBA8 targets and index 1 the one for the other format. Each
    // is built on first use and reused afterwards.
    SDL_GPUGraphicsPipeline *&pipeline = skyPipelines_[format == SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM ? 0 : 1];
    if (pipeline == nullptr) {
        // No vertex input, one colour target, no blending and no depth.
        pipeline = Pipeline({Shader(kNativeShaderSkyVertex), Shader(kNativeShaderSky), kInputNone, format, 1,
                             kBlendOff, false, false, false});
    }
    if (skySampler_ == nullptr) {
        // Nearest filtering with u repeating, the sampling ReferenceSky assumes for the panorama.
        skySampler_ = Sampler(SDL_GPU_FILTER_NEAREST, SDL_GPU_SAMPLERADDRESSMODE_REPEAT);
    }
    Draw draw = {};
    draw.pipeline = pipeline;
    // Three vertices and no vertex buffer, since the pipeline takes no vertex input.
    draw.vertexCount = 3;
    draw.vertexUniforms[0] = {&camera, sizeof camera};
    draw.fragmentUniforms[0] = {&sky, sizeof sky};
    draw.fragmentSamplers[0] = {panorama, skySampler_};
    // The target is cleared to -1 in every channel, with no depth target.
    Run(Pass{{target}, 1, {-1, -1, -1, -1}, nullptr}, {draw});
}

std::vector<uint8_t> NativeShaderTest::Download(SDL_GPUTexture *texture, uint32_t x, uint32_t y, uint32_t w,
                                                uint32_t h, uint32_t texelBytes, uint32_t level)
{
    // The vector is sized w x h x texelBytes before anything can fail, so a failed download
    // returns zero bytes of the right length. For example, 4 x 2 texels at 16 bytes each is 128
    // bytes.
    std::vector<uint8_t> bytes((size_t)w * h * texelBytes);
    SDL_GPUTransferBufferCreateInfo info = {SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD, (uint32_t)bytes.size(), 0};
    SDL_GPUTransferBuffer *staging = SDL_CreateGPUTransferBuffer(device, &info);
    EXPECT_NE(staging, nullptr) << SDL_GetError();
    if (staging == nullptr) {
        return bytes;
    }
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
    SDL_GPUTextureRegion region = {};
    region.texture = texture;
    // Reads the given mip level, starting at (x, y).
    region.mip_level = level;
    region.x = x;
    region.y = y;
    region.w = w;
    region.h = h;
    region.d = 1;
    SDL_GPUTextureTransferInfo target = {staging, 0, w, h};
    SDL_DownloadFromGPUTexture(copy, &region, &target);
    SDL_EndGPUCopyPass(copy);
    SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
    EXPECT_TRUE(fence != nullptr && SDL_WaitForGPUFences(device, true, &fence, 1)) << SDL_GetError();
    SDL_ReleaseGPUFence(device, fence);
    // The staging buffer is mapped only after the fence wait, so it already holds the copied
    // texels.
    const void *mapped = SDL_MapGPUTransferBuffer(device, staging, false);
    EXPECT_NE(mapped, nullptr) << SDL_GetError();
    if (mapped != nullptr) {
        memcpy(bytes.data(), mapped, bytes.size());
        SDL_UnmapGPUTransferBuffer(device, staging);
    }
    SDL_ReleaseGPUTransferBuffer(device, staging);
    return bytes;
}

std::vector<float> NativeShaderTest::ReadFloat4(SDL_GPUTexture *texture, uint32_t x, uint32_t y, uint32_t w,
                                                uint32_t h)
{
    // 16 bytes per texel is four floats, one RGBA float pixel; the bytes are copied into floats
    // unchanged.
    std::vector<uint8_t> bytes = Download(texture, x, y, w, h, 16);
    std::vector<float> values(bytes.size() / 4);
    memcpy(values.data(), bytes.data(), bytes.size());
    return values;
}

std::vector<uint8_t> NativeShaderTest::ReadRgba8(SDL_GPUTexture *texture, uint32_t w, uint32_t h, uint32_t level)
{
    // Always reads from the texture's origin.
    return Download(texture, 0, 0, w, h, 4, level);
}

std::vector<float> NativeShaderTest::ReadDepth(SDL_GPUTexture *texture, uint32_t w, uint32_t h)
{
    // 4 bytes per texel, copied into one float each, matching the D32 float format DepthTarget
    // makes.
    std::vector<uint8_t> bytes = Download(texture, 0, 0, w, h, 4);
    std::vector<float> values(bytes.size() / 4);
    memcpy(values.data(), bytes.data(), bytes.size());
    return values;
}

NativeShadowCamera FacingShadowCamera()
{
    // A zero first vector, then the three unit axes in order, then (0.5, 0.5, 0.25, 0.5).
    return {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0.25f, 0.5f}};
}

std::vector<TestVertex> CoveringTriangle(float z, float u, float v)
{
    std::vector<TestVertex> triangle(3, TestVertex{});
    // The long edge runs along x + y = 20 and passes through (10, 10), so the triangle covers
    // every point with both coordinates in [-10, 10].
    const float corners[3][2] = {{-10, -10}, {30, -10}, {-10, 30}};
    for (int i = 0; i < 3; i++) {
        triangle[i].position[0] = corners[i][0];
        triangle[i].position[1] = corners[i][1];
        // Every vertex gets the same z and uv, so interpolation yields those same values at every
        // covered pixel.
        triangle[i].position[2] = z;
        triangle[i].uv[0] = u;
        triangle[i].uv[1] = v;
    }
    return triangle;
}

NativeCamera StraightCamera(const float position[3], float sx, float sy, float nearPlane, float farPlane)
{
    NativeCamera camera = {};
    for (int i = 0; i < 3; i++) {
        camera.position[i] = position[i];
    }
    camera.viewRow0[0] = 1.0f;
    camera.viewRow1[1] = 1.0f;
    camera.viewRow2[2] = 1.0f;
    // Computed in double and rounded once to float. a*z + b is 0 at z = near and equals far at z =
    // far, so (a*z + b)/z runs from 0 to 1. For example, near 1 and far 101 give a = 1.01 and b =
    // -1.01.
    double a = (double)farPlane / ((double)farPlane - nearPlane);
    double b = -(double)farPlane * nearPlane / ((double)farPlane - nearPlane);
    camera.projection[0] = sx;
    camera.projection[1] = sy;
    camera.projection[2] = (float)a;
    camera.projection[3] = (float)b;
    return camera;
}

void SetFog(NativeCamera *camera, float fogNear, float fogFar, const float colour[3])
{
    for (int i = 0; i < 3; i++) {
        camera->fogColor[i] = colour[i];
    }
    camera->fogRange[0] = fogNear;
    camera->fogRange[1] = fogFar;
    camera->fogRange[2] = 1.0f / fogNear;
    camera->fogRange[3] = 1.0f / fogNear - 1.0f / fogFar;
}

} // namespace zvnative
