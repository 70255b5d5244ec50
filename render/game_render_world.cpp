#include "render/game_render_world.h"

// Stand-in until the render world lands: frames are opened and closed, and
// nothing is published into them.
void GameRenderWorldBeginFrame(int64_t logicFrame)
{
    (void)logicFrame;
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

int32_t g_RenderWorldTrackCarAsset = -1;

void GameRenderWorldSetTrackCarAsset(int32_t variant)
{
    g_RenderWorldTrackCarAsset = variant >= 0 && variant < 32 ? variant : -1;
}
