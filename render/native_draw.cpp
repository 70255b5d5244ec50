// The builder's frame: which instances take part (pass and flag filters,
// bounds against the widened view, the caster choice), their constants,
// the choice of the template route, and the spans the triangles join. The
// triangles are in native_draw_triangles.cpp, the templates' spans in
// native_draw_template.cpp.
#include "render/native_draw_local.h"

#include "render/native_mesh_template.h"

#include <math.h>
#include <string.h>

namespace {

// The frustum is widened by 8 % so that spheres at the edge are not lost.
constexpr float kFrustumWidening = 1.08f;
// An instance with any of these flags never takes the template route; it is built as triangles.
constexpr uint32_t kNoTemplateFlags = kRenderFlagCullBack | kRenderFlagDecal | kRenderFlagFlat;

// Required: a world, the lookup, the vertex and draw arrays, and a finite positive aspect. The
// instance count must fit the capacity, and a non-empty world needs its array. On failure the
// caller has already set the draw count to 0.
int32_t BuildUsable(const RenderNativeBuild *build)
{
    const RenderWorld *world = build->world;
    return world && build->lookup && build->vertices && build->draws && isfinite(build->aspect) &&
           build->aspect > 0.0f && world->instanceCount <= world->instanceCapacity &&
           (world->instanceCount == 0 || world->instances);
}

// v and h are the widened tangents of the half field of view, vertical and horizontal. sv and sh
// turn a sphere radius into the distance from a side plane. Example: fov 90 gives tan 1, so v is
// 1.08; aspect 16/9 gives h of about 1.92 and sh of about 2.18.
void PrepareState(NativeBuildState *state, const RenderNativeBuild *build)
{
    state->build = build;
    RenderPrepareView(&state->view, &build->world->camera, build->aspect);
    state->caster = build->casterSphere != nullptr;
    const float near = build->world->camera.near, fov = build->world->camera.fovDegrees;
    state->nearValid = isfinite(near) && near > 0.0f;
    // A fov outside 0..180 makes no frustum: nothing is culled.
    state->frustumValid = isfinite(fov) && fov > 0.0f && fov < 180.0f;
    if (state->frustumValid) {
        state->v = (float)tan(fov * 0.5 * kRenderDegreesToRadians) * kFrustumWidening;
        state->h = build->aspect * state->v;
        state->sh = sqrtf(state->h * state->h + 1.0f);
        state->sv = sqrtf(state->v * state->v + 1.0f);
    }
}

// The test runs in view space, where the camera looks down -z, so d = -v.z is depth. A sphere is
// outside when it lies wholly nearer than near, wholly past far, or past a side plane by more than
// r. Example: d 10, r 1, h 1.92 culls beyond |x| of about 21.4.
int32_t OutsideView(const NativeBuildState *state, const float sphere[4])
{
    if (!state->frustumValid) {
        return 0;
    }
    RenderVec3 v;
    const RenderVec3 centre{sphere[0], sphere[1], sphere[2]};
    RenderWorldToViewPrepared(&state->view, &centre, &v);
    const float d = -v.z, r = sphere[3];
    return state->view.camera.near > d + r || d - r > state->view.camera.far ||
           fabsf(v.x) > state->sh * r + state->h * d || fabsf(v.y) > state->sv * r + state->v * d;
}

// The spheres overlap or touch. Example: centres 10 apart, bounds radius 3 and caster radius 7: 10
// - 3 = 7 <= 7, so it reaches.
int32_t ReachesCasterSphere(const float bounds[4], const float *caster)
{
    const float dx = bounds[0] - caster[0], dy = bounds[1] - caster[1], dz = bounds[2] - caster[2];
    return sqrtf(dx * dx + dy * dy + dz * dz) - bounds[3] <= caster[3];
}

// The memset matters because spans merge only when the constants match byte for byte. Unlit
// instances keep lighting 0, and uvOffset stays 0. A zero tint means white.
void InstanceConstants(const RenderInstance *instance, RenderNativeDrawConstants *out)
{
    memset(out, 0, sizeof(*out));
    if (instance->renderFlags & kRenderFlagLit) {
        const float light = instance->environmentLight;
        out->lighting = light > 0.0f && light <= 1.0f ? light : 1.0f; // NaN too
    }
    const RenderVec3 &tint = instance->lightTint;
    const int32_t none = tint.x == 0.0f && tint.y == 0.0f && tint.z == 0.0f;
    out->environment[0] = none ? 1.0f : tint.x;
    out->environment[1] = none ? 1.0f : tint.y;
    out->environment[2] = none ? 1.0f : tint.z;
    out->shadowReception = 1.0f;
}

// The bounds, and whether the instance is in this build: the main build
// keeps all but static geometry wholly outside the view; the caster build
// takes, near the caster sphere, what casts shadows the main view may miss.
int32_t SelectByBounds(const NativeBuildState *state, NativeInstance *out)
{
    // Without mesh bounds, an instance is never culled by the main build and never taken by the
    // caster build.
    const RenderInstance *instance = out->instance;
    float centre[3], radius = 0.0f;
    int32_t outside = 0;
    if (RuntimeMeshBounds(out->mesh, instance->subId, centre, &radius)) {
        const RenderVec3 placed = RenderNativePlace(out, centre);
        const RenderVec3 &s = instance->current.scale;
        // The largest absolute axis scale bounds the radius under non-uniform scaling.
        const float scale = fmaxf(fabsf(s.x), fmaxf(fabsf(s.y), fabsf(s.z)));
        out->bounds[0] = placed.x;
        out->bounds[1] = placed.y;
        out->bounds[2] = placed.z;
        out->bounds[3] = radius * scale;
        out->hasBounds = 1;
        outside = OutsideView(state, out->bounds);
    }
    const uint32_t flags = instance->renderFlags;
    if (!state->caster) {
        // Only static instances are culled here; a non-static one wholly outside the view still
        // passes.
        return !(out->hasBounds && outside && (flags & kRenderFlagStatic));
    }
    // The caster candidates are back-culled or shadow-only instances, terrain, or static geometry
    // the main build culled.
    const int32_t candidate = (flags & (kRenderFlagCullBack | kRenderFlagShadowOnly)) ||
                              instance->kind == kAssetKindTerrain || ((flags & kRenderFlagStatic) && outside);
    if (!out->hasBounds || !candidate || !ReachesCasterSphere(out->bounds, state->build->casterSphere)) {
        return 0;
    }
    // Shadow-only instances are never seen in the main view, static ones only when inside it, and
    // all others always, since the main build culls only static geometry.
    out->visibleInMain = (flags & kRenderFlagShadowOnly) ? 0 : (flags & kRenderFlagStatic) ? !outside : 1;
    return 1;
}

// The cheap flag and pass checks run before the memset and the mesh lookup. A negative build pass,
// kRenderNativeAnyPass, takes every pass.
int32_t SelectInstance(const NativeBuildState *state, uint32_t n, NativeInstance *out, uint32_t *first,
                       uint32_t *count)
{
    const RenderNativeBuild *build = state->build;
    const RenderInstance *instance = &build->world->instances[n];
    const uint32_t flags = instance->renderFlags;
    if ((build->pass >= 0 && instance->pass != (uint32_t)build->pass) || (flags & kRenderFlagNeverDrawn) ||
        (!state->caster && (flags & kRenderFlagShadowOnly))) {
        return 0;
    }
    memset(out, 0, sizeof(*out));
    out->instance = instance;
    out->mesh = build->lookup(build->lookupContext, instance);
    if (!out->mesh || !RuntimeMeshRange(out->mesh, instance->subId, first, count)) {
        return 0;
    }
    // The counter is n + 1, so no instance has 0, the value spanOwner holds after the state is
    // cleared.
    out->counter = n + 1;
    out->terrain = instance->kind == kAssetKindTerrain;
    // Only these kinds count as cars, and only cars may take the template route.
    out->car = instance->kind == kAssetKindModel || instance->kind == kAssetKindTrackModel1;
    RenderTransformRows(&instance->current, out->rows);
    if (!SelectByBounds(state, out)) {
        return 0;
    }
    InstanceConstants(instance, &out->constants);
    return 1;
}

// 1 when the template route took the instance (an empty template skips
// it); 0 sends it down the triangle route.
int32_t TakeTemplateRoute(NativeBuildState *state, const NativeInstance *instance)
{
    // Needs a cache, GPU fog, animation phase 0, a car and none of the excluded flags. Any one
    // missing sends the instance to the triangle route.
    const RenderNativeBuild *build = state->build;
    const RenderInstance *in = instance->instance;
    if (!build->cache || build->cpuFog || in->animPhase != 0 || !instance->car ||
        (in->renderFlags & kNoTemplateFlags)) {
        return 0;
    }
    const RenderNativeMeshTemplate *found =
        RenderNativeMeshTemplateAcquire(build->cache, instance->mesh, in->kind, in->subId);
    if (!found) {
        return 0;
    }
    RenderNativeBuildFromTemplate(state, instance, found);
    return 1;
}

} // namespace

// Compares every field RenderNativeOpenSpan fills from the instance, and the constants byte for
// byte. Bounds and meshTemplate are not compared, so a field added to one of these two functions
// must be added to the other.
int32_t RenderNativeSpanMatches(const RenderNativeDraw *span, const RenderInstance *instance,
                                const RenderNativeDrawConstants *constants, int32_t material, uint32_t materialFlags,
                                uint8_t decal, uint8_t variant)
{
    const uint32_t entity = instance->kind == kAssetKindModel ? instance->id : 0;
    return span->material == material && span->materialFlags == materialFlags && span->decal == decal &&
           span->variant == variant && span->assetKey == instance->assetId && span->assetSet == instance->kind &&
           span->mesh == instance->subId && span->sourceEntity == instance->id &&
           span->instanceFlags == instance->renderFlags && span->entity == entity && span->pass == instance->pass &&
           span->paint == instance->hasPaint && span->paint1 == instance->paint0 &&
           span->paint2 == instance->paint1 && span->component == instance->part &&
           memcmp(&span->constants, constants, sizeof(*constants)) == 0;
}

RenderNativeDraw *RenderNativeOpenSpan(NativeBuildState *state, const NativeInstance *instance,
                                       const RenderNativeDrawConstants *constants, int32_t material,
                                       uint32_t materialFlags, uint8_t decal, uint8_t variant)
{
    const RenderNativeBuild *build = state->build;
    const RenderInstance *in = instance->instance;
    // With the draw array full, the flag stops the instance loop. The triangle that asked is
    // dropped and vertexCount does not move.
    if (state->drawCount == build->drawCapacity) {
        state->full = 1;
        return nullptr;
    }
    RenderNativeDraw *span = &build->draws[state->drawCount++];
    state->spanOwner = instance->counter;
    memset(span, 0, sizeof(*span));
    // A span starts at the current vertex count, and triangles added while it is the last span
    // extend it without gaps.
    span->first = state->vertexCount;
    span->assetKey = in->assetId;
    span->assetSet = in->kind;
    span->mesh = in->subId;
    span->sourceEntity = in->id;
    span->instanceFlags = in->renderFlags;
    span->material = material;
    span->materialFlags = materialFlags;
    span->decal = decal;
    span->variant = variant;
    span->paint = in->hasPaint;
    span->paint1 = in->paint0;
    span->paint2 = in->paint1;
    span->component = in->part;
    span->entity = in->kind == kAssetKindModel ? in->id : 0;
    span->pass = in->pass;
    span->constants = *constants;
    span->hasBounds = instance->hasBounds;
    memcpy(span->bounds, instance->bounds, sizeof(span->bounds));
    return span;
}

void RenderNativeAppendTriangleToNewSpan(NativeBuildState *state, const NativeInstance *instance,
                                         const RenderNativeDrawConstants *constants, int32_t material,
                                         uint32_t materialFlags, uint8_t decal, uint8_t variant)
{
    const RenderNativeBuild *build = state->build;
    // Only the last span can grow, so each span stays one contiguous run, and a template span
    // never takes triangles. Example: two triangles of one material make one span of 6; a
    // different material between them makes three spans.
    RenderNativeDraw *span = state->drawCount ? &build->draws[state->drawCount - 1] : nullptr;
    // Another instance's span: all of its fields must match.
    if (!span || span->meshTemplate ||
        !RenderNativeSpanMatches(span, instance->instance, constants, material, materialFlags, decal, variant)) {
        span = RenderNativeOpenSpan(state, instance, constants, material, materialFlags, decal, variant);
        if (!span) {
            return;
        }
    }
    // Only counting happens here: the triangle occupies the three vertices from the old
    // vertexCount on, inside the span.
    state->vertexCount += 3;
    span->count += 3;
}

uint32_t RenderBuildNativeDrawsFiltered(const RenderNativeBuild *build)
{
    // A null build or a null count pointer returns 0 without writing. Otherwise the count is
    // zeroed first, so every early return leaves an empty, valid result.
    if (!build || !build->drawCount) {
        return 0;
    }
    *build->drawCount = 0;
    if (!BuildUsable(build)) {
        return 0;
    }
    // About 20 KiB with the vertex cache: kept off the heap, cleared per call.
    NativeBuildState state;
    memset(&state, 0, sizeof(state));
    PrepareState(&state, build);
    // Instances are visited in world order, so spans follow instance order. The loop stops when a
    // span could not be opened.
    for (uint32_t n = 0; n < build->world->instanceCount && !state.full; n++) {
        NativeInstance instance;
        uint32_t first = 0, count = 0;
        // The template route is tried before the count check. A range of 2 vertices or fewer holds
        // no whole triangle.
        if (!SelectInstance(&state, n, &instance, &first, &count) || TakeTemplateRoute(&state, &instance) ||
            count <= 2) {
            continue;
        }
        RenderNativeBuildTriangles(&state, &instance, first, count);
    }
    *build->drawCount = state.drawCount;
    return state.vertexCount;
}

namespace {

uint32_t BuildLocalCompact(RenderNativeMeshTemplateCache **cache, const RenderWorld *world, int32_t pass,
                           int32_t cpuFog, int32_t expandLocal, const float *casterSphere, float aspect,
                           RenderNativeMeshLookup lookup, void *lookupContext, RenderNativeVertex *vertices,
                           uint32_t vertexCapacity, RenderNativeDraw *draws, uint32_t drawCapacity,
                           uint32_t *drawCount)
{
    // The memset leaves templateBuild 0 and every field not set below zero.
    RenderNativeBuild build;
    memset(&build, 0, sizeof(build));
    build.cache = cache;
    build.world = world;
    build.pass = pass;
    build.cpuFog = cpuFog;
    build.casterSphere = casterSphere;
    build.aspect = aspect;
    build.lookup = lookup;
    build.lookupContext = lookupContext;
    // Only written or reserved local draws are chosen here, never kRenderNativeLocalExpand.
    build.localMode = expandLocal ? kRenderNativeLocalWritten : kRenderNativeLocalReserved;
    build.vertices = vertices;
    build.vertexCapacity = vertexCapacity;
    build.draws = draws;
    build.drawCapacity = drawCapacity;
    build.drawCount = drawCount;
    return RenderBuildNativeDrawsFiltered(&build);
}

} // namespace

uint32_t RenderBuildNativeLocalCompactPassDraws(RenderNativeMeshTemplateCache **cache, const RenderWorld *world,
                                                int32_t pass, int32_t cpuFog, int32_t expandLocal,
                                                RenderNativeMeshLookup lookup, float aspect, void *lookupContext,
                                                RenderNativeVertex *vertices, uint32_t vertexCapacity,
                                                RenderNativeDraw *draws, uint32_t drawCapacity, uint32_t *drawCount)
{
    // No caster sphere: the main build.
    return BuildLocalCompact(cache, world, pass, cpuFog, expandLocal, nullptr, aspect, lookup, lookupContext,
                             vertices, vertexCapacity, draws, drawCapacity, drawCount);
}

uint32_t RenderBuildNativeLocalCompactShadowCasterDraws(RenderNativeMeshTemplateCache **cache,
                                                        const RenderWorld *world, int32_t pass, int32_t cpuFog,
                                                        int32_t expandLocal, const float casterSphere[4],
                                                        float aspect, RenderNativeMeshLookup lookup,
                                                        void *lookupContext, RenderNativeVertex *vertices,
                                                        uint32_t vertexCapacity, RenderNativeDraw *draws,
                                                        uint32_t drawCapacity, uint32_t *drawCount)
{
    // The result is empty, and the draw count is written only when a pointer is given.
    if (!casterSphere) { // without a sphere it would be the main build
        if (drawCount) {
            *drawCount = 0;
        }
        return 0;
    }
    return BuildLocalCompact(cache, world, pass, cpuFog, expandLocal, casterSphere, aspect, lookup, lookupContext,
                             vertices, vertexCapacity, draws, drawCapacity, drawCount);
}
