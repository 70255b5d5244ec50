// Scenes 24 and 25, the memory-card menu for saving and for loading.
// Stand-ins: back to the front end.
#include "game/menu/frontend_scenes.h"
#include "game/scene/scene_state.h"

void EnterMemoryCardMenu(void)
{
    g_SceneId = kSceneFrontendEntry;
}

void EnterMemoryCardMenuFromLoad(void)
{
    g_SceneId = kSceneFrontendEntry;
}
