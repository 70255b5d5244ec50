// The title's main menu held fully open and waiting for input, the extra
// series shown, for the benchmarks that time its frame: the scene timer
// stays short of the attract demo's preparation.
#pragma once

#include "game/menu/frontend.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"

namespace zvbench {

inline void HoldTitleMenuOpen(void)
{
    FrontendMenuState *frontend = MenuFrontend();
    frontend->step = kFrontendMainMenuInput;
    frontend->openCount = kTitleMenuOpenFull;
    frontend->idleFrames = 0;
    frontend->cdPauseCountdown = -1;
    frontend->cueDelay = 0;
    g_ExtraGrandPrixUnlocked = 1;
    g_PadPressed = 0;
    g_SceneTimer = 100;
}

} // namespace zvbench
