// The publisher's state, shared by its files (frames, cameras, track);
// nothing outside the publisher includes this.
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
};

extern GameRenderPublisher g_RenderPublisher;

// The building world while a frame is open, else null.
RenderWorld *PublisherBuildingWorld(void);
// Whether the scene running now shows a 3D world.
int32_t PublisherSceneHas3d(void);
// A world's hasCamera, mirror flags, instances and drops cleared: a scene
// without a 3D world publishes none.
void PublisherClearScene(RenderWorld *world);
