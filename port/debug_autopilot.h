// The debug route autopilot: drives the player car along the track's centre
// line at a fixed speed in place of its physics, counts laps and races and
// asks the program to exit at a target or a frame limit. Not a physics test.
#pragma once

#include "port/debug_route.h"

#include <stdint.h>

struct CarState;

// Once per frame, first in the scenario step, whether or not a scenario
// runs: the frame limit counts every frame of the process. Reads the
// settings on its first call.
void DebugAutopilotBeforeScene(void);
// 1 once a target was reached or the run failed; the program then ends at
// the end of that frame.
int DebugAutopilotShouldExit(void);
// The player-update hook: 1 when the autopilot moved or held the car, 0 to
// run the normal physics.
int32_t Drive(CarState *car);
// Point index of the installed track, taken modulo its point count (point 0,
// all zero, without a track); the heading in 12 bits and the segment length
// read unsigned.
void ReadPoint(const void *data, int32_t index, DebugRoutePoint *out);

// Back to the state before the first frame, the hook removed.
void DebugAutopilotResetForTests(void);
