// The cars' state records. Only the fields the port reads so far.
#pragma once

#include <stdint.h>

struct CarState {
    int32_t steer;           // steering input, 4096 = full lock
    int32_t speed;           // 800 taken as full
    int32_t slip;            // magnitude 1024 taken as full
    int16_t impactStrength;  // 64 taken as full
    int16_t impactFlag;      // non-zero while an impact is being felt
    int16_t surface;         // 128 taken as full
    int16_t reserved;
    int32_t trackPointIndex; // into g_TrackPoints
    int32_t engineRate;      // added to the engine vibration phase each frame
    int32_t active;          // non-zero while the car takes part in the race
};

extern CarState g_PlayerCar;
// Frames during which the player car has lost grip; 0 with grip.
extern int16_t g_GripLossTimer;
