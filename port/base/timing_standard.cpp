/*
 * Holds the logic rate in one process-wide value. Any value stored other than NTSC becomes PAL.
 */
#include "port/base/timing_standard.h"

static int32_t s_standard = kTimingPal;

void TimingStoreStandard(int32_t standard)
{
    s_standard = standard == kTimingNtsc ? kTimingNtsc : kTimingPal;
}

int32_t TimingStandard(void)
{
    return s_standard;
}

int32_t TimingBaseHz(void)
{
    return s_standard == kTimingNtsc ? 60 : 50;
}
