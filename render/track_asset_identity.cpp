/*
 * Keeps the installed track pack's asset number and a revision counter that each set or invalidate
 * bumps.
 */
#include "render/track_asset_identity.h"

int32_t g_TrackAssetNumber = -1;
uint32_t g_TrackAssetRevision;

void TrackAssetIdentitySet(int32_t asset)
{
    g_TrackAssetNumber = asset;
    g_TrackAssetRevision++;
}

void TrackAssetIdentityInvalidate(void)
{
    g_TrackAssetRevision++;
}
