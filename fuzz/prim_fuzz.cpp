// Draw_PushPrim over arbitrary slots and counts, on a batch that may start
// near its limits. The first byte picks the start (batch fill, dithering),
// the next two the saved counts of merged runs, the rest are the words; the
// stream is walked as the decoder walks it. Any slot count outside 1..left,
// a batch past its arrays or an index past the vertices aborts.
#include "fuzz/fuzz_seeds.h"
#include "fuzz/gpu_seed_kit.h"
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

static void Check(bool ok)
{
    if (!ok) {
        abort();
    }
}

static void CheckBatch(void)
{
    Check(g_batch.nVertices <= kBatchMaxVertices);
    Check(g_batch.nIndices >= 0 && g_batch.nIndices <= kBatchMaxIndices);
    Check(g_batch.vertexCur == g_batch.vertices + g_batch.nVertices);
    Check(g_batch.indexCur == g_batch.indices + g_batch.nIndices);
    for (int32_t i = 0; i < g_batch.nIndices; i++) {
        Check(g_batch.indices[i] < g_batch.nVertices);
    }
}

static void FillBatch(int32_t quads)
{
    Draw_ResetBuffer();
    for (int32_t q = 0; q < quads; q++) {
        for (int32_t i = 0; i < 6; i++) {
            static const uint16_t kPattern[6] = {0, 1, 2, 1, 3, 2};
            g_batch.indices[q * 6 + i] = (uint16_t)(q * 4 + kPattern[i]);
        }
    }
    g_batch.nVertices = (uint16_t)(quads * 4);
    g_batch.nIndices = quads * 6;
    g_batch.vertexCur = g_batch.vertices + g_batch.nVertices;
    g_batch.indexCur = g_batch.indices + g_batch.nIndices;
}

// Seeds: every kind of primitive on an empty batch, on one a quad short of
// full with dithering, and on one with saved merged runs.
static void MakeSeeds(FuzzSeedSink *sink)
{
    const std::vector<uint32_t> words = GpuSeedPrimitives();
    static const uint8_t kStarts[][3] = {{0, 0, 0}, {0x1B, 0, 0}, {0x05, 3, 2}};
    for (const uint8_t *start : kStarts) {
        std::vector<uint8_t> seed(start, start + 3);
        seed.resize(3 + words.size() * 4);
        memcpy(seed.data() + 3, words.data(), words.size() * 4);
        FuzzSeedAdd(sink, seed);
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tesk_logLevel = kTeskLogError + 1;
    if (size < 3) {
        return 0;
    }
    const uint8_t start = data[0];
    static const int32_t kStartQuads[4] = {0, 1021, 1022, 1023};
    FillBatch(kStartQuads[start & 3]);
    g_batch.savedVertices = (start & 4) ? data[1] * 16 : 0;
    g_batch.savedIndices = (start & 4) ? data[2] * 24 : 0;
    g_drawState.dither = (start >> 3) & 1;
    g_drawState.ditherMode = (start >> 4) & 1;
    g_drawState.curTpage = 0;

    // Exactly as many slots as words, so a read past them is caught.
    const size_t count = (size - 3) / 4;
    std::vector<uint64_t> slots(count);
    for (size_t i = 0; i < count; i++) {
        uint32_t word;
        memcpy(&word, data + 3 + i * 4, sizeof(word));
        slots[i] = word;
    }
    Check(Draw_PushPrim(slots.data(), 0) == 0);
    size_t position = 0;
    while (position < count) {
        const int left = (int)(count - position);
        const int used = Draw_PushPrim(slots.data() + position, left);
        Check(used >= 1 && used <= left);
        CheckBatch();
        Check(g_drawState.curTpage <= kTexWordStateMask);
        position += (size_t)used;
    }
    Draw_ResetBuffer();
    return 0;
}
