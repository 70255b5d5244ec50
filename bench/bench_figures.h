// The frame-rate figures scripts/bench prints together at its end: one line
// per figure, "NAME: p50 X ms, p99 Y ms (target 16.7 ms): met", or "not
// met: " and what stands in the way. A figure is met when its p99 is
// within the 16,667 us frame at 60 Hz.
#pragma once

#include <string>

namespace zvbench {

constexpr double kFrameTargetUs = 1e6 / 60.0;

// The figure line for frames of p50 and p99 microseconds; obstacle says
// what stands in the way when p99 is over the target.
std::string FigureLine(const char *name, double p50Us, double p99Us, const std::string &obstacle);
// Appends the line to the file ZV_BENCH_FIGURES names, else writes it on
// standard output.
void PublishFigure(const std::string &line);

} // namespace zvbench
