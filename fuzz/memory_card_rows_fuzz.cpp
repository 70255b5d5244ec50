// The memory-card menu's rows and message over hostile input: three header
// rows in their 128-byte file form (as a scan reads them from the card),
// then the slot mask (4 bytes), the stored message (4 bytes, signed) and a
// byte of menu state (action phase, chosen action, free blocks). Twice over
// (both frame parities) the message and the rows are queued into a cleared
// frame context; every packet must lie in the primitive buffer and the
// chains of the entries they use must end.
#include "fuzz/draw_fuzz_kit.h"
#include "fuzz/fuzz_seeds.h"
#include "game/menu/memory_card_menu.h"
#include "game/menu/team_logo.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

enum { kRowsBytes = kSaveSlotCount * kSaveHeaderRowSize, kTailBytes = 9 };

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
    };
    for (const Tail &tail : {Tail{0x20001, kCardMsgOverwrite + 2, 0x1F}, Tail{0x7, kCardMsgSaved + 1, 0},
                             Tail{0, kCardMsgNewCard + 1, 0x2F}}) {
        std::vector<uint8_t> bytes(kRowsBytes);
        for (int32_t slot = 0; slot < kSaveSlotCount; slot++) {
            PackSaveHeaderRow(&row, bytes.data() + slot * kSaveHeaderRowSize);
        }
        AppendU32(bytes, tail.mask);
        AppendU32(bytes, (uint32_t)tail.message);
        bytes.push_back(tail.state);
        FuzzSeedAdd(sink, bytes);
    }
}

bool InBuffer(uintptr_t link)
{
    const uintptr_t start = (uintptr_t)g_DrawBuffer->primitives;
    return link >= start && link < start + sizeof g_DrawBuffer->primitives;
}

void CheckChain(const PacketTag *entry, const char *what)
{
    uint64_t link = entry->next;
    for (int32_t steps = 0; link != kGpuChainEnd; steps++) {
        const uintptr_t at = (uintptr_t)link;
        // The next entry of the table ends this entry's own packets.
        if ((const PacketTag *)at == entry + 1 || (const PacketTag *)at == entry - 1) {
            return;
        }
        // The table's end packet lies outside the buffer and ends the chain.
        if (!InBuffer(at) && ((const PacketTag *)at)->next == kGpuChainEnd) {
            return;
        }
        if (steps > 100000 || !InBuffer(at)) {
            fprintf(stderr, "%s: a packet outside the primitive buffer or a chain without end\n", what);
            abort();
        }
        link = ((const PacketTag *)at)->next;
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
    state.page = kCardPageReady;
    for (int32_t parity = 0; parity < 2; parity++) {
        FrameContextBegin(parity);
        DrawMemoryCardMessage(message);
        DrawMemoryCardSaveRows(&state);
        CheckChain(&g_DrawBuffer->ot0[0], "ordering table 0, entry 0");
        CheckChain(&g_DrawBuffer->ot1[1], "ordering table 1, entry 1");
    }
    g_DrawBuffer = nullptr;
    g_RenderState.primWrite = nullptr;
    g_RenderState.currentOt = nullptr;
    return 0;
}
