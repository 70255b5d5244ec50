// The game's CD music state.
#pragma once

#include <stdint.h>

// Fade the CD music mix over n ticks of the CD tick (-4095..4095; positive
// fades towards silence); returns the stored value.
int32_t StartCdVolumeFade(int32_t n);
extern int32_t g_CdVolumeFade;
