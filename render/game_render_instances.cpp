// The track's instances: the fixed course objects and the terrain cells,
// published after the scene, and the moving objects and overlays the
// scenery kinds hand over while they draw. Positions of objects are taken
// into the 65,536-unit window around the camera, as the console's 16-bit
// view offsets see them.
#include "render/game_render_world_local.h"

#include "data/le_read.h"
#include "game/camera/game_camera.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/track/environment.h"
#include "game/track/track_texture_swap.h"
#include "game/track/track_world.h"
#include "port/base/runtime_config.h"

#include <string.h>

namespace {

constexpr float kInstanceScale = 0.25f;
// Track instances get 0.65 environment light; moving overlays are set to 0.
constexpr float kTrackEnvironmentLight = 0.65f;
// Course objects cull back faces and fog only when their own bit says so. Terrain always fogs.
// Overlays are decals without lighting.
constexpr uint32_t kFlagsCourse = kRenderFlagStatic | kRenderFlagLit | kRenderFlagCullBack | kRenderFlagFlat;
constexpr uint32_t kFlagsTerrain = kRenderFlagStatic | kRenderFlagFog | kRenderFlagLit | kRenderFlagFlat;
constexpr uint32_t kFlagsOverlay = kRenderFlagStatic | kRenderFlagDecal | kRenderFlagFlat;
// A cell's model is its low 10 bits, and 1023 marks an empty cell.
constexpr uint32_t kCellModelMask = 1023;
constexpr uint32_t kCellEmpty = 1023;
// Environment mode 4 reads the object's fog from bit 1 instead of bit 0.
constexpr uint32_t kObjectFogFlag = 1, kObjectFogFlagMode4 = 2;
constexpr int32_t kAnimPhaseMask = 127;
// The texture variant is bits 16..17 of the render state's object flags.
constexpr uint32_t kTextureVariantShift = 16, kTextureVariantMask = 3;
constexpr uint8_t kTextureAlternatePage = 4;
constexpr uint8_t kTerrainTextureMode4 = 1, kTerrainTextureAlternate = 2;
constexpr float kStartGridDepthBias = -2048.0f;
// Matrix entries are fixed point with 4096 as 1.0, so 2048 becomes 0.5.
constexpr float kOneFixed = 4096.0f;

enum MovingKind { kMovingObject, kMovingStartGrid, kMovingOverlay };

// The low 16 bits of o - c as a signed value, c added back.
float Wrapped(int32_t object, int32_t camera)
{
    // For example, camera 70000 and object 5000 give a difference of -65000, whose low 16 bits
    // read 536, so the object is placed at 70536.
    const int16_t offset = (int16_t)(uint16_t)((uint32_t)object - (uint32_t)camera);
    return (float)((int64_t)camera + offset);
}

RenderVec3 CameraWrapped(int32_t x, int32_t y, int32_t z)
{
    // Each axis wraps around the camera, and y and z are then negated into render axes.
    return RenderVec3{Wrapped(x, g_Camera.x), -Wrapped(y, g_Camera.y), -Wrapped(z, g_Camera.z)};
}

RenderInstance TrackInstance(uint32_t id, uint32_t kind, int32_t mesh, uint32_t flags, int32_t pass)
{
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.id = id;
    instance.kind = kind;
    instance.subId = (uint32_t)mesh;
    instance.assetId = (uint32_t)GameRenderWorldTrackAssetId();
    instance.environmentLight = kTrackEnvironmentLight;
    instance.current.scale = RenderVec3{kInstanceScale, kInstanceScale, kInstanceScale};
    instance.renderFlags = flags;
    instance.pass = (uint32_t)pass;
    return instance;
}

// Previous = current: the presentation matches these by id, not by motion.
void Submit(RenderWorld *world, RenderInstance *instance)
{
    instance->previous = instance->current;
    RenderWorldSubmitMesh(world, instance);
}

void SubmitCourseObject(RenderWorld *world, int32_t index, int32_t mesh, int32_t x, int32_t y, int32_t z, int32_t yaw,
                        int32_t fog, int32_t pass, int32_t allowed)
{
    // Objects outside the allowed region are still submitted, flagged shadow-only.
    const uint32_t flags = kFlagsCourse | (fog ? (uint32_t)kRenderFlagFog : 0u) | (allowed ? 0u : (uint32_t)kRenderFlagShadowOnly);
    RenderInstance instance = TrackInstance(kRenderIdCourseObject + (uint32_t)index, kAssetKindCourse, mesh, flags, pass);
    instance.textureMode = g_TrackTexturePageWanted ? kTextureAlternatePage : 0;
    instance.animPhase = (uint8_t)(g_AnimTimer & kAnimPhaseMask);
    instance.current.position = CameraWrapped(x, y, z);
    float rotation[9];
    // Course objects turn only about y.
    PublisherRotateY(yaw, rotation);
    PublisherConsoleQuaternion(rotation, instance.current.quaternion);
    instance.current.hasQuaternion = 1;
    Submit(world, &instance);
}

void SubmitTerrainCell(RenderWorld *world, int32_t x, int32_t z, int32_t model, int32_t pass, int32_t allowed)
{
    const uint32_t flags = kFlagsTerrain | (g_IsEnvironmentMode4 ? (uint32_t)kRenderFlagTerrainMode4 : 0u) |
                           (allowed ? 0u : (uint32_t)kRenderFlagShadowOnly);
    RenderInstance instance =
        TrackInstance(kRenderIdTerrainCell + (uint32_t)(x + kPublisherGridCells * z), kAssetKindTerrain, model, flags, pass);
    instance.textureMode = (uint8_t)((g_IsEnvironmentMode4 ? kTerrainTextureMode4 : 0) |
                                     (g_TrackTexturePageWanted ? kTerrainTextureAlternate : 0));
    // The cell is placed at its centre, with z negated into render axes.
    instance.current.position = RenderVec3{(float)(kCellSize * x + kCellSize / 2), 0.0f,
                                           -(float)(kCellSize * z + kCellSize / 2)};
    Submit(world, &instance);
}

void SubmitMoving(MovingKind kind, int32_t n, int32_t mesh, int32_t x, int32_t y, int32_t z, const GteMatrix *matrix,
                  int32_t fog, int32_t pass)
{
    RenderWorld *world = PublisherBuildingWorld();
    GameRenderPublisher &p = g_RenderPublisher;
    if (!world || !matrix || n < 0 || n >= kPublisherMovingIds || mesh < 0) {
        return;
    }
    // One bit per moving id, 64 ids to a word.
    uint64_t &word = p.movingSubmitted[n / 64];
    const uint64_t bit = 1ull << (n % 64);
    if (word & bit) {
        return; // the first submission of a frame wins (the mirror pass draws it again)
    }
    // Overlays use their own flags, while objects and start-grid scenery use the course flags; fog
    // is added from the caller's value.
    const uint32_t flags = (kind == kMovingOverlay ? kFlagsOverlay : kFlagsCourse) | (fog ? (uint32_t)kRenderFlagFog : 0u);
    RenderInstance instance = TrackInstance(kRenderIdMovingObject + (uint32_t)n, kAssetKindCourse, mesh, flags, pass);
    const uint32_t variant = ((uint32_t)g_RenderState.objectFlags >> kTextureVariantShift) & kTextureVariantMask;
    instance.textureMode = (uint8_t)(variant | (g_TrackTexturePageWanted ? kTextureAlternatePage : 0));
    instance.animPhase = (uint8_t)(g_AnimTimer & kAnimPhaseMask);
    instance.environmentLight = kind == kMovingOverlay ? 0.0f : kTrackEnvironmentLight;
    instance.depthBias = kind == kMovingStartGrid ? kStartGridDepthBias : 0.0f;
    instance.current.position = CameraWrapped(x, y, z);
    float rotation[9];
    // Fixed-point GTE entries are copied row by row into a float matrix.
    for (int32_t r = 0; r < 3; r++) {
        for (int32_t c = 0; c < 3; c++) {
            rotation[r * 3 + c] = (float)matrix->m[r][c] / kOneFixed;
        }
    }
    PublisherConsoleQuaternion(rotation, instance.current.quaternion);
    instance.current.hasQuaternion = 1;
    instance.previous = instance.current;
    // The id is marked only when the submission returns nonzero, so a rejected one can be tried
    // again later in the same frame.
    if (RenderWorldSubmitMesh(world, &instance)) {
        word |= bit;
    }
}

// The trace switch, read once.
int32_t TraceOn(void)
{
    GameRenderPublisher &p = g_RenderPublisher;
    if (p.traceSetting == 0) {
        // 0 means unread; 2 means off and 3 means on, so the function returns 0 or 1.
        p.traceSetting = 2 + (RuntimeConfigEnabled("diagnostics.native_visibility_trace") ? 1 : 0);
    }
    return p.traceSetting - 2;
}

void TraceVisibility(const RenderWorld *world, const uint32_t mask[kPublisherGridCells])
{
    uint32_t *last = g_RenderPublisher.visibilityMask;
    // Nothing is traced unless the mask differs from the last one recorded.
    if (memcmp(last, mask, sizeof(g_RenderPublisher.visibilityMask)) == 0) {
        return;
    }
    const RenderCamera &camera = world->camera;
    // The camera's z is negated back into game axes for the log.
    Trace("zorv-port:", "visibility-change frame=%llu course=%d camera=%.0f,%.0f far=%.0f",
          (unsigned long long)world->frame, (int)g_CourseIndex, (double)camera.transform.position.x,
          (double)-camera.transform.position.z, (double)camera.far);
    for (uint32_t z = 0; z < kPublisherGridCells; z++) {
        if (mask[z] != last[z]) {
            // added lists the bits now set that were clear before; removed lists the reverse.
            Trace("zorv-port:", "visibility-row z=%u added=%08x removed=%08x", z, mask[z] & ~last[z],
                  last[z] & ~mask[z]);
        }
    }
    memcpy(last, mask, sizeof(g_RenderPublisher.visibilityMask));
}

} // namespace

void PublisherConsoleQuaternion(const float console[9], float out[4])
{
    float render[9];
    // The console matrix is converted into render axes before the quaternion is taken.
    RenderConvertConsoleMatrix(console, render);
    SceneQuaternion(render, out);
}

void PublisherClearMovingObjects(void)
{
    // Until this runs, SubmitMoving ignores every id already marked.
    memset(g_RenderPublisher.movingSubmitted, 0, sizeof(g_RenderPublisher.movingSubmitted));
}

void GameRenderWorldPublishCourseObjects(void)
{
    RenderWorld *world = PublisherBuildingWorld();
    if (!world || !g_CourseObjects) {
        return;
    }
    const uint32_t fogBit = g_IsEnvironmentMode4 ? kObjectFogFlagMode4 : kObjectFogFlag;
    for (int32_t i = 0; i < g_CourseObjectCount; i++) {
        // Each record has mesh s16 at 0, yaw s16 at 2, x, y and z s32 at 4, 8 and 12, and flags at
        // 16.
        const uint8_t *at = g_CourseObjects + (size_t)i * kCourseObjectSize;
        const int32_t mesh = LeReadS16(at);
        if (mesh < 0) {
            continue;
        }
        const int32_t x = LeReadS32(at + 4), y = LeReadS32(at + 8), z = LeReadS32(at + 12);
        // The region test uses the object's cell, its coordinates divided by the cell size.
        const int32_t allowed = NativeRegionAllowsCell(x / kCellSize, z / kCellSize);
        const int32_t fog = (LeRead32(at + 16) & fogBit) != 0 ? 1 : 0;
        SubmitCourseObject(world, i, mesh, x, y, z, LeReadS16(at + 2), fog, kRenderPassMain, allowed);
    }
}

void GameRenderWorldPublishTerrainGrid(void)
{
    RenderWorld *world = PublisherBuildingWorld();
    if (!world || !g_TerrainCellGrid) {
        return;
    }
    const int32_t tracing = TraceOn();
    uint32_t mask[kPublisherGridCells] = {};
    for (int32_t z = 0; z < kPublisherGridCells; z++) {
        // Rows are read from the last one back, so z = 0 is the grid's final row; each cell is two
        // bytes.
        const uint8_t *row = g_TerrainCellGrid + (size_t)(kPublisherGridCells - 1 - z) * kPublisherGridCells * 2;
        for (int32_t x = 0; x < kPublisherGridCells; x++) {
            const uint32_t model = LeRead16(row + 2 * x) & kCellModelMask;
            // While tracing, empty cells are still visited so the mask shows every allowed cell.
            if (!tracing && model == kCellEmpty) {
                continue;
            }
            const int32_t allowed = NativeRegionAllowsCell(x, z);
            if (tracing && allowed) {
                mask[z] |= 1u << x;
            }
            if (model != kCellEmpty) {
                SubmitTerrainCell(world, x, z, (int32_t)model, kRenderPassMain, allowed);
            }
        }
    }
    if (tracing) {
        TraceVisibility(world, mask);
    }
}

void GameRenderWorldSubmitCourseObject(int32_t index, int32_t mesh, int32_t x, int32_t y, int32_t z, int32_t yaw,
                                       int32_t fog, int32_t pass)
{
    RenderWorld *world = PublisherBuildingWorld();
    if (world && mesh >= 0) {
        // Objects submitted directly by the scenery are always treated as allowed.
        SubmitCourseObject(world, index, mesh, x, y, z, yaw, fog, pass, 1);
    }
}

void GameRenderWorldSubmitTerrainCell(int32_t x, int32_t z, int32_t model, int32_t pass)
{
    RenderWorld *world = PublisherBuildingWorld();
    // Negative models and the empty marker are rejected before submitting.
    if (world && model >= 0 && (uint32_t)model != kCellEmpty) {
        SubmitTerrainCell(world, x, z, model, pass, 1);
    }
}

void GameRenderWorldSubmitDynamicCourseObject(int32_t n, int32_t model, int32_t x, int32_t y, int32_t z,
                                              const GteMatrix *matrix, int32_t fog, int32_t pass)
{
    SubmitMoving(kMovingObject, n, model, x, y, z, matrix, fog, pass);
}

void GameRenderWorldSubmitStartGridScenery(int32_t n, int32_t model, int32_t x, int32_t y, int32_t z,
                                           const GteMatrix *matrix, int32_t fog, int32_t pass)
{
    SubmitMoving(kMovingStartGrid, n, model, x, y, z, matrix, fog, pass);
}

void GameRenderWorldSubmitDynamicCourseOverlay(int32_t n, int32_t model, int32_t x, int32_t y, int32_t z,
                                               const GteMatrix *matrix, int32_t fog, int32_t pass)
{
    SubmitMoving(kMovingOverlay, n, model, x, y, z, matrix, fog, pass);
}
