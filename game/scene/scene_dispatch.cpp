// The scene table and the dispatcher.
#include "game/menu/frontend.h"
#include "game/menu/frontend_scenes.h"
#include "game/menu/menu_mode.h"
#include "game/movie/fmv_state.h"
#include "game/race/race_scene.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"

#include <stdio.h>

static_assert(kSceneSlotCount == 40, "forty scene slots");

// Slots of scenes still to come stay empty and are traced when reached.
SceneHandler g_SceneHandlers[kSceneSlotCount] = {
    nullptr,             // 0
    UpdateBootLogoScene, // 1
    EnterFrontend,       // 2
    EnterTitleScreen,    // 3
    UpdateFrontend,      // 4
    UpdateFmv,           // 5
    InitMenuMode,        // 6
    ReturnFromClassFmv,  // 7
    UpdateMenuMode,      // 8
    nullptr, nullptr,    // 9..10
    EnterRaceScene,      // 11
    UpdateRaceScene,     // 12
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, // 13..19
    nullptr,                     // 20
    nullptr,                     // 21
    EnterAttractScene,           // 22 option scene
    UpdateOptionScene,           // 23
    EnterMemoryCardMenu,         // 24
    EnterMemoryCardMenuFromLoad, // 25
    nullptr,                     // 26
    nullptr,                     // 27
    nullptr,                     // 28
    EnterAttractDemo,            // 29
    nullptr,                     // 30
    EnterPrologue,               // 31
    nullptr,                     // 32 prologue frame
    ReturnFromEndingFmv,         // 33
};

void DispatchCurrentScene(void)
{
    const uint32_t id = (uint32_t)g_SceneId;
    const SceneHandler handler = id < kSceneSlotCount ? g_SceneHandlers[id] : nullptr;
    if (handler == nullptr) {
        fprintf(stderr, "scene-unhandled id=%d timer=%d\n", (int)g_SceneId, (int)g_SceneTimer);
        return;
    }
    SceneRuntimeBeforeDispatch(g_SceneId);
    handler();
}
