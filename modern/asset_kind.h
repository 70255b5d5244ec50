// The kind of a native mesh set: which of an asset number's mesh sets a
// render instance, a mesh index row or an asset id means. The render world
// carries it in every instance, so it depends on nothing.
#pragma once

#include <stdint.h>

enum AssetKind : uint32_t {
    kAssetKindModel = 0,       // "model": the car model bank of the player's car
    kAssetKindCourse = 1,      // "course": a track's course models
    kAssetKindTerrain = 2,     // "terrain": a track's terrain cell models
    kAssetKindTrackModel1 = 3, // "track-model-1": a track's model bank 1 (its cars)
    kAssetKindTrackModel2 = 4, // "track-model-2": a track's model bank 2
    kAssetKindCount = 5,
};
