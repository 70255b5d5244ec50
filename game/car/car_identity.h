// The cars' identity: which model assets belong to which car.
#pragma once

#include <stdint.h>

enum { kCarIdentityCount = 13, kCarModelAssetCount = 32 };

// The first model asset of each car; its tune-up stages follow it.
extern const int32_t g_CarModelBaseIndex[kCarIdentityCount];

// The number of model variants (tune-up stages) of car 0..12: the next
// car's base, or 32 after the last, minus its own; 0 for any other car.
int32_t CarModelVariantCount(int32_t car);
