// The showroom's builder content: car model assets whose header carries
// the bytes the car select and shop screens read, and the showroom sprites'
// flat pieces in the front-end image.
#pragma once

#include "tools/asset_builder/asset_builder.h"

#include <stdint.h>

#include <vector>

enum {
    kAssetShowroomCarModelFirst = 10, // archive entry of model variant 0; variant v at 10 + 2v
    // Every showroom model's performance bytes (11..13; the last above the graph's
    // 96) and engine figures (16-bit at 16, 18 and 22, bytes at 20 and 21).
    kAssetShowroomSpecA = 40,
    kAssetShowroomSpecB = 96,
    kAssetShowroomSpecC = 120,
    kAssetShowroomFigure16 = 276,
    kAssetShowroomFigure18 = -1250,
    kAssetShowroomFigure20 = 6,
    kAssetShowroomFigure21 = 30,
    kAssetShowroomFigure22 = 7200,
    // The car's wheel offsets and ride height (header 0..7), read where
    // the player's car is drawn: the wheels half the body's width out and
    // at its front, the body on the road.
    kAssetCarWheelX = 36,
    kAssetCarWheelY = 0,
    kAssetCarWheelZ = 42,
    kAssetCarRideHeight = 0,
};

// The car's body, in world units (its vertices are four times these, the
// quarter units models are drawn in): model 0 (the lower body) a box 72
// wide, 36 high and 116 long from z -100 to 16 (its middle 42 behind its
// origin, the front-wheel z the showroom turns it by), model 1 (the upper
// body) a box 56 wide and 24 high on top of it from z -70 to -20; every
// face flat (no texture, no light) in one colour, (252, 164, 4), stored in
// 5 bits as (31, 20, 0).
constexpr uint8_t kAssetCarBodyRgb[3] = {252, 164, 4};
AssetBytes AssetBuildCarBodyBank(void);

// A track's primary bank with rival bodies: body b (0..6) is models 5b..5b+4,
// the lower and upper body boxes above, one wheel (12 x 16 x 16 round its
// origin), the rear axle's wheels (80 wide, 16 high, z -90..-74) in
// (24, 24, 24), and the middle-distance model (both body boxes); the bodies
// are flat in AssetRivalBodyRgb. Models 35 up to models - 1 are the plain
// bank's (one flat face in (100 + model, 0, 0)), for the scenery.
enum { kAssetRivalBodies = 7 };
void AssetRivalBodyRgb(int32_t body, uint8_t rgb[3]); // (248, 248, 32 b): 5-bit (31, 31, 4 b)
AssetBytes AssetBuildRivalCarBank(uint32_t models);

// The car a model variant 0..31 belongs to and its stage; 0 for a variant
// outside 0..31.
int32_t AssetShowroomVariantCar(int32_t variant, int32_t *stage);
// Gear count (header byte 9) of each car's models: 4..6, and 7 (no badge)
// for cars 9..12.
int32_t AssetShowroomGearCount(int32_t car);
// The car model asset of archive entry number: AssetBuildCarModelAsset's
// over the car's body, with the wheel offsets and ride height above, byte 8
// the transmission choice (0 for car 6, which runs manual only,
// else 1), byte 9 the gear count, byte 10 1 when the car has a further
// stage, and the performance bytes and engine figures above.
AssetBytes AssetBuildShowroomCarModel(int32_t number, uint16_t seed);
// The showroom sprites of game/data/menu_sprites.h as flat pieces of their
// colour, appended to the front-end image's images.
void AssetAppendShowroomPieces(std::vector<AssetImage> &images, uint16_t seed);
