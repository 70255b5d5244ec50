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
