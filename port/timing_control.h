// The logic rate: PAL 50 Hz or NTSC 60 Hz, from a setting or the disc region.
#pragma once

#include <stdint.h>

enum {
    kTimingPal = 0,
    kTimingNtsc = 1,
};

void TimingInit(void);
void TimingSetStandard(int32_t standard);
void TimingApply(void);
int32_t TimingBaseHz(void);
int TimingStandardForRegion(const char *region);
int TimingNeedsRestore(int32_t hz, double frameMicroseconds);

// Test-only: back to PAL with the restore notice not yet written.
void TimingResetForTests(void);
