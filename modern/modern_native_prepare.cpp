// World preparation: the render world about to be presented turned into
// what the GPU passes read. A private copy of the world gets the car lamps
// as spot lights; the meshes already resident for its instances are looked
// up once; the shadow cascades are centred on the player's car; then the
// spans and vertices of the main view, of the shadow casters behind them in
// the same arrays, and of the mirror view; last the verdict whether every
// mesh the world needs was there. A world is prepared once per frame number
// and aspect however often it is presented, and everything made from assets
// is dropped when the assets change.
#include "modern/modern_assets.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern_native_local.h"
#include "port/base/runtime_config.h"
#include "render/car_lights.h"
#include "render/game_render_world.h"
#include "render/native_mesh_template.h"

#include <SDL3/SDL_timer.h>

#include <math.h>
#include <stdio.h>

namespace {

constexpr uint32_t kViewVertexCapacity = kNativeVertexCapacity / 2; // main and casters; as many for the mirror
constexpr float kMirrorAspect = 148.0f / 36.0f;                      // the mirror panel
constexpr int32_t kNoMirrorPanelY = -36;                             // the panel wholly above the screen
constexpr int32_t kHeadlightPitchMax = 45, kHeadlightRecessMax = 1000;

// Step times of the performance trace, in performance counter ticks.
enum PrepareStep {
    kStepSnapshot,
    kStepResident,
    kStepShadow,
    kStepMain,
    kStepCaster,
    kStepMirror,
    kStepCompleteness,
    kStepCount,
};

struct PrepareClock {
    int32_t on;
    uint64_t last;
    uint64_t ticks[kStepCount];
};

void ClockStart(PrepareClock *clock, int32_t on)
{
    *clock = PrepareClock{};
    clock->on = on;
    clock->last = on ? SDL_GetPerformanceCounter() : 0;
}

void ClockStep(PrepareClock *clock, PrepareStep step)
{
    if (clock->on) {
        const uint64_t now = SDL_GetPerformanceCounter();
        clock->ticks[step] = now - clock->last;
        clock->last = now;
    }
}

double ClockMs(const PrepareClock *clock, PrepareStep step)
{
    return (double)clock->ticks[step] * 1000.0 / (double)SDL_GetPerformanceFrequency();
}

const RuntimeMesh *ResidentMesh(void *, const RenderInstance *instance)
{
    return ModernAssetsResidentMeshLookup(instance);
}

// A change of the track's meshes or of the asset source makes the textures,
// the sky, the uploaded geometry and the templates (which point into the
// old meshes) stale: all of it goes, and the next world is prepared anew.
void DropOnAssetChange(ModernNativeGpuState &n)
{
    const uint64_t revision = TrackAssetIdentityRevision();
    const uint64_t generation = ModernAssetsGeneration();
    if (n.assetIdentityKnown && revision == n.trackRevision && generation == n.assetGeneration) {
        return;
    }
    if (n.assetIdentityKnown && RuntimeConfigEnabled("diagnostics.modern_asset_trace")) {
        fprintf(stderr, "zorv-port: native texture cache reset old=%llu new=%llu textures=%u\n",
                (unsigned long long)n.trackRevision, (unsigned long long)revision, ModernNativeTextureCount());
    }
    ModernNativeGpuClearTextures();
    ModernNativeReleaseAssetGeometry();
    RenderNativeMeshTemplateCacheRelease(&n.meshTemplates);
    n.trackRevision = revision;
    n.assetGeneration = generation;
    n.assetIdentityKnown = 1;
    n.worldFrame = -1;
}

// Nothing prepared: nothing native is drawn.
void ForgetWorld(ModernNativeGpuState &n)
{
    n.world = nullptr;
    n.worldFrame = -1;
    n.vertexCount = n.spanCount = n.visibleSpanCount = 0;
    n.mirrorVertexCount = n.mirrorSpanCount = n.uploadVertexCount = 0;
    n.haveShadowMap = 0;
    n.completeWorld = 0;
}

int32_t IsPlayerBody(const RenderInstance &instance)
{
    return instance.pass == kRenderPassMain && instance.id == kRenderIdPlayerCar && instance.part == 0 &&
           instance.kind == kAssetKindModel;
}

// The player's car body when the world has one, else the camera: the
// cascades follow what the player looks at.
RenderVec3 ShadowFocus(const RenderWorld &world)
{
    for (uint32_t i = 0; i < world.instanceCount; i++) {
        if (IsPlayerBody(world.instances[i])) {
            return world.instances[i].current.position;
        }
    }
    return world.camera.transform.position;
}

RenderNativeMeshTemplateCache **Templates(ModernNativeGpuState &n)
{
    return n.cpuGeometryReference ? nullptr : &n.meshTemplates;
}

void MoveFirst(RenderNativeDraw *spans, uint32_t count, uint32_t by)
{
    for (uint32_t i = 0; i < count; i++) {
        spans[i].first += by;
    }
}

void BuildMain(ModernNativeGpuState &n, const ModernPreparedMeshes *table, float aspect)
{
    const RenderWorld *world = &n.ownedWorld.world;
    n.vertexCount = RenderBuildNativeLocalCompactPassDraws(
        Templates(n), world, kRenderPassMain, n.cpuFogReference, !n.residentGeometryEnabled,
        ModernNativePreparedMeshLookup, aspect, (void *)table, n.vertices, kViewVertexCapacity, n.spans,
        kNativeSpanCapacity, &n.spanCount);
    n.visibleSpanCount = n.spanCount;
}

// What casts a shadow near the focus but is not in the main view, behind
// the main spans so that the shadow pass walks one list.
void BuildCasters(ModernNativeGpuState &n, const ModernPreparedMeshes *table, const RenderVec3 &focus, float aspect)
{
    if (!n.haveShadowMap || n.spanCount >= kNativeSpanCapacity || n.vertexCount >= kViewVertexCapacity) {
        return;
    }
    const float sphere[4] = {focus.x, focus.y, focus.z, RenderShadowCasterRadius()};
    uint32_t casterSpans = 0;
    const uint32_t casterVertices = RenderBuildNativeLocalCompactShadowCasterDraws(
        Templates(n), &n.ownedWorld.world, kRenderPassMain, n.cpuFogReference, !n.residentGeometryEnabled, sphere,
        aspect, ModernNativePreparedMeshLookup, (void *)table, n.vertices + n.vertexCount,
        kViewVertexCapacity - n.vertexCount, n.spans + n.spanCount, kNativeSpanCapacity - n.spanCount,
        &casterSpans);
    MoveFirst(n.spans + n.spanCount, casterSpans, n.vertexCount);
    n.spanCount += casterSpans;
    n.vertexCount += casterVertices;
}

// The same instances as the main view seen by the mirror camera, their
// vertices behind the main view's.
void BuildMirror(ModernNativeGpuState &n, const ModernPreparedMeshes *table)
{
    n.mirrorVertexCount = n.mirrorSpanCount = 0;
    const RenderWorld &owned = n.ownedWorld.world;
    if (!owned.hasMirrorCamera || !owned.mirrorVisible) {
        return;
    }
    // A shallow copy: it shares the owned instance array, so the prepared
    // meshes table still finds its instances.
    RenderWorld mirror = owned;
    mirror.camera = owned.mirrorCamera;
    n.mirrorVertexCount = RenderBuildNativeLocalCompactPassDraws(
        Templates(n), &mirror, kRenderPassMain, n.cpuFogReference, !n.residentGeometryEnabled,
        ModernNativePreparedMeshLookup, kMirrorAspect, (void *)table, n.vertices + n.vertexCount,
        kViewVertexCapacity, n.mirrorSpans, kNativeSpanCapacity, &n.mirrorSpanCount);
    MoveFirst(n.mirrorSpans, n.mirrorSpanCount, n.vertexCount);
}

// With every vertex written (no resident geometry) the mirror view reuses
// the main view's identical runs.
void CountUploads(ModernNativeGpuState &n)
{
    n.uploadVertexCount = n.vertexCount + n.mirrorVertexCount;
    if (n.residentGeometryEnabled || RuntimeConfigEnabled("diagnostics.modern_unshared_views")) {
        return;
    }
    const uint32_t kept = RenderShareNativeViewVertices(n.vertices, n.vertexCount, n.spans, n.spanCount,
                                                        n.mirrorVertexCount, n.mirrorSpans, n.mirrorSpanCount);
    if (kept != kRenderShareNone) {
        n.uploadVertexCount = kept;
    }
}

// Complete when nothing was dropped and every main-pass instance that is
// drawn has its mesh; an empty world is not.
int32_t WorldComplete(const RenderWorld &world, const ModernPreparedMeshes *table)
{
    if (world.instanceCount == 0 || world.droppedCount != 0) {
        return 0;
    }
    for (uint32_t i = 0; i < world.instanceCount; i++) {
        const RenderInstance *instance = &world.instances[i];
        if (instance->pass != kRenderPassMain || (instance->renderFlags & kRenderFlagShadowOnly)) {
            continue;
        }
        if (ModernNativePreparedMeshLookup((void *)table, instance) == nullptr) {
            return 0;
        }
    }
    return 1;
}

void TracePreparation(const ModernNativeGpuState &n, const PrepareClock *clock)
{
    const RenderWorld &world = n.ownedWorld.world;
    if (clock->on) {
        uint32_t shadowOnly = 0;
        for (uint32_t i = 0; i < world.instanceCount; i++) {
            shadowOnly += (world.instances[i].renderFlags & kRenderFlagShadowOnly) != 0;
        }
        fprintf(stderr,
                "native-geometry-prepare frame=%llu instances=%u shadow_only=%u main_vertices=%u "
                "mirror_vertices=%u snapshot_ms=%.3f resident_lookup_ms=%.3f shadow_setup_ms=%.3f main_ms=%.3f "
                "caster_ms=%.3f mirror_ms=%.3f completeness_ms=%.3f\n",
                (unsigned long long)world.frame, world.instanceCount, shadowOnly, n.vertexCount, n.mirrorVertexCount,
                ClockMs(clock, kStepSnapshot), ClockMs(clock, kStepResident), ClockMs(clock, kStepShadow),
                ClockMs(clock, kStepMain), ClockMs(clock, kStepCaster), ClockMs(clock, kStepMirror),
                ClockMs(clock, kStepCompleteness));
    }
    if (RuntimeConfigEnabled("diagnostics.modern_asset_trace")) {
        uint32_t vehicleSpans = 0;
        for (uint32_t i = 0; i < n.mirrorSpanCount; i++) {
            const uint32_t set = n.mirrorSpans[i].assetSet;
            vehicleSpans += set == kAssetKindModel || set == kAssetKindTrackModel1;
        }
        fprintf(stderr,
                "zorv-port: native world frame=%llu camera=%u instances=%u cached=%u textures=%u vertices=%u "
                "spans=%u mirror_vertices=%u mirror_spans=%u mirror_vehicle_spans=%u spot_lights=%u\n",
                (unsigned long long)world.frame, world.hasCamera, world.instanceCount, ModernAssetsCachedMeshCount(),
                ModernNativeTextureCount(), n.vertexCount, n.spanCount, n.mirrorVertexCount, n.mirrorSpanCount,
                vehicleSpans, world.spotLightCount);
    }
}

} // namespace

const RuntimeMesh *ModernNativePreparedMeshLookup(void *table, const RenderInstance *instance)
{
    return table != nullptr ? ModernPreparedMeshesLookup((const ModernPreparedMeshes *)table, instance)
                            : ModernAssetsResidentMeshLookup(instance);
}

void ModernNativeGpuPrepare(const RenderWorld *world, float aspect)
{
    ModernNativeGpuState &n = g_NativeGpu;
    if (n.vertices == nullptr || n.spans == nullptr || n.mirrorSpans == nullptr || world == nullptr) {
        return;
    }
    DropOnAssetChange(n);
    // -1 is "none": a world numbered 2^64 - 1 is simply prepared every time.
    if (n.worldFrame != -1 && n.worldFrame == (int64_t)world->frame && aspect == n.aspect) {
        return;
    }
    PrepareClock clock;
    ClockStart(&clock, n.performanceTrace);
    if (!RenderWorldSnapshotCopy(&n.ownedWorld, world)) {
        ForgetWorld(n);
        return;
    }
    RenderWorld &owned = n.ownedWorld.world;
    n.worldSpotLights = owned.spotLightCount;
    RenderCarSpotLightsWithSettings(
        &owned, RuntimeConfigInt("lighting.headlight_pitch_degrees", kCarLightsDefaultPitchDegrees, 0,
                                 kHeadlightPitchMax),
        RuntimeConfigInt("lighting.cockpit_headlight_recess", kCarLightsDefaultRecess, 0, kHeadlightRecessMax));
    ClockStep(&clock, kStepSnapshot);

    // Only what is resident: a mesh still loading leaves the world
    // incomplete rather than stalling the frame. Without the table the
    // builders ask the asset layer themselves.
    const ModernPreparedMeshes *table =
        ModernPreparedMeshesPrepare(&n.preparedMeshes, &owned, ResidentMesh, nullptr) ? &n.preparedMeshes : nullptr;
    ClockStep(&clock, kStepResident);

    const RenderVec3 focus = ShadowFocus(owned);
    n.haveShadowMap = n.shadowTile >= 1 && RenderBuildShadowCascades(&focus, &owned.light.direction,
                                                                      (uint32_t)n.shadowTile, &n.shadowCascades);
    ClockStep(&clock, kStepShadow);

    BuildMain(n, table, aspect);
    ClockStep(&clock, kStepMain);
    BuildCasters(n, table, focus, aspect);
    ClockStep(&clock, kStepCaster);
    BuildMirror(n, table);
    CountUploads(n);
    n.worldFrame = (int64_t)world->frame;
    n.aspect = aspect;
    n.world = &owned;
    ClockStep(&clock, kStepMirror);

    n.completeWorld = WorldComplete(owned, table);
    ClockStep(&clock, kStepCompleteness);
    TracePreparation(n, &clock);
}

const RenderWorld *ModernNativeGpuPreparedWorld(void)
{
    return g_NativeGpu.world;
}

int ModernNativeGpuWorldComplete(void)
{
    return g_NativeGpu.completeWorld;
}

int ModernNativeGpuHasMirrorDraws(void)
{
    const ModernNativeGpuState &n = g_NativeGpu;
    return n.world != nullptr && n.mirrorVertexCount > 0 && n.mirrorSpanCount > 0 && n.world->hasMirrorCamera &&
           n.world->mirrorVisible;
}

int32_t ModernNativeGpuMirrorPanelY(void)
{
    const RenderWorld *world = g_NativeGpu.world;
    // An interpolated panel lies between two rows: the nearest is shown.
    if (world == nullptr || !isfinite(world->mirrorPanelY) || fabsf(world->mirrorPanelY) > 65536.0f) {
        return kNoMirrorPanelY;
    }
    return (int32_t)lroundf(world->mirrorPanelY);
}

int ModernNativeGpuMainView(float projection[4])
{
    const ModernNativeGpuState &n = g_NativeGpu;
    if (n.world == nullptr || !n.world->hasCamera || projection == nullptr) {
        return 0;
    }
    float sx = 0, sy = 0, a = 0, b = 0;
    if (!RenderPerspectiveScales(&n.world->camera, &sx, &sy, n.aspect) ||
        !RenderPerspectiveDepthTerms(&n.world->camera, &a, &b)) {
        return 0;
    }
    projection[0] = sx;
    projection[1] = sy;
    projection[2] = a;
    projection[3] = b;
    return 1;
}

uint64_t ModernNativeGpuTextureRevision(void)
{
    const ModernNativeGpuState &n = g_NativeGpu;
    // Before the first preparation the cache is empty and belongs to the
    // revision in force.
    return n.assetIdentityKnown ? n.trackRevision : TrackAssetIdentityRevision();
}

void ModernNativeReleasePrepared(void)
{
    ModernNativeGpuState &n = g_NativeGpu;
    RenderWorldSnapshotRelease(&n.ownedWorld);
    ModernPreparedMeshesRelease(&n.preparedMeshes);
    ForgetWorld(n);
}
