// A track's primary model bank holding car bodies, the render table rows
// that go with them, a whole track pack carrying both, and a car model
// asset with a given body image. Every part is one quad lying level (its
// corners far left, far right, near left, near right as seen from above and
// behind), so a camera looking down at a car sees every part, the -x front
// wheel (turned half a turn) too.
#pragma once

#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <stdint.h>
#include <vector>

enum {
    kTrackCarBodies = 7,
    kTrackCarPartsPerBody = 5, // lower body, upper body, single wheel, axle wheels, middle model
    kTrackCarBodyModels = kTrackCarBodies * kTrackCarPartsPerBody, // 0..34
    kTrackCarSceneryModels = 3,                                    // 35..37: one lit face each
    kTrackCarBankModels = kTrackCarBodyModels + kTrackCarSceneryModels,
    kTrackCarRenderRows = 11,
};

// One part: a level square of half size half (model units) centred at
// (x, y, z); flat in its colour, or textured (unmodulated) over u, v
// 0 .. 15 with the CLUT and page words.
struct TrackCarPart {
    int16_t x, y, z, half;
    uint8_t r, g, b;
    bool textured;
    uint16_t clut, page;
};
struct TrackCarBankSpec {
    TrackCarPart parts[kTrackCarBodies][kTrackCarPartsPerBody];
    int16_t sceneryHalf; // the scenery models' squares, at the origin
};
// Body b's part k: centred at (0, -40 (k + 1), 0), half size 400, flat in
// colour (16 + 32 b, 32 + 40 k, 99); textured, CLUT word
// TrackCarDefaultClut (k) on page word 10.
TrackCarBankSpec TrackCarBankDefault(bool textured);
uint16_t TrackCarDefaultClut(int32_t part);
// Models 0..37, the vertex table the parts' corners in model order (part
// model m's corners at 4m .. 4m + 3).
AssetBytes TrackBuildCarBank(const TrackCarBankSpec &spec, std::vector<AssetVertex> *vertices = nullptr);

struct TrackCarRow {
    int16_t wheelX, wheelY, wheelZ, rideHeight;
};
// Entry e: wheel offset (300 + 10 e, 20, 500), ride height 16 + e.
TrackCarRow TrackCarRowDefault(int32_t entry);
// The 100-byte render table: texture sections 0 and 0 and environment seek
// 0 in its head, then the eleven rows.
std::vector<uint8_t> TrackBuildCarRenderTable(const TrackCarRow rows[kTrackCarRenderRows]);
// The minimal pack with these two as its render table and primary bank.
TrackPackBuilt TrackPackBuildWithCars(const TrackCarBankSpec &spec, const TrackCarRow rows[kTrackCarRenderRows],
                                      uint32_t gap);

// A car model asset as AssetBuildCarModelAsset builds it, with the header's
// first four words (front wheel x, y, z, ride height) and the 64 x 256
// body image given.
AssetBytes AssetBuildCarModelAssetWithImage(const AssetBytes &bank, const int16_t header[4],
                                            const std::vector<uint16_t> &image);
