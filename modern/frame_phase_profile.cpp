// The logic frame's phase timer.
#include "modern/modern.h"

// Stand-in until the frame-phase trace lands: nothing is timed.
void PortProfileFramePhase(const char *name)
{
    (void)name;
}
