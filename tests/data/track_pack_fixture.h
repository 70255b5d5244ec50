// Everything a track runtime pack installs, copied byte for byte so a test
// can tell whether a rejected pack changed any of it.
#pragma once

#include "data/model_assets.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/track/env_script.h"
#include "game/track/track_cameras.h"
#include "game/track/track_events.h"
#include "game/track/track_points.h"
#include "game/track/track_world.h"
#include "port/base/runtime_config.h"
#include "render/game_render_world.h"

#include <string.h>
#include <vector>

// Holds the raw bytes of each installed global, appended in a fixed order, so two snapshots can be
// compared with == on bytes.
struct TrackInstallSnapshot {
    std::vector<uint8_t> bytes;
};

// Copies the object's whole representation, padding included. For a pointer global that is the
// address it holds, not the data it points at.
inline void SnapshotAppend(std::vector<uint8_t> &out, const void *data, size_t size)
{
    const uint8_t *p = (const uint8_t *)data;
    out.insert(out.end(), p, p + size);
}

// Takes &(x) and sizeof(x), so x must be an lvalue. For an array, sizeof covers every element.
#define ZV_SNAPSHOT(out, x) SnapshotAppend((out), &(x), sizeof(x))

// A change to any listed global, to the identity revision or to the identity resolved for -1 makes
// two snapshots differ. A global that install writes but that is not listed here goes unseen.
inline TrackInstallSnapshot TakeTrackInstallSnapshot(void)
{
    TrackInstallSnapshot s;
    std::vector<uint8_t> &b = s.bytes;
    ZV_SNAPSHOT(b, g_ModelBanks);
    ZV_SNAPSHOT(b, g_NativeCourseModels);
    ZV_SNAPSHOT(b, g_CourseModelCount);
    ZV_SNAPSHOT(b, g_CourseModelOwner);
    ZV_SNAPSHOT(b, g_RenderState);
    ZV_SNAPSHOT(b, g_TrackPoints);
    ZV_SNAPSHOT(b, g_TrackPointCount);
    ZV_SNAPSHOT(b, g_TrackArcCenters);
    ZV_SNAPSHOT(b, g_TrackLength);
    ZV_SNAPSHOT(b, g_TrackSectionCount);
    ZV_SNAPSHOT(b, g_SkyRowBase);
    ZV_SNAPSHOT(b, g_EnvScriptLength);
    ZV_SNAPSHOT(b, g_EnvScriptCues);
    ZV_SNAPSHOT(b, g_EnvScriptClock);
    ZV_SNAPSHOT(b, g_EnvScriptCursor);
    ZV_SNAPSHOT(b, g_EnvScriptEnabled);
    ZV_SNAPSHOT(b, g_TrackEventData);
    ZV_SNAPSHOT(b, g_FlybySceneryData);
    ZV_SNAPSHOT(b, g_RouteSceneryData);
    ZV_SNAPSHOT(b, g_RaceIntroCameraScript);
    ZV_SNAPSHOT(b, g_PathSceneryPosData);
    ZV_SNAPSHOT(b, g_PathSceneryRotData);
    ZV_SNAPSHOT(b, g_TrackCameras);
    ZV_SNAPSHOT(b, g_TrackRenderTable);
    ZV_SNAPSHOT(b, g_EnvPaletteTable);
    ZV_SNAPSHOT(b, g_CourseObjects);
    ZV_SNAPSHOT(b, g_CourseObjectCount);
    ZV_SNAPSHOT(b, g_TerrainCellGrid);
    ZV_SNAPSHOT(b, g_CellVisibilityTable);
    ZV_SNAPSHOT(b, g_TerrainCellCount);
    ZV_SNAPSHOT(b, g_NativeTerrainCells);
    // These are call results rather than objects, so they are held in locals the macro can take
    // the address of.
    uint64_t revision = TrackAssetIdentityRevision();
    int32_t identity = TrackAssetIdentityResolve(-1);
    ZV_SNAPSHOT(b, revision);
    ZV_SNAPSHOT(b, identity);
    return s;
}

#undef ZV_SNAPSHOT
