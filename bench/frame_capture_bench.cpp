// The frame capture's cost per logic frame over a synthetic full frame:
// 2,048 model draws of 24 faces each (49,152 faces) over 32,768 queued
// tiles, 16 per draw, walked from both ordering tables; the tiles are
// queued once, outside the time. Each mode is timed: classic (3D packets
// flagged and linked to their faces), modern (3D packets skipped) and the
// scene trace alone (into /dev/null). "frame_share" is the time over the
// 16.7 ms frame; the target is below 1 ms a logic frame, a share under 0.06.
#include "render/frame_capture.h"

#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "modern/modern.h"
#include "port/base/runtime_config.h"
#include "tesk/src/tesk/libgpu.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int32_t kDraws = kCaptureMaxDraws;
constexpr int32_t kTilesPerDraw = kCaptureMaxPackets / kDraws;
constexpr int32_t kFacesPerDraw = kCaptureMaxFaces / kDraws;

int QuietPrintf(const char *, ...)
{
    return 0;
}

// The tiles of the whole frame, spread over the 3D entries of both tables.
TilePacket *QueueTiles(void)
{
    TilePacket *tiles = (TilePacket *)g_DrawBuffer->primitives;
    for (int32_t i = 0; i < kCaptureMaxPackets; i++) {
        TilePacket *p = &tiles[i];
        SetTile(p);
        p->x0 = (int16_t)(i % 320);
        p->y0 = (int16_t)(i / 320 % 240);
        p->w = 4;
        p->h = 4;
        PacketTag *table = i % 8 == 0 ? g_DrawBuffer->ot1 : g_DrawBuffer->ot0;
        AddPrim(&table[128 + i % 448], p);
    }
    return tiles;
}

void DrawScopes(TilePacket *tiles, GteShortVector *vertices, int32_t *points, uint8_t *colours)
{
    CaptureFaceInput face{};
    face.ownerKind = 0;
    face.primitiveType = 1;
    face.depthCue = -1;
    face.cellIndex = -1;
    for (int32_t k = 0; k < 4; k++) {
        face.vertices[k] = &vertices[k];
    }
    face.projected = points;
    face.colours = colours;
    face.colourCount = 1;
    for (int32_t d = 0; d < kDraws; d++) {
        TilePacket *first = &tiles[d * kTilesPerDraw];
        g_RenderState.primWrite = (uint8_t *)first;
        CaptureModelBegin(0, d, 0);
        for (int32_t f = 0; f < kFacesPerDraw; f++) {
            face.packet = (uint64_t)(uintptr_t)&first[f * kTilesPerDraw / kFacesPerDraw];
            face.otIndex = 128 + f;
            CaptureFace3D(&face);
        }
        g_RenderState.primWrite = (uint8_t *)(first + kTilesPerDraw);
        CaptureSubmitEnd();
    }
}

void BM_CaptureFullFrame(benchmark::State &state)
{
    const int32_t mode = (int32_t)state.range(0);
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    RuntimeConfigReset();
    if (mode == 2) {
        Store("diagnostics.scene_trace", "/dev/null");
    }
    ModernSetPresentationForTests(mode == 2 ? 0 : 1, mode == 1 ? 1 : 0);
    CaptureResetForTests();
    FrameContextBegin(0);
    TilePacket *tiles = QueueTiles();
    GteShortVector vertices[4] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 0}};
    int32_t points[4] = {0x00100010, 0x00100020, 0x00200010, 0x00200020};
    uint8_t colours[4] = {128, 128, 128, 0};
    double total = 0;
    int64_t frames = 0;
    int64_t packets = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CaptureFrameBegin();
        DrawScopes(tiles, vertices, points, colours);
        CaptureFrameEnd();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        packets = CaptureCurrent()->packetCount + CaptureCurrent()->overflow[kCaptureSkipped3d];
        frames++;
    }
    if (packets != kCaptureMaxPackets || CaptureCurrent()->faceCount != kCaptureMaxFaces) {
        state.SkipWithError("the frame was not captured whole");
    }
    state.counters["ms_per_frame"] = frames > 0 ? total / (double)frames * 1e3 : 0;
    state.counters["frame_share"] = frames > 0 ? total / (double)frames / kFrameSeconds : 0;
    ModernSetPresentationForTests(-1, -1);
    CaptureResetForTests();
    RuntimeConfigReset();
}
BENCHMARK(BM_CaptureFullFrame)->ArgName("classic0_modern1_trace2")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
