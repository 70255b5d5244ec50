// The car-binding query and range replacement over images the asset
// builder lays out byte by byte; expected images are written the same way
// from counts and indices worked by hand.
#include "modern/runtime_mesh.h"
#include "tools/asset_builder/native_cache_writer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

namespace {

// v vertices at (n, 0, 0) with the given words (the last one repeats),
// the ranges and indices as given.
NativeCacheMesh Mesh(uint32_t v, std::vector<uint32_t> words, std::vector<uint32_t> boundaries,
                     std::vector<uint32_t> indices)
{
    NativeCacheMesh mesh;
    for (uint32_t n = 0; n < v; n++) {
        NativeCacheVertex vertex;
        vertex.position[0] = (float)n;
        // A vertex past the given words takes the last one: words {bound, plain} over 3 vertices
        // give bound, plain, plain.
        vertex.material = words[n < words.size() ? n : words.size() - 1];
        mesh.vertices.push_back(vertex);
    }
    // Boundaries are taken as given, so a test can build an image with no index list or with
    // several ranges.
    mesh.boundaries = std::move(boundaries);
    mesh.indices = std::move(indices);
    return mesh;
}

// Each mesh is encoded, opened and queried: 1 when every textured vertex an index reaches carries
// bit 25, 0 when none does, -1 when they differ.
TEST(RuntimeMeshCarBindings, TexturedVerticesTheIndicesReachDecide)
{
    const uint32_t bound = 0x22000003u, plain = 0x20000003u, bare = 0xFFFFFFFFu; // bare has bit 25 too
    struct Case {
        const char *name;
        NativeCacheMesh mesh;
        int32_t expected;
    } cases[] = {
        {"all set", Mesh(3, {bound}, {0, 3}, {0, 1, 2}), 1},
        {"all clear", Mesh(3, {plain}, {0, 3}, {0, 1, 2}), 0},
        {"mixed", Mesh(3, {bound, plain}, {0, 3}, {0, 1, 2}), -1},
        {"untextured only", Mesh(3, {bare}, {0, 3}, {0, 1, 2}), 0},
        {"untextured beside bound", Mesh(3, {bare, bound}, {0, 3}, {0, 1, 2}), 1},
        {"no index list", Mesh(3, {bound}, {0}, {}), 0},
        {"an unreached vertex does not count", Mesh(4, {bound, bound, bound, plain}, {0, 3}, {0, 1, 2}), 1},
        {"index bits alone say textured", Mesh(3, {0x02000001u}, {0, 3}, {0, 1, 2}), 1},
    };
    // A case that fails to open stops the test, so a wrong answer is never blamed on the query.
    for (const Case &c : cases) {
        const AssetBytes image = NativeCacheMeshImage(c.mesh);
        RuntimeMesh mesh;
        ASSERT_EQ(RuntimeMeshOpen(&mesh, image.data(), image.size()), 1) << c.name;
        EXPECT_EQ(RuntimeMeshCarBindings(&mesh), c.expected) << c.name;
    }
    // A null mesh answers -1, the same as a mixed one.
    EXPECT_EQ(RuntimeMeshCarBindings(nullptr), -1);
}

// Holds the malloc'd image RuntimeMeshReplace returns and frees it when the scope ends; size stays
// 0 when nothing is returned.
struct Replaced {
    uint8_t *image = nullptr;
    size_t size = 0;
    ~Replaced() { free(image); }
};

TEST(RuntimeMeshReplace, TheMiddleRangeTakesTheReplacementAndTheRestStays)
{
    const uint32_t word = 0x20000000u;
    // The base has three ranges: indices 0..3, 3..9 and 9..12.
    const AssetBytes base = NativeCacheMeshImage(Mesh(6, {word}, {0, 3, 9, 12}, {0, 1, 2, 3, 4, 5, 0, 1, 2, 5, 4, 3}));
    const AssetBytes part = NativeCacheMeshImage(Mesh(4, {word}, {0, 9}, {0, 1, 2, 1, 2, 3, 3, 2, 0}));
    // Range 1 goes from 6 indices to 9: b[2] and b[3] move by 3; the new
    // indices are the replacement's plus the base's 6 vertices.
    NativeCacheMesh expected = Mesh(6, {word}, {0, 3, 12, 15}, {0, 1, 2, 6, 7, 8, 7, 8, 9, 9, 8, 6, 5, 4, 3});
    // The replacement's four vertices go after the base's six, as vertices 6..9. This mesh has no
    // indices and only supplies those same vertices.
    const NativeCacheMesh appended = Mesh(4, {word}, {0}, {});
    expected.vertices.insert(expected.vertices.end(), appended.vertices.begin(), appended.vertices.end());
    Replaced out;
    // Range 1 of the base is replaced with the replacement's only range, with no material map.
    out.image = RuntimeMeshReplace(base.data(), base.size(), 1, part.data(), part.size(), nullptr, 0, &out.size);
    ASSERT_NE(out.image, nullptr);
    EXPECT_EQ(AssetBytes(out.image, out.image + out.size), NativeCacheMeshImage(expected));
}

TEST(RuntimeMeshReplace, MaterialMapRowsAndRefusals)
{
    // Index 0 maps to 5 and index 2 maps to 7. Entry 1 is 0xFFFF and refuses the replacement, as
    // does index 3, which is past the map's three entries.
    const uint32_t map[3] = {5, 0xFFFF, 7};
    struct Case {
        const char *name;
        uint32_t word;
        bool useMap;
        bool replaces;
        uint32_t expected;
    } cases[] = {
        {"index 0 maps to 5", 0x20000000u, true, true, 0x20000005u},
        {"bit 25 cleared, bits 16..24 and 26..31 kept", 0xFFFE0002u, true, true, 0xFDFE0007u},
        {"untextured stays", 0xFFFFFFFFu, true, true, 0xFFFFFFFFu},
        {"map entry 0xFFFF", 0x20000001u, true, false, 0},
        {"index beyond the map", 0x20000003u, true, false, 0},
        {"no map leaves the word", 0xFFFE0002u, false, true, 0xFFFE0002u},
    };
    // For 0xFFFE0002, index 2 maps to 7 and bit 25 is cleared, which gives 0xFDFE0007.
    const AssetBytes base = NativeCacheMeshImage(Mesh(3, {0x20000000u}, {0, 3}, {0, 1, 2}));
    for (const Case &c : cases) {
        const AssetBytes part = NativeCacheMeshImage(Mesh(3, {c.word}, {0, 3}, {2, 1, 0}));
        Replaced out;
        out.image = RuntimeMeshReplace(base.data(), base.size(), 0, part.data(), part.size(), c.useMap ? map : nullptr,
                                       c.useMap ? 3 : 0, &out.size);
        ASSERT_EQ(out.image != nullptr, c.replaces) << c.name;
        if (!c.replaces) {
            EXPECT_EQ(out.size, 0u) << c.name;
            continue;
        }
        RuntimeMesh mesh;
        ASSERT_EQ(RuntimeMeshOpen(&mesh, out.image, out.size), 1) << c.name;
        RuntimeVertex vertex;
        // Vertex 4 is the replacement's vertex 1, after the base's vertices 0..2. It has c.word,
        // since every vertex repeats the one word.
        ASSERT_EQ(RuntimeMeshVertex(&mesh, 4, &vertex), 1) << c.name;
        EXPECT_EQ(vertex.material, c.expected) << c.name;
    }
    // Three refusals follow: a replacement with two ranges, a replacement whose only range is
    // empty, and range 1 of a base that has only range 0.
    const AssetBytes twoRanges = NativeCacheMeshImage(Mesh(3, {0x20000000u}, {0, 3, 6}, {0, 1, 2, 2, 1, 0}));
    const AssetBytes empty = NativeCacheMeshImage(Mesh(3, {0x20000000u}, {0, 0}, {}));
    const AssetBytes one = NativeCacheMeshImage(Mesh(3, {0x20000000u}, {0, 3}, {0, 1, 2}));
    Replaced refused;
    EXPECT_EQ(RuntimeMeshReplace(base.data(), base.size(), 0, twoRanges.data(), twoRanges.size(), nullptr, 0,
                                 &refused.size),
              nullptr);
    EXPECT_EQ(RuntimeMeshReplace(base.data(), base.size(), 0, empty.data(), empty.size(), nullptr, 0, &refused.size),
              nullptr);
    EXPECT_EQ(RuntimeMeshReplace(base.data(), base.size(), 1, one.data(), one.size(), nullptr, 0, &refused.size),
              nullptr);
    // After every refusal the out size is still 0.
    EXPECT_EQ(refused.size, 0u);
}

} // namespace
