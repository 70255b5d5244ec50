// The memory-card menu's screen over hostile input: three header rows in
// their 128-byte file form (as a scan reads them from the card), then the
// slot mask (4 bytes), the stored message (4 bytes, signed), a byte of menu
// state (action phase, chosen action, free blocks) and a byte of the
// screen's (load offered, menu row 0..3, slot cursor -2..5, page). Twice
// over (both frame parities, the blinking prompt on and off) the whole menu
// is queued into a cleared frame context: message, rows, labels, cursor,
// hints, boxes and background; every packet must lie in the primitive
// buffer and the chains of the entries they use must end.
//
// Bound: 394 bytes an input, two frames of one screen.
#include "fuzz/draw_fuzz_kit.h"
#include "fuzz/fuzz_seeds.h"
#include "game/menu/memory_card_menu.h"
#include "game/menu/team_logo.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "tesk/src/tesk/libgpu.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

enum { kRowsBytes = kSaveSlotCount * kSaveHeaderRowSize, kTailBytes = 10 };

void AppendU32(std::vector<uint8_t> &bytes, uint32_t value)
{
    for (int32_t i = 0; i < 4; i++) {
        bytes.push_back((uint8_t)(value >> (8 * i)));
    }
}

void MakeSeeds(FuzzSeedSink *sink)
{
    g_TeamNameLength = 5;
    const uint8_t name[] = {22, 24, 27, 31, 41};
    memcpy(g_TeamNameChars, name, sizeof name);
    g_SaveElapsedTicks = 216000;
    SaveHeaderRow row{};
    WriteSaveHeaderRow(&row);
    FuzzSeedExpect(sink, CalculateSaveHeaderChecksum(&row) == row.checksum, "the written row carries its checksum");
    struct Tail {
        uint32_t mask;
        int32_t message;
        uint8_t state;
        uint8_t screen;
    };
    // Saving over slot 0 with slot 1 bad, a save done with load offered on
    // row 2, a new card's prompt on the cursor's third slot.
    for (const Tail &tail : {Tail{0x20001, kCardMsgOverwrite + 2, 0x1F, 0x10}, Tail{0x7, kCardMsgSaved + 1, 0, 0x05},
                             Tail{0, kCardMsgNewCard + 1, 0x2D, 0x22}}) {
        std::vector<uint8_t> bytes(kRowsBytes);
        for (int32_t slot = 0; slot < kSaveSlotCount; slot++) {
            PackSaveHeaderRow(&row, bytes.data() + slot * kSaveHeaderRowSize);
        }
        AppendU32(bytes, tail.mask);
        AppendU32(bytes, (uint32_t)tail.message);
        bytes.push_back(tail.state);
        bytes.push_back(tail.screen);
        FuzzSeedAdd(sink, bytes);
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
    DrawFuzzResetGraphOnce();
    uint8_t bytes[kRowsBytes + kTailBytes] = {};
    memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    static MemoryCardMenuState state;
    memset(&state, 0, sizeof state);
    for (int32_t slot = 0; slot < kSaveSlotCount; slot++) {
        UnpackSaveHeaderRow(bytes + slot * kSaveHeaderRowSize, &state.rows[slot]);
    }
    const uint8_t *tail = bytes + kRowsBytes;
    state.slotMask = (uint32_t)tail[0] | (uint32_t)tail[1] << 8 | (uint32_t)tail[2] << 16 | (uint32_t)tail[3] << 24;
    const int32_t message =
        (int32_t)((uint32_t)tail[4] | (uint32_t)tail[5] << 8 | (uint32_t)tail[6] << 16 | (uint32_t)tail[7] << 24);
    state.actionPhase = tail[8] & 3;
    state.chosenAction = tail[8] >> 2 & 1;
    state.freeBlocks = tail[8] >> 3 & 15;
    static const int32_t kPages[4] = {kCardPageReady, kCardPageReading, kCardPageAccessing, kCardPageError};
    const uint8_t screen = tail[9];
    state.message = message;
    state.loadOffered = screen & 1;
    state.menuRow = screen >> 1 & 3;
    state.slotCursor = (screen >> 3 & 7) - 2;
    state.page = kPages[screen >> 6];
    for (int32_t parity = 0; parity < 2; parity++) {
        g_SceneTimer = parity * 16;
        FrameContextBegin(parity);
        DrawMemoryCardMenu(&state);
        DrawFuzzCheckChain(&g_DrawBuffer->ot0[0], "ordering table 0, entry 0");
        DrawFuzzCheckChain(&g_DrawBuffer->ot1[0], "ordering table 1, entry 0");
        DrawFuzzCheckChain(&g_DrawBuffer->ot1[1], "ordering table 1, entry 1");
    }
    g_SceneTimer = 0;
    g_DrawBuffer = nullptr;
    g_RenderState.primWrite = nullptr;
    g_RenderState.currentOt = nullptr;
    return 0;
}
