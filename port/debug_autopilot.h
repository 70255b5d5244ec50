// The debug route autopilot: drives the player car along the track's centre
// line at a fixed speed in place of its physics, counts laps and races and
// asks the program to exit at a target or a frame limit. Not a physics test.
#pragma once

#include "port/debug_route.h"

#include <stdint.h>

struct CarState;

// Once per frame, first in the scenario step.
void DebugAutopilotBeforeScene(void);
int DebugAutopilotShouldExit(void);
// The player-update hook: 1 when the autopilot moved or held the car, 0 to
// run the normal physics.
int32_t Drive(CarState *car);
// Point index (taken modulo the installed track's point count) of the
// installed track.
void ReadPoint(const void *data, int32_t index, DebugRoutePoint *out);

void DebugAutopilotResetForTests(void);
