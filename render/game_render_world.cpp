#include "render/game_render_world.h"

// Stand-in until the render world lands: frames are opened and closed, and
// nothing is published into them.
void GameRenderWorldBeginFrame(int64_t logicFrame)
{
    (void)logicFrame;
    RenderWorldSceneryRecordsClear();
}

void GameRenderWorldPublishCurrentCamera(void)
{
}

void GameRenderWorldPublishCourseObjects(void)
{
}

void GameRenderWorldPublishTerrainGrid(void)
{
}

void GameRenderWorldPublishRaceCars(void)
{
}

void GameRenderWorldDiscardLegacyMirror(void)
{
}

void GameRenderWorldEndFrame(void)
{
}

void GameRenderWorldSetCamera(int32_t x, int32_t y, int32_t z, int32_t pitch, int32_t yaw, int32_t roll)
{
    (void)x, (void)y, (void)z, (void)pitch, (void)yaw, (void)roll;
}

void GameRenderWorldSetSkyGrid(const SkyGrid *grid, int32_t view)
{
    (void)grid, (void)view;
}

void GameRenderWorldBeginSkyPackets(void)
{
}

void GameRenderWorldEndSkyPackets(void)
{
}

static int32_t s_TrackAssetOverride = -1;
static uint32_t s_TrackAssetRevision;

void TrackAssetIdentitySet(int32_t assetNumber)
{
    s_TrackAssetOverride = assetNumber;
    s_TrackAssetRevision++;
}

void TrackAssetIdentityInvalidate(void)
{
    s_TrackAssetRevision++;
}

int32_t TrackAssetIdentityResolve(int32_t fallback)
{
    return s_TrackAssetOverride >= 0 ? s_TrackAssetOverride : fallback;
}

uint32_t TrackAssetIdentityRevision(void)
{
    return s_TrackAssetRevision;
}

int32_t g_RenderWorldTrackCarAsset = -1;

void GameRenderWorldSetTrackCarAsset(int32_t variant)
{
    g_RenderWorldTrackCarAsset = variant >= 0 && variant < 32 ? variant : -1;
}
