/*
 * Movie globals: idle with no return scene, the intro row chosen, and no frame limit.
 */
#include "game/movie/fmv_state.h"

FmvState g_Fmv = {0, kFmvPhaseIdle, 0};
StreamCdEntry *g_StreamLoc = &g_StreamCdEntries[kFmvIntroRow];
int32_t g_StreamFrameCount;
