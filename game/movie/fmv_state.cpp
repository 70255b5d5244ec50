#include "game/movie/fmv_state.h"

#include "data/fmv_host.h"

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
