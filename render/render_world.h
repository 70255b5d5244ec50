// One logic frame's 3D scene as the game hands it to the modern renderer:
// the sun and sky light, the main and rear-view mirror cameras with their
// state of the previous logic frame, mesh instances and spot lights.
//
// Render space: a game position (x, y, z) becomes (x, -y, -z); angles are
// degrees; a console rotation matrix M becomes S M S, S = diag(1, -1, -1).
// The records are plain data, zeroed before they are filled and copied
// whole (padding included): the publisher hashes their bytes and snapshots
// store them.
#pragma once

#include "modern/asset_kind.h"
#include "render/sky_layout.h"

#include <stddef.h>
#include <stdint.h>

struct RenderVec3 {
    float x, y, z;
};

// A placement; the rotation is Rz(z) Ry(y) Rx(x) of eulerDegrees, or the
// quaternion (x, y, z, w) when hasQuaternion is 1.
struct RenderTransform {
    RenderVec3 position;
    RenderVec3 eulerDegrees;
    RenderVec3 scale;
    float quaternion[4];
    uint8_t hasQuaternion;
};
static_assert(offsetof(RenderTransform, hasQuaternion) == 13 * sizeof(float), "13 floats, then the flag");
static_assert(sizeof(RenderTransform) == 14 * sizeof(float), "13 floats and a flag byte");

struct RenderCamera {
    RenderTransform transform; // scale 1, 1, 1
    float fovDegrees;          // vertical
    float near, far;
    RenderVec3 fogColor;
    RenderVec3 skyTop, skyMiddle, skyHorizon, skyBottom;
    uint32_t skyAssetId; // the track's asset number
    uint32_t skyRow;     // sky texture row base 0..3
    SkyPanoramaLayout panorama;
    uint8_t hasPanorama;
    uint8_t cockpitView; // 1 while a race runs with the in-car view
    float skyGrid[9];
    float fogNear, fogFar;
};

struct RenderDirectionalLight {
    RenderVec3 direction; // toward the light, any length
    RenderVec3 ambient;
    RenderVec3 diffuse;
};

struct RenderSpotLight {
    RenderVec3 position;
    float range;
    RenderVec3 direction; // unit once submitted
    float cosOuter;
    RenderVec3 color;
    float cosInner; // above cosOuter
};

// The lamp levels a car instance carries from frame to frame.
struct CarLightState {
    float headLevel;
    float tailLevel;
    float brakeLevel;
    uint32_t lit; // headlights wanted on
    float darkTime; // seconds spent in darkness
};

enum : uint32_t {
    kRenderFlagStatic = 1,
    kRenderFlagFog = 2,
    kRenderFlagLit = 4,
    kRenderFlagTerrainMode4 = 8,
    kRenderFlagCullBack = 16,
    kRenderFlagDecal = 32,
    kRenderFlagFlat = 64,
    kRenderFlagNeverDrawn = 512,
    kRenderFlagShadowOnly = 1024,
};

enum : uint32_t {
    kRenderPassMain = 0,
    kRenderPassMirror = 1,
};

// Instance ids: 0..10 rivals, 11 the player's car, and these bases plus n.
enum : uint32_t {
    kRenderIdPlayerCar = 11,
    kRenderIdCourseObject = 0x10000,
    kRenderIdTerrainCell = 0x20000, // + x + 32 z
    kRenderIdMovingObject = 0x30000,
};

struct RenderInstance {
    uint32_t id;      // stable from frame to frame
    uint32_t subId;   // mesh index inside the asset
    uint32_t kind;    // AssetKind
    uint32_t assetId; // asset number of the mesh set
    uint32_t reserved;
    uint8_t part; // car part: 0 body, 2 rear wheels, 3 and 4 front wheels
    uint8_t textureMode;
    uint8_t hasPaint;
    uint8_t paint0, paint1; // paint colours 0..17
    uint8_t animPhase;      // texture animation phase 0..127
    float environmentLight;
    RenderVec3 lightTint;
    CarLightState lights;
    float depthBias;
    RenderTransform current;
    RenderTransform previous;
    uint32_t renderFlags; // kRenderFlag*
    uint32_t pass;        // kRenderPass*
};

enum { kRenderWorldSpotLightMax = 72 };

struct RenderWorld {
    uint64_t frame;
    RenderDirectionalLight light;
    RenderCamera camera;
    RenderCamera previousCamera;
    uint8_t hasCamera;
    RenderCamera mirrorCamera;
    RenderCamera previousMirrorCamera;
    float mirrorPanelY; // screen y of the sliding mirror panel
    float previousMirrorPanelY;
    uint8_t hasMirrorCamera;
    uint8_t mirrorVisible;
    RenderInstance *instances; // the owner's array
    uint32_t instanceCapacity;
    uint32_t instanceCount;
    uint32_t droppedCount; // submissions refused for a full array
    RenderSpotLight spotLights[kRenderWorldSpotLightMax];
    uint32_t spotLightCount;
};
static_assert(sizeof(RenderWorld::spotLights) / sizeof(RenderSpotLight) == 72, "72 spot lights");

// Zeroes the world, sets the default light and attaches the array.
void RenderWorldInit(RenderWorld *world, RenderInstance *instances, uint32_t capacity);
// Starts a frame: the cameras become the previous ones, the counts 0.
void RenderWorldBeginFrame(RenderWorld *world, uint64_t frame);
void RenderWorldSetDirectionalLight(RenderWorld *world, const RenderDirectionalLight *light);
// The previous camera follows the new one on a world's first camera and
// on a cut; otherwise it keeps last frame's.
void RenderWorldSetCamera(RenderWorld *world, const RenderCamera *camera);
void RenderWorldSetMirrorCamera(RenderWorld *world, const RenderCamera *camera, int32_t visible, float panelY);
// 1 when copied in; 0 when the array is missing or full (counted dropped).
int32_t RenderWorldSubmitMesh(RenderWorld *world, const RenderInstance *instance);
// 1 when appended with its direction made unit; 0 when refused.
int32_t RenderWorldSubmitSpotLight(RenderWorld *world, const RenderSpotLight *spot);
// Removes the instances of one pass, keeping the order of the rest.
void RenderWorldDiscardPass(RenderWorld *world, uint32_t pass);

// 1 when the camera jumped: moved over 1024 units, turned over 45 degrees,
// or changed its field of view by over 10 degrees.
int32_t RenderCameraIsCut(const RenderCamera *previous, const RenderCamera *next);
void RenderDirectionalLightDefault(RenderDirectionalLight *light);
// Rec. 709 luma of a colour: 0.2126 r + 0.7152 g + 0.0722 b.
float RenderLuma709(const RenderVec3 *colour);
// The sun and sky light that goes with the camera's sky colours.
void RenderDirectionalLightFromSky(const RenderCamera *camera, RenderDirectionalLight *light);
// A row-major console rotation into render axes: S M S, S = diag(1, -1, -1).
void RenderConvertConsoleMatrix(const float source[9], float destination[9]);
