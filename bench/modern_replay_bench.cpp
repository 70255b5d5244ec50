// The 2D replay's build of one frame's batches from a capture, on the CPU:
// a race HUD of 300 packets (target under 0.3 ms, 2 % of a 16.7 ms display
// frame) and a full capture of 32,768 packets (under 3 ms), both at 16:9
// scale 4 in the modern presentation. The packets mix textured sprites,
// flat and shaded quads and texture-page words, as a HUD draws them.
#include "modern/modern_overlay.h"
#include "render/frame_capture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

uint32_t Xy(int32_t x, int32_t y)
{
    return (uint32_t)(uint16_t)y << 16 | (uint16_t)x;
}

void Add(CaptureSnapshot *c, std::initializer_list<uint32_t> words)
{
    CapturePacket &p = c->packets[c->packetCount++];
    p = CapturePacket{};
    p.skyTile = -1;
    p.wordCount = (uint8_t)words.size();
    int32_t i = 0;
    for (uint32_t w : words) {
        p.words[i++] = w;
    }
}

// Packets in runs of four: a page word, a textured sprite, a flat quad and
// a shaded one, spread over the screen.
std::unique_ptr<CaptureSnapshot> HudCapture(int32_t packets)
{
    auto c = std::make_unique<CaptureSnapshot>();
    for (int32_t i = 0; c->packetCount < packets; i++) {
        const int32_t x = (i * 37) % 300, y = (i * 13) % 220;
        switch (i % 4) {
        case 0:
            Add(c.get(), {0xE100020A});
            break;
        case 1:
            Add(c.get(), {0x64808080, Xy(x, y), 0x7FC00000 | Xy(8, 8), Xy(16, 8)});
            break;
        case 2:
            Add(c.get(), {0x28204060, Xy(x, y), Xy(x + 12, y), Xy(x, y + 6), Xy(x + 12, y + 6)});
            break;
        default:
            Add(c.get(), {0x38FF0000, Xy(x, y), 0x0000FF00, Xy(x + 20, y), 0x000000FF, Xy(x, y + 10), 0x00FFFFFF,
                          Xy(x + 20, y + 10)});
            break;
        }
    }
    return c;
}

void BM_ModernReplayBuild(benchmark::State &state)
{
    const std::unique_ptr<CaptureSnapshot> capture = HudCapture((int32_t)state.range(0));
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
