// The race HUD: tachometer, speed, lap and position panels.
// Stand-in until the HUD lands: the tachometer calls keep their last
// request, which the player car's tests read.
#pragma once

#include <stdint.h>

struct TachometerRequest {
    int32_t rpm, shiftLight, lampMode, lampLevel;
    int32_t count; // DrawTachometer calls so far
    int32_t needleBuilds; // BuildTachoNeedleQuad calls so far
};
extern TachometerRequest g_LastTachometerRequest;

// The needle's quad and dial position of the race's car.
void BuildTachoNeedleQuad(void);
// The tachometer at rpm with the shift light and the lamps (mode 0 lit,
// 1 going off, 2 dark, 3 coming on; level counts the frames of a change).
void DrawTachometer(int32_t rpm, int32_t shiftLight, int32_t lampMode, int32_t lampLevel);
