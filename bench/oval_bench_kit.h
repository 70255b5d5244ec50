// What the benchmarks of the track world share: the builder's rival oval
// installed (its bytes kept for the run, the installer uses them in place)
// with the geometry unit set up for a 320 x 240 screen, and a grand-prix
// race on it.
#pragma once

#include <stdint.h>

// 1 when the oval went in.
int BenchInstallRivalOval(void);

// A grand-prix race of class 1 on the oval with the builder's car
// specification: entered, then run for frames logic frames through
// UpdateRaceScene, each queued into the frame context of its parity and
// nothing drawn. 1 when the oval went in.
int BenchStartOvalRace(int32_t frames);
// The track data uninstalled and grand-prix mode off again.
void BenchEndOvalRace(void);
// One logic frame of the race published as the port publishes it while the
// modern presentation is on, with the rear-view mirror shown.
void BenchPublishOvalRaceFrame(int64_t frame);
