// The game side's publication of each logic frame into the render worlds.
#pragma once

#include <stdint.h>

void GameRenderWorldBeginFrame(int64_t logicFrame);
void GameRenderWorldPublishCurrentCamera(void);
void GameRenderWorldPublishCourseObjects(void);
void GameRenderWorldPublishTerrainGrid(void);
void GameRenderWorldPublishRaceCars(void);
void GameRenderWorldDiscardLegacyMirror(void);
void GameRenderWorldEndFrame(void);
// The race car's variant (0..31, else -1) for the car instances.
void GameRenderWorldSetTrackCarAsset(int32_t variant);
extern int32_t g_RenderWorldTrackCarAsset;
