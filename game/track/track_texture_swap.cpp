#include "game/track/track_texture_swap.h"

#include <string.h>

TrackTextureSwap g_TrackTextureSwap;

void ResetTrackTextureSwap(void)
{
    memset(g_TrackTextureSwap.rowPage, 1, sizeof(g_TrackTextureSwap.rowPage));
    g_TrackTextureSwap.wantedPage = 0;
    g_TrackTextureSwap.targetRow = 0;
    g_TrackTextureSwap.cursorRow = 0;
}

// Stand-in until the environment lands: no page change is ever wanted.
void StepTrackTextureSwap(void)
{
}
