// The geometry pack: an open-addressed table over the pool (two slots a
// vertex, linear probing) finds a shared vertex by its full 56 bytes, so
// two distinct vertices are never merged however their hashes fall.
#include "render/geometry_pack.h"

#include <stdlib.h>
#include <string.h>

namespace {

constexpr uint32_t kFnvPrime = 16777619u;

RenderGeometryPackAllocate s_allocate = malloc;

// n must be in 1..31, since n of 0 would shift by 32; the hash only passes 13, 21 and 7.
uint32_t RotateLeft(uint32_t x, uint32_t n)
{
    return (x << n) | (x >> (32 - n));
}

// Each of the first two lanes mixes four words (0, 4, 8, 12 and 1, 5, 9, 13), and each of the
// other two mixes three. The lanes are joined with rotations and finished with shift and multiply
// steps. The hash only picks the first slot to probe; Intern decides equality with memcmp, so a
// collision costs probes but never merges vertices.
inline uint32_t HashVertex(const RenderNativeVertex *vertex)
{
    uint32_t w[14];
    static_assert(sizeof(w) == sizeof(RenderNativeVertex), "fourteen words");
    // The hash works on the raw bytes. So +0.0 and -0.0, or NaNs with different bits, count as
    // different vertices here and in the memcmp.
    memcpy(w, vertex, sizeof(w));
    const uint32_t P = kFnvPrime;
    const uint32_t h1 = ((((w[0] ^ 0x811c9dc5u) * P ^ w[4]) * P ^ w[8]) * P ^ w[12]) * P;
    const uint32_t h2 = ((((w[1] ^ 0x9e3779b9u) * P ^ w[5]) * P ^ w[9]) * P ^ w[13]) * P;
    const uint32_t h3 = (((w[2] ^ 0x85ebca6bu) * P ^ w[6]) * P ^ w[10]) * P;
    const uint32_t h4 = (((w[3] ^ 0xc2b2ae35u) * P ^ w[7]) * P ^ w[11]) * P;
    uint32_t x = RotateLeft(h3, 13) ^ RotateLeft(h4, 21) ^ h1 ^ RotateLeft(h2, 7);
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    x *= 0xc2b2ae35u;
    x ^= x >> 16;
    return x;
}

// Slots hold pool index + 1.
void Restart(RenderGeometryPack *pack)
{
    // Slots are null until the first Grow, and then there is nothing to clear. The pool memory
    // stays allocated either way.
    if (pack->slots) {
        memset(pack->slots, 0, (size_t)pack->capacity * 2 * sizeof(uint32_t));
    }
    // The kept vertices go too. Bumping the generation tells holders of earlier pool indices that
    // every index is void.
    pack->vertexCount = pack->keptCount = 0;
    pack->generation++;
}

// The pool index of the vertex, added at the end of the pool when new.
inline uint32_t Intern(RenderGeometryPack *pack, const RenderNativeVertex *vertex, uint32_t hash)
{
    // The capacity is 64 doubled, so 2 x capacity is a power of two and the mask works. Callers
    // ensure vertexCount never passes capacity, so the table is at most half full and the probe
    // always reaches an empty slot.
    const uint32_t mask = pack->capacity * 2 - 1;
    for (uint32_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t entry = pack->slots[slot];
        if (entry == 0) {
            const uint32_t index = pack->vertexCount++;
            pack->pool[index] = *vertex;
            pack->slots[slot] = index + 1;
            return index;
        }
        // Entries store index + 1, so entry - 1 is the pool index and 0 stays free to mean empty.
        if (memcmp(&pack->pool[entry - 1], vertex, sizeof(*vertex)) == 0) {
            return entry - 1;
        }
    }
}

// New arrays of the least doubling of the first capacity that holds
// needed, the kept vertices copied and hashed again; on failure the old
// arrays stay.
int32_t Grow(RenderGeometryPack *pack, uint32_t needed)
{
    // Example: needed 100 gives 64, then 128. needed is at most kRenderGeometryPackLimit, so the
    // doubling cannot overflow.
    uint32_t capacity = kRenderGeometryPackFirstCapacity;
    while (capacity < needed) {
        capacity *= 2;
    }
    RenderNativeVertex *pool = (RenderNativeVertex *)s_allocate((size_t)capacity * sizeof(RenderNativeVertex));
    uint32_t *remap = (uint32_t *)s_allocate((size_t)capacity * sizeof(uint32_t));
    uint32_t *slots = (uint32_t *)s_allocate((size_t)capacity * 2 * sizeof(uint32_t));
    // All three arrays are allocated or none are kept. The pack's old arrays are untouched at this
    // point, so it stays usable after a refusal.
    if (!pool || !remap || !slots) {
        free(pool);
        free(remap);
        free(slots);
        return 0;
    }
    memset(slots, 0, (size_t)capacity * 2 * sizeof(uint32_t));
    // The old pool lives until its kept prefix has been interned again. The remap is not carried
    // over because the append that follows rewrites it, and the old transient tail is dropped.
    RenderNativeVertex *old = pack->pool;
    const uint32_t kept = pack->keptCount;
    free(pack->remap);
    free(pack->slots);
    pack->pool = pool;
    pack->remap = remap;
    pack->slots = slots;
    pack->capacity = capacity;
    // Reset so that the kept vertices, interned again in their old order, land at the same indices
    // 0..kept-1.
    pack->vertexCount = 0;
    for (uint32_t k = 0; k < kept; k++) {
        Intern(pack, &old[k], HashVertex(&old[k])); // distinct: same order, same indices
    }
    free(old);
    return 1;
}

// Input overlapping the pool's whole allocation is refused. Grow frees the old pool, and unshared
// vertices are written into it while the input is still being read.
int32_t InPool(const RenderGeometryPack *pack, const RenderNativeVertex *vertices, uint32_t count)
{
    if (!pack->pool) {
        return 0;
    }
    const uintptr_t start = (uintptr_t)vertices, end = start + (uintptr_t)count * sizeof(RenderNativeVertex);
    const uintptr_t poolStart = (uintptr_t)pack->pool,
                    poolEnd = poolStart + (uintptr_t)pack->capacity * sizeof(RenderNativeVertex);
    return start < poolEnd && poolStart < end;
}

int32_t Shared(const RenderGeometryPackRange &range, uint32_t k)
{
    // Per-vertex flags, when given, override shareAll.
    return range.shareFlags ? range.shareFlags[k] != 0 : range.shareAll != 0;
}

// The shared vertices of a range, a chunk at a time: the chunk's hashes
// first, each slot fetched ahead, then the lookups, which would otherwise
// wait on a cache miss each in a large table.
void InternRange(RenderGeometryPack *pack, const RenderGeometryPackRange &range, uint32_t at)
{
    // All hashes of a chunk are computed, and their slots prefetched, before any lookup. The
    // lookups then run in order, so a vertex can find one interned earlier in the same chunk.
    constexpr uint32_t kChunk = 32;
    const uint32_t mask = pack->capacity * 2 - 1;
    uint32_t hashes[kChunk];
    for (uint32_t start = 0; start < range.count; start += kChunk) {
        const uint32_t n = range.count - start < kChunk ? range.count - start : kChunk;
        for (uint32_t k = 0; k < n; k++) {
            hashes[k] = HashVertex(&range.vertices[start + k]);
            __builtin_prefetch(&pack->slots[hashes[k] & mask]);
        }
        for (uint32_t k = 0; k < n; k++) {
            if (Shared(range, start + k)) {
                // Only shared vertices get a remap entry here. Unshared ones get theirs after
                // every shared vertex is interned, so the shared vertices come first in the pool.
                pack->remap[at + start + k] = Intern(pack, &range.vertices[start + k], hashes[k]);
            }
        }
    }
}

} // namespace

uint32_t RenderVertexHash(const RenderNativeVertex *vertex)
{
    return HashVertex(vertex);
}

int32_t RenderGeometryPackAppendRanges(RenderGeometryPack *pack, const RenderGeometryPackRange *ranges,
                                       uint32_t rangeCount, uint32_t limit)
{
    if (!pack) {
        return 0;
    }
    // Each append starts from the kept vertices only, so the previous append's transient tail is
    // gone even when this call refuses.
    pack->vertexCount = pack->keptCount;
    pack->remapCount = 0;
    if (rangeCount == 0) {
        return 1;
    }
    if (!ranges) {
        return 0;
    }
    uint64_t total = 0;
    for (uint32_t r = 0; r < rangeCount; r++) {
        // An empty range may have null vertices; a non-empty one needs them, and they must lie
        // outside the pool.
        if (ranges[r].count && (!ranges[r].vertices || InPool(pack, ranges[r].vertices, ranges[r].count))) {
            return 0;
        }
        total += ranges[r].count;
    }
    if (total == 0) {
        return 1;
    }
    // limit must hold this batch alone and may not pass the pack's limit. Example: with limit 1000
    // and 900 kept, a batch of 200 restarts the pool and then fits; a batch of 1200 is refused.
    if (total > 0xFFFFFFFFull || limit < total || limit > kRenderGeometryPackLimit) {
        return 0;
    }
    if (pack->keptCount + total > limit) {
        Restart(pack);
    }
    // The cast holds: after the restart check, keptCount + total is at most limit, which is at
    // most 2^24.
    if (pack->capacity < pack->keptCount + total && !Grow(pack, (uint32_t)(pack->keptCount + total))) {
        return 0;
    }
    uint32_t at = 0;
    for (uint32_t r = 0; r < rangeCount; r++) {
        InternRange(pack, ranges[r], at);
        at += ranges[r].count;
    }
    // The kept count moves past the newly interned vertices, so they survive later appends.
    // Example: A, B, A shared and C unshared, with none kept: A becomes 0, B 1, A 0 again; kept is
    // 2; C becomes 2. The remap is {0, 1, 0, 2} and vertexCount is 3.
    pack->keptCount = pack->vertexCount;
    at = 0;
    for (uint32_t r = 0; r < rangeCount; r++) {
        for (uint32_t k = 0; k < ranges[r].count; k++, at++) {
            if (!Shared(ranges[r], k)) {
                pack->pool[pack->vertexCount] = ranges[r].vertices[k];
                pack->remap[at] = pack->vertexCount++;
            }
        }
    }
    // remapCount is set only on success; every earlier return leaves it 0.
    pack->remapCount = (uint32_t)total;
    return 1;
}

int32_t RenderGeometryPackAppend(RenderGeometryPack *pack, const RenderNativeVertex *vertices, uint32_t count,
                                 uint32_t limit)
{
    const RenderGeometryPackRange range = {vertices, count, nullptr, 1};
    return RenderGeometryPackAppendRanges(pack, &range, 1, limit);
}

int32_t RenderGeometryPackAppendSelected(RenderGeometryPack *pack, const RenderNativeVertex *vertices,
                                         uint32_t count, const uint8_t *shareFlags, uint32_t limit)
{
    const RenderGeometryPackRange range = {vertices, count, shareFlags, 0};
    return RenderGeometryPackAppendRanges(pack, &range, 1, limit);
}

int32_t RenderGeometryPackBuild(RenderGeometryPack *pack, const RenderNativeVertex *vertices, uint32_t count)
{
    if (!pack) {
        return 0;
    }
    Restart(pack);
    // Build always restarts, so the generation moves on every build, even an empty one.
    return RenderGeometryPackAppend(pack, vertices, count, kRenderGeometryPackLimit);
}

void RenderGeometryPackRelease(RenderGeometryPack *pack)
{
    if (!pack) {
        return;
    }
    free(pack->pool);
    free(pack->remap);
    free(pack->slots);
    // Zeroing also sets the generation back to 0. A released pack can be appended to again, and
    // the first append allocates new arrays.
    memset(pack, 0, sizeof(*pack));
}

void RenderGeometryPackSetAllocator(RenderGeometryPackAllocate allocate)
{
    // Passing null puts malloc back.
    s_allocate = allocate ? allocate : malloc;
}
