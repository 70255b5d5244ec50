// The sun's shadow atlas: the four cascades drawn into the quarters of one
// depth texture, each from its own orthographic camera. The main spans and
// the casters are drawn alike, minus decals (they lie on surfaces that cast
// already) and spans whose bounds miss the cascade; textured spans cut
// their alpha-tested holes, untextured ones write depth only.
#include "modern/modern_native_draw_local.h"

#include <stdio.h>

// A span counts as a decal when either its own flag or its instance's flags say so. Decals are
// left out of every cascade and of the texture requests.
static int IsDecal(const RenderNativeDraw &span)
{
    return span.decal || (span.instanceFlags & kRenderFlagDecal) != 0;
}

// Spans without bounds are kept in every cascade. Otherwise the sphere centred at bounds[0..2],
// with radius bounds[3], is tested against the cascade.
static int SeesSpan(const RenderShadowMap &map, const RenderNativeDraw &span)
{
    if (!span.hasBounds) {
        return 1;
    }
    const RenderVec3 centre{span.bounds[0], span.bounds[1], span.bounds[2]};
    return RenderShadowMapSeesSphere(&map, &centre, span.bounds[3]);
}

// The textures the casters need, before the pass begins.
static void RequestTextures(SDL_GPUCommandBuffer *cmd)
{
    const ModernNativeGpuState &n = g_NativeGpu;
    // Resets the spent load time, so all of this pass's texture loads share one budget.
    ModernNativeTextureBudgetStart();
    for (uint32_t i = 0; i < n.spanCount; i++) {
        const RenderNativeDraw &span = n.spans[i];
        // Only textured spans that are not decals need a texture. The break requests it at the
        // first cascade that sees the span, not once per cascade.
        if (!ModernNativeSpanIsTextured(&span) || IsDecal(span)) {
            continue;
        }
        for (int32_t c = 0; c < kRenderShadowCascadeCount; c++) {
            if (SeesSpan(n.shadowCascades.maps[c], span)) {
                ModernNativeLoadTexture(cmd, &span);
                break;
            }
        }
    }
}

static void PushCascadeCamera(SDL_GPUCommandBuffer *cmd, const RenderShadowMap &map)
{
    NativeShadowCamera camera = {};
    // The four source vectors fill position and the three view rows in order: centre, right, up,
    // then light direction.
    const RenderVec3 *rows[4] = {&map.centre, &map.right, &map.up, &map.lightDirection};
    float *to[4] = {camera.position, camera.viewRow0, camera.viewRow1, camera.viewRow2};
    for (int32_t i = 0; i < 4; i++) {
        to[i][0] = rows[i]->x;
        to[i][1] = rows[i]->y;
        to[i][2] = rows[i]->z;
    }
    camera.projection[0] = map.scaleX;
    camera.projection[1] = map.scaleY;
    camera.projection[2] = map.depthScale;
    camera.projection[3] = map.depthOffset;
    // Slot 0 holds the cascade camera; slot 1 holds the per-instance block pushed in DrawCascade.
    SDL_PushGPUVertexUniformData(cmd, 0, &camera, sizeof(camera));
}

// Whether a span is drawn into cascade c and with which texture; counts
// the culled ones.
static int Drawable(const RenderNativeDraw &span, const RenderShadowMap &map, const ModernNativeTexture **entry,
                    uint32_t *culled)
{
    // Empty spans and decals return before the cull test, so they never count as culled.
    if (span.count == 0 || IsDecal(span)) {
        return 0;
    }
    if (!SeesSpan(map, span)) {
        // The join loop passes null here, so its lookahead tests do not count a span twice.
        if (culled != nullptr) {
            (*culled)++;
        }
        return 0;
    }
    *entry = nullptr;
    if (ModernNativeSpanIsTextured(&span)) {
        *entry = ModernNativeTextureFind(&span);
        return *entry != nullptr; // still loading: no shadow either
    }
    return 1;
}

static void DrawCascade(SDL_GPUCommandBuffer *cmd, SDL_GPURenderPass *pass, int32_t c, ModernNativeBindState &bind,
                        int32_t &boundPipeline, const ModernNativeTexture *&boundEntry)
{
    ModernNativeGpuState &n = g_NativeGpu;
    ModernNativeDrawState &d = g_NativeDraw;
    const RenderShadowMap &map = n.shadowCascades.maps[c];
    const float tile = (float)n.shadowTile;
    // Cascade c takes the quarter at column c&1 and row c>>1. With a 1024 tile, cascade 3 starts
    // at x=1024, y=1024.
    const SDL_GPUViewport viewport = {(float)(c & 1) * tile, (float)(c >> 1) * tile, tile, tile, 0.0f, 1.0f};
    SDL_SetGPUViewport(pass, &viewport);
    // The scissor matches the viewport, so nothing spills into a neighbouring quarter.
    const SDL_Rect scissor = {(c & 1) * n.shadowTile, (c >> 1) * n.shadowTile, n.shadowTile, n.shadowTile};
    SDL_SetGPUScissor(pass, &scissor);
    PushCascadeCamera(cmd, map);
    // Uniform slots keep the last pass's blocks: start from known ones.
    NativeShadowInstance instance = {};
    SDL_PushGPUVertexUniformData(cmd, 1, &instance, sizeof(instance));
    ModernNativePushWorldPlacement(cmd);
    bind.lastLocal = nullptr;
    // Starts at 0 to match the zeroed block pushed above, so spans whose offset is 0 need no new
    // push.
    float uvOffset = 0.0f;
    uint32_t i = 0;
    while (i < n.spanCount) {
        const RenderNativeDraw &span = n.spans[i];
        const ModernNativeTexture *entry = nullptr;
        if (!Drawable(span, map, &entry, &d.shadow.culled)) {
            i++;
            continue;
        }
        const int32_t pipeline = entry != nullptr ? kNativeShadowMasked : kNativeShadowDepth;
        if (pipeline != boundPipeline) {
            SDL_BindGPUGraphicsPipeline(pass, n.pipelines[pipeline]);
            boundPipeline = pipeline;
            // After a pipeline change the sampler is bound again, even for the same texture.
            boundEntry = nullptr;
        }
        if (entry != nullptr && entry != boundEntry) {
            const SDL_GPUTextureSamplerBinding texture = {entry->texture, ModernNativeTextureSampler(entry)};
            SDL_BindGPUFragmentSamplers(pass, 0, &texture, 1);
            boundEntry = entry;
        }
        // Only masked draws sample the texture, so only they need the offset.
        if (entry != nullptr && span.constants.uvOffset != uvOffset) {
            instance.uvOffset[0] = span.constants.uvOffset;
            SDL_PushGPUVertexUniformData(cmd, 1, &instance, sizeof(instance));
            uvOffset = span.constants.uvOffset;
        }
        const ModernNativeGeometryBinding &binding = d.mainGeometry[i];
        ModernNativeBindGeometry(pass, &span, &binding, &bind);
        uint32_t count = span.count, next = i + 1;
        const ModernNativeTexture *nextEntry = nullptr;
        // While batching is on, each following span that is drawable here and joins this draw adds
        // its count. Spans of 30 and 12 give one draw of 42. The first span that fails ends the
        // batch, and the outer loop resumes at it.
        while (!d.unbatched && next < n.spanCount && Drawable(n.spans[next], map, &nextEntry, nullptr) &&
               ModernNativeJoinsShadowDraw(&span, entry, &binding, count, &n.spans[next], nextEntry,
                                           &d.mainGeometry[next])) {
            count += n.spans[next].count;
            next++;
        }
        ModernNativeIssueDraw(pass, &binding, count);
        d.shadow.draws++;
        // Counts draws made with the alpha-tested pipeline.
        d.shadow.masked += entry != nullptr;
        i = next;
    }
}

void ModernNativeDrawShadowMap(SDL_GPUCommandBuffer *cmd)
{
    ModernNativeGpuState &n = g_NativeGpu;
    ModernNativeDrawState &d = g_NativeDraw;
    // Texture loads record copy passes, which cannot be recorded inside the render pass, so they
    // run before it begins.
    RequestTextures(cmd);
    SDL_GPUDepthStencilTargetInfo depth = {};
    depth.texture = n.shadowTexture;
    depth.clear_depth = 1.0f;
    depth.load_op = SDL_GPU_LOADOP_CLEAR;
    depth.store_op = SDL_GPU_STOREOP_STORE;
    depth.stencil_load_op = SDL_GPU_LOADOP_DONT_CARE;
    depth.stencil_store_op = SDL_GPU_STOREOP_DONT_CARE;
    // The pass has no colour target. Its one depth clear to 1.0 covers all four quarters.
    SDL_GPURenderPass *pass = SDL_BeginGPURenderPass(cmd, nullptr, 0, &depth);
    if (pass == nullptr) {
        return;
    }
    // Stats are reset only once the pass exists. If it fails to begin, the previous frame's stats
    // remain.
    d.shadow = ModernNativeShadowStats{};
    ModernNativeBindState bind = {};
    bind.cmd = cmd;
    // -1 matches no pipeline, forcing a bind at the first span. Pipeline and texture bindings
    // carry over between cascades because they share one pass.
    int32_t boundPipeline = -1;
    const ModernNativeTexture *boundEntry = nullptr;
    for (int32_t c = 0; c < kRenderShadowCascadeCount; c++) {
        DrawCascade(cmd, pass, c, bind, boundPipeline, boundEntry);
    }
    SDL_EndGPURenderPass(pass);
    ModernNativeShadowStats &s = d.shadow;
    s.frame = n.world->frame;
    s.spans = n.spanCount;
    // Spans beyond the visible count are the casters.
    s.casters = n.spanCount - n.visibleSpanCount;
    s.geometryBinds = bind.geometryBinds;
    s.localUniforms = bind.localUniforms;
    s.indexBinds = bind.indexBinds;
    if (d.assetTrace) {
        fprintf(stderr,
                "zorv-port: native shadow map frame=%llu spans=%u casters=%u draws=%u masked=%u culled=%u "
                "geometry_binds=%u local_uniforms=%u index_binds=%u\n",
                (unsigned long long)s.frame, s.spans, s.casters, s.draws, s.masked, s.culled, s.geometryBinds,
                s.localUniforms, s.indexBinds);
    }
}
