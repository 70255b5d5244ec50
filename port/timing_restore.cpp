/*
 * Tells whether a frame time is more than 1 µs off 1e6/hz (16666.7 at 60 Hz); non-finite or
 * non-positive input gives 0.
 */
#include "port/timing_control.h"

#include <math.h>

int TimingNeedsRestore(int32_t hz, double frameMicroseconds)
{
    if (!isfinite(frameMicroseconds) || frameMicroseconds <= 0.0 || hz <= 0) {
        return 0;
    }
    double expected = 1000000.0 / (double)hz;
    return frameMicroseconds > expected + 1.0 || frameMicroseconds < expected - 1.0;
}
