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

TEST(RuntimeMeshOpen, EditsOfOneValidImage)
{
    using Edit = std::function<void(AssetBytes &)>;
    struct Row {
        std::string name;
        Edit edit;
        int32_t opens;
    };
    std::vector<Row> rows = {
        {"as written", [](AssetBytes &) {}, 1},
        {"magic", [](AssetBytes &b) { b[3] = 'X'; }, 0},
        {"version 2", [](AssetBytes &b) { Put(b, 8, 2); }, 0},
        {"r + 1", [](AssetBytes &b) { Put(b, 12, 4); }, 0},
        {"r - 1", [](AssetBytes &b) { Put(b, 12, 2); }, 0},
        {"v + 1", [](AssetBytes &b) { Put(b, 16, 13); }, 0},
        {"v - 1", [](AssetBytes &b) { Put(b, 16, 11); }, 0},
        {"i + 1", [](AssetBytes &b) { Put(b, 20, 19); }, 0},
        {"i - 1", [](AssetBytes &b) { Put(b, 20, 17); }, 0},
        {"header one byte short", [](AssetBytes &b) { b.resize(23); }, 0},
        {"boundaries one byte short", [](AssetBytes &b) { b.resize(kVertices - 1); }, 0},
        {"vertices one byte short", [](AssetBytes &b) { b.resize(kIndices - 1); }, 0},
        {"indices one byte short", [](AssetBytes &b) { b.resize(kSize - 1); }, 0},
        {"trailing bytes", [](AssetBytes &b) { b.insert(b.end(), {1, 2, 3}); }, 1},
        {"{0, 3, 3, 9} with i 9",
         [](AssetBytes &b) {
             Put(b, 20, 9);
             Boundaries(b, {0, 3, 3, 9});
         },
         1},
        {"{0, 3, 9, 18}", [](AssetBytes &b) { Boundaries(b, {0, 3, 9, 18}); }, 1},
        {"{0, 4, 9, 18}", [](AssetBytes &b) { Boundaries(b, {0, 4, 9, 18}); }, 0},
        {"{0, 6, 3, 18}", [](AssetBytes &b) { Boundaries(b, {0, 6, 3, 18}); }, 0},
        {"b[r] short of i", [](AssetBytes &b) { Boundaries(b, {0, 6, 12, 15}); }, 0},
        {"b[0] not 0", [](AssetBytes &b) { Boundaries(b, {3, 6, 12, 18}); }, 0},
        {"NaN colour", [](AssetBytes &b) { Put(b, kVertices + 5 * 40 + 24, 0x7FC00000u); }, 1},
        {"NaN material word", [](AssetBytes &b) { Put(b, kVertices + 5 * 40 + 36, 0xFFC00001u); }, 1},
        {"an index of v", [](AssetBytes &b) { Put(b, kIndices + 17 * 4, 12); }, 0},
        {"an index of v - 1", [](AssetBytes &b) { Put(b, kIndices + 17 * 4, 11); }, 1},
    };
    const uint32_t floats[8] = {0, 4, 8, 12, 16, 20, 28, 32};
    for (uint32_t offset : floats) {
        for (uint32_t bits : {0x7FC00000u, 0x7F800000u, 0xFF800000u}) {
            rows.push_back({"float at " + std::to_string(offset) + " " + std::to_string(bits),
                            [offset, bits](AssetBytes &b) { Put(b, kVertices + 5 * 40 + offset, bits); }, 0});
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
    }
    AssetBytes header(28, 0);
    memcpy(header.data(), "ZRMESH1", 8);
    Put(header, 8, 1);
    RuntimeMesh mesh;
    EXPECT_EQ(RuntimeMeshOpen(&mesh, header.data(), 24), 0);
    EXPECT_EQ(RuntimeMeshOpen(&mesh, header.data(), 28), 1);
    EXPECT_EQ(mesh.rangeCount, 0u);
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
