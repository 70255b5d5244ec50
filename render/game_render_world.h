// The game side's publication of each logic frame into the render worlds.
#pragma once

#include "tesk/src/tesk/libgte.h"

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

struct CarState;
// The cars drawn this frame: a rival (far 1 beyond close range) and the
// player's car, each with the pass it was drawn in (1 the mirror's).
void GameRenderWorldSubmitCar(const CarState *car, int32_t pass, int32_t far);
void GameRenderWorldSubmitPlayerCar(const CarState *car, int32_t pass, int32_t hidden);

// Stand-in until the render world's car instances land: the submissions
// are recorded (up to 64 a frame), with the car's y as it was then.
enum { kRenderWorldCarRecordMax = 64 };
struct RenderWorldCarRecord {
    const CarState *car;
    int32_t player; // 1 from GameRenderWorldSubmitPlayerCar
    int32_t pass;
    int32_t flag;   // far, or hidden for the player's car
    int32_t y, previousY;
};
extern RenderWorldCarRecord g_RenderWorldCarRecords[kRenderWorldCarRecordMax];
extern int32_t g_RenderWorldCarRecordCount;
void RenderWorldCarRecordsClear(void);

// The scenery kinds' moving objects: course objects, the start-grid object
// and the boards' overlays, each with its number n, course model, game
// position, console rotation matrix, fog flag and pass.
void GameRenderWorldSubmitDynamicCourseObject(int32_t n, int32_t model, int32_t x, int32_t y, int32_t z,
                                              const GteMatrix *matrix, int32_t fog, int32_t pass);
void GameRenderWorldSubmitStartGridScenery(int32_t n, int32_t model, int32_t x, int32_t y, int32_t z,
                                           const GteMatrix *matrix, int32_t fog, int32_t pass);
void GameRenderWorldSubmitDynamicCourseOverlay(int32_t n, int32_t model, int32_t x, int32_t y, int32_t z,
                                               const GteMatrix *matrix, int32_t fog, int32_t pass);

// Stand-in until the render world's scenery instances land: the
// submissions are recorded (up to 64 a frame, cleared when a frame begins).
enum {
    kRenderWorldSceneryRecordMax = 64,
    kRenderWorldSceneryObject = 0,
    kRenderWorldSceneryStartGrid = 1,
    kRenderWorldSceneryOverlay = 2,
};
struct RenderWorldSceneryRecord {
    int32_t kind; // kRenderWorldScenery*
    int32_t n, model;
    int32_t x, y, z;
    GteMatrix matrix;
    int32_t fog, pass;
};
extern RenderWorldSceneryRecord g_RenderWorldSceneryRecords[kRenderWorldSceneryRecordMax];
extern int32_t g_RenderWorldSceneryRecordCount;
void RenderWorldSceneryRecordsClear(void);
