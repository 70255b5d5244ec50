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

void GameRenderWorldSetCamera(int32_t x, int32_t y, int32_t z, int32_t pitch, int32_t yaw, int32_t roll)
{
    (void)x, (void)y, (void)z, (void)pitch, (void)yaw, (void)roll;
}
