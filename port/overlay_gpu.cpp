// The settings overlay on the GPU: its shader pair, pipeline, sampler and
// panel texture, the upload of the painted surface, and the two quads drawn
// over the presented frame.
#include "port/graphics_overlay.h"
#include "port/overlay_host_local.h"
#include "tesk/src/platform/gpu_shader.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_gpu.h>

#include <stdio.h>
#include <string.h>

// Each shader stage comes in SPIR-V and MSL forms with their byte lengths, and both forms go to
// Tesk_CreateShader_SDL3GPU.
extern const unsigned char overlay_vert_spv[];
extern const uint32_t overlay_vert_spv_len;
extern const unsigned char overlay_vert_msl[];
extern const uint32_t overlay_vert_msl_len;
extern const unsigned char overlay_frag_spv[];
extern const uint32_t overlay_frag_spv_len;
extern const unsigned char overlay_frag_msl[];
extern const uint32_t overlay_frag_msl_len;

// The vertex stage's uniform, 48 bytes.
struct OverlayQuad {
    float rect[4];   // x0, y0, x1, y1 in clip space
    float uvRect[4]; // u0, v0, u1, v1
    float tint[4];
};
static_assert(sizeof(OverlayQuad) == 48, "three float4");

// With the blend set in CreatePipeline, an opaque black texel tinted to this alpha leaves the
// frame at 1 - 0.62 = 0.38 of its colour.
static const float kDimAlpha = 0.62f; // the frame keeps 38% of its light

static SDL_GPUGraphicsPipeline *CreatePipeline(SDL_Window *window, SDL_GPUDevice *device)
{
    // Both shaders are released below whether or not the pipeline is made; only the pipeline is
    // kept.
    SDL_GPUShader *vertex = Tesk_CreateShader_SDL3GPU(device, overlay_vert_spv, overlay_vert_spv_len,
                                                      overlay_vert_msl, overlay_vert_msl_len,
                                                      SDL_GPU_SHADERSTAGE_VERTEX, 0, 1);
    SDL_GPUShader *fragment = Tesk_CreateShader_SDL3GPU(device, overlay_frag_spv, overlay_frag_spv_len,
                                                        overlay_frag_msl, overlay_frag_msl_len,
                                                        SDL_GPU_SHADERSTAGE_FRAGMENT, 1, 0);
    SDL_GPUGraphicsPipeline *pipeline = nullptr;
    if (vertex == nullptr || fragment == nullptr) {
        fprintf(stderr, "zorv-port: graphics overlay shaders failed: %s\n", SDL_GetError());
    } else {
        SDL_GPUColorTargetDescription target;
        memset(&target, 0, sizeof(target));
        // The target takes the window's swapchain format so the pipeline can draw into the pass
        // that presents it.
        target.format = SDL_GetGPUSwapchainTextureFormat(device, window);
        SDL_GPUColorTargetBlendState &blend = target.blend_state;
        blend.enable_blend = true;
        // Source ONE with destination ONE_MINUS_SRC_ALPHA expects premultiplied colours; a texel
        // with alpha 0 leaves the frame as it is.
        blend.src_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
        blend.dst_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        blend.color_blend_op = SDL_GPU_BLENDOP_ADD;
        blend.src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
        blend.dst_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        blend.alpha_blend_op = SDL_GPU_BLENDOP_ADD;
        SDL_GPUGraphicsPipelineCreateInfo info;
        memset(&info, 0, sizeof(info));
        info.vertex_shader = vertex;
        info.fragment_shader = fragment;
        // No vertex buffer or input layout is set, so DrawQuad's six vertices take their corners
        // from the vertex stage and its uniform.
        info.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
        info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
        // Culling is off, so the winding of the quad's two triangles does not matter when y is
        // flipped.
        info.rasterizer_state.cull_mode = SDL_GPU_CULLMODE_NONE;
        info.multisample_state.sample_count = SDL_GPU_SAMPLECOUNT_1;
        info.target_info.color_target_descriptions = &target;
        info.target_info.num_color_targets = 1;
        pipeline = SDL_CreateGPUGraphicsPipeline(device, &info);
    }
    if (vertex != nullptr) {
        SDL_ReleaseGPUShader(device, vertex);
    }
    if (fragment != nullptr) {
        SDL_ReleaseGPUShader(device, fragment);
    }
    return pipeline;
}

// With no device known, the handles are only cleared. Setting model.dirty makes the surface count
// as changed once the objects are made again.
void PortGraphicsOverlayReleaseGpu(void)
{
    OverlayHost &h = g_overlayHost;
    if (h.device != nullptr) {
        if (h.texture != nullptr) {
            SDL_ReleaseGPUTexture(h.device, h.texture);
        }
        if (h.sampler != nullptr) {
            SDL_ReleaseGPUSampler(h.device, h.sampler);
        }
        if (h.pipeline != nullptr) {
            SDL_ReleaseGPUGraphicsPipeline(h.device, h.pipeline);
        }
    }
    h.texture = nullptr;
    h.sampler = nullptr;
    h.pipeline = nullptr;
    h.device = nullptr;
    h.textureWidth = 0;
    h.textureHeight = 0;
    h.model.dirty = 1;
}

int OverlayGpuPrepare(SDL_Window *window, SDL_GPUDevice *device)
{
    OverlayHost &h = g_overlayHost;
    // Objects made on another device are released against that device before the new one is
    // stored.
    if (h.device != nullptr && h.device != device) {
        PortGraphicsOverlayReleaseGpu();
    }
    h.device = device;
    // The sampler is made only after the pipeline. If either fails, everything is released and 0
    // is returned, so the next call starts again from nothing.
    if (h.pipeline == nullptr || h.sampler == nullptr) {
        if (h.pipeline == nullptr) {
            h.pipeline = CreatePipeline(window, device);
        }
        if (h.sampler == nullptr && h.pipeline != nullptr) {
            h.sampler = Tesk_CreateClampSampler_SDL3GPU(device, SDL_GPU_FILTER_NEAREST);
        }
        if (h.pipeline == nullptr || h.sampler == nullptr) {
            fprintf(stderr, "zorv-port: graphics overlay pipeline failed: %s\n", SDL_GetError());
            PortGraphicsOverlayReleaseGpu();
            return 0;
        }
    }
    const uint32_t width = (uint32_t)h.surface.width;
    const uint32_t height = (uint32_t)h.surface.height;
    // The texture follows the surface size, which includes the extra bottom row that
    // OverlayGpuDraw samples for dimming.
    if (h.texture == nullptr || h.textureWidth != width || h.textureHeight != height) {
        if (h.texture != nullptr) {
            SDL_ReleaseGPUTexture(device, h.texture);
        }
        h.texture = Tesk_CreateTexture2D_SDL3GPU(device, width, height, SDL_GPU_TEXTUREUSAGE_SAMPLER,
                                                 SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
        // After a failure both sizes are 0, so OverlayGpuUpload computes 0 bytes and does nothing.
        h.textureWidth = h.texture != nullptr ? width : 0;
        h.textureHeight = h.texture != nullptr ? height : 0;
        if (h.texture == nullptr) {
            fprintf(stderr, "zorv-port: graphics overlay texture failed: %s\n", SDL_GetError());
            return 0;
        }
    }
    return 1;
}

void OverlayGpuUpload(void)
{
    OverlayHost &h = g_overlayHost;
    // Four bytes per RGBA8 texel, so 800 by 601 gives 1,923,200 bytes. The product is formed in 64
    // bits so the check against UINT32_MAX, the limit of the 32-bit transfer size, cannot be
    // fooled by wrap-around.
    const uint64_t bytes = (uint64_t)h.textureWidth * (uint64_t)h.textureHeight * 4u;
    if (h.texture == nullptr || bytes == 0 || bytes > UINT32_MAX) {
        return;
    }
    SDL_GPUTransferBufferCreateInfo info;
    memset(&info, 0, sizeof(info));
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    info.size = (uint32_t)bytes;
    SDL_GPUTransferBuffer *transfer = SDL_CreateGPUTransferBuffer(h.device, &info);
    if (transfer == nullptr) {
        return;
    }
    void *mapped = SDL_MapGPUTransferBuffer(h.device, transfer, false);
    // A command buffer is acquired only once mapping has worked, so a failed map leads straight to
    // the release below.
    SDL_GPUCommandBuffer *cmd = mapped != nullptr ? SDL_AcquireGPUCommandBuffer(h.device) : nullptr;
    if (mapped != nullptr) {
        // The surface rows must be packed at textureWidth * 4 bytes, as OverlayGpuPrepare left
        // them.
        memcpy(mapped, h.surface.pixels, (size_t)bytes);
        SDL_UnmapGPUTransferBuffer(h.device, transfer);
    }
    if (cmd != nullptr) {
        SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
        if (copy != nullptr) {
            SDL_GPUTextureTransferInfo source;
            memset(&source, 0, sizeof(source));
            source.transfer_buffer = transfer;
            source.pixels_per_row = h.textureWidth;
            source.rows_per_layer = h.textureHeight;
            SDL_GPUTextureRegion region;
            memset(&region, 0, sizeof(region));
            region.texture = h.texture;
            region.w = h.textureWidth;
            region.h = h.textureHeight;
            region.d = 1;
            SDL_UploadToGPUTexture(copy, &source, &region, false);
            SDL_EndGPUCopyPass(copy);
        }
        // The buffer is submitted even when the copy pass failed, so it is not left acquired.
        SDL_SubmitGPUCommandBuffer(cmd);
    }
    // SDL frees the transfer buffer only when the GPU is done with it, so releasing it right after
    // submission is allowed.
    SDL_ReleaseGPUTransferBuffer(h.device, transfer);
}

static void DrawQuad(SDL_GPUCommandBuffer *cmd, SDL_GPURenderPass *pass, const OverlayQuad &quad)
{
    // Each quad pushes its own uniform to slot 0 before its draw, so the two draws see different
    // rectangles.
    SDL_PushGPUVertexUniformData(cmd, 0, &quad, sizeof(quad));
    // Six vertices make the quad's two triangles, in one instance.
    SDL_DrawGPUPrimitives(pass, 6, 1, 0, 0);
}

void OverlayGpuDraw(SDL_GPUCommandBuffer *cmd, SDL_GPURenderPass *pass)
{
    OverlayHost &h = g_overlayHost;
    const float w = (float)h.windowWidth;
    const float hh = (float)h.windowHeight;
    // The viewport and scissor are set to the whole window rather than left as the pass had them.
    const SDL_GPUViewport viewport = {0.0f, 0.0f, w, hh, 0.0f, 1.0f};
    const SDL_Rect scissor = {0, 0, h.windowWidth, h.windowHeight};
    SDL_SetGPUViewport(pass, &viewport);
    SDL_SetGPUScissor(pass, &scissor);
    SDL_BindGPUGraphicsPipeline(pass, h.pipeline);
    SDL_GPUTextureSamplerBinding binding = {h.texture, h.sampler};
    SDL_BindGPUFragmentSamplers(pass, 0, &binding, 1);

    // The extra row's first texel is opaque black: sampled at its centre it
    // darkens the whole frame.
    const float tw = (float)h.textureWidth;
    const float th = (float)h.textureHeight;
    // Both corners get the same uv, the centre of texel (0, th - 1): for an 800 by 601 texture, du
    // = 0.5 / 800 = 0.000625 and dv = 600.5 / 601, about 0.99917.
    const float du = 0.5f / tw;
    const float dv = (th - 0.5f) / th;
    const OverlayQuad dim = {{-1.0f, 1.0f, 1.0f, -1.0f}, {du, dv, du, dv}, {1.0f, 1.0f, 1.0f, kDimAlpha}};
    DrawQuad(cmd, pass, dim);

    const OverlayLayout &l = h.layout;
    // Pixels map to clip space as x / w * 2 - 1 and 1 - y / h * 2, so y is flipped. With left 160
    // in a window 1920 wide, the left edge lands at -0.8333. The v range stops at (th - 1) / th,
    // which keeps the extra row out of the panel.
    const OverlayQuad panel = {{(float)l.left / w * 2.0f - 1.0f, 1.0f - (float)l.top / hh * 2.0f,
                                (float)(l.left + l.width) / w * 2.0f - 1.0f,
                                1.0f - (float)(l.top + l.height) / hh * 2.0f},
                               {0.0f, 0.0f, 1.0f, (th - 1.0f) / th},
                               {1.0f, 1.0f, 1.0f, 1.0f}};
    DrawQuad(cmd, pass, panel);
}
