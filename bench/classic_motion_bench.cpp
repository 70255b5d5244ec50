// Classic motion over a pair of full captures: 2,048 model draws (64
// models, each drawn 32 times far apart), 24 faces each (49,152 faces) and a
// 4 x 4 grid of textured gouraud quads cut from the first 16 faces (32,768
// packets), every draw moved a little in the world and on screen as one,
// so every face and every packet matches. The pair is prepared
// once per logic frame, as consecutive pairs (the previous capture was the
// last pair's current one), and cold (nothing kept from the pair before).
// Then every packet is moved once per display frame. "frame_share" is the time
// over the 16.7 ms frame; the targets are below 2 ms a preparation (a
// share under 0.12) and 0.5 ms for the moves (under 0.03).
#include "render/classic_motion.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int32_t kModels = 64;
constexpr int32_t kFacesPerDraw = kCaptureMaxFaces / kCaptureMaxDraws;
constexpr int32_t kGrid = 4; // quads a side
constexpr int32_t kQuadSize = 16;
constexpr uint32_t kGouraudTexturedQuad = 0x3C;

struct Capture {
    std::unique_ptr<CaptureSnapshot> snapshot = std::make_unique<CaptureSnapshot>();
    std::vector<CaptureClassicSource> sources = std::vector<CaptureClassicSource>(kCaptureMaxPackets);
};

uint32_t Xy(int32_t x, int32_t y)
{
    return (uint32_t)(uint16_t)x | (uint32_t)(uint16_t)y << 16;
}

// One logic frame: draws moved by `step` units and their screen points by
// `step` pixels on x.
void Fill(Capture *capture, uint32_t frame, int32_t step)
{
    CaptureSnapshot &s = *capture->snapshot;
    s.frame = frame;
    s.scene = 12;
    s.timer = (int32_t)frame;
    s.displayHeight = 240;
    for (int32_t i = 0; i < 3; i++) {
        s.cameraMatrix.m[i][i] = 4096;
    }
    s.drawCount = kCaptureMaxDraws;
    s.faceCount = kCaptureMaxFaces;
    s.packetCount = kCaptureMaxPackets;
    int32_t packet = 0;
    for (int32_t d = 0; d < kCaptureMaxDraws; d++) {
        CaptureDraw &draw = s.draws[d];
        draw.modelId = d % kModels;
        draw.modelTable = 0x5000;
        draw.geometry.projection = 320;
        draw.geometry.control[5] = 4 * (d * 20000 + step);
        draw.geometry.control[7] = 4 * 3000;
        const int32_t baseX = d * 37 % 1300 - 650 + step;
        const int32_t baseY = d * 53 % 1300 - 650;
        for (int32_t f = 0; f < kFacesPerDraw; f++) {
            CaptureFace &face = s.faces[d * kFacesPerDraw + f];
            face.ownerKind = 0;
            face.primitiveType = 3;
            face.ownerIndex = (int16_t)d;
            face.cell = -1;
            for (int16_t k = 0; k < 4; k++) {
                face.vertices[k] = {(int16_t)(f * 40 + k), (int16_t)(draw.modelId * 3), (int16_t)k, 0};
            }
            const int32_t x = baseX + f % kGrid * kQuadSize, y = baseY + f / kGrid % kGrid * kQuadSize;
            const int32_t corners[4][2] = {{x, y}, {x + kQuadSize, y}, {x, y + kQuadSize}, {x + kQuadSize, y + kQuadSize}};
            for (int32_t k = 0; k < 4; k++) {
                face.projected[k] = Xy(corners[k][0], corners[k][1]);
            }
            if (f >= kGrid * kGrid) {
                continue;
            }
            CapturePacket &p = s.packets[packet];
            p.flags = kCapturePacket3d;
            p.wordCount = 12;
            for (int32_t k = 0; k < 4; k++) {
                p.words[3 * k] = k == 0 ? kGouraudTexturedQuad << 24 | 0x808080 : 0x808080;
                p.words[3 * k + 1] = Xy(corners[k][0], corners[k][1]);
                p.words[3 * k + 2] = (uint32_t)(k * 16) | (k == 0 ? 0x78000000u : k == 1 ? 0x00120000u : 0);
            }
            capture->sources[(size_t)packet] = {d * kFacesPerDraw + f, 0, 56};
            packet++;
        }
    }
}

// Two captures taking turns as the game's captures do: each preparation
// pairs the last one (previous) with the other one given the next frame
// number (current), so every pair is new and its current capture has not
// been seen before.
struct Chain {
    Capture captures[2];
    uint32_t frame = 101;
    Chain()
    {
        Fill(&captures[0], 100, 0);
        Fill(&captures[1], 101, 3);
    }
    // The next pair: the last current capture and the other one, as the
    // next frame.
    void Prepare()
    {
        const Capture &prev = captures[(frame + 1) % 2];
        Capture &cur = captures[frame % 2];
        cur.snapshot->frame = frame;
        cur.snapshot->timer = (int32_t)frame;
        ClassicMotionPrepare(prev.snapshot.get(), prev.sources.data(), cur.snapshot.get(), cur.sources.data());
    }
    void Advance() { frame++; }
};

// Consecutive pairs: the previous capture's work is kept from the pair
// before, where it was the current one. Cold: forgotten before every pair.
void PrepareChain(benchmark::State &state, int32_t cold)
{
    static Chain chain;
    ClassicMotionReset();
    chain.Prepare();
    double total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        chain.Advance();
        if (cold) {
            ClassicMotionReset();
        }
        const auto start = std::chrono::steady_clock::now();
        chain.Prepare();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames++;
    }
    state.counters["matched"] = ClassicMotionMatchCount();
    state.counters["ms_per_frame"] = frames > 0 ? total / (double)frames * 1e3 : 0;
    state.counters["frame_share"] = frames > 0 ? total / (double)frames / kFrameSeconds : 0;
}

void BM_ClassicMotionPrepare(benchmark::State &state)
{
    PrepareChain(state, 0);
}
BENCHMARK(BM_ClassicMotionPrepare)->Unit(benchmark::kMicrosecond);

void BM_ClassicMotionPrepareCold(benchmark::State &state)
{
    PrepareChain(state, 1);
}
BENCHMARK(BM_ClassicMotionPrepareCold)->Unit(benchmark::kMicrosecond);

void BM_ClassicMotionCoordinates(benchmark::State &state)
{
    static Chain chain;
    ClassicMotionReset();
    chain.Prepare();
    const CaptureSnapshot &prev = *chain.captures[0].snapshot;
    double total = 0;
    int64_t frames = 0;
    int64_t moved = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < kCaptureMaxPackets; i++) {
            float xs[4], ys[4];
            const uint32_t *words = prev.packets[i].words;
            for (int32_t k = 0; k < 4; k++) {
                xs[k] = (float)(int16_t)(words[3 * k + 1] & 0xFFFF);
                ys[k] = (float)(int16_t)(words[3 * k + 1] >> 16);
            }
            moved += ClassicMotionCoordinates(i, xs, ys, 0.5f);
            benchmark::DoNotOptimize(xs);
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames++;
    }
    state.counters["moved_per_frame"] = frames > 0 ? (double)moved / (double)frames : 0;
    state.counters["ms_per_frame"] = frames > 0 ? total / (double)frames * 1e3 : 0;
    state.counters["frame_share"] = frames > 0 ? total / (double)frames / kFrameSeconds : 0;
}
BENCHMARK(BM_ClassicMotionCoordinates)->Unit(benchmark::kMicrosecond);

} // namespace
