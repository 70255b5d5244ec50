// The scene table and the dispatcher.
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
    nullptr,             // 2 front-end entry
    nullptr,             // 3 title entry
    nullptr,             // 4 front end
    UpdateFmv,           // 5
    nullptr,             // 6 menu mode entry
    ReturnFromClassFmv,  // 7
    nullptr, nullptr, nullptr, // 8..10
    EnterRaceScene,      // 11
    UpdateRaceScene,     // 12
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, // 13..19
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, // 20..31
    nullptr,             // 32 prologue frame
    ReturnFromEndingFmv, // 33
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
