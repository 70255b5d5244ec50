// The mirror view after the main view: GPU-fog vertices do not depend on
// the camera, so a mirror span whose vertices equal a main span's, byte
// for byte, takes the main span's vertices and its own copy is dropped;
// the mirror vertices kept move down over the dropped ones.
#include "render/native_mesh_template.h"

#include <string.h>

namespace {

constexpr uint32_t kShareSlots = 4096;
constexpr uint32_t kShareProbes = 8;
constexpr uint32_t kFnvPrime = 16777619u;

// FNV-1a over the span's first vertex, seeded with its count.
uint32_t SpanKey(const RenderNativeVertex *first, uint32_t count)
{
    const uint8_t *bytes = (const uint8_t *)first;
    uint32_t h = count;
    for (size_t i = 0; i < sizeof(RenderNativeVertex); i++) {
        h = (h ^ bytes[i]) * kFnvPrime;
    }
    return h;
}

uint32_t SlotOf(uint32_t h)
{
    return (h ^ (h >> 16)) & (kShareSlots - 1);
}

// The mirror spans cover main .. total in order, with no gap.
int32_t Contiguous(const RenderNativeDraw *draws, uint32_t count, uint32_t start, uint32_t total)
{
    uint32_t next = start;
    for (uint32_t d = 0; d < count; d++) {
        if (draws[d].first != next || draws[d].count > total - next) {
            return 0;
        }
        next += draws[d].count;
    }
    return next == total;
}

// Only written vertices can be compared.
int32_t HasReservedDraw(const RenderNativeDraw *draws, uint32_t count)
{
    for (uint32_t d = 0; d < count; d++) {
        if (draws[d].reserved && draws[d].count) {
            return 1;
        }
    }
    return 0;
}

} // namespace

uint32_t RenderShareNativeViewVertices(RenderNativeVertex *vertices, uint32_t mainVertexCount,
                                       const RenderNativeDraw *mainDraws, uint32_t mainDrawCount,
                                       uint32_t mirrorVertexCount, RenderNativeDraw *mirrorDraws,
                                       uint32_t mirrorDrawCount)
{
    const uint64_t sum = (uint64_t)mainVertexCount + mirrorVertexCount;
    if (sum > 0xFFFFFFFFull) {
        return kRenderShareNone;
    }
    const uint32_t total = (uint32_t)sum;
    if (!vertices || !mainDraws || !mirrorDraws || mainVertexCount == 0 || mirrorVertexCount == 0 ||
        !Contiguous(mirrorDraws, mirrorDrawCount, mainVertexCount, total)) {
        return total;
    }
    for (uint32_t d = 0; d < mainDrawCount; d++) {
        if ((uint64_t)mainDraws[d].first + mainDraws[d].count > mainVertexCount) {
            return total;
        }
    }
    if (HasReservedDraw(mainDraws, mainDrawCount) || HasReservedDraw(mirrorDraws, mirrorDrawCount)) {
        return total;
    }
    uint32_t slots[kShareSlots]; // draw index + 1; 0 empty
    memset(slots, 0, sizeof(slots));
    for (uint32_t d = 0; d < mainDrawCount; d++) {
        const RenderNativeDraw &draw = mainDraws[d];
        if (draw.count == 0) {
            continue;
        }
        const uint32_t slot = SlotOf(SpanKey(&vertices[draw.first], draw.count));
        for (uint32_t p = 0; p < kShareProbes; p++) {
            uint32_t &entry = slots[(slot + p) & (kShareSlots - 1)];
            if (entry == 0) {
                entry = d + 1;
                break;
            }
        }
    }
    uint32_t end = mainVertexCount;
    for (uint32_t m = 0; m < mirrorDrawCount; m++) {
        RenderNativeDraw &draw = mirrorDraws[m];
        const RenderNativeVertex *run = &vertices[draw.first];
        const size_t bytes = (size_t)draw.count * sizeof(RenderNativeVertex);
        int32_t shared = 0;
        if (draw.count) {
            const uint32_t slot = SlotOf(SpanKey(run, draw.count));
            for (uint32_t p = 0; p < kShareProbes && !shared; p++) {
                const uint32_t entry = slots[(slot + p) & (kShareSlots - 1)];
                if (entry == 0) {
                    break;
                }
                const RenderNativeDraw &main = mainDraws[entry - 1];
                if (main.count == draw.count && memcmp(&vertices[main.first], run, bytes) == 0) {
                    draw.first = main.first;
                    shared = 1;
                }
            }
        }
        if (!shared) {
            memmove(&vertices[end], run, bytes);
            draw.first = end;
            end += draw.count;
        }
    }
    return end;
}
