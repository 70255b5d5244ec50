// FXAA and grading: full-screen passes over the finished picture, from the
// main target into the FXAA target and from that (or the main target) into
// the graded target, both sampled through one linear, edge-clamped
// sampler. Also the full-screen programs and passes that occlusion shares.
#include "modern/modern_local.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern_pipelines.h"
#include "modern/modern_post.h"
#include "modern/shader_code.h"
#include "tesk/src/platform/gpu_shader.h"

#include <SDL3/SDL_error.h>

#include <stdio.h>

MODERN_SHADER_DATA(post_vert)
MODERN_SHADER_DATA(post_frag)
MODERN_SHADER_DATA(composite_frag)
MODERN_SHADER_DATA(ssao_frag)
MODERN_SHADER_DATA(ssao_blur_frag)

static const ModernShaderCode kVertex = MODERN_SHADER_ROW(post_vert, "vs_post", VERTEX, 0, 0);
// In ModernPostProgram order.
static const ModernShaderCode kPrograms[kModernProgramCount] = {
    MODERN_SHADER_ROW(post_frag, "fs_post", FRAGMENT, 1, 0),
    MODERN_SHADER_ROW(composite_frag, "fs_composite", FRAGMENT, 1, 0),
    MODERN_SHADER_ROW(ssao_frag, "fs_ssao", FRAGMENT, 1, 1),
    MODERN_SHADER_ROW(ssao_blur_frag, "fs_ssao_blur", FRAGMENT, 2, 1),
};

// s_post holds the FXAA and grading targets, their pipelines and the shared linear sampler.
// s_failNextSetup is a one-shot flag that a test sets.
static ModernPostObjects s_post;
static int32_t s_failNextSetup;

// The vertex stage shared by every full-screen program; the caller releases it.
SDL_GPUShader *ModernCreatePostVertexShader(SDL_GPUDevice *device)
{
    return ModernShaderCodeCreate(device, kVertex);
}

SDL_GPUSampler *ModernCreatePostSampler(SDL_GPUDevice *device)
{
    return Tesk_CreateClampSampler_SDL3GPU(device, SDL_GPU_FILTER_LINEAR);
}

// Builds a no-cull triangle-list pipeline with one colour target of the given format. The blend is
// optional and stays zeroed when null. The fragment program comes from kPrograms by index, so the
// enum order must match that table. The fragment shader is released after creation while the
// vertex shader stays with the caller; the result is null on any failure.
SDL_GPUGraphicsPipeline *ModernCreateFullscreenPipelineWith(SDL_GPUDevice *device, SDL_GPUShader *vertex,
                                                            ModernPostProgram program, SDL_GPUTextureFormat format,
                                                            const SDL_GPUColorTargetBlendState *blend)
{
    SDL_GPUShader *fragment = ModernShaderCodeCreate(device, kPrograms[program]);
    if (vertex == nullptr || fragment == nullptr) {
        // When only the vertex shader is missing, the fragment shader that was made is released
        // before failing.
        if (fragment != nullptr) {
            SDL_ReleaseGPUShader(device, fragment);
        }
        return nullptr;
    }
    SDL_GPUColorTargetDescription target = {};
    target.format = format;
    if (blend != nullptr) {
        target.blend_state = *blend;
    }
    SDL_GPUGraphicsPipelineCreateInfo info = {};
    info.vertex_shader = vertex;
    info.fragment_shader = fragment;
    info.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
    info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
    info.rasterizer_state.cull_mode = SDL_GPU_CULLMODE_NONE;
    info.target_info.color_target_descriptions = &target;
    info.target_info.num_color_targets = 1;
    SDL_GPUGraphicsPipeline *pipeline = ModernCreateGraphicsPipeline(device, &info);
    SDL_ReleaseGPUShader(device, fragment);
    return pipeline;
}

// Makes and releases its own vertex shader for an RGBA8 target with no blending.
SDL_GPUGraphicsPipeline *ModernCreateFullscreenPipeline(SDL_GPUDevice *device, ModernPostProgram program)
{
    SDL_GPUShader *vertex = ModernCreatePostVertexShader(device);
    SDL_GPUGraphicsPipeline *pipeline = ModernCreateFullscreenPipelineWith(
        device, vertex, program, SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, nullptr);
    if (vertex != nullptr) {
        SDL_ReleaseGPUShader(device, vertex);
    }
    return pipeline;
}

// Draws 3 vertices as a single instance, with no vertex buffer bound, so their positions come from
// the vertex shader. Without load the target's old contents are not kept. If the pass cannot
// begin, nothing is drawn and no error is reported.
void ModernFullscreenPass(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, bool load,
                          SDL_GPUGraphicsPipeline *pipeline, const SDL_GPUTextureSamplerBinding *samplers,
                          uint32_t samplerCount, const void *uniforms, uint32_t uniformBytes)
{
    SDL_GPUColorTargetInfo colour = {};
    colour.texture = target;
    colour.load_op = load ? SDL_GPU_LOADOP_LOAD : SDL_GPU_LOADOP_DONT_CARE;
    colour.store_op = SDL_GPU_STOREOP_STORE;
    SDL_GPURenderPass *pass = SDL_BeginGPURenderPass(cmd, &colour, 1, nullptr);
    if (pass == nullptr) {
        return;
    }
    SDL_BindGPUGraphicsPipeline(pass, pipeline);
    SDL_BindGPUFragmentSamplers(pass, 0, samplers, samplerCount);
    // Uniforms go to fragment slot 0 only when a size is given.
    if (uniformBytes != 0) {
        SDL_PushGPUFragmentUniformData(cmd, 0, uniforms, uniformBytes);
    }
    SDL_DrawGPUPrimitives(pass, 3, 1, 0, 0);
    SDL_EndGPURenderPass(pass);
}

const ModernPostObjects *ModernPostState(void)
{
    return &s_post;
}

void ModernPostFailNextSetupForTests(void)
{
    s_failNextSetup = 1;
}

// The size the effects' targets are made at: the main target's, or
// nothing once after a test asked for a failure.
static void SetupSize(int32_t *width, int32_t *height)
{
    *width = s_failNextSetup ? 0 : g_Modern.size.width;
    *height = s_failNextSetup ? 0 : g_Modern.size.height;
    // The flag is cleared on every call, so only the next setup after a test's request fails.
    s_failNextSetup = 0;
}

static void ReleaseTexture(SDL_GPUTexture **texture)
{
    // With no device the handle is only dropped.
    if (*texture != nullptr && g_Modern.device != nullptr) {
        SDL_ReleaseGPUTexture(g_Modern.device, *texture);
    }
    *texture = nullptr;
}

static void ReleasePipeline(SDL_GPUGraphicsPipeline **pipeline)
{
    if (*pipeline != nullptr && g_Modern.device != nullptr) {
        SDL_ReleaseGPUGraphicsPipeline(g_Modern.device, *pipeline);
    }
    *pipeline = nullptr;
}

static void ReleaseLinearSampler(void)
{
    if (s_post.linearSampler != nullptr && g_Modern.device != nullptr) {
        SDL_ReleaseGPUSampler(g_Modern.device, s_post.linearSampler);
    }
    s_post.linearSampler = nullptr;
}

// The sampler, target and pipeline of one effect, each made when missing;
// on failure the message and the setting off. Objects that were made stay.
static int Enable(SDL_GPUTexture **target, SDL_GPUGraphicsPipeline **pipeline, ModernPostProgram program,
                  int32_t *setting, const char *name)
{
    SDL_GPUDevice *device = g_Modern.device;
    int32_t width = 0, height = 0;
    SetupSize(&width, &height);
    if (device == nullptr) {
        SDL_SetError("no GPU device");
    } else if (width <= 0 || height <= 0) {
        SDL_SetError("target size %dx%d", (int)width, (int)height); // SDL checks sizes only when debugging
    } else {
        if (s_post.linearSampler == nullptr) {
            s_post.linearSampler = ModernCreatePostSampler(device);
        }
        if (s_post.linearSampler != nullptr && *target == nullptr) {
            *target = Tesk_CreateTexture2D_SDL3GPU(device, (uint32_t)width, (uint32_t)height,
                                                   SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET,
                                                   SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
        }
        if (*target != nullptr && *pipeline == nullptr) {
            *pipeline = ModernCreateFullscreenPipeline(device, program);
        }
    }
    // Success needs all three objects. On failure the setting is cleared, so the passes below skip
    // the effect.
    if (s_post.linearSampler != nullptr && *target != nullptr && *pipeline != nullptr) {
        return 1;
    }
    fprintf(stderr, "zorv-port: %s setup failed, disabling: %s\n", name, SDL_GetError());
    *setting = 0;
    return 0;
}

int ModernEnablePost(void)
{
    return Enable(&s_post.fxaaTarget, &s_post.fxaaPipeline, kModernProgramFxaa, &g_Modern.config.post,
                  "post-process");
}

int ModernEnableGrading(void)
{
    return Enable(&s_post.gradedTarget, &s_post.gradingPipeline, kModernProgramGrading, &g_Modern.config.grading,
                  "grading");
}

// When occlusion already exists, only the depth keeping is brought in line with the setting.
// Otherwise occlusion is built with a temporary shared vertex shader at the setup size, and on
// failure the setting is turned off.
int ModernEnableSsao(void)
{
    ModernRenderer &m = g_Modern;
    if (ModernSsaoReady()) {
        ModernNativeGpuKeepDepth(m.config.ssao);
        return 1;
    }
    int32_t width = 0, height = 0;
    SetupSize(&width, &height);
    SDL_GPUShader *vertex = m.device != nullptr ? ModernCreatePostVertexShader(m.device) : nullptr;
    const int made = vertex != nullptr && ModernSsaoCreate(m.device, vertex, width, height);
    if (vertex != nullptr) {
        SDL_ReleaseGPUShader(m.device, vertex);
    }
    if (!made) {
        fprintf(stderr, "zorv-port: ambient occlusion unavailable, disabling\n");
        m.config.ssao = 0;
    }
    // Depth is kept only when occlusion was actually made.
    ModernNativeGpuKeepDepth(made);
    return made;
}

// FXAA or grading switched to on: made; to off: its target and pipeline
// released.
static void SwitchFullscreen(int32_t on, int32_t *setting, int (*enable)(void), SDL_GPUTexture **target,
                             SDL_GPUGraphicsPipeline **pipeline)
{
    // An unchanged value does nothing, so repeated calls never remake or release anything.
    if (on == *setting) {
        return;
    }
    *setting = on;
    // Before the frame resources are ready only the setting changes; nothing is made or released.
    if (g_Modern.resourcesReady && on) {
        // A failed enable clears *setting itself.
        enable();
    } else if (g_Modern.resourcesReady) {
        ReleaseTexture(target);
        ReleasePipeline(pipeline);
    }
}

void ModernPostApplySwitches(int32_t post, int32_t ssao, int32_t grading)
{
    ModernRenderer &m = g_Modern;
    // Readiness is read once, so all three switches act on the same state.
    const int32_t ready = m.resourcesReady;
    SwitchFullscreen(post, &m.config.post, ModernEnablePost, &s_post.fxaaTarget, &s_post.fxaaPipeline);
    if (ssao != m.config.ssao) {
        m.config.ssao = ssao;
        if (ready && ssao) {
            ModernEnableSsao();
        } else if (!ssao) {
            // The wish to keep the depth outlives the frame resources: it
            // goes with occlusion whether or not they exist now.
            ModernNativeGpuKeepDepth(0);
            if (ready) {
                ModernSsaoDestroy();
            }
        }
    }
    SwitchFullscreen(grading, &m.config.grading, ModernEnableGrading, &s_post.gradedTarget,
                     &s_post.gradingPipeline);
    // The linear sampler is released once neither FXAA nor grading is on.
    if (ready && !m.config.post && !m.config.grading) {
        ReleaseLinearSampler();
    }
}

// The chain runs from the main target through FXAA to the graded target. With FXAA off or missing
// objects, grading reads the main target directly, and an effect without its pipeline or target is
// skipped.
void ModernPostPasses(SDL_GPUCommandBuffer *cmd)
{
    const ModernRenderer &m = g_Modern;
    SDL_GPUTexture *source = m.mainTarget;
    if (m.config.post && s_post.fxaaPipeline != nullptr && s_post.fxaaTarget != nullptr) {
        const SDL_GPUTextureSamplerBinding input = {source, s_post.linearSampler};
        ModernFullscreenPass(cmd, s_post.fxaaTarget, false, s_post.fxaaPipeline, &input, 1, nullptr, 0);
        source = s_post.fxaaTarget;
    }
    if (m.config.grading && s_post.gradingPipeline != nullptr && s_post.gradedTarget != nullptr) {
        const SDL_GPUTextureSamplerBinding input = {source, s_post.linearSampler};
        ModernFullscreenPass(cmd, s_post.gradedTarget, false, s_post.gradingPipeline, &input, 1, nullptr, 0);
    }
}

// Targets and the sampler are always released. keepPipelines keeps every pipeline and releases
// only occlusion's targets; otherwise the pipelines and occlusion go too.
void ModernPostRelease(int32_t keepPipelines)
{
    ReleaseTexture(&s_post.fxaaTarget);
    ReleaseTexture(&s_post.gradedTarget);
    ReleaseLinearSampler();
    if (keepPipelines) {
        ModernSsaoReleaseTargets();
        return;
    }
    ReleasePipeline(&s_post.fxaaPipeline);
    ReleasePipeline(&s_post.gradingPipeline);
    ModernSsaoDestroy();
}

// Pipelines of effects now turned off are released, while those of effects still on are kept.
void ModernPostDropUnused(void)
{
    const PortConfig &c = g_Modern.config;
    if (!c.post) {
        ReleasePipeline(&s_post.fxaaPipeline);
    }
    if (!c.grading) {
        ReleasePipeline(&s_post.gradingPipeline);
    }
    if (!c.ssao) {
        ModernSsaoDestroy();
    }
}

// Returns 1 when it tried to create a missing pipeline, whatever the result. It returns 0 with no
// device, with the effect off, or with the pipeline already made. Example: FXAA on with no
// pipeline yet makes it and returns 1, and the next call returns 0.
int ModernPostWarmPipeline(ModernPostProgram program)
{
    ModernRenderer &m = g_Modern;
    const bool fxaa = program == kModernProgramFxaa;
    SDL_GPUGraphicsPipeline **pipeline = fxaa ? &s_post.fxaaPipeline : &s_post.gradingPipeline;
    const int32_t on = fxaa ? m.config.post : m.config.grading;
    if (m.device == nullptr || !on || *pipeline != nullptr) {
        return 0;
    }
    *pipeline = ModernCreateFullscreenPipeline(m.device, program);
    return 1;
}
