// Small measuring helpers shared by the frame benchmarks: a clock read in
// microseconds and the percentile of a set of frame times.
#pragma once

#include <algorithm>
#include <time.h>
#include <vector>

namespace zvbench {

// The clock's time in microseconds.
inline double ClockUs(clockid_t clock)
{
    timespec t = {};
    clock_gettime(clock, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

// Processor time of this thread in microseconds.
inline double ThreadCpuUs(void)
{
    return ClockUs(CLOCK_THREAD_CPUTIME_ID);
}

// The value at fraction p (0..1) of the sorted values, the nearest rank;
// 0 for no values.
inline double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, (size_t)(p * (double)(values.size() - 1) + 0.5));
    return values[at];
}

} // namespace zvbench
