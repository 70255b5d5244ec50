// What the benchmarks of the track world share: the builder's rival oval
// installed (its bytes kept for the run, the installer uses them in place)
// with the geometry unit set up for a 320 x 240 screen.
#pragma once

// 1 when the oval went in.
int BenchInstallRivalOval(void);