// What the publisher knows of the loaded track: which asset number names
// its meshes and sky, the zone lighting of tunnels and the like, and which
// terrain cells the game itself would show from where the camera stands.
#include "render/game_render_world_local.h"

#include "data/le_read.h"
#include "game/race/race_state.h"
#include "game/track/track_world.h"
#include "port/base/runtime_config.h"

#include <math.h>

namespace {

constexpr int32_t kTrackAssetFallback = 88;
constexpr int32_t kTrackAssetClassStep = 8;
constexpr int32_t kTrackAssetCourseStep = 2;
constexpr int32_t kClassCount = 6;
constexpr int32_t kRetailCourseCount = 4;
constexpr int32_t kCustomCourseFirst = 8;
constexpr int32_t kCustomCourseLast = 39;
constexpr int32_t kCustomTrackAssetBase = 120; // + 2 course
constexpr int32_t kZoneFull = 256;
constexpr int32_t kGridCells = 32;
constexpr int32_t kGridCellShift = 11; // 2048 units a cell
constexpr float kGridExtent = 65536.0f;
constexpr uint32_t kCellHidden = 0x8000;

int32_t s_trackAssetOverride = -1;
uint64_t s_trackAssetRevision;

float ZoneWeight(int32_t effect)
{
    return (float)(effect < 0 ? 0 : effect > kZoneFull ? kZoneFull : effect) / (float)kZoneFull;
}

// The region switch, read once: on unless set to an off word.
int32_t RegionVisibilityOn(void)
{
    static int32_t s_on = -1;
    if (s_on < 0) {
        s_on = RuntimeConfigGet("diagnostics.native_region_visibility") == nullptr
                   ? 1
                   : RuntimeConfigEnabled("diagnostics.native_region_visibility");
    }
    return s_on;
}

} // namespace

void TrackAssetIdentitySet(int32_t assetNumber)
{
    s_trackAssetOverride = assetNumber;
    s_trackAssetRevision++;
}

void TrackAssetIdentityInvalidate(void)
{
    s_trackAssetRevision++;
}

int32_t TrackAssetIdentityResolve(int32_t fallback)
{
    return s_trackAssetOverride >= 0 ? s_trackAssetOverride : fallback;
}

uint64_t TrackAssetIdentityRevision(void)
{
    return s_trackAssetRevision;
}

int32_t TrackAssetDefaultId(int32_t classIndex, int32_t course)
{
    if (classIndex < 0 || classIndex >= kClassCount) {
        return kTrackAssetFallback;
    }
    if (course >= kCustomCourseFirst && course <= kCustomCourseLast) {
        return kCustomTrackAssetBase + kTrackAssetCourseStep * course;
    }
    if (course >= 0 && course < kRetailCourseCount) {
        return kTrackAssetFallback + kTrackAssetCourseStep * course + kTrackAssetClassStep * classIndex;
    }
    return kTrackAssetFallback;
}

int32_t GameRenderWorldTrackAssetId(void)
{
    return TrackAssetIdentityResolve(TrackAssetDefaultId(g_GrandPrixClass, g_CourseIndex));
}

float TrackZoneDaylight(int32_t effect)
{
    return 1.0f - 0.75f * ZoneWeight(effect);
}

void TrackZoneLightColor(int32_t effect, int32_t grey, RenderVec3 *out)
{
    if (!out) {
        return;
    }
    const float b = ZoneWeight(effect);
    *out = grey ? RenderVec3{1.0f - 0.75f * b, 1.0f - 0.75f * b, 1.0f - 0.75f * b}
                : RenderVec3{1.0f, 1.0f - 0.5f * b, 1.0f - 0.75f * b};
}

int32_t NativeRegionAllowsCell(int32_t cellX, int32_t cellZ)
{
    const RenderWorld *world = PublisherBuildingWorld();
    if (!RegionVisibilityOn() || !PublisherSceneHas3d() || !world || !world->hasCamera) {
        return 1;
    }
    const RenderVec3 &at = world->camera.transform.position;
    return NativeVisibilityAllowsCell(g_TerrainCellGrid, g_CellVisibilityTable, cellX, cellZ, at.x, -at.z);
}

// The game marks, for the cell the camera stands in, which cells it can see:
// bits 10..14 of that cell's grid word pick the bit of each cell's mask, and
// bit 15 hides everything. A camera off the grid (or not finite) sees all.
int32_t NativeVisibilityAllowsCell(const uint8_t *cellGrid, const uint8_t *maskTable, int32_t cellX, int32_t cellZ,
                                   float cameraX, float cameraZ)
{
    if (!cellGrid || !maskTable) {
        return 1;
    }
    if (cellX < 0 || cellX >= kGridCells || cellZ < 0 || cellZ >= kGridCells) {
        return 0;
    }
    if (!(cameraX >= 0.0f && cameraX < kGridExtent && cameraZ >= 0.0f && cameraZ < kGridExtent)) {
        return 1;
    }
    const uint32_t column = (uint32_t)cameraX >> kGridCellShift, row = (uint32_t)cameraZ >> kGridCellShift;
    const uint32_t word = LeRead16(cellGrid + ((size_t)row * kGridCells + column) * 2);
    if (word & kCellHidden) {
        return 0;
    }
    const uint32_t mask = LeRead32(maskTable + ((size_t)cellZ * kGridCells + (size_t)cellX) * 4);
    return (int32_t)((mask >> ((word >> 10) & 31)) & 1);
}
