// The scene table and the dispatcher.
#include "game/menu/frontend.h"
#include "game/menu/frontend_scenes.h"
#include "game/menu/menu_mode.h"
#include "game/movie/fmv_state.h"
#include "game/race/class_progress.h"
#include "game/race/prize_screen.h"
#include "game/race/race_end_screens.h"
#include "game/race/race_scene.h"
#include "game/race/record_entry.h"
#include "game/race/round_screen.h"
#include "game/replay/replay.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/scene/track_world_scenes.h"

#include <stdio.h>

// The table has forty slots. Entries past 34 are zero-initialised and so stay null.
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
    EnterRoundScreen,    // 9
    UpdateRoundScreen,   // 10
    EnterRaceScene,      // 11
    UpdateRaceScene,     // 12
    EnterLostRaceScreen,  // 13
    UpdateLostRaceScreen, // 14
    EnterRaceEndScreen,   // 15
    UpdateRaceEndScreen,  // 16
    UpdateReplayScene,           // 17
    EnterPrizeScreen,            // 18
    UpdatePrizeMoneyScreen,      // 19
    EnterRecordEntry,            // 20
    UpdateRecordEntry,           // 21
    EnterAttractScene,           // 22 option scene
    UpdateOptionScene,           // 23
    EnterMemoryCardMenu,         // 24
    EnterMemoryCardMenuFromLoad, // 25
    UpdateMemoryCardMenu,        // 26
    EnterBgmSelectScreen,        // 27
    UpdateBgmSelectScene,        // 28
    EnterAttractDemo,            // 29
    UpdateAttractDemoScene,      // 30
    EnterPrologue,               // 31
    TickPrologueStep,            // 32
    ReturnFromEndingFmv,         // 33
    UpdateEndingStill,           // 34
};

void DispatchCurrentScene(void)
{
    // The unsigned cast sends negative ids to the bounds failure, so they are traced like empty
    // slots.
    const uint32_t id = (uint32_t)g_SceneId;
    const SceneHandler handler = id < kSceneSlotCount ? g_SceneHandlers[id] : nullptr;
    if (handler == nullptr) {
        fprintf(stderr, "scene-unhandled id=%d timer=%d\n", (int)g_SceneId, (int)g_SceneTimer);
        return;
    }
    // The runtime is updated only for handled ids and before the handler. On a scene change the
    // new handler's first call sees the reset area and globals, unless its pair is listed as kept.
    SceneRuntimeBeforeDispatch(g_SceneId);
    handler();
}
