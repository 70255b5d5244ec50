// The pixel correction's entry points over arbitrary quads, rectangles,
// drawing areas and offsets, on a batch that may start near its limits.
// Byte 0 picks the start (batch fill, the reference switch, quad or
// rectangle), bytes 1-16 the drawing area and offset, the rest the
// primitive. Aborts when the batch leaves its arrays, an index passes the
// vertices, the counted batch passes its limits, or a run lies outside the
// drawing area or video memory or is not at least one pixel wide.
#include "fuzz/fuzz_seeds.h"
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

static void FillBatch(int32_t quads)
{
    Draw_ResetBuffer();
    static const uint16_t kPattern[6] = {0, 1, 2, 1, 3, 2};
    for (int32_t q = 0; q < quads; q++) {
        for (int32_t i = 0; i < 6; i++) {
            g_batch.indices[q * 6 + i] = (uint16_t)(q * 4 + kPattern[i]);
        }
    }
    g_batch.nVertices = (uint16_t)(quads * 4);
    g_batch.nIndices = quads * 6;
    g_batch.vertexCur = g_batch.vertices + g_batch.nVertices;
    g_batch.indexCur = g_batch.indices + g_batch.nIndices;
}

// Reads little-endian values from the input, zeros past its end.
struct Reader {
    const uint8_t *data;
    size_t size, at;
    uint32_t take(size_t bytes)
    {
        uint32_t value = 0;
        for (size_t i = 0; i < bytes; i++, at++) {
            value |= (uint32_t)(at < size ? data[at] : 0) << (8 * i);
        }
        return value;
    }
};

static BatchVertex TakeVertex(Reader &in)
{
    BatchVertex vertex;
    vertex.x = (int16_t)in.take(2);
    vertex.y = (int16_t)in.take(2);
    vertex.u = (uint16_t)in.take(1);
    vertex.v = (uint16_t)in.take(1);
    vertex.clut = (uint16_t)in.take(2);
    vertex.tpage = (uint16_t)in.take(2);
    vertex.r = (uint8_t)in.take(1);
    vertex.g = (uint8_t)in.take(1);
    vertex.b = (uint8_t)in.take(1);
    vertex.marker = 0xFF;
    const uint32_t twin = in.take(4);
    memcpy(vertex.twin, &twin, sizeof(vertex.twin));
    return vertex;
}

// Writes values in the order Reader takes them.
struct SeedWriter {
    std::vector<uint8_t> bytes;
    void put(uint32_t value, size_t count)
    {
        for (size_t i = 0; i < count; i++) {
            bytes.push_back((uint8_t)(value >> (8 * i)));
        }
    }
    void vertex(int16_t x, int16_t y, uint8_t u, uint8_t v, uint16_t tpage, uint8_t shade)
    {
        put((uint16_t)x, 2), put((uint16_t)y, 2), put(u, 1), put(v, 1), put(0x7800, 2), put(tpage, 2);
        put(shade, 1), put(shade / 2u, 1), put(255 - shade, 1), put(0, 4);
    }
    // Drawing area (left, top)..(right, bottom) and offset (x, y).
    void area(uint16_t left, uint16_t top, uint32_t right, uint32_t bottom, int16_t x, int16_t y)
    {
        put(left, 2), put(top, 2), put(right | bottom << 10, 4), put((uint16_t)(x + 1024), 2);
        put((uint16_t)(y + 1024), 2);
    }
};

// Seeds: a flat quad and a shaded textured one inside a 320 x 240 area, a
// quad through an offset area with the reference switch on a nearly full
// batch, and a textured rectangle.
static void MakeSeeds(FuzzSeedSink *sink)
{
    static const struct {
        uint8_t start, code;
        int16_t left, top, right, bottom;
    } kQuads[] = {{0, 0x00, 10, 10, 50, 40}, {1, 0x14, 30, 20, 93, 83}, {6, 0x04, 300, 220, 340, 260}};
    for (const auto &quad : kQuads) {
        SeedWriter seed;
        seed.put(quad.start, 1);
        if (quad.start == 6) {
            seed.area(256, 200, 600, 400, 256, 200);
        } else {
            seed.area(0, 0, 319, 239, 0, 0);
        }
        const int16_t w = (int16_t)(quad.right - quad.left), h = (int16_t)(quad.bottom - quad.top);
        seed.vertex(quad.left, quad.top, 0, 0, 0x000A, 40);
        seed.vertex(quad.right, quad.top, (uint8_t)w, 0, 0x000A, 90);
        seed.vertex(quad.left, quad.bottom, 0, (uint8_t)h, 0x000A, 140);
        seed.vertex(quad.right, quad.bottom, (uint8_t)w, (uint8_t)h, 0x000A, 190);
        seed.put(quad.code, 1);
        FuzzSeedAdd(sink, seed.bytes);
    }
    SeedWriter rect;
    rect.put(8, 1);
    rect.area(0, 0, 319, 239, 0, 0);
    rect.vertex(100, 50, 16, 8, 0x000A, 128);
    rect.put(32, 2), rect.put(16, 2);
    FuzzSeedAdd(sink, rect.bytes);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tesk_logLevel = kTeskLogError + 1;
    if (size < 1) {
        return 0;
    }
    Reader in = {data, size, 0};
    const uint32_t start = in.take(1);
    static const int32_t kStartQuads[4] = {0, 600, 1020, 1023};
    FillBatch(kStartQuads[start & 3]);
    if (start & 4) {
        setenv("TESK_REFERENCE_CORRECTION_PIXELS", "1", 1);
    } else {
        unsetenv("TESK_REFERENCE_CORRECTION_PIXELS");
    }
    Correct_ResetSwitchesForTests();
    // The drawing area's corners as the state words give them (0..1023,
    // 0..1023, and the start value 65536), and the signed offset.
    DrawState &state = g_drawState;
    state.drawAreaStart = {(int32_t)(in.take(2) & 0x3FF), (int32_t)(in.take(2) & 0x3FF)};
    const uint32_t end = in.take(4);
    state.drawAreaEnd = (end & 0x80000000u) ? VramPoint{65536, 65536}
                                            : VramPoint{(int32_t)(end & 0x3FF), (int32_t)((end >> 10) & 0x3FF)};
    state.drawOffsetSigned = {(int32_t)(in.take(2) & 0x7FF) - 1024, (int32_t)(in.take(2) & 0x7FF) - 1024};
    const int32_t areaLeft = state.drawAreaStart.x, areaTop = state.drawAreaStart.y;
    const int32_t areaRight = state.drawAreaEnd.x < 1023 ? state.drawAreaEnd.x : 1023;
    const int32_t areaBottom = state.drawAreaEnd.y < 511 ? state.drawAreaEnd.y : 511;

    const int32_t firstRun = g_batch.nVertices;
    const uint64_t flushes = g_nullBatchFlushes;
    if (start & 8) {
        BatchVertex corner = TakeVertex(in);
        const int32_t w = (int16_t)in.take(2), h = (int16_t)in.take(2);
        // Whether the quad would be left out: any size, any position.
        const bool covered = CorrectRectRunsCoverQuad(&corner, w, h);
        Check(!covered || (w > 0 && h > 0));
        CorrectOpaqueTexturedRect(&corner, w, h);
    } else {
        BatchVertex quad[4];
        for (BatchVertex &vertex : quad) {
            vertex = TakeVertex(in);
        }
        const uint32_t code = 0x28 | (in.take(1) & 0x15);
        if (!(code & 0x04)) {
            for (BatchVertex &vertex : quad) {
                vertex.tpage |= kTexWordUntextured;
            }
        }
        CorrectOpaqueQuad(quad, code);
    }

    Check(g_batch.nVertices <= kBatchMaxVertices);
    Check(g_batch.nIndices >= 0 && g_batch.nIndices <= kBatchMaxIndices);
    Check(g_batch.vertexCur == g_batch.vertices + g_batch.nVertices);
    Check(g_batch.indexCur == g_batch.indices + g_batch.nIndices);
    Check(g_batch.nVertices % 4 == 0);
    for (int32_t i = 0; i < g_batch.nIndices; i++) {
        Check(g_batch.indices[i] < g_batch.nVertices);
    }
    if (kStartQuads[start & 3] < 1024) {
        Check(g_batch.nVertices + g_batch.savedVertices <= kBatchMaxVertices);
        Check(g_batch.nIndices + g_batch.savedIndices <= kBatchMaxIndices);
    }
    // The runs queued since the last flush (or since the start).
    const int32_t from = g_nullBatchFlushes == flushes ? firstRun : 0;
    for (int32_t i = from; i + 4 <= g_batch.nVertices; i += 4) {
        const BatchVertex &a = g_batch.vertices[i], &b = g_batch.vertices[i + 1];
        const int32_t x = a.x + state.drawOffsetSigned.x, y = a.y + state.drawOffsetSigned.y;
        const int32_t width = (int16_t)(b.x - a.x);
        Check(width >= 1);
        Check(x >= areaLeft && x + width - 1 <= areaRight && x >= 0 && x + width <= 1024);
        Check(y >= areaTop && y <= areaBottom && y >= 0);
    }
    Draw_ResetBuffer();
    return 0;
}
