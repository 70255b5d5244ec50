// The game state of a running grand-prix race as the render-world
// publisher reads it: the race scene, class 0, course 0, racing, not
// paused.
#pragma once

#include "game/race/race_state.h"
#include "game/scene/scene_state.h"

namespace zvtest {

inline void EnterRunningRace(void)
{
    g_SceneId = kSceneRace;
    g_GrandPrixMode = 1;
    g_GrandPrixClass = 0;
    g_CourseIndex = 0;
    g_RacePhase = 2;
    g_RacePaused = 0;
}

} // namespace zvtest
