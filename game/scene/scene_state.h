// The scene loop's global state.
#pragma once

#include <stdint.h>

enum {
    kSceneBootLogo = 1,
    kSceneFrontendEntry = 2,
    kSceneTitle = 3,
    kSceneFrontend = 4,
    kSceneFmv = 5,
    kSceneMenuModeEntry = 6,
    kSceneMenuMode = 8,
    kSceneOption = 22,
    kSceneMemoryCardLoad = 25,
    kSceneBgmSelectEntry = 27,
    kSceneBgmSelect = 28,
    kSceneAttractDemo = 29,
    kSceneAttractDemoFrame = 30,
    kScenePrologue = 31,
    kScenePrologueFrame = 32,
    kSceneRace = 12,
    kSceneSlotCount = 40,
    kFrameSyncOnePerFrame = 128,  // one logic frame per display frame
    kFrameSyncOnePerTwo = 384,    // one logic frame per two display frames
};

extern int32_t g_SceneId;           // a scene changes scene by storing here
extern int32_t g_SceneTimer;        // zeroed on a scene change
extern int32_t g_FrameCounter;      // logic frames since the loop started
extern int32_t g_FrameSyncThreshold; // compared with VSync(1); the scenes set it
extern int32_t g_FadeLevel;         // full-screen fade 0..256
extern int32_t g_FadeStep;          // its change per frame
