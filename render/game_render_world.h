// The game side's publication of each logic frame into the render worlds.
// Three worlds rotate: one is built during the logic frame, the last one
// finished is the published world and the one before it the previous
// world, which stay unchanged while the renderer reads them.
//
// Per logic frame: GameRenderWorldBeginFrame before the scene; during the
// scene the camera set-up, the sky drawing and the scenery and car drawing
// hand over what they draw; after it the camera publication, the instance
// publications while the modern renderer is enabled, then
// GameRenderWorldEndFrame.
#pragma once

#include "render/render_world.h"
#include "tesk/src/tesk/libgte.h"

#include <stdint.h>

enum {
    kGameRenderWorldInstanceCapacity = 4096,
};

void GameRenderWorldBeginFrame(int64_t logicFrame);
void GameRenderWorldPublishCurrentCamera(void);
void GameRenderWorldPublishCourseObjects(void);
void GameRenderWorldPublishTerrainGrid(void);
void GameRenderWorldPublishRaceCars(void);
void GameRenderWorldDiscardLegacyMirror(void);
void GameRenderWorldEndFrame(void);

// The last published world and the one before it; null until one, two
// worlds have been published.
const RenderWorld *GameRenderWorldCurrent(void);
const RenderWorld *GameRenderWorldPrevious(void);
// The world being built while a frame is open, else null.
RenderWorld *GameRenderWorldBuilding(void);

// The game's camera of this frame: integer position and 12-bit angles.
void GameRenderWorldSetCamera(int32_t x, int32_t y, int32_t z, int32_t pitch, int32_t yaw, int32_t roll);
// A render camera from a game camera; view 0 main, 1 the rear-view mirror
// (turned half a turn).
void GameRenderWorldBuildCamera(RenderCamera *out, int32_t x, int32_t y, int32_t z, int32_t pitch, int32_t yaw,
                                float fovDegrees, int32_t roll, int32_t view);

// Scenes that show a 3D world: race, replay, attract demo, prologue.
int32_t GameRenderWorldSceneHas3d(int32_t scene);
// 0 only for the race's first 90 frames, whose cameras jump.
int32_t GameRenderWorldSceneCanInterpolate(int32_t scene, int32_t timer);
// The current colour of the nine environment slots, r g b each.
void GameRenderWorldEnvironmentPalette(uint8_t palette[27]);

// A console rotation matrix (row major, in render axes) as a quaternion
// (x, y, z, w); not renormalised.
void SceneQuaternion(const float m[9], float out[4]);

// Zone lighting for a zone effect weight 0..256: the daylight factor, and
// the tint (grey, or warm).
float TrackZoneDaylight(int32_t effect);
void TrackZoneLightColor(int32_t effect, int32_t grey, RenderVec3 *out);

// Whether a terrain cell may be shown from the building world's camera.
int32_t NativeRegionAllowsCell(int32_t cellX, int32_t cellZ);
// The same over a track's cell grid (32 x 32 16-bit words) and visibility
// masks (32 x 32 32-bit words), both little-endian at any byte offset.
int32_t NativeVisibilityAllowsCell(const uint8_t *cellGrid, const uint8_t *maskTable, int32_t cellX, int32_t cellZ,
                                   float cameraX, float cameraZ);

// The prefix, a blank, the formatted text and a newline on standard error.
void Trace(const char *prefix, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Test-only: every world, flag, grid and switch back to its state at start.
void GameRenderWorldResetForTests(void);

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

// Which track's mesh and sky set is loaded: the asset number of the
// installed track runtime pack (the override, -1 until one is installed),
// else the number the class and course give. The revision counts every
// installation and texture change, so caches of track data reload.
void TrackAssetIdentitySet(int32_t assetNumber);
void TrackAssetIdentityInvalidate(void);
int32_t TrackAssetIdentityResolve(int32_t fallback);
uint64_t TrackAssetIdentityRevision(void);
int32_t TrackAssetDefaultId(int32_t classIndex, int32_t course);
// The loaded track's asset number for the current class and course.
int32_t GameRenderWorldTrackAssetId(void);

// The race car's variant (0..31, else -1) for the car instances.
void GameRenderWorldSetTrackCarAsset(int32_t variant);
extern int32_t g_RenderWorldTrackCarAsset;

struct CarState;
// The cars drawn this frame: a rival (far 1 beyond close range: one
// model) and the player's car (hidden 1 in the in-car view: never drawn),
// each with the pass it was drawn in (1 the mirror's).
void GameRenderWorldSubmitCar(const CarState *car, int32_t pass, int32_t far);
void GameRenderWorldSubmitPlayerCar(const CarState *car, int32_t pass, int32_t hidden);

// A car's body rests at the higher of two heights (y grows downward).
int32_t RenderClampCarToGround(int32_t y, int32_t ground);
// The car model entries a player's car may be shown as (race.rival_body / 5).
enum { kRivalModelCount = 7 };
extern const int32_t kRivalModelIndex[kRivalModelCount];

// The scenery kinds' moving objects: course objects, the start-grid object
// and the boards' overlays, each with its number n, course model, game
// position, console rotation matrix, fog flag and pass.
void GameRenderWorldSubmitDynamicCourseObject(int32_t n, int32_t model, int32_t x, int32_t y, int32_t z,
                                              const GteMatrix *matrix, int32_t fog, int32_t pass);
void GameRenderWorldSubmitStartGridScenery(int32_t n, int32_t model, int32_t x, int32_t y, int32_t z,
                                           const GteMatrix *matrix, int32_t fog, int32_t pass);
void GameRenderWorldSubmitDynamicCourseOverlay(int32_t n, int32_t model, int32_t x, int32_t y, int32_t z,
                                               const GteMatrix *matrix, int32_t fog, int32_t pass);

// Single forms of the course-object and terrain publications, with the
// caller's pass and no region test.
void GameRenderWorldSubmitCourseObject(int32_t index, int32_t mesh, int32_t x, int32_t y, int32_t z, int32_t yaw,
                                       int32_t fog, int32_t pass);
void GameRenderWorldSubmitTerrainCell(int32_t x, int32_t z, int32_t model, int32_t pass);
