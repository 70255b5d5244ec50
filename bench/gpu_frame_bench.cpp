// A heavy frame through the GP0 queue: two ordering tables of 704 entries
// holding 6,000 mixed primitives, drawn with DrawOTag and executed with
// DrawSync through the rasteriser into a batch whose flush only empties it
// (no GPU). The game's budget is one 16.7 ms frame; this path should take
// under 3% of it.
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/tesk_log.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <vector>

namespace {

constexpr int kTableEntries = 704;
constexpr int kPrimitives = 6000;
// Frame period at the NTSC rate of 59.94 Hz, about 16.68 ms, used only to turn wall time into a
// share of a frame.
constexpr double kFrameSeconds = 1.0 / 59.94;

// Swallows every GPU library message so that printing does not count in the timed loop.
int QuietPrintf(const char *, ...)
{
    return 0;
}

struct HeavyFrame {
    PacketTag tables[2][kTableEntries];
    std::vector<uint64_t> memory; // packet memory, 8-byte aligned
    DrawEnv env;
    int64_t packets = 0;
    int64_t words = 0;
};

template <typename Packet>
Packet *Take(HeavyFrame &frame, size_t &used)
{
    // Packets are carved in 8-byte units, so `used` counts uint64_t slots, not bytes.
    Packet *packet = reinterpret_cast<Packet *>(frame.memory.data() + used);
    used += sizeof(Packet) / sizeof(uint64_t);
    *packet = Packet{};
    return packet;
}

void BuildFrame(HeavyFrame &frame)
{
    // Reserves 8 slots (64 bytes) per primitive as room for the largest packet kind.
    frame.memory.assign(kPrimitives * 8, 0);
    frame.packets = 0;
    frame.words = 0;
    ClearOTagR(frame.tables[0], kTableEntries);
    ClearOTagR(frame.tables[1], kTableEntries);
    SetDefDrawEnv(&frame.env, 0, 0, 320, 240);
    size_t used = 0;
    uint32_t seed = 12345;
    for (int i = 0; i < kPrimitives; i++) {
        seed = seed * 1103515245u + 12345u;
        // Even-numbered primitives go to the first table and odd ones to the second, each at an
        // entry picked from the generator's upper bits.
        PacketTag *entry = &frame.tables[i & 1][(seed >> 8) % kTableEntries];
        void *packet = nullptr;
        // The nine kinds take turns: of 6,000 primitives, kinds 0 to 5 get 667 each and the
        // draw-mode default gets 666.
        switch (i % 9) {
        case 0: packet = Take<PolyF3Packet>(frame, used); SetPolyF3((PolyF3Packet *)packet); break;
        case 1: packet = Take<PolyFT4Packet>(frame, used); SetPolyFT4((PolyFT4Packet *)packet); break;
        case 2: packet = Take<PolyG4Packet>(frame, used); SetPolyG4((PolyG4Packet *)packet); break;
        case 3: packet = Take<PolyGT4Packet>(frame, used); SetPolyGT4((PolyGT4Packet *)packet); break;
        case 4: packet = Take<SpritePacket>(frame, used); SetSprt((SpritePacket *)packet); break;
        case 5: packet = Take<TilePacket>(frame, used); SetTile((TilePacket *)packet); break;
        case 6: packet = Take<LineF2Packet>(frame, used); SetLineF2((LineF2Packet *)packet); break;
        case 7: packet = Take<LineG3Packet>(frame, used); SetLineG3((LineG3Packet *)packet); break;
        default: {
            DrawModePacket *mode = Take<DrawModePacket>(frame, used);
            SetDrawMode(mode, 0, 1, GetTPage(0, 0, 640, 0), nullptr);
            packet = mode;
            break;
        }
        }
        AddPrim(entry, packet);
        frame.packets++;
        frame.words += ((PacketTag *)packet)->count;
    }
    // 2 × 705 + 1 = 1,411 further packets beyond those queued here.
    frame.packets += 2 * (kTableEntries + 1) + 1; // table entries, end packets, environment
    frame.words += 2 * 4 + 6;
}

void BM_GpuHeavyFrame(benchmark::State &state)
{
    GPU_printf = QuietPrintf;
    tesk_logLevel = kTeskLogError + 1;
    ResetGraph(0);
    // Static, since two tables and the frame's state are too large for the stack.
    static HeavyFrame frame;
    BuildFrame(frame);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        PutDrawEnv(&frame.env);
        // ClearOTagR links entries backwards, so each table's chain starts at its last entry.
        DrawOTag(&frame.tables[0][kTableEntries - 1]);
        DrawOTag(&frame.tables[1][kTableEntries - 1]);
        DrawSync(0);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["packets"] = benchmark::Counter((double)frame.packets, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["words"] = benchmark::Counter((double)frame.words, benchmark::Counter::kIsIterationInvariantRate);
    // Wall time per frame over the frame's budget, in percent.
    const double iterations = state.iterations() > 0 ? (double)state.iterations() : 1.0;
    // For example, 500 µs per frame gives 0.0005 / 0.01668 × 100 ≈ 3.0 percent.
    state.counters["frame_share_percent"] = elapsed.count() / iterations / kFrameSeconds * 100.0;
    // Restores the output hooks for any benchmarks that run later.
    GPU_printf = printf;
    tesk_logLevel = kTeskLogDebug;
}
BENCHMARK(BM_GpuHeavyFrame)->Unit(benchmark::kMicrosecond);

} // namespace
