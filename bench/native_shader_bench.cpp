// GPU time on the device (the software Vulkan driver here) of one 640 x 360
// pass of the native world's textured program over the whole target: vs_native
// and fs_native with a material texture, the four-cascade shadow atlas (2 x
// 1024 texels a side) and 8 spot lights reaching the surface; beside it 72
// spots and shadows off (the renderer's atlas is then 2 texels a side, and
// every spot still counts). Each pass is recorded, submitted and waited for.
// "frame_share" is the time over the 16.7 ms frame; the target for 8 spots
// and four cascades is a share under 0.25.
#include "bench/gpu_bench_device.h"
#include "modern/native_shaders.h"
#include "tesk/src/platform/gpu_shader.h"
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string.h>
#include <vector>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 360;
// Four cascades share this atlas as a 2 x 2 grid of 1024-texel tiles. SceneLight places cascade c
// at tile centre (0.25 + 0.5 × (c & 1), 0.25 + 0.5 × (c >> 1)), so cascade 0 sits at (0.25, 0.25)
// and cascade 3 at (0.75, 0.75).
constexpr uint32_t kAtlasSide = 2048;
// Chosen by BM_NativeTexturedPass when the cascade argument is 0. The pipeline still binds an
// atlas in that case, so a tiny one stands in.
constexpr uint32_t kAtlasSideShadowsOff = 2;
constexpr uint32_t kTextureSide = 256;

// The 56-byte native vertex.
struct BenchVertex {
    float position[3];
    float uv[2];
    uint8_t color[4];
    float normal[3];
    float fog[4];
    float depthBias;
};
// The sizes add up as 12 + 8 + 4 + 12 + 16 + 4 = 56 bytes. Only the total is checked here, so
// reordering fields would pass this assert while misreading vertices.
static_assert(sizeof(BenchVertex) == kNativeVertexPitch, "the native vertex");

// Owns every GPU object one benchmark run uses. Create fills it, Upload adds the vertex buffer and
// texel data, and Release frees it all. Members left unset by a failed Create stay nullptr.
struct NativePass {
    SDL_GPUDevice *device = nullptr;
    SDL_GPUShader *shaders[2] = {};
    SDL_GPUGraphicsPipeline *pipeline = nullptr;
    SDL_GPUTexture *target = nullptr;
    SDL_GPUTexture *depth = nullptr;
    SDL_GPUTexture *atlas = nullptr;
    SDL_GPUTexture *texture = nullptr;
    SDL_GPUSampler *sampler = nullptr;
    SDL_GPUSampler *shadowSampler = nullptr;
    SDL_GPUBuffer *vertices = nullptr;
};

// The full-target triangle (depth 10) and a patterned texture, uploaded;
// the atlas cleared to depth 0.6 so that about half the lookups shadow.
bool Upload(NativePass *p)
{
    // The normal, fog and bias are shared by all three corners. Only position and uv differ, and
    // they are set in the loop below.
    const BenchVertex corner = {{0, 0, -10}, {0, 0}, {160, 160, 160, 255}, {0, 0.6f, 0.8f}, {0, 0, 0, 0}, 0};
    BenchVertex triangle[3] = {corner, corner, corner};
    // The corners reach well beyond the view at depth 10. The hypotenuse x + y = 40 passes outside
    // the visible area, so one triangle covers every pixel. The uv is the position over 4, so (60,
    // -20) gets uv (15, -5).
    const float xy[3][2] = {{-20, -20}, {60, -20}, {-20, 60}};
    for (int i = 0; i < 3; i++) {
        triangle[i].position[0] = xy[i][0];
        triangle[i].position[1] = xy[i][1];
        triangle[i].uv[0] = xy[i][0] / 4.0f;
        triangle[i].uv[1] = xy[i][1] / 4.0f;
    }
    std::vector<uint8_t> texels(kTextureSide * kTextureSide * 4);
    for (size_t i = 0; i < texels.size(); i++) {
        // Multiplying by 37 modulo the prime 251 gives a byte pattern with no short repeat. For
        // example, i = 7 gives 259 % 251 = 8.
        texels[i] = (uint8_t)(i * 37 % 251);
    }
    // One staging buffer carries both uploads: 3 × 56 = 168 vertex bytes at offset 0, then 256 ×
    // 256 × 4 = 262,144 texel bytes at offset 168.
    const uint32_t bytes = (uint32_t)(sizeof triangle + texels.size());
    SDL_GPUTransferBufferCreateInfo stagingInfo = {SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD, bytes, 0};
    SDL_GPUTransferBuffer *staging = SDL_CreateGPUTransferBuffer(p->device, &stagingInfo);
    SDL_GPUBufferCreateInfo bufferInfo = {SDL_GPU_BUFFERUSAGE_VERTEX, (uint32_t)sizeof triangle, 0};
    p->vertices = SDL_CreateGPUBuffer(p->device, &bufferInfo);
    // On failure Create returns false. The caller then calls Release, which frees whatever was
    // made.
    if (staging == nullptr || p->vertices == nullptr) {
        return false;
    }
    uint8_t *mapped = (uint8_t *)SDL_MapGPUTransferBuffer(p->device, staging, false);
    memcpy(mapped, triangle, sizeof triangle);
    memcpy(mapped + sizeof triangle, texels.data(), texels.size());
    SDL_UnmapGPUTransferBuffer(p->device, staging);
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(p->device);
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
    SDL_GPUTransferBufferLocation source = {staging, 0};
    SDL_GPUBufferRegion region = {p->vertices, 0, (uint32_t)sizeof triangle};
    SDL_UploadToGPUBuffer(copy, &source, &region, false);
    // The texel source starts right after the 168 vertex bytes. Its row length and row count are
    // both 256 texels, matching the tightly packed texel vector.
    SDL_GPUTextureTransferInfo textureSource = {staging, (uint32_t)sizeof triangle, kTextureSide, kTextureSide};
    SDL_GPUTextureRegion textureRegion = {};
    textureRegion.texture = p->texture;
    textureRegion.w = kTextureSide;
    textureRegion.h = kTextureSide;
    textureRegion.d = 1;
    SDL_UploadToGPUTexture(copy, &textureSource, &textureRegion, false);
    SDL_EndGPUCopyPass(copy);
    // A render pass with no colour targets and only this depth target clears the atlas to 0.6 and
    // stores the result. It is recorded in the same command buffer after the copies.
    SDL_GPUDepthStencilTargetInfo clear = {};
    clear.texture = p->atlas;
    clear.clear_depth = 0.6f;
    clear.load_op = SDL_GPU_LOADOP_CLEAR;
    clear.store_op = SDL_GPU_STOREOP_STORE;
    SDL_EndGPURenderPass(SDL_BeginGPURenderPass(cmd, nullptr, 0, &clear));
    // The staging buffer may be released only after the copies have run on the GPU, so the wait
    // comes first.
    BenchSubmitAndWait(p->device, cmd);
    SDL_ReleaseGPUTransferBuffer(p->device, staging);
    return true;
}

bool Create(NativePass *p, uint32_t atlasSide)
{
    p->device = g_platform.device;
    p->shaders[0] = ModernNativeShaderCreate(p->device, kNativeShaderVertex);
    p->shaders[1] = ModernNativeShaderCreate(p->device, kNativeShaderTextured);
    p->target = Tesk_CreateTexture2D_SDL3GPU(p->device, kWidth, kHeight, SDL_GPU_TEXTUREUSAGE_COLOR_TARGET,
                                             SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
    p->depth = Tesk_CreateTexture2D_SDL3GPU(p->device, kWidth, kHeight, SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET,
                                            SDL_GPU_TEXTUREFORMAT_D32_FLOAT);
    p->atlas = Tesk_CreateTexture2D_SDL3GPU(p->device, atlasSide, atlasSide,
                                            SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET | SDL_GPU_TEXTUREUSAGE_SAMPLER,
                                            SDL_GPU_TEXTUREFORMAT_D32_FLOAT);
    p->texture = Tesk_CreateTexture2D_SDL3GPU(p->device, kTextureSide, kTextureSide, SDL_GPU_TEXTUREUSAGE_SAMPLER,
                                              SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
    SDL_GPUSamplerCreateInfo sampler = {};
    sampler.min_filter = sampler.mag_filter = SDL_GPU_FILTER_LINEAR;
    sampler.address_mode_u = sampler.address_mode_v = sampler.address_mode_w = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    p->sampler = SDL_CreateGPUSampler(p->device, &sampler);
    // The shadow sampler reuses the linear, clamped settings of the material sampler and adds a
    // less-or-equal comparison. Atlas lookups therefore return a filtered pass fraction rather
    // than the raw depth.
    sampler.enable_compare = true;
    sampler.compare_op = SDL_GPU_COMPAREOP_LESS_OR_EQUAL;
    p->shadowSampler = SDL_CreateGPUSampler(p->device, &sampler);
    // Everything above is checked in one place, so a single failed creation fails the whole
    // set-up.
    if (p->shaders[0] == nullptr || p->shaders[1] == nullptr || p->target == nullptr || p->depth == nullptr ||
        p->atlas == nullptr || p->texture == nullptr || p->sampler == nullptr || p->shadowSampler == nullptr) {
        return false;
    }
    SDL_GPUVertexBufferDescription buffer = {0, kNativeVertexPitch, SDL_GPU_VERTEXINPUTRATE_VERTEX, 0};
    uint32_t attributeCount = 0;
    const SDL_GPUVertexAttribute *attributes = ModernNativeVertexAttributes(0, &attributeCount);
    SDL_GPUColorTargetDescription color = {};
    color.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
    SDL_GPUGraphicsPipelineCreateInfo info = {};
    info.vertex_shader = p->shaders[0];
    info.fragment_shader = p->shaders[1];
    info.vertex_input_state = {&buffer, 1, attributes, attributeCount};
    info.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
    // The depth target is cleared to 1.0 at the start of each pass. Under less-or-equal, the
    // single triangle always passes the test and writes depth.
    info.rasterizer_state.enable_depth_clip = true;
    info.depth_stencil_state.enable_depth_test = true;
    info.depth_stencil_state.enable_depth_write = true;
    info.depth_stencil_state.compare_op = SDL_GPU_COMPAREOP_LESS_OR_EQUAL;
    info.target_info.color_target_descriptions = &color;
    info.target_info.num_color_targets = 1;
    info.target_info.depth_stencil_format = SDL_GPU_TEXTUREFORMAT_D32_FLOAT;
    info.target_info.has_depth_stencil_target = true;
    p->pipeline = SDL_CreateGPUGraphicsPipeline(p->device, &info);
    // Short-circuit evaluation means Upload runs only once a pipeline exists. Upload needs the
    // material texture and the atlas that Create made earlier.
    return p->pipeline != nullptr && Upload(p);
}

void Release(NativePass *p)
{
    // Waiting for idle first ensures no submitted pass still uses an object when it is released.
    SDL_WaitForGPUIdle(p->device);
    SDL_ReleaseGPUGraphicsPipeline(p->device, p->pipeline);
    for (SDL_GPUShader *shader : p->shaders) {
        SDL_ReleaseGPUShader(p->device, shader);
    }
    for (SDL_GPUTexture *texture : {p->target, p->depth, p->atlas, p->texture}) {
        SDL_ReleaseGPUTexture(p->device, texture);
    }
    SDL_ReleaseGPUSampler(p->device, p->sampler);
    SDL_ReleaseGPUSampler(p->device, p->shadowSampler);
    SDL_ReleaseGPUBuffer(p->device, p->vertices);
}

// Cascades of growing size over the visible surface, each in its own tile;
// spots 3 units in front of the surface along the view axis, all reaching it.
NativeSceneLight SceneLight(int32_t cascades, int32_t spots)
{
    NativeSceneLight light = {};
    const float direction[3] = {0.3f, 0.8f, 0.5f};
    memcpy(light.direction, direction, sizeof direction);
    for (int i = 0; i < 3; i++) {
        light.ambient[i] = 0.3f;
        light.diffuse[i] = 0.7f;
        light.skyTop[i] = 0.5f;
        light.skyHorizon[i] = 0.8f;
        light.skyBottom[i] = 0.2f;
    }
    // shadowParams[0] carries the number of cascades in use. All kNativeCascades rows below are
    // filled either way, so an argument of 0 only changes this count.
    light.shadowParams[0] = (float)cascades;
    light.shadowParams[1] = 1.0f / kAtlasSide;
    for (int c = 0; c < kNativeCascades; c++) {
        // Each cascade's scale is a quarter of the previous one: 0.25/8 = 0.03125 for c = 0, then
        // 0.0078125, 0.001953125 and 0.00048828125. Its footprint on the surface therefore grows
        // fourfold per side.
        float scale = 0.25f / (float)(8 << (2 * c));
        // For c = 0 this is 1 / (0.03125 × 2048) = 1/64.
        light.shadowTexel[c] = 1.0f / (scale * kAtlasSide);
        light.shadowRows[3 * c][0] = scale;
        light.shadowRows[3 * c][3] = 0.25f + 0.5f * (float)(c & 1);
        light.shadowRows[3 * c + 1][1] = -scale;
        light.shadowRows[3 * c + 1][3] = 0.25f + 0.5f * (float)(c >> 1);
        // The depth row maps z to 0.01 × z + 0.6. A point at the triangle's z of -10 gets 0.5,
        // against the 0.6 stored in the cleared atlas.
        light.shadowRows[3 * c + 2][2] = 0.01f;
        light.shadowRows[3 * c + 2][3] = 0.6f;
    }
    light.spotCount[0] = (float)spots;
    for (int i = 0; i < spots; i++) {
        NativeSpotLight &spot = light.spots[i];
        // Spots lie on a grid 9 wide. Spot 0 is at (-4, -4), spot 8 at (4, -4) and spot 9 at (-4,
        // -3), so 72 spots fill rows y = -4 to 3. Each sits at z = -7, range 12, pointing down -z
        // toward the surface at z = -10.
        const float position[4] = {(float)(i % 9) - 4.0f, (float)(i / 9) - 4.0f, -7.0f, 12.0f};
        const float axis[4] = {0, 0, -1, 0.2f};
        const float colour[4] = {0.8f, 0.7f, 0.5f, 0.6f};
        memcpy(spot.positionRange, position, sizeof position);
        memcpy(spot.directionOuter, axis, sizeof axis);
        memcpy(spot.colorInner, colour, sizeof colour);
    }
    return light;
}

// The five uniform blocks pushed before each draw: three to the vertex stage and two to the
// fragment stage, in the slot order DrawPass uses.
struct PassInputs {
    NativeCamera camera;
    NativeInstance instance;
    NativeLocal local;
    NativeSceneLight light;
    NativeMaterial material;
};

// One pass over the whole target, submitted and waited for.
void DrawPass(const NativePass &p, const PassInputs &in)
{
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(p.device);
    SDL_GPUColorTargetInfo color = {};
    color.texture = p.target;
    color.load_op = SDL_GPU_LOADOP_CLEAR;
    color.store_op = SDL_GPU_STOREOP_STORE;
    SDL_GPUDepthStencilTargetInfo depth = {};
    depth.texture = p.depth;
    depth.clear_depth = 1.0f;
    depth.load_op = SDL_GPU_LOADOP_CLEAR;
    // The depth result is not read after the pass, so it is not stored.
    depth.store_op = SDL_GPU_STOREOP_DONT_CARE;
    SDL_GPURenderPass *pass = SDL_BeginGPURenderPass(cmd, &color, 1, &depth);
    SDL_BindGPUGraphicsPipeline(pass, p.pipeline);
    SDL_GPUBufferBinding binding = {p.vertices, 0};
    SDL_BindGPUVertexBuffers(pass, 0, &binding, 1);
    SDL_PushGPUVertexUniformData(cmd, 0, &in.camera, sizeof in.camera);
    SDL_PushGPUVertexUniformData(cmd, 1, &in.instance, sizeof in.instance);
    SDL_PushGPUVertexUniformData(cmd, 2, &in.local, sizeof in.local);
    SDL_PushGPUFragmentUniformData(cmd, 0, &in.light, sizeof in.light);
    SDL_PushGPUFragmentUniformData(cmd, 1, &in.material, sizeof in.material);
    // Fragment sampler slot 0 is the material texture with the plain sampler. Slot 1 is the shadow
    // atlas with the comparison sampler.
    SDL_GPUTextureSamplerBinding samplers[2] = {{p.texture, p.sampler}, {p.atlas, p.shadowSampler}};
    SDL_BindGPUFragmentSamplers(pass, 0, samplers, 2);
    SDL_DrawGPUPrimitives(pass, 3, 1, 0, 0);
    SDL_EndGPURenderPass(pass);
    // Waiting on the submission makes the caller's clock measure the GPU's work, not just command
    // recording.
    BenchSubmitAndWait(p.device, cmd);
}

void BM_NativeTexturedPass(benchmark::State &state)
{
    if (!BenchStartGpuDevice(state)) {
        return;
    }
    NativePass p;
    // A positive cascade count takes the full 2048 atlas. Zero takes the 2-texel one, while the
    // spots from the second argument are still lit.
    if (!Create(&p, state.range(0) > 0 ? kAtlasSide : kAtlasSideShadowsOff)) {
        state.SkipWithError("native pass set-up failed");
        Release(&p);
        return;
    }
    // Static storage is reset to a zeroed PassInputs on every run, so no values carry over between
    // argument sets.
    static PassInputs in;
    in = PassInputs{};
    // An identity view, so positions reach the projection unchanged.
    in.camera.viewRow0[0] = in.camera.viewRow1[1] = in.camera.viewRow2[2] = 1.0f;
    const float projection[4] = {1.0f, 16.0f / 9.0f, 1.0001f, -0.10001f};
    memcpy(in.camera.projection, projection, sizeof projection);
    in.instance = {{1, 1, 1, 0}, {1, 1, 0, 0}};
    in.light = SceneLight((int32_t)state.range(0), (int32_t)state.range(1));
    const float base[4] = {1, 1, 1, 1};
    const float surface[4] = {0.3f, 0.2f, 1, 1};
    memcpy(in.material.baseColor, base, sizeof base);
    memcpy(in.material.surface, surface, sizeof surface);
    in.material.emissiveAndShading[3] = -1.0f;
    // The first pass compiles the pipeline's code on a software driver.
    DrawPass(p, in);
    double total = 0;
    int64_t passes = 0;
    // Each timed iteration covers recording, submission and the wait for one full pass.
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        DrawPass(p, in);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        passes++;
    }
    // Both counters use the mean pass time. For example, a 4 ms pass gives ms_per_pass 4 and
    // frame_share 0.004 / (1/60) = 0.24, under the 0.25 target. With no passes, both counters
    // report 0.
    state.counters["ms_per_pass"] = passes > 0 ? total / (double)passes * 1e3 : 0;
    state.counters["frame_share"] = passes > 0 ? total / (double)passes / kFrameSeconds : 0;
    Release(&p);
}
// Arguments: cascades, spots.
BENCHMARK(BM_NativeTexturedPass)
    ->Args({4, 8})
    ->Args({4, 72})
    ->Args({0, 8})
    ->Args({0, 72})
    ->Unit(benchmark::kMillisecond);

} // namespace
