/*
 * Chooses the logic rate, 50 or 60 Hz, and keeps the video pacing target on it. TimingInit takes
 * the standard from the "timing.standard" setting ("pal" or "ntsc"), else from the disc region,
 * and sets the target; TimingSetStandard can change it later. TimingApply puts the target back
 * whenever the video frame time strays from the base rate. All functions share s_standard.
 */
#include "port/timing_control.h"

#include "data/disc_region.h"
#include "data/host_disc.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/video.h"

#include <stdio.h>
#include <string.h>

// kTimingPal or kTimingNtsc; zero-initialised, so PAL until TimingInit or TimingSetStandard runs.
static int32_t s_standard;
// Set after the first restore message, so later restores stay silent.
static int32_t s_announced;

int32_t TimingBaseHz(void)
{
    return s_standard == kTimingNtsc ? 60 : 50;
}

int TimingStandardForRegion(const char *region)
{
    // A region refreshing at 60 Hz gives 1 (NTSC); any other gives 0 (PAL).
    return ZorvRegionByName(region)->refreshHz == 60 ? 1 : 0;
}

// Exactly 60 or 50 frames per second: the NTSC rate is not 59.94.
static void TimingSetTarget(void)
{
    Tesk_VideoSetTargetFramerate((double)TimingBaseHz());
    fprintf(stderr, "zorv-port: timing=%s base_hz=%d\n", s_standard == kTimingNtsc ? "ntsc" : "pal",
            (int)TimingBaseHz());
}

void TimingSetStandard(int32_t standard)
{
    // Any value other than kTimingNtsc, such as 7, becomes PAL.
    s_standard = standard == kTimingNtsc ? kTimingNtsc : kTimingPal;
    TimingSetTarget();
}

void TimingInit(void)
{
    const char *setting = RuntimeConfigGet("timing.standard");
    if (setting != nullptr && strcmp(setting, "pal") == 0) {
        s_standard = kTimingPal;
    } else if (setting != nullptr && strcmp(setting, "ntsc") == 0) {
        s_standard = kTimingNtsc;
    } else {
        const char *region = HostDiscRegion();
        fprintf(stderr, "zorv-port: timing standard selected from disc region=%s\n",
                region != nullptr ? region : "unknown");
        s_standard = TimingStandardForRegion(region) ? kTimingNtsc : kTimingPal;
    }
    TimingSetTarget();
}

// Puts the pacing target back whenever something else (the console's own
// display mode switch) moved it off the base rate.
void TimingApply(void)
{
    VideoStats stats;
    // If the stats cannot be read, the target is left as it is.
    if (Tesk_VideoStats(&stats) != 0) {
        return;
    }
    if (!TimingNeedsRestore(TimingBaseHz(), stats.targetFrameMicroseconds)) {
        return;
    }
    Tesk_VideoSetTargetFramerate((double)TimingBaseHz());
    if (!s_announced) {
        s_announced = 1;
        fprintf(stderr, "zorv-port: frame pacing restored to %d Hz\n", (int)TimingBaseHz());
    }
}

void TimingResetForTests(void)
{
    s_standard = kTimingPal;
    s_announced = 0;
}
