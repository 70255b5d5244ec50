// The disc courses of the builder's archive: one oval per turning direction,
// built once and handed to every class's runtime pack of its courses. Its
// road is drawn over ground, so it lies inside the terrain grid: the oval's
// own place moved to the grid's middle, each straight inside one row of
// cells.
#include "tools/asset_builder/asset_builder.h"

#include "data/asset_loader.h"
#include "tools/asset_builder/track_oval_builder.h"

enum {
    kAssetClassCount = 6,
    kAssetCourseOriginX = 6 * 2048,
    kAssetCourseOriginZ = 8 * 2048 + 1024,
};

static TrackOvalBuilt AssetBuildCourseOval(int32_t turn)
{
    TrackOvalSpec spec = TrackOvalRivalRaceSpec();
    spec.turn = turn;
    spec.packGap = 0;
    spec.originX = kAssetCourseOriginX;
    spec.originZ = kAssetCourseOriginZ;
    spec.roadTerrain = 1;
    spec.daySky = 1;
    spec.rivalBodies = 1;
    spec.playerAtBack = 1;
    return TrackOvalBuild(spec);
}

const TrackOvalBuilt &AssetCourseOval(int32_t course)
{
    // Built on first use; a function-local static is initialised once even
    // when two threads ask at the same time.
    static const TrackOvalBuilt s_ovals[2] = {AssetBuildCourseOval(0), AssetBuildCourseOval(1)};
    return s_ovals[course & 1];
}

int32_t AssetArchiveEntryCourse(int32_t number)
{
    for (int32_t classIndex = 0; classIndex < kAssetClassCount; classIndex++) {
        for (int32_t course = 0; course < kAssetDiscCourses; course++) {
            const int32_t texture = AssetCourseTexturePack(AssetCourseValue(0, course), classIndex);
            if (number == texture || number == texture + 1) {
                return course;
            }
        }
    }
    return -1;
}
