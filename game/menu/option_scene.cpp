// Scene 22, the option scene. Stand-in: back to the front end.
#include "game/menu/frontend_scenes.h"
#include "game/scene/scene_state.h"

int32_t g_GameMode;

void EnterAttractScene(void)
{
    g_SceneId = kSceneFrontendEntry;
}
