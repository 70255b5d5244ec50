// The logic rate in force, PAL 50 Hz or NTSC 60 Hz: chosen by the port's
// timing control at start-up, read by anything that counts game time in
// seconds.
#pragma once

#include <stdint.h>

enum {
    kTimingPal = 0,
    kTimingNtsc = 1,
};

void TimingStoreStandard(int32_t standard);
int32_t TimingStandard(void);
// 60 under NTSC timing, else 50.
int32_t TimingBaseHz(void);
