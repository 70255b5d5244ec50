// Which of several gamepads drives the twist controller.
#pragma once

#include <stdint.h>

struct InputDeviceCandidate {
    uint32_t id;
    int32_t activity; // largest axis magnitude, 32767 for a pressed button
};

// The device whose activity is above threshold and above the others'; the
// current device wins ties. With nothing above the threshold, the current
// device when it is listed, else the first; 0 for an empty list.
uint32_t SelectActiveInputDevice(const InputDeviceCandidate *candidates, int32_t count, uint32_t current,
                                 int32_t threshold);
