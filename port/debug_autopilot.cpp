#include "port/debug_autopilot.h"

// Stand-ins until the autopilot lands.
void DebugAutopilotBeforeScene(void)
{
}

int DebugAutopilotShouldExit(void)
{
    return 0;
}

int32_t Drive(CarState *car)
{
    (void)car;
    return 0;
}

void ReadPoint(const void *data, int32_t index, DebugRoutePoint *out)
{
    (void)data;
    (void)index;
    *out = DebugRoutePoint{};
}

void DebugAutopilotResetForTests(void)
{
}
