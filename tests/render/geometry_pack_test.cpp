// The geometry pack against a plain map of vertex bytes to pool index over
// random batches, and its edges one by one. The hash values were worked
// with an independent script of the same word arithmetic.
#include "render/geometry_pack.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

using Bytes = std::array<uint8_t, sizeof(RenderNativeVertex)>;

// Fills a vertex from fourteen 32-bit words, so the hash can be checked on fixed bit patterns.
RenderNativeVertex FromWords(const uint32_t words[14])
{
    RenderNativeVertex v;
    memcpy(&v, words, sizeof(v));
    return v;
}

// The vertex's raw bytes as a map key, so the model merges exactly the vertices whose bytes are
// equal, as the pack does.
Bytes BytesOf(const RenderNativeVertex &v)
{
    Bytes b;
    memcpy(b.data(), &v, b.size());
    return b;
}

// Zeroes every byte, padding included, so two calls with the same n are byte-equal and vertices
// differ only in position.x.
RenderNativeVertex Numbered(uint32_t n)
{
    RenderNativeVertex v;
    memset(&v, 0, sizeof(v));
    v.position = RenderVec3{(float)n, 1.0f, 2.0f};
    v.depthBias = 0.5f;
    return v;
}

TEST(GeometryPack, HashWorkedOutside)
{
    uint32_t zero[14] = {}, ramp[14], ones[14];
    for (uint32_t k = 0; k < 14; k++) {
        ramp[k] = k;
        ones[k] = 0xFFFFFFFFu;
    }
    const RenderNativeVertex a = FromWords(zero), b = FromWords(ramp), c = FromWords(ones);
    EXPECT_EQ(RenderVertexHash(&a), 0x09d5b50eu);
    EXPECT_EQ(RenderVertexHash(&b), 0xee0e474bu);
    EXPECT_EQ(RenderVertexHash(&c), 0xde660fe1u);
}

// The map models the kept, shared part of the pack: vertex bytes to pool index. It is cleared, and
// the generation and restart counts raised, whenever a non-empty batch would push keptCount past
// the batch's limit.
TEST(GeometryPack, AgreesWithAMapOverRandomBatches)
{
    std::mt19937 random(107);
    RenderGeometryPack pack = {};
    std::map<Bytes, uint32_t> shared;
    uint64_t generation = 0, restarts = 0;
    for (int32_t batch = 0; batch < 400; batch++) {
        const uint32_t limit = 300 + random() % 700;
        const uint32_t rangeCount = random() % 4;
        std::vector<std::vector<RenderNativeVertex>> inputs(rangeCount);
        std::vector<std::vector<uint8_t>> flags(rangeCount);
        std::vector<RenderGeometryPackRange> ranges(rangeCount);
        uint32_t total = 0, transient = 0;
        for (uint32_t r = 0; r < rangeCount; r++) {
            const uint32_t count = random() % 120;
            const int32_t perVertex = random() % 2;
            for (uint32_t k = 0; k < count; k++) {
                RenderNativeVertex v = Numbered(random() % 400);
                if (random() % 8 == 0) {
                    // A few vertices differ from an otherwise equal one only in this field, so
                    // merging must compare every byte.
                    v.fog[3] = 1.0f; // one field apart from another pool vertex
                }
                inputs[r].push_back(v);
                flags[r].push_back((uint8_t)(random() % 3 != 0));
            }
            ranges[r] = RenderGeometryPackRange{inputs[r].data(), count, perVertex ? flags[r].data() : nullptr,
                                                (uint8_t)(random() % 2)};
            total += count;
            for (uint32_t k = 0; k < count; k++) {
                // Counts the vertices that are not shared. Per-vertex flags decide when present,
                // otherwise the range's shareAll does.
                transient += perVertex ? !flags[r][k] : !ranges[r].shareAll;
            }
        }
        if (total && pack.keptCount + total > limit) {
            shared.clear();
            generation++;
            restarts++;
        }
        ASSERT_EQ(RenderGeometryPackAppendRanges(&pack, ranges.data(), rangeCount, limit), 1) << batch;
        ASSERT_EQ(pack.generation, generation) << batch;
        ASSERT_EQ(pack.remapCount, total) << batch;
        uint32_t at = 0;
        for (uint32_t r = 0; r < rangeCount; r++) {
            for (uint32_t k = 0; k < ranges[r].count; k++, at++) {
                const RenderNativeVertex &v = inputs[r][k];
                const uint32_t index = pack.remap[at];
                ASSERT_LT(index, pack.vertexCount) << batch;
                // Every remap entry points at a pool vertex with the input's exact bytes.
                ASSERT_EQ(memcmp(&pack.pool[index], &v, sizeof(v)), 0) << batch << " input " << at;
                const int32_t isShared = ranges[r].shareFlags ? ranges[r].shareFlags[k] : ranges[r].shareAll;
                if (isShared) {
                    const auto found = shared.emplace(BytesOf(v), index);
                    // A shared vertex seen in an earlier batch of the same generation must map to
                    // the index it got then.
                    ASSERT_EQ(found.first->second, index) << batch << " input " << at; // stable
                } else {
                    // Unshared vertices live only in the tail after the kept ones.
                    ASSERT_GE(index, pack.keptCount) << batch;
                }
            }
        }
        ASSERT_EQ(pack.keptCount, (uint32_t)shared.size()) << batch; // nothing merged, nothing twice
        // The pool holds the kept vertices plus this batch's tail; the previous batch's tail was
        // dropped.
        ASSERT_EQ(pack.vertexCount, pack.keptCount + transient) << batch; // the old tail gone
    }
    EXPECT_GT(restarts, 3u);
    // Building from nothing restarts: the generation rises and the pool is empty. Release frees
    // the pool and zeroes the capacity.
    ASSERT_EQ(RenderGeometryPackBuild(&pack, nullptr, 0), 1);
    EXPECT_EQ(pack.generation, generation + 1);
    EXPECT_EQ(pack.vertexCount, 0u);
    RenderGeometryPackRelease(&pack);
    EXPECT_EQ(pack.pool, nullptr);
    EXPECT_EQ(pack.capacity, 0u);
}

TEST(GeometryPack, CapacityDoublesFromSixtyFour)
{
    std::vector<RenderNativeVertex> vertices;
    for (uint32_t n = 0; n < 65; n++) {
        vertices.push_back(Numbered(n));
    }
    RenderGeometryPack pack = {};
    // 64 vertices fit the first capacity of 64, and 65 double it to 128. Each Build is a restart,
    // so the generation is 2.
    ASSERT_EQ(RenderGeometryPackBuild(&pack, vertices.data(), 64), 1);
    EXPECT_EQ(pack.capacity, 64u);
    ASSERT_EQ(RenderGeometryPackBuild(&pack, vertices.data(), 65), 1);
    EXPECT_EQ(pack.capacity, 128u);
    EXPECT_EQ(pack.generation, 2u);
    RenderGeometryPackRelease(&pack);
}

TEST(GeometryPack, SameVertexOnceOneByteApartTwice)
{
    RenderNativeVertex v[3] = {Numbered(1), Numbered(1), Numbered(1)};
    uint8_t last[4];
    memcpy(last, &v[2].depthBias, 4);
    // Flipping the lowest bit of depthBias's first byte makes the third vertex one byte apart from
    // the others, so it gets its own slot while the first two share one.
    last[0] ^= 1;
    memcpy(&v[2].depthBias, last, 4);
    RenderGeometryPack pack = {};
    ASSERT_EQ(RenderGeometryPackAppend(&pack, v, 3, kRenderGeometryPackLimit), 1);
    EXPECT_EQ(pack.vertexCount, 2u);
    EXPECT_EQ(pack.remap[0], pack.remap[1]);
    EXPECT_NE(pack.remap[0], pack.remap[2]);
    RenderGeometryPackRelease(&pack);
}

TEST(GeometryPack, TransientTailLastsOneAppend)
{
    const RenderNativeVertex v[2] = {Numbered(1), Numbered(2)};
    // The first vertex is shared and kept, the second a transient at index 1. The next append, of
    // the first vertex alone, finds it at 0 and drops the old tail, leaving one vertex.
    const uint8_t flags[2] = {1, 0};
    RenderGeometryPack pack = {};
    ASSERT_EQ(RenderGeometryPackAppendSelected(&pack, v, 2, flags, 100), 1);
    EXPECT_EQ(pack.keptCount, 1u);
    EXPECT_EQ(pack.vertexCount, 2u);
    EXPECT_EQ(pack.remap[1], 1u);
    ASSERT_EQ(RenderGeometryPackAppendSelected(&pack, v, 1, flags, 100), 1);
    EXPECT_EQ(pack.vertexCount, 1u);
    EXPECT_EQ(pack.remap[0], 0u);
    RenderGeometryPackRelease(&pack);
}

TEST(GeometryPack, PassingTheLimitRestarts)
{
    std::vector<RenderNativeVertex> v;
    for (uint32_t n = 0; n < 10; n++) {
        v.push_back(Numbered(n));
    }
    RenderGeometryPack pack = {};
    ASSERT_EQ(RenderGeometryPackAppend(&pack, v.data(), 6, 10), 1);
    EXPECT_EQ(pack.generation, 0u);
    // Reaching the limit exactly does not restart; only a total above it does. 10 + 1 restarts,
    // and the one new vertex is the only kept one.
    ASSERT_EQ(RenderGeometryPackAppend(&pack, v.data() + 6, 4, 10), 1); // 6 + 4: at the limit
    EXPECT_EQ(pack.generation, 0u);
    EXPECT_EQ(pack.keptCount, 10u);
    ASSERT_EQ(RenderGeometryPackAppend(&pack, v.data(), 1, 10), 1); // 10 + 1: restart
    EXPECT_EQ(pack.generation, 1u);
    EXPECT_EQ(pack.keptCount, 1u);
    RenderGeometryPackRelease(&pack);
}

TEST(GeometryPack, Refusals)
{
    const RenderNativeVertex v[2] = {Numbered(1), Numbered(2)};
    RenderGeometryPack pack = {};
    ASSERT_EQ(RenderGeometryPackAppend(&pack, v, 2, 100), 1);
    // Two ranges of 0x80000000 sum to 2^32, which overflows a 32-bit total.
    const RenderGeometryPackRange huge[2] = {{v, 0x80000000u, nullptr, 1}, {v, 0x80000000u, nullptr, 1}};
    const RenderGeometryPackRange ownPool = {pack.pool + 1, 1, nullptr, 1};
    const RenderGeometryPackRange noVertices = {nullptr, 1, nullptr, 1};
    const RenderGeometryPackRange two = {v, 2, nullptr, 1};
    struct Case {
        const char *name;
        const RenderGeometryPackRange *ranges;
        uint32_t count, limit;
        int32_t result;
    };
    const Case cases[] = {
        {"no ranges at all", nullptr, 0, 100, 1},
        {"missing ranges", nullptr, 1, 100, 0},
        {"a range without vertices", &noVertices, 1, 100, 0},
        {"the pack's own pool", &ownPool, 1, 100, 0},
        {"a total past 32 bits", huge, 2, kRenderGeometryPackLimit, 0},
        {"a limit below the total", &two, 1, 1, 0},
        {"a limit past the pack's", &two, 1, kRenderGeometryPackLimit + 1, 0},
        {"at the pack's limit", &two, 1, kRenderGeometryPackLimit, 1},
    };
    // Every refusal leaves the pack as it was: generation 0 and the two kept vertices.
    for (const Case &c : cases) {
        EXPECT_EQ(RenderGeometryPackAppendRanges(&pack, c.ranges, c.count, c.limit), c.result) << c.name;
        EXPECT_EQ(pack.generation, 0u) << c.name;
        EXPECT_EQ(pack.keptCount, 2u) << c.name;
    }
    RenderGeometryPackRelease(&pack);
}

int32_t s_allocationsLeft = 0;

// Succeeds for s_allocationsLeft calls, then returns null for every later one.
void *CountedAllocate(size_t size)
{
    return s_allocationsLeft-- > 0 ? malloc(size) : nullptr;
}

// Each of the three growth allocations failing in turn leaves the old
// arrays and the kept vertices; a failure after a restart an empty pack.
TEST(GeometryPack, FailedGrowthKeepsTheOldArrays)
{
    std::vector<RenderNativeVertex> v;
    for (uint32_t n = 0; n < 100; n++) {
        v.push_back(Numbered(n));
    }
    // Growing from 64 to hold 100 vertices takes three allocations; failing is how many succeed
    // before one fails.
    for (int32_t failing = 0; failing < 3; failing++) {
        RenderGeometryPack pack = {};
        ASSERT_EQ(RenderGeometryPackAppend(&pack, v.data(), 10, 1000), 1);
        const RenderGeometryPack before = pack;
        s_allocationsLeft = failing;
        RenderGeometryPackSetAllocator(CountedAllocate);
        EXPECT_EQ(RenderGeometryPackAppend(&pack, v.data() + 10, 90, 1000), 0) << failing;
        EXPECT_EQ(pack.pool, before.pool);
        EXPECT_EQ(pack.slots, before.slots);
        EXPECT_EQ(pack.capacity, 64u);
        EXPECT_EQ(pack.keptCount, 10u);
        EXPECT_EQ(pack.generation, 0u);
        s_allocationsLeft = 0;
        // 10 kept plus 90 passes the limit of 90, so the pack restarts (generation 1, empty)
        // before the allocation fails.
        EXPECT_EQ(RenderGeometryPackAppend(&pack, v.data() + 10, 90, 90), 0); // restarts, then fails
        EXPECT_EQ(pack.generation, 1u);
        EXPECT_EQ(pack.keptCount, 0u);
        EXPECT_EQ(pack.vertexCount, 0u);
        // Null puts back the default allocator, and an append then works as on a new pack.
        RenderGeometryPackSetAllocator(nullptr);
        ASSERT_EQ(RenderGeometryPackAppend(&pack, v.data(), 10, 1000), 1);
        EXPECT_EQ(pack.remap[9], 9u);
        RenderGeometryPackRelease(&pack);
    }
}

} // namespace
