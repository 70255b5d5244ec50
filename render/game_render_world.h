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

// The game's camera of this frame: integer position and 12-bit angles.
void GameRenderWorldSetCamera(int32_t x, int32_t y, int32_t z, int32_t pitch, int32_t yaw, int32_t roll);

// Which track runtime pack is installed. The override starts at -1 (none);
// the revision counts every change so caches of track data reload.
void TrackAssetIdentitySet(int32_t assetNumber);
void TrackAssetIdentityInvalidate(void);
int32_t TrackAssetIdentityResolve(int32_t fallback);
uint32_t TrackAssetIdentityRevision(void);

// The race car's variant (0..31, else -1) for the car instances.
void GameRenderWorldSetTrackCarAsset(int32_t variant);
extern int32_t g_RenderWorldTrackCarAsset;
