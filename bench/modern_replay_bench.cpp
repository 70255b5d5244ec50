// The 2D replay's build of one frame's batches from a capture, on the CPU:
// a race HUD of 300 packets (target under 0.3 ms, 2 % of a 16.7 ms display
// frame) and a full capture of 32,768 packets (under 3 ms), both at 16:9
// scale 4 in the modern presentation. The packets mix textured sprites,
// flat and shaded quads and texture-page words, as a HUD draws them.
#include "bench/capture_packets_kit.h"
#include "modern/modern_overlay.h"
#include "render/frame_capture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_ModernReplayBuild(benchmark::State &state)
{
    const std::unique_ptr<CaptureSnapshot> capture = zvbench::MixedPacketCapture((int32_t)state.range(0));
    OverlayBatchList list = {};
    if (!ModernOverlayBatchesAllocate(&list, kOverlayVertexCapacity, kOverlayBatchCapacity)) {
        state.SkipWithError("no batch arrays");
        return;
    }
    OverlayReplay replay = {&list, 426.6667f, 53.333344f, 1706, 960, 0, -1, 0.0f, nullptr, nullptr};
    for (auto _ : state) {
        ModernReplayCapture(&replay, capture.get());
        benchmark::DoNotOptimize(list.vertexCount);
    }
    state.counters["vertices"] = list.vertexCount;
    state.counters["batches"] = list.batchCount;
    ModernOverlayBatchesRelease(&list);
}
BENCHMARK(BM_ModernReplayBuild)->ArgName("packets")->Arg(300)->Arg(kCaptureMaxPackets)->Unit(benchmark::kMicrosecond);

} // namespace
