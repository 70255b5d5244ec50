// Grand-prix progress as the main menu and a class's start leave it, for the
// tests of class progression and the prize screen.
#pragma once

#include <stdint.h>

namespace zvtest {

// The new-game defaults with the mode of the selection (0 grand prix, 1
// extra grand prix) in use: its progress record, course progress and car
// table pointed at, the class begun and reached, its record open, the
// extra series locked and nine music tracks.
void BeginGrandPrixClass(int16_t selection, int16_t direction, int32_t classIndex);
// The defaults again, with the mode's pointers and the selection globals
// at their start values.
void ResetGrandPrixProgress(void);

} // namespace zvtest
