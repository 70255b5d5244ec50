// The cars' identity: maker codes, which model assets belong to which car
// and tune-up stage, and the class at which each car unlocks.
#pragma once

#include <stdint.h>

enum {
    kCarIdentityCount = 13,
    kCarModelAssetCount = 32, // model assets 0..31
    kCarBigCarFirst = 9,      // cars 9..12 have one model asset when owned
    kCarStageCappedCar = 8,   // car 8's owned model stops at its third stage
    kCarStageCappedMax = 2,
};

// The first model asset of each car; its tune-up stages follow it.
extern const int32_t g_CarModelBaseIndex[kCarIdentityCount];
// The unlock class of each car at stage 0; later stages add their stage.
extern const int32_t g_CarModelUnlockBase[kCarIdentityCount];

// The number of model variants (tune-up stages) of car 0..12: the next
// car's base, or 32 after the last, minus its own; 0 for any other car.
int32_t CarModelVariantCount(int32_t car);

// The maker code 0..3 of car 0..12; 0 for any other car.
int32_t GetCarMaker(int32_t car);
// The code of car 0..12 becomes the index of the maker name matched exactly,
// or 0 for any other name (or none). Other cars are ignored.
void SetCarMaker(int32_t car, const char *name);

// base + level for car 0..12 and a level in 0 .. 31 - base; else -1.
int32_t GetCarAssetIndex(int32_t car, int32_t level);
// The unlock class of the car at its tune-up stage in the car table in
// use, through the car catalog; -1 without a table or for another car.
int32_t GetCarUnlockLevel(int32_t car);
// The model asset of the car as the player owns it (its table stage): cars
// 9..12 their base, car 8 at most its third stage, cars 0..7 only stages
// they have; -1 otherwise or without a car table.
int32_t GetOwnedCarAssetIndex(int32_t car);
