// The prepared world drawn into the frame's command buffer: the geometry
// upload, the shadow atlas and the main view's draw set; later the mirror
// view's set; after submission the staging buffers go. A draw set is one
// render pass: the optional sky, the spans in their four classes with
// pipelines, materials, instance constants and buffers bound only when
// they change and neighbours merged into one draw call, then the lamp
// glows. Every copy pass a set needs (textures, sky) is recorded before
// its render pass begins.
#include "modern/modern_native_draw_local.h"

#include "modern/modern_native_gpu.h"
#include "port/base/runtime_config.h"

#include <SDL3/SDL_timer.h>

#include <stdio.h>
#include <string.h>

ModernNativeDrawState g_NativeDraw;

static const float kMirrorAspect = 4.111111f; // the 148 x 36 mirror panel

// Runs its body once until ModernNativeDrawRelease clears settingsRead, after which the settings
// are read again.
void ModernNativeDrawSettings(void)
{
    ModernNativeDrawState &d = g_NativeDraw;
    if (d.settingsRead) {
        return;
    }
    d.settingsRead = 1;
    d.assetTrace = RuntimeConfigEnabled("diagnostics.modern_asset_trace");
    d.unbatched = RuntimeConfigEnabled("diagnostics.modern_unbatched_draws");
    // On unless the setting is given and says off.
    d.prewarm = RuntimeConfigGet("diagnostics.texture_prewarm") == nullptr ||
                RuntimeConfigEnabled("diagnostics.texture_prewarm");
}

void ModernNativeReleaseAssetGeometry(void)
{
    ModernNativeSkyRelease();
    ModernNativeReleaseGeometry();
}

// Clears the whole drawing state, settings flag included. mirrorCourse is kept because it is set
// from outside and must outlast a release.
void ModernNativeDrawRelease(void)
{
    ModernNativeReleaseAssetGeometry();
    const int32_t mirrorCourse = g_NativeDraw.mirrorCourse;
    memset(&g_NativeDraw, 0, sizeof(g_NativeDraw));
    g_NativeDraw.mirrorCourse = mirrorCourse;
}

void ModernNativeGpuMirrorCourse(int32_t mirrored)
{
    // Stored as 0 or 1.
    g_NativeDraw.mirrorCourse = mirrored != 0;
}

void ModernNativePushWorldPlacement(SDL_GPUCommandBuffer *cmd)
{
    const NativeLocal zero = {};
    // Vertex uniform slot 2 carries the local placement. All zero means the vertices are used as
    // they are, in world space.
    SDL_PushGPUVertexUniformData(cmd, 2, &zero, sizeof(zero));
}

// Each step compares against the bind state, so unchanged buffers and placements are not bound or
// pushed again. The counters record only real binds and pushes.
void ModernNativeBindGeometry(SDL_GPURenderPass *pass, const RenderNativeDraw *span,
                              const ModernNativeGeometryBinding *binding, ModernNativeBindState *state)
{
    if (binding->vertexBuffer != state->vertexBuffer) {
        const SDL_GPUBufferBinding vertices = {binding->vertexBuffer, 0};
        SDL_BindGPUVertexBuffers(pass, 0, &vertices, 1);
        state->vertexBuffer = binding->vertexBuffer;
        state->geometryBinds++;
    }
    // A span without an index buffer leaves the previous index binding in place.
    // ModernNativeIssueDraw then draws that span non-indexed, so the leftover binding is not read.
    if (binding->indexBuffer != nullptr && binding->indexBuffer != state->indexBuffer) {
        const SDL_GPUBufferBinding indices = {binding->indexBuffer, 0};
        SDL_BindGPUIndexBuffer(pass, &indices, SDL_GPU_INDEXELEMENTSIZE_32BIT);
        state->indexBuffer = binding->indexBuffer;
        state->indexBinds++;
    }
    // Consecutive local spans with the same placement share one push. The first world-space span
    // after a local one pushes the zero placement once, and later world-space spans push nothing.
    if (ModernNativeBindingIsLocal(span, binding)) {
        if (state->lastLocal == nullptr || !ModernNativeSameLocal(state->lastLocal, span)) {
            NativeLocal local;
            ModernNativeBuildLocal(span, &local);
            SDL_PushGPUVertexUniformData(state->cmd, 2, &local, sizeof(local));
            state->lastLocal = span;
            state->localUniforms++;
        }
    } else if (state->lastLocal != nullptr) {
        ModernNativePushWorldPlacement(state->cmd);
        state->lastLocal = nullptr;
        state->localUniforms++;
    }
}

void ModernNativeIssueDraw(SDL_GPURenderPass *pass, const ModernNativeGeometryBinding *binding, uint32_t count)
{
    if (binding->indexBuffer != nullptr) {
        // One instance, starting at the binding's first index or vertex.
        SDL_DrawGPUIndexedPrimitives(pass, count, 1, binding->first, 0, 0);
    } else {
        SDL_DrawGPUPrimitives(pass, count, 1, binding->first, 0);
    }
}

// Textured pipelines take their texture at fragment sampler slot 0 and the shadow atlas at slot 1.
// The others take the atlas at slot 0.
static int TexturedPipeline(int32_t pipeline)
{
    return pipeline == kNativeTexturedOpaque || pipeline == kNativeTexturedTransparent ||
           pipeline == kNativeTexturedOpaqueDecal || pipeline == kNativeTexturedTransparentDecal;
}

// What one set draws with.
struct DrawSetInput {
    const RenderCamera *camera;
    float aspect;
    const RenderNativeDraw *spans;
    uint32_t spanCount;
    const ModernNativeGeometryBinding *bindings;
    const char *view;
    // 1 for the main view: only that set may keep its depth, and its trace is labelled "main".
    int32_t main;
    int32_t clearColour;
    int32_t drawSky;
    int32_t targetHeight;
};

static SDL_GPURenderPass *BeginSetPass(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, SDL_GPUTexture *depth,
                                       const DrawSetInput &in)
{
    SDL_GPUColorTargetInfo colour = {};
    colour.texture = target;
    // Without clearing, the pass draws over what the target already holds.
    colour.load_op = in.clearColour ? SDL_GPU_LOADOP_CLEAR : SDL_GPU_LOADOP_LOAD;
    colour.store_op = SDL_GPU_STOREOP_STORE;
    colour.clear_color = SDL_FColor{in.camera->skyMiddle.x, in.camera->skyMiddle.y, in.camera->skyMiddle.z, 1.0f};
    SDL_GPUDepthStencilTargetInfo depthInfo = {};
    depthInfo.texture = depth;
    depthInfo.clear_depth = 1.0f;
    depthInfo.load_op = SDL_GPU_LOADOP_CLEAR;
    // Depth is always cleared to the far value 1.0. It is stored only for the main set when
    // keepMainDepth asks for it.
    depthInfo.store_op = in.main && g_NativeGpu.keepMainDepth ? SDL_GPU_STOREOP_STORE : SDL_GPU_STOREOP_DONT_CARE;
    depthInfo.stencil_load_op = SDL_GPU_LOADOP_DONT_CARE;
    depthInfo.stencil_store_op = SDL_GPU_STOREOP_DONT_CARE;
    return SDL_BeginGPURenderPass(cmd, &colour, 1, &depthInfo);
}

static void DrawSky(SDL_GPUCommandBuffer *cmd, SDL_GPURenderPass *pass, const DrawSetInput &in)
{
    ModernNativeGpuState &n = g_NativeGpu;
    NativeSkyColors colours;
    ModernNativeBuildSkyColors(in.camera, in.aspect, in.targetHeight, &colours);
    SDL_BindGPUGraphicsPipeline(pass, n.pipelines[kNativeSky]);
    SDL_PushGPUFragmentUniformData(cmd, 0, &colours, sizeof(colours));
    const SDL_GPUTextureSamplerBinding panorama = {g_NativeDraw.sky.texture, n.skySampler};
    SDL_BindGPUFragmentSamplers(pass, 0, &panorama, 1);
    // One draw of three vertices. No vertex buffer has been bound in this pass yet, since the sky
    // comes before the spans.
    SDL_DrawGPUPrimitives(pass, 3, 1, 0, 0);
}

// The spans of the four classes, in class order and array order within.
static void DrawClasses(SDL_GPUCommandBuffer *cmd, SDL_GPURenderPass *pass, const DrawSetInput &in,
                        ModernNativeBindState &bind, ModernNativeSetStats &stats)
{
    ModernNativeGpuState &n = g_NativeGpu;
    ModernNativeDrawState &d = g_NativeDraw;
    const SDL_GPUTextureSamplerBinding atlas = {n.shadowTexture, n.shadowSampler};
    // DrawSet has already pushed span 0's instance block, so starting from span 0's constants
    // avoids pushing the same block again. DrawClasses is only called with at least one span.
    RenderNativeDrawConstants lastConstants = in.spans[0].constants;
    // No pipeline has index -1, so the first span always binds one.
    int32_t boundPipeline = -1;
    const ModernNativeTexture *lastEntry = nullptr;
    uint32_t lastCoat = 0;
    uint64_t lastLampSource = kNativeNoLampSource;
    for (int32_t drawClass = 0; drawClass < kNativeClassCount; drawClass++) {
        uint32_t i = 0;
        while (i < in.spanCount) {
            const RenderNativeDraw &span = in.spans[i];
            const ModernNativeDrawMaterial &m = d.materials[i];
            if (m.drawClass != drawClass) {
                i++;
                continue;
            }
            if (m.pipeline != boundPipeline) {
                SDL_BindGPUGraphicsPipeline(pass, n.pipelines[m.pipeline]);
                // For untextured pipelines this overwrites sampler slot 0 with the atlas. Clearing
                // lastEntry below then forces the next textured span to rebind its own texture.
                SDL_BindGPUFragmentSamplers(pass, TexturedPipeline(m.pipeline) ? 1 : 0, &atlas, 1);
                boundPipeline = m.pipeline;
                lastEntry = nullptr;
                stats.pipelineBinds++;
            }
            // The lamp patches belong to the car, not to the texture: two
            // cars of one texture entry each push their own, or one car's
            // lamp state would show on the next.
            const uint64_t lampSource = ModernNativeLampSource(&span);
            // A new material is pushed when the texture entry, the coat or the car changes. Spans
            // without an entry push nothing and leave the previous material bound.
            if (m.entry != nullptr && (m.entry != lastEntry || m.coat != lastCoat || lampSource != lastLampSource)) {
                NativeMaterial material;
                ModernMaterialUniformBuild(&m.entry->material, m.coat, &material);
                ModernMaterialUniformCar(n.world, &span, &material);
                SDL_PushGPUFragmentUniformData(cmd, 1, &material, sizeof(material));
                const SDL_GPUTextureSamplerBinding texture = {m.entry->texture, ModernNativeTextureSampler(m.entry)};
                SDL_BindGPUFragmentSamplers(pass, 0, &texture, 1);
                lastEntry = m.entry;
                lastCoat = m.coat;
                lastLampSource = lampSource;
                stats.materialPushes++;
            }
            // The constants are compared byte for byte; any difference pushes a fresh instance
            // block.
            if (memcmp(&span.constants, &lastConstants, sizeof(lastConstants)) != 0) {
                NativeInstance instance;
                ModernNativeBuildInstance(&span, &instance);
                SDL_PushGPUVertexUniformData(cmd, 1, &instance, sizeof(instance));
                lastConstants = span.constants;
                stats.instancePushes++;
            }
            ModernNativeBindGeometry(pass, &span, &in.bindings[i], &bind);
            uint32_t count = span.count, next = i + 1;
            // Following spans that ModernNativeJoinsDraw accepts are folded into this draw and
            // skip their own pipeline, material, instance and binding steps. For example, spans 3,
            // 4 and 5 with 6, 6 and 12 vertices make one draw of 24, and the loop resumes at span
            // 6. The unbatched setting turns this off.
            while (!d.unbatched && next < in.spanCount &&
                   ModernNativeJoinsDraw(&span, &m, &in.bindings[i], count, &in.spans[next], &d.materials[next],
                                         &in.bindings[next])) {
                count += in.spans[next].count;
                next++;
            }
            ModernNativeIssueDraw(pass, &in.bindings[i], count);
            stats.draws++;
            stats.vertices += count;
            i = next;
        }
    }
}

// Each glow is a separate draw of six vertices for one of the world's spot lights, capped at
// kRenderWorldSpotLightMax. The glow pipeline is bound only when the first light passes
// ModernNativeBuildGlow. The lights come from the prepared world for both the main and the mirror
// set.
static void DrawGlows(SDL_GPUCommandBuffer *cmd, SDL_GPURenderPass *pass, const DrawSetInput &in,
                      const NativeCamera &camera)
{
    const ModernNativeGpuState &n = g_NativeGpu;
    if (n.pipelines[kNativeLampGlow] == nullptr || n.world->spotLightCount == 0) {
        return;
    }
    int bound = 0;
    const uint32_t count = SDL_min(n.world->spotLightCount, (uint32_t)kRenderWorldSpotLightMax);
    for (uint32_t i = 0; i < count; i++) {
        NativeGlow glow;
        NativeGlowColor colour;
        if (!ModernNativeBuildGlow(in.camera, &camera, &n.world->spotLights[i], &glow, &colour)) {
            continue;
        }
        if (!bound) {
            SDL_BindGPUGraphicsPipeline(pass, n.pipelines[kNativeLampGlow]);
            bound = 1;
        }
        SDL_PushGPUVertexUniformData(cmd, 0, &glow, sizeof(glow));
        SDL_PushGPUFragmentUniformData(cmd, 0, &colour, sizeof(colour));
        SDL_DrawGPUPrimitives(pass, 6, 1, 0, 0);
    }
}

// Records one set in a fixed order: build the camera, request textures, classify the spans,
// prepare the sky, then open the pass and push its uniforms. Inside the pass it draws the sky, the
// spans and the glows. A missing target or depth, or a camera that cannot be built, leaves the set
// undrawn with zeroed statistics.
static void DrawSet(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, SDL_GPUTexture *depth, const DrawSetInput &in,
                    ModernNativeSetStats &stats)
{
    ModernNativeGpuState &n = g_NativeGpu;
    ModernNativeDrawState &d = g_NativeDraw;
    // Reset first, so a set that returns early reports nothing for this frame.
    stats = ModernNativeSetStats{};
    NativeCamera camera;
    if (target == nullptr || depth == nullptr ||
        !ModernNativeBuildCamera(in.camera, &camera, in.aspect, n.cpuFogReference)) {
        return;
    }
    if (d.mirrorCourse) {
        // The course is shown flipped left to right; the pipelines draw
        // both windings.
        camera.projection[0] = -camera.projection[0];
    }
    ModernNativeTextureBudgetStart();
    // Texture requests run in a loop of their own before the render pass, because SDL does not
    // allow a copy pass to be recorded while a render pass is open.
    for (uint32_t i = 0; i < in.spanCount; i++) {
        ModernNativeLoadTexture(cmd, &in.spans[i]);
    }
    for (uint32_t i = 0; i < in.spanCount; i++) {
        const RenderNativeDraw &span = in.spans[i];
        // The materials array is indexed by span and rewritten for each set, so the mirror set
        // overwrites what the main set classified.
        d.materials[i] =
            ModernNativeClassify(&span, ModernNativeSpanIsTextured(&span) ? ModernNativeTextureFind(&span) : nullptr);
    }
    int sky = 0;
    if (in.drawSky) {
        const int ready = ModernNativeSkyPrepare(cmd, in.camera);
        // 0 abandons the whole set. A negative result draws it without the sky.
        if (ready == 0) {
            return;
        }
        sky = ready > 0;
    }
    SDL_GPURenderPass *pass = BeginSetPass(cmd, target, depth, in);
    if (pass == nullptr) {
        return;
    }
    // Uniform slots keep what the last pass pushed: every block this set
    // reads is pushed before its first draw.
    SDL_PushGPUVertexUniformData(cmd, 0, &camera, sizeof(camera));
    // This matches the starting lastConstants in DrawClasses.
    if (in.spanCount != 0) {
        NativeInstance instance;
        ModernNativeBuildInstance(&in.spans[0], &instance);
        SDL_PushGPUVertexUniformData(cmd, 1, &instance, sizeof(instance));
    }
    // This matches the bind state's null lastLocal, which stands for the zero placement.
    ModernNativePushWorldPlacement(cmd);
    if (sky) {
        DrawSky(cmd, pass, in);
    }
    NativeSceneLight light;
    // The shadow cascades are passed only when a shadow map exists.
    ModernNativeBuildSceneLight(n.world, in.camera, in.aspect, n.haveShadowMap ? &n.shadowCascades : nullptr,
                                n.shadowTile, &light);
    SDL_PushGPUFragmentUniformData(cmd, 0, &light, sizeof(light));
    ModernNativeBindState bind = {};
    bind.cmd = cmd;
    if (in.spanCount != 0) {
        DrawClasses(cmd, pass, in, bind, stats);
    }
    DrawGlows(cmd, pass, in, camera);
    SDL_EndGPURenderPass(pass);
    stats.geometryBinds = bind.geometryBinds;
    stats.indexBinds = bind.indexBinds;
    stats.localUniforms = bind.localUniforms;
    if (d.assetTrace && stats.draws != 0) {
        fprintf(stderr,
                "zorv-port: native draws frame=%llu draws=%u vertices=%u view=%s geometry_binds=%u "
                "local_uniforms=%u index_binds=%u\n",
                (unsigned long long)n.world->frame, stats.draws, stats.vertices, in.view, stats.geometryBinds,
                stats.localUniforms, stats.indexBinds);
    }
}

// Asks for the other variant of a few cached textures (terrain with bit 1
// of its variant flipped, course models with bit 2) so that a later change
// of variant finds them loaded.
static void Prewarm(SDL_GPUCommandBuffer *cmd)
{
    ModernNativeGpuState &n = g_NativeGpu;
    // Skipped when the setting is off or nothing is cached yet.
    if (!g_NativeDraw.prewarm || n.textureIndex.count == 0) {
        return;
    }
    ModernNativeTextureBudgetStart();
    const uint64_t start = SDL_GetTicksNS();
    uint32_t requests = 0;
    const uint32_t looks = n.textureIndex.count < kNativePrewarmEntries ? n.textureIndex.count : kNativePrewarmEntries;
    for (uint32_t look = 0; look < looks; look++) {
        // The cursor lives in the GPU state, so successive frames walk through the cache index
        // round robin instead of always starting at its head.
        if (n.textureWarmCursor >= n.textureIndex.count) {
            n.textureWarmCursor = 0;
        }
        const TextureCacheKey key = n.textureIndex.keys[n.textureWarmCursor++];
        uint8_t flip = 0;
        if (key.assetSet == kAssetKindTerrain) {
            flip = 2;
        } else if (key.assetSet == kAssetKindCourse) {
            flip = 4;
        }
        if (flip != 0) {
            RenderNativeDraw span = {};
            span.assetKey = key.assetKey;
            span.assetSet = key.assetSet;
            span.material = (int32_t)key.material;
            span.variant = (uint8_t)(key.variant ^ flip);
            span.paint = key.paint;
            span.paint1 = key.paint1;
            span.paint2 = key.paint2;
            // Only variants not already cached are requested and counted.
            if (ModernNativeTextureFind(&span) == nullptr) {
                ModernNativeLoadTexture(cmd, &span);
                requests++;
            }
        }
        // Checked after each look: at most two requests per frame, and stopping once the time
        // budget is spent.
        if (requests >= kNativePrewarmRequests || SDL_GetTicksNS() - start > kNativePrewarmBudgetNs) {
            break;
        }
    }
}

// Records the native part of the frame in order: upload the geometry, handle this frame's
// textures, draw the shadow atlas, draw the main set, then prewarm. The shadow atlas comes before
// the main set because that set samples it. Prewarm restarts the texture budget after the main set
// has used its own.
void ModernNativeGpuDraw(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, SDL_GPUTexture *depth,
                         int32_t clearColour, int32_t drawSky, int32_t targetHeight)
{
    ModernNativeGpuState &n = g_NativeGpu;
    ModernNativeDrawState &d = g_NativeDraw;
    // Cleared before any check, so the mirror set of a frame whose upload failed or was skipped is
    // refused.
    d.geometryUploaded = 0;
    if (!n.ready || cmd == nullptr || n.world == nullptr || !n.world->hasCamera || n.vertexCount == 0) {
        return;
    }
    ModernNativeDrawSettings();
    if (!ModernNativeUploadGeometry(cmd)) {
        return; // the rest of the frame is still presented
    }
    d.geometryUploaded = 1;
    ModernNativeTextureFrame(cmd);
    if (n.haveShadowMap && n.shadowTile > 0) {
        ModernNativeDrawShadowMap(cmd);
    }
    const DrawSetInput in = {&n.world->camera, n.aspect, n.spans,  n.visibleSpanCount, d.mainGeometry,
                             "main",           1,        clearColour, drawSky,       targetHeight};
    DrawSet(cmd, target, depth, in, d.mainStats);
    Prewarm(cmd);
}

void ModernNativeGpuDrawMirror(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, SDL_GPUTexture *depth,
                               int32_t targetHeight)
{
    ModernNativeGpuState &n = g_NativeGpu;
    ModernNativeDrawState &d = g_NativeDraw;
    const RenderWorld *world = n.world;
    // The mirror view relies on this frame's successful upload and needs its own camera,
    // visibility and spans.
    if (!d.geometryUploaded || cmd == nullptr || world == nullptr || !world->hasMirrorCamera ||
        !world->mirrorVisible || n.mirrorVertexCount == 0 || n.mirrorSpanCount == 0) {
        return;
    }
    // The mirror set always clears its colour and may draw the sky. Its depth is never stored,
    // since it is not the main set.
    const DrawSetInput in = {&world->mirrorCamera, kMirrorAspect, n.mirrorSpans, n.mirrorSpanCount,
                             d.mirrorGeometry,     "mirror",      0,             1,
                             1,                    targetHeight};
    DrawSet(cmd, target, depth, in, d.mirrorStats);
}

void ModernNativeGpuSubmitted(void)
{
    // The staging buffers are released only after submission, because the recorded copies read
    // from them. Clearing the flag stops a mirror draw until the next upload.
    ModernNativeReleasePendingUploads();
    g_NativeDraw.geometryUploaded = 0;
}
