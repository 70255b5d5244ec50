// Scenes 29 and 31, the attract demo and the prologue. Stand-ins: each ends
// the way its own cancel or end does.
#include "data/asset_loader.h"
#include "game/menu/frontend_scenes.h"
#include "game/movie/fmv_state.h"
#include "game/scene/scene_state.h"

void EnterAttractDemo(void)
{
    // The title then enters as after a skipped movie.
    g_Fmv.returnScene = 0;
    ResetAssetLoader();
    g_SceneId = kSceneTitle;
}

void EnterPrologue(void)
{
    RequestSelectBgmAssetsKeepAudioSlots();
    g_SceneId = kSceneMenuModeEntry;
}
