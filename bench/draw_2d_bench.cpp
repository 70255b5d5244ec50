// The 2D toolkit's cost with the primitive buffer's room check: glyph
// sprites queued one after another (target under 50 ns a primitive) and a
// full menu frame of 2D, about 3,000 primitives of every kind (target under
// 0.3 ms a frame).
#include "game/draw/draw_2d.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"

#include <benchmark/benchmark.h>

#include <stdint.h>

namespace {

int QuietPrintf(const char *, ...)
{
    return 0;
}

// Packets linked into one ordering table, its end packet left out.
uint64_t PacketsIn(const PacketTag *ot)
{
    uint64_t packets = 0;
    for (const PacketTag *node = &ot[kOrderingTableLast]; node->next != kGpuChainEnd;) {
        node = (const PacketTag *)(uintptr_t)node->next;
        const bool entry = node >= ot && node < ot + kOrderingTableEntries;
        packets += !entry && (node->count & 0xFF) != 0 && node->next != kGpuChainEnd;
    }
    return packets;
}

constexpr int32_t kGlyphs = 100000;
// 50 glyphs of the sprite font, no spaces.
constexpr char kLine[] = "ZORVVEKANGRANDPRIX0123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr int32_t kLineGlyphs = sizeof kLine - 1;

void BM_QueueGlyphSprites(benchmark::State &state)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    const int32_t lines = kGlyphs / kLineGlyphs;
    for (auto _ : state) {
        FrameContextBegin(0); // a frame queued into context 0, as the main loop starts one
        for (int32_t i = 0; i < lines; i++) {
            DrawSpriteString(8, i & 255, kLine, 0x7800);
        }
        benchmark::DoNotOptimize(g_RenderState.primWrite);
    }
    // Each line also queues its closing draw mode.
    state.SetItemsProcessed(state.iterations() * (int64_t)lines * (kLineGlyphs + 1));
    g_DrawBuffer = nullptr;
}
BENCHMARK(BM_QueueGlyphSprites)->Unit(benchmark::kMillisecond);

// A menu screen: a background and panels, framed lists of text in the small,
// large and 12-pixel fonts, prices and counters, sprites, arrows, lines, the
// dot-pattern overlay and a fade.
void QueueMenuFrame(int32_t frame)
{
    PacketTag *ot = g_RenderState.currentOt;
    DrawSolidRect(&ot[1], 0, 0, 320, 480, 16, 24, 40, kDraw2dBlendNone);
    for (int32_t panel = 0; panel < 12; panel++) {
        const int32_t x = 8 + (panel % 3) * 104, y = 40 + (panel / 3) * 104;
        g_RenderState.primWrite = DrawShadowedTile(&ot[1], g_RenderState.primWrite, x, y);
        DrawRectOutline(&ot[0], x - 1, y - 2, 100, 100, 0, 191, 0, 41);
        for (int32_t row = 0; row < 6; row++) {
            DrawSmallText(x + 4, y + 4 + 14 * row, "CLASS A GRAND PRIX 1/4", 128, 128, 128, 580, 0);
            GameDrawNumber(x + 4, y + 90, 2, (uint32_t)(frame * 7919 + row), 128, 128, 128, 580, 32);
        }
        DrawLargeText(x + 2, y + 60, "ZORV 2000", 200, 200, 200, 581, 0);
        DrawProportionalText(x + 2, y + 76, "PRIZE 12000 ab", 0x7812);
    }
    for (int32_t i = 0; i < 200; i++) {
        DrawSprite(&ot[2], (i * 13) % 304, (i * 29) % 464, 16, 16, (i * 16) & 255, 64, 128, 128, 128, 602, 1,
                   i & 1, 57);
        DrawLine(&ot[0], i, 470, 319 - i, 478, 255, 255, 255, -1);
    }
    for (int32_t i = 0; i < 40; i++) {
        DrawText8x8(8, 400 + (i & 7) * 8, "SAVE 1 OF 3 LOADED", 0x7801);
        g_RenderState.primWrite = GameQueueShadedTexturedRect(&ot[0], g_RenderState.primWrite, 40 + i, 200, -16, 32,
                                                              72, 184, 0x7F82, 57, 128);
    }
    g_AnimTimer = frame;
    DrawBitPatternOverlay(-1);
    SetDrawClipRect(&g_RenderState, &ot[0], 0, 0, 320, 480);
    DrawFullscreenFadeTile480(frame & 255, kDraw2dPageDarken);
}

void BM_MenuFrame2d(benchmark::State &state)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    int32_t frame = 0;
    uint64_t primitives = 0;
    for (auto _ : state) {
        FrameContextBegin(0); // a frame queued into context 0, as the main loop starts one
        QueueMenuFrame(frame++);
        benchmark::DoNotOptimize(g_RenderState.primWrite);
    }
    primitives = PacketsIn(g_DrawBuffer->ot0) + PacketsIn(g_DrawBuffer->ot1);
    state.counters["primitives"] = (double)primitives;
    state.SetItemsProcessed(state.iterations());
    g_DrawBuffer = nullptr;
    g_AnimTimer = 0;
}
BENCHMARK(BM_MenuFrame2d)->Unit(benchmark::kMicrosecond);

} // namespace
