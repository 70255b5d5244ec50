// The publisher's state, shared by its files (frames, cameras, track,
// instances, cars); nothing outside the publisher includes this.
#pragma once

#include "render/game_render_world.h"

enum {
    kPublisherWorldCount = 3,
    kPublisherViewMain = 0,
    kPublisherViewMirror = 1,
    kPublisherSceneRace = 12,
    kPublisherSceneReplay = 17,
    kPublisherSceneAttract = 30,
    kPublisherScenePrologue = 32,
    kPublisherCarIds = 12,     // rivals 0..10, the player 11
    kPublisherCarParts = 6,    // 0 lower body, 1 the lagging upper body, 2 axle wheels, 3 and 4 single wheels
    kPublisherMovingIds = 65536,
    kPublisherGridCells = 32,
};

// One car part's transform as last published, and the one before it when
// the part was published again in the same frame (the mirror pass, the
// race cars republished after the scene).
struct PublisherPartMemory {
    RenderTransform current;
    RenderTransform before;
    uint64_t frame;
    uint8_t present;
};

struct GameRenderPublisher {
    RenderWorld worlds[kPublisherWorldCount];
    RenderInstance instances[kPublisherWorldCount][kGameRenderWorldInstanceCapacity];
    int32_t building = 0, published = 1, previous = 2; // indices into worlds
    int32_t publishedCount;                // 0, 1 or 2
    int32_t initialised;
    int32_t open; // between a frame's begin and its end
    // The sky drawing's grids of this frame: main view, mirror view.
    SkyGrid skyGrids[2];
    int32_t skyGridPresent[2];
    // The cameras the frame began with: every camera of the frame is judged
    // for a cut against these, never against one set earlier in the frame.
    RenderCamera frameCamera, frameMirrorCamera;
    uint8_t frameHasCamera, frameHasMirrorCamera;
    float frameMirrorPanelY;
    int32_t verify = -1; // -1 not read yet, 0 off, 1 on
    uint64_t publishedHash, previousHash;
    // Moving objects already in the building world, by number.
    uint64_t movingSubmitted[kPublisherMovingIds / 64];
    PublisherPartMemory parts[kPublisherCarIds][kPublisherCarParts];
    // Settings read once: 0 not yet read, else the value + 2.
    int32_t traceSetting, rivalBodySetting;
    uint32_t visibilityMask[kPublisherGridCells]; // last traced frame's, row z, bit x
};

extern GameRenderPublisher g_RenderPublisher;

// The building world while a frame is open, else null.
RenderWorld *PublisherBuildingWorld(void);
// Whether the scene running now shows a 3D world.
int32_t PublisherSceneHas3d(void);
// Console rotations (rows as the geometry library builds them, angles
// 12-bit), their product and the half turn about y in single precision.
void PublisherRotateX(int32_t angle, float out[9]);
void PublisherRotateY(int32_t angle, float out[9]);
void PublisherRotateZ(int32_t angle, float out[9]);
void PublisherHalfTurnY(float out[9]);
void PublisherMultiply(const float a[9], const float b[9], float out[9]);
// A console rotation (row major, game axes) as a render-space quaternion.
void PublisherConsoleQuaternion(const float console[9], float out[4]);
// The moving-object bit set emptied: a frame begins.
void PublisherClearMovingObjects(void);
// A world's hasCamera, mirror flags, instances and drops cleared: a scene
// without a 3D world publishes none.
void PublisherClearScene(RenderWorld *world);
