// What the benchmarks of the track world share: the builder's rival oval
// installed (its bytes kept for the run, the installer uses them in place)
// with the geometry unit set up for a 320 x 240 screen, and percentiles.
#pragma once

#include <vector>

// 1 when the oval went in.
int BenchInstallRivalOval(void);
// The q-th fraction (0..1) of the samples, 0 for none.
double BenchPercentile(std::vector<double> samples, double q);
