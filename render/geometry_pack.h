// The geometry pack: the vertices a frame uploads, packed into a growing
// pool of unique vertices found again by their exact bytes, and a remap
// array telling where each input vertex landed. Shared vertices stay in
// the pool, at the same index, until the pool restarts; the others are
// appended behind them for one append only. The generation changes exactly
// when the pool restarts, so that GPU copies know to upload it all again.
// The pool only allocates when it grows; main thread only.
#pragma once

#include "render/native_draw.h"

#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
    kRenderGeometryPackLimit = 0x1000000, // vertices a pack may ever hold
    kRenderGeometryPackFirstCapacity = 64,
};

struct RenderGeometryPack {
    RenderNativeVertex *pool;
    uint32_t *remap; // the last append's input vertex -> pool index
    uint32_t *slots; // 2 x capacity; 0 empty, else pool index + 1
    uint32_t capacity;
    uint32_t vertexCount; // in use, the transient tail included
    uint32_t remapCount;
    uint32_t keptCount; // the shared ones, kept across appends
    uint64_t generation;
};

// One range of an append: its vertices and which of them may be shared,
// one flag byte each or, without them, shareAll for all.
struct RenderGeometryPackRange {
    const RenderNativeVertex *vertices;
    uint32_t count;
    const uint8_t *shareFlags;
    uint8_t shareAll;
};

// The exact-bytes hash of a vertex.
uint32_t RenderVertexHash(const RenderNativeVertex *vertex);

// Restarts the pack and appends every vertex as shared.
int32_t RenderGeometryPackBuild(RenderGeometryPack *pack, const RenderNativeVertex *vertices, uint32_t count);
// Appends the ranges as one batch; the remap array covers them in order.
// Restarts the pool first when its kept vertices and the batch would pass
// the limit. 0, with the transient tail gone, when refused or out of memory.
int32_t RenderGeometryPackAppendRanges(RenderGeometryPack *pack, const RenderGeometryPackRange *ranges,
                                       uint32_t rangeCount, uint32_t limit);
int32_t RenderGeometryPackAppend(RenderGeometryPack *pack, const RenderNativeVertex *vertices, uint32_t count,
                                 uint32_t limit);
int32_t RenderGeometryPackAppendSelected(RenderGeometryPack *pack, const RenderNativeVertex *vertices,
                                         uint32_t count, const uint8_t *shareFlags, uint32_t limit);
// Frees the arrays and zeroes the pack.
void RenderGeometryPackRelease(RenderGeometryPack *pack);

// The pack's allocator, malloc unless a test replaces it (none restores
// malloc); what it returns is given back with free.
typedef void *(*RenderGeometryPackAllocate)(size_t size);
void RenderGeometryPackSetAllocator(RenderGeometryPackAllocate allocate);
