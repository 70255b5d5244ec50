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

// The sky tile grid as the sky drawing measures it: anchor 0 (x, y) and
// anchor 1 (x, y) in 1/256 pixel, the tile step across (roll cosine x 4,
// negated roll sine x 4), the tile step down (roll sine x 8, roll cosine
// x 8) and the first tile column 0..31.
struct SkyGrid {
    int32_t anchor0X, anchor0Y;
    int32_t anchor1X, anchor1Y;
    int32_t acrossX, acrossY;
    int32_t downX, downY;
    int32_t firstColumn;
};
static_assert(sizeof(SkyGrid) == 36, "nine words");

// The sky drawing's grid for view 0 (main) or any other value (mirror), and
// the brackets around its packets.
void GameRenderWorldSetSkyGrid(const SkyGrid *grid, int32_t view);
void GameRenderWorldBeginSkyPackets(void);
void GameRenderWorldEndSkyPackets(void);

// Which track runtime pack is installed. The override starts at -1 (none);
// the revision counts every change so caches of track data reload.
void TrackAssetIdentitySet(int32_t assetNumber);
void TrackAssetIdentityInvalidate(void);
int32_t TrackAssetIdentityResolve(int32_t fallback);
uint32_t TrackAssetIdentityRevision(void);

// The race car's variant (0..31, else -1) for the car instances.
void GameRenderWorldSetTrackCarAsset(int32_t variant);
extern int32_t g_RenderWorldTrackCarAsset;
