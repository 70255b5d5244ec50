// Opening runtime meshes: one small valid image laid out by the asset
// builder (3 ranges of 6 indices, 12 vertices), each row one edit of it and
// whether it still opens; then the format's encoders against that layout.
#include "modern/runtime_mesh.h"
#include "modern/runtime_mesh_cache.h"
#include "tests/support/runtime_mesh_fixture.h"
#include "tools/asset_builder/native_cache_writer.h"

#include "data/le_read.h"

#include <gtest/gtest.h>

#include <functional>
#include <string.h>

namespace {

// Offsets worked from the table: boundaries at 24 (4 of them), vertices at
// 40, indices at 40 + 12 * 40 = 520, size 520 + 18 * 4 = 592.
constexpr size_t kVertices = 40, kIndices = 520, kSize = 592;

NativeCacheMesh SmallMesh()
{
    NativeCacheMesh mesh;
    for (uint32_t n = 0; n < 12; n++) {
        NativeCacheVertex vertex;
        vertex.position[0] = 1.0f + (float)n; // read as an index: far past v
        vertex.position[2] = -(float)n;
        vertex.u = 0.5f;
        vertex.material = 0x20000000u | (n % 3);
        mesh.vertices.push_back(vertex);
    }
    for (uint32_t n = 0; n < 18; n++) {
        mesh.indices.push_back((n * 5) % 12);
    }
    mesh.boundaries = {0, 6, 12, 18};
    return mesh;
}

void Put(AssetBytes &image, size_t at, uint32_t value)
{
    LeWrite32(&image[at], value);
}

void Boundaries(AssetBytes &image, std::initializer_list<uint32_t> values)
{
    size_t at = 24;
    for (uint32_t value : values) {
        Put(image, at, value);
        at += 4;
    }
}

// Each edit with whether the image still opens and, when not, the reason
// given, worked from the layout above.
TEST(RuntimeMeshOpen, EditsOfOneValidImage)
{
    using Edit = std::function<void(AssetBytes &)>;
    struct Row {
        std::string name;
        Edit edit;
        int32_t opens;
        std::string why;
    };
    const std::string bad = "bad range boundaries";
    // Vertex 11's x, 12.0f, read as index 0 once v is 11.
    const std::string vertexAsIndex = "index 0 is 1094713344, past the 11 vertices";
    std::vector<Row> rows = {
        {"as written", [](AssetBytes &) {}, 1, ""},
        {"magic", [](AssetBytes &b) { b[3] = 'X'; }, 0, "bad header"},
        {"version 2", [](AssetBytes &b) { Put(b, 8, 2); }, 0, "bad header"},
        {"r + 1", [](AssetBytes &b) { Put(b, 12, 4); }, 0, "592 bytes where its counts need 596"},
        {"r - 1", [](AssetBytes &b) { Put(b, 12, 2); }, 0, bad},
        {"v + 1", [](AssetBytes &b) { Put(b, 16, 13); }, 0, "592 bytes where its counts need 632"},
        {"v - 1", [](AssetBytes &b) { Put(b, 16, 11); }, 0, vertexAsIndex},
        {"i + 1", [](AssetBytes &b) { Put(b, 20, 19); }, 0, "592 bytes where its counts need 596"},
        {"i - 1", [](AssetBytes &b) { Put(b, 20, 17); }, 0, bad},
        {"header one byte short", [](AssetBytes &b) { b.resize(23); }, 0, "bad header"},
        {"boundaries one byte short", [](AssetBytes &b) { b.resize(kVertices - 1); }, 0,
         "39 bytes where its counts need 592"},
        {"vertices one byte short", [](AssetBytes &b) { b.resize(kIndices - 1); }, 0,
         "519 bytes where its counts need 592"},
        {"indices one byte short", [](AssetBytes &b) { b.resize(kSize - 1); }, 0,
         "591 bytes where its counts need 592"},
        {"trailing bytes", [](AssetBytes &b) { b.insert(b.end(), {1, 2, 3}); }, 1, ""},
        {"{0, 3, 3, 9} with i 9",
         [](AssetBytes &b) {
             Put(b, 20, 9);
             Boundaries(b, {0, 3, 3, 9});
         },
         1, ""},
        {"{0, 3, 9, 18}", [](AssetBytes &b) { Boundaries(b, {0, 3, 9, 18}); }, 1, ""},
        {"{0, 4, 9, 18}", [](AssetBytes &b) { Boundaries(b, {0, 4, 9, 18}); }, 0, bad},
        {"{0, 6, 3, 18}", [](AssetBytes &b) { Boundaries(b, {0, 6, 3, 18}); }, 0, bad},
        {"b[r] short of i", [](AssetBytes &b) { Boundaries(b, {0, 6, 12, 15}); }, 0, bad},
        {"b[0] not 0", [](AssetBytes &b) { Boundaries(b, {3, 6, 12, 18}); }, 0, bad},
        {"NaN colour", [](AssetBytes &b) { Put(b, kVertices + 5 * 40 + 24, 0x7FC00000u); }, 1, ""},
        {"NaN material word", [](AssetBytes &b) { Put(b, kVertices + 5 * 40 + 36, 0xFFC00001u); }, 1, ""},
        {"an index of v", [](AssetBytes &b) { Put(b, kIndices + 17 * 4, 12); }, 0,
         "index 17 is 12, past the 12 vertices"},
        {"an index of v - 1", [](AssetBytes &b) { Put(b, kIndices + 17 * 4, 11); }, 1, ""},
        // 256 ranges for 6 triangles are allowed (a bank of empty models),
        // and only the image's size refuses them: 24 + 4 × 257 + 480 + 72.
        {"256 ranges", [](AssetBytes &b) { Put(b, 12, 256); }, 0, "592 bytes where its counts need 1604"},
        {"257 ranges for 6 triangles", [](AssetBytes &b) { Put(b, 12, 257); }, 0,
         "range count 257 is more than 18 indices can hold"},
        // A 120 MB file's claim: refused before a boundary is read.
        {"31 million empty ranges",
         [](AssetBytes &b) {
             Put(b, 12, 31000000);
             Put(b, 20, 0);
         },
         0, "range count 31000000 is more than 0 indices can hold"},
    };
    const uint32_t floats[8] = {0, 4, 8, 12, 16, 20, 28, 32};
    for (uint32_t offset : floats) {
        for (uint32_t bits : {0x7FC00000u, 0x7F800000u, 0xFF800000u}) {
            rows.push_back({"float at " + std::to_string(offset) + " " + std::to_string(bits),
                            [offset, bits](AssetBytes &b) { Put(b, kVertices + 5 * 40 + offset, bits); }, 0,
                            "vertex 5 has a non-finite position, normal or texture coordinate"});
        }
    }
    const AssetBytes image = NativeCacheMeshImage(SmallMesh());
    ASSERT_EQ(image.size(), kSize);
    for (const Row &row : rows) {
        AssetBytes edited = image;
        row.edit(edited);
        RuntimeMesh mesh;
        memset(&mesh, 0xCD, sizeof(mesh));
        EXPECT_EQ(RuntimeMeshOpen(&mesh, edited.data(), edited.size()), row.opens) << row.name;
        if (!row.opens) {
            EXPECT_EQ(mesh.bytes, nullptr) << row.name;
            EXPECT_EQ(mesh.rangeCount + mesh.vertexCount + mesh.indexCount, 0u) << row.name;
        }
        char why[kRuntimeMeshReasonSize];
        memset(why, 'x', sizeof(why));
        EXPECT_EQ(RuntimeMeshOpenReason(&mesh, edited.data(), edited.size(), why, sizeof(why)), row.opens);
        EXPECT_EQ(std::string(why), row.why) << row.name;
    }
    AssetBytes header(28, 0);
    memcpy(header.data(), "ZRMESH1", 8);
    Put(header, 8, 1);
    RuntimeMesh mesh;
    EXPECT_EQ(RuntimeMeshOpen(&mesh, header.data(), 24), 0);
    EXPECT_EQ(RuntimeMeshOpen(&mesh, header.data(), 28), 1);
    EXPECT_EQ(mesh.rangeCount, 0u);
}

// An image of the given ranges, each one triangle over three vertices,
// then the range count in its header changed to claimed.
AssetBytes Triangles(uint32_t ranges, uint32_t claimed)
{
    zvfixture::MeshBuilder builder;
    builder.Vertex(0, 0, 0, 0, 0, 1, 0);
    builder.Vertex(1, 0, 0, 0, 0, 1, 0);
    builder.Vertex(0, 1, 0, 0, 0, 1, 0);
    for (uint32_t n = 0; n < ranges; n++) {
        builder.Triangle(0, 1, 2);
        builder.EndRange();
    }
    const std::vector<uint8_t> encoded = builder.Encode();
    AssetBytes image(encoded.begin(), encoded.end());
    Put(image, 12, claimed);
    return image;
}

// Past 256 ranges each needs a triangle, and no image has more than 65,536:
// at each limit and one past it.
TEST(RuntimeMeshOpen, RangeCountsAtTheirLimits)
{
    struct Case {
        uint32_t ranges, claimed;
        int32_t opens;
        std::string why;
    };
    const Case cases[] = {
        {300, 300, 1, ""},
        // 299 triangles (the last boundary is read as i) hold no 300 ranges.
        {299, 300, 0, "range count 300 is more than 897 indices can hold"},
        {kRuntimeMeshMaxRanges, kRuntimeMeshMaxRanges, 1, ""},
        {kRuntimeMeshMaxRanges + 1, kRuntimeMeshMaxRanges + 1, 0,
         "range count 65537 is more than 196611 indices can hold"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.claimed);
        AssetBytes image = Triangles(c.ranges, c.claimed);
        RuntimeMesh mesh;
        char why[kRuntimeMeshReasonSize];
        EXPECT_EQ(RuntimeMeshOpenReason(&mesh, image.data(), image.size(), why, sizeof(why)), c.opens);
        EXPECT_EQ(std::string(why), c.why);
        EXPECT_EQ(mesh.rangeCount, c.opens ? c.claimed : 0u);
    }
}

// The encoders write what the builder writes; the reads give the same
// through the image as through the decoded copies an adopted mesh carries.
TEST(RuntimeMeshOpen, EncodedImagesRoundTrip)
{
    const NativeCacheMesh source = SmallMesh();
    zvfixture::MeshBuilder builder;
    for (const NativeCacheVertex &v : source.vertices) {
        builder.Vertex(v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1], v.normal[2], v.material,
                       v.u, v.v);
    }
    builder.indices = source.indices;
    builder.boundaries = source.boundaries;
    const AssetBytes image = NativeCacheMeshImage(source);
    ASSERT_EQ(builder.Encode(), image);

    RuntimeMesh plain;
    ASSERT_EQ(RuntimeMeshOpen(&plain, image.data(), image.size()), 1);
    RuntimeCachedMesh entry = {};
    uint8_t *owned = (uint8_t *)malloc(image.size());
    memcpy(owned, image.data(), image.size());
    ASSERT_EQ(RuntimeCachedMeshAdopt(&entry, owned, image.size(), [](void *, uint8_t *bytes) { free(bytes); },
                                     nullptr),
              1);
    ASSERT_NE(entry.mesh.vertices, nullptr);
    ASSERT_NE(entry.mesh.indices, nullptr);
    for (uint32_t n = 0; n < 18; n++) {
        uint32_t a = 99, b = 98;
        ASSERT_EQ(RuntimeMeshIndex(&plain, n, &a), 1);
        ASSERT_EQ(RuntimeMeshIndex(&entry.mesh, n, &b), 1);
        EXPECT_EQ(a, source.indices[n]);
        EXPECT_EQ(b, a);
    }
    for (uint32_t n = 0; n < 12; n++) {
        RuntimeVertex a, b;
        ASSERT_EQ(RuntimeMeshVertex(&plain, n, &a), 1);
        ASSERT_EQ(RuntimeMeshVertex(&entry.mesh, n, &b), 1);
        EXPECT_EQ(memcmp(&a, &b, sizeof(a)), 0);
        EXPECT_EQ(a.position[0], source.vertices[n].position[0]);
        EXPECT_EQ(a.material, source.vertices[n].material);
    }
    for (uint32_t range = 0; range < 3; range++) {
        float centre[3], radius = 0, prepared[3], preparedRadius = 0;
        ASSERT_EQ(RuntimeMeshBounds(&plain, range, centre, &radius), 1);
        ASSERT_EQ(RuntimeMeshBounds(&entry.mesh, range, prepared, &preparedRadius), 1);
        EXPECT_EQ(memcmp(centre, prepared, sizeof(centre)), 0);
        EXPECT_EQ(radius, preparedRadius);
    }
    RuntimeCachedMeshRelease(&entry);
}

} // namespace
