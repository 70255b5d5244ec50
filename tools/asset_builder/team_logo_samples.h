// The car-select container's team-logo sample block: two recognisable
// samples on an otherwise empty block, so a composed logo can be checked by
// eye and by value.
#pragma once

#include "tools/asset_builder/asset_builder.h"

enum {
    kAssetSampleBlockBytes = 42240,
    // Emblem 3: a filled 24 x 24 square of colour 5 at (20, 20) on 0.
    kAssetSampleEmblem = 3,
    kAssetSampleEmblemColour = 5,
    kAssetSampleSquareFirst = 20,
    kAssetSampleSquareLast = 43,
    // Background 7: horizontal stripes four rows high, colours 12 and 13.
    kAssetSampleBackground = 7,
    kAssetSampleStripeA = 12,
    kAssetSampleStripeB = 13,
    kAssetSampleStripeRows = 4,
};

// Palette entry i of emblem 3 (1..11; 5 is yellow) and of background 7
// (12..15: red, blue, green, white); 0 for any other entry.
uint16_t AssetSampleEmblemColour(int32_t entry);
uint16_t AssetSampleBackgroundColour(int32_t entry);
AssetBytes AssetBuildTeamLogoSamples(void);
