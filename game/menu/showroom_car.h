// The showroom's car: which of the two car model slots is on show.
#pragma once

#include <stdint.h>

// Makes the loaded car model of slot 0 or 1 the current one (its model and
// its body image in video memory) and the showroom's slot; 1, or 0 for a
// slot outside 0..1 or one that holds no model.
int32_t ActivateShowroomCarModel(int32_t slot);
