// The GPU device for benchmarks: headless, on the display when there is
// one, else SDL's offscreen driver. False, with the benchmark marked as
// failed, when no device comes up.
#pragma once

#include <benchmark/benchmark.h>

bool BenchStartGpuDevice(benchmark::State &state);

struct SDL_GPUDevice;
struct SDL_GPUCommandBuffer;
// Submits the commands and waits until the device has run them.
void BenchSubmitAndWait(SDL_GPUDevice *device, SDL_GPUCommandBuffer *cmd);
