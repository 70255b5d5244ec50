// The track world behind the attract demo, the music select and the
// prologue: render state, texture page, lighting, the rivals' grid,
// environment and scenery set as a race would find them.
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/rival/rival_ai.h"
#include "game/scene/scene_state.h"
#include "game/scenery/scenery.h"
#include "game/track/environment.h"
#include "game/track/track_texture_swap.h"

enum {
    kTrackSceneCameraView = 2,
    kTrackSceneFrameThreshold = 384, // one logic frame per two display frames
};

void InitTrackScene(void)
{
    if (g_CameraCarIndex < 0 || g_CameraCarIndex >= kRivalCarCount) {
        g_CameraCarIndex = 0;
    }
    InitRenderState(kModelDepthShiftWorld);
    const int32_t seek = ApplyTrackRenderTableHead();
    InitTrackLighting();
    BuildStartingGrid();
    SetTrackTexturePageNow(g_Cars[g_CameraCarIndex].trackSection);
    SeekEnvironmentScript(seek);
    g_Camera.view = kTrackSceneCameraView;
    g_SceneryAnimation = SceneryAnimation{};
    g_AnimTimer = 0;
    g_SceneTimer = 0;
    g_FrameSyncThreshold = kTrackSceneFrameThreshold;
    InitShuttleScenery();
}
