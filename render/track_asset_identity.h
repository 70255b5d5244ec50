// Which track runtime pack is installed, and a revision that changes whenever
// the track's assets change, for the render world and the live importer.
#pragma once

#include <stdint.h>

// The asset number of the installed pack (-1 for none) and the revision.
extern int32_t g_TrackAssetNumber;
extern uint32_t g_TrackAssetRevision;

// Records the installed pack and increments the revision.
void TrackAssetIdentitySet(int32_t asset);
// Increments the revision only (a new track texture pack).
void TrackAssetIdentityInvalidate(void);
