// The number the speedometer shows for a car speed.
#pragma once

#include <stdint.h>

// For the disc in the drive.
int32_t SpeedDisplayValue(int32_t speed);
// For a disc of the given region ("NTSC-U" discs show miles per hour); a
// null region counts as any other.
int32_t SpeedDisplayValueForRegion(int32_t speed, const char *region);
