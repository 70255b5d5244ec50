// The race HUD over a hostile car specification: the first 352 bytes are
// the car's specification record, whose bytes 312..345 the tachometer layout is
// read from; then the frame's rpm (2 bytes), colour mode, level, shift
// light, race position, gear and speed (2 bytes). Twice over (both frame
// parities): the tachometer, the labels, the position and the countdown are
// queued into a cleared frame context. The layout in use must put the
// centre and every offset point on the screen, the needle must stay within
// reach of it, and entry 0's chain must end.
#include "fuzz/draw_fuzz_kit.h"
#include "fuzz/fuzz_seeds.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/race/race_hud.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"
#include "tools/asset_builder/car_spec_builder.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace {

enum { kFrameBytes = 9, kNeedleReach = 400 };

void MakeSeeds(FuzzSeedSink *sink)
{
    const uint8_t frame[kFrameBytes] = {0x88, 0x13, 1, 40, 1, 4, 3, 0x84, 0x03};
    CarSpecBuilderSpec valid;
    CarSpecBuilderSpec offScreen;
    offScreen.tachoCentre[0] = 400;
    for (const CarSpecBuilderSpec &spec : {valid, offScreen}) {
        std::vector<uint8_t> bytes = BuildCarSpec(spec);
        FuzzSeedExpect(sink, bytes.size() == kCarSpecBytes, "the builder's specification is 352 bytes");
        bytes.insert(bytes.end(), frame, frame + kFrameBytes);
        FuzzSeedAdd(sink, bytes);
    }
}

bool OnScreen(int32_t x, int32_t y)
{
    return x >= 0 && x < 320 && y >= 0 && y < 240;
}

void CheckLayout(void)
{
    const TachoLayout &l = g_TachoLayout;
    const int32_t offsets[4][2] = {{l.dialX, l.dialY}, {l.speedX, l.speedY}, {l.gearX, l.gearY},
                                   {l.shiftX, l.shiftY}};
    bool ok = OnScreen(l.centreX, l.centreY) && l.angleAt0 != l.angleAt10000;
    for (const auto &o : offsets) {
        ok = ok && OnScreen(l.centreX + o[0], l.centreY + o[1]);
    }
    if (!ok) {
        fprintf(stderr, "tachometer layout in use leaves the screen\n");
        abort();
    }
}

// Entry 0's packets end at the table's end packet, and the needle (the
// first flat quad queued, so the last one met) stays within reach.
void CheckEntryZero(void)
{
    uint64_t link = g_DrawBuffer->ot0[0].next;
    const PolyF4Packet *needle = nullptr;
    for (int32_t steps = 0; link != kGpuChainEnd; steps++) {
        if (steps > 100000 || link == 0) {
            fprintf(stderr, "entry 0's chain does not end\n");
            abort();
        }
        const PacketTag *tag = (const PacketTag *)(uintptr_t)link;
        const PolyF4Packet *poly = (const PolyF4Packet *)tag;
        if ((tag->count & 0xFF) == 5 && (poly->code & 0xFC) == 0x28) {
            needle = poly;
        }
        link = tag->next;
    }
    if (needle == nullptr) {
        return;
    }
    const int32_t cx = g_TachoLayout.centreX, cy = g_TachoLayout.centreY;
    const int16_t xy[4][2] = {{needle->x0, needle->y0}, {needle->x1, needle->y1}, {needle->x2, needle->y2},
                              {needle->x3, needle->y3}};
    for (const auto &p : xy) {
        if (abs(p[0] - cx) > kNeedleReach || abs(p[1] - cy) > kNeedleReach) {
            fprintf(stderr, "needle point (%d, %d) far from its pivot\n", p[0], p[1]);
            abort();
        }
    }
}

// The fallback's log line would fill the fuzzer's output: standard error
// goes to /dev/null for the call alone.
void BuildTachoNeedleQuadQuietly(void)
{
    static const int devNull = open("/dev/null", O_WRONLY);
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    if (devNull >= 0 && saved >= 0) {
        dup2(devNull, STDERR_FILENO);
    }
    BuildTachoNeedleQuad();
    fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    memset(g_CarSpecRuntime, 0, sizeof g_CarSpecRuntime);
    const size_t specBytes = size < kCarSpecBytes ? size : kCarSpecBytes;
    memcpy(g_CarSpecRuntime, data, specBytes);
    g_CarSpec = g_CarSpecRuntime;
    uint8_t frame[kFrameBytes] = {};
    if (size > kCarSpecBytes) {
        const size_t rest = size - kCarSpecBytes;
        memcpy(frame, data + kCarSpecBytes, rest < kFrameBytes ? rest : kFrameBytes);
    }

    DrawFuzzResetGraphOnce();
    g_PlayerCar = CarState{};
    g_PlayerCar.racePosition = (int16_t)(int8_t)frame[5];
    g_PlayerCar.player.gear = (int16_t)(int8_t)frame[6];
    g_PlayerCar.speed = (int16_t)(frame[7] | frame[8] << 8);
    g_DuelRaceActive = frame[4] >> 1 & 1;
    g_RacePaused = 0;
    BuildTachoNeedleQuadQuietly();
    CheckLayout();
    BuildTileStrips();
    BuildRaceHudPrims(frame[2] >> 2 & 1);
    const int32_t rpm = (int16_t)(frame[0] | frame[1] << 8);
    for (int32_t parity = 0; parity < 2; parity++) {
        FrameContextBegin(parity);
        DrawTachometer(rpm, frame[4] & 1, frame[2] & 3, (int8_t)frame[3]);
        DrawRaceHudLabels(1);
        DrawRacePosition();
        DrawStartCountdown(100 + frame[3] + parity);
        DrawTachometer(rpm, frame[4] & 1, frame[2] & 3, (int8_t)frame[3]);
        CheckEntryZero();
    }
    g_DrawBuffer = nullptr;
    g_RenderState.primWrite = nullptr;
    g_RenderState.currentOt = nullptr;
    g_CarSpec = nullptr;
    return 0;
}
