// Steering helpers of the computer cars; the player's spin uses the last.
#pragma once

#include <stdint.h>

struct CarState;

// The heading from (x, z) to the point at lateral offset d beside the centre
// line of segment k at fraction f (of 1024), 16-bit.
int32_t CalculateTrackOffsetHeading(int32_t k, int32_t f, int32_t x, int32_t z, int32_t d);
// Turns a spinning car's travel toward the road two points ahead in its
// spin direction at its own lateral offset, by the car specification's steer
// response. Nothing without a track, or while hopping.
void SteerCarToTrackLine(CarState *car);
