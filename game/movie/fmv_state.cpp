#include "game/movie/fmv_state.h"

#include "data/fmv_host.h"
#include "game/scene/scene_state.h"

FmvState g_Fmv = {0, kFmvPhaseIdle, 0};
StreamCdEntry *g_StreamLoc = &g_StreamCdEntries[0];
int32_t g_StreamFrameCount;

void UpdateFmv(void)
{
    switch (g_Fmv.phase) {
    case kFmvPhaseStart:
        StartFmvPlayback();
        DecodeFmvFrame();
        break;
    case kFmvPhasePlaying:
        DecodeFmvFrame();
        break;
    case kFmvPhaseEnding:
        EndFmv();
        break;
    case kFmvPhaseIdle:
        break;
    default:
        g_Fmv.phase = kFmvPhaseEnding;
        EndFmv();
        break;
    }
}

// Stand-in for the movie starter: the sound banks and CD music it resets
// are not in yet.
void BeginIntroFmv(int32_t returnScene)
{
    g_Fmv.returnScene = returnScene;
    g_Fmv.phase = kFmvPhaseStart;
    g_Fmv.videoDone = 0;
    g_SceneId = kFmvSceneId;
    g_StreamLoc = &g_StreamCdEntries[0];
}
