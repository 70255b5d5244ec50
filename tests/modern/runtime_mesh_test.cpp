// The runtime mesh view: what the reads give over images made by the
// format's encoders. What opens and what is refused is in
// runtime_mesh_open_test.cpp, over images the asset builder writes.
#include "modern/material_word.h"
#include "modern/runtime_mesh.h"
#include "tests/support/runtime_mesh_fixture.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

using zvfixture::MeshBuilder;

TEST(RuntimeMesh, ReadsRangesVerticesAndIndicesInPlace)
{
    MeshBuilder mesh;
    mesh.Vertex(1.5f, -2.0f, 3.0f, 0, 0, 1, 0x2003FF07u, 0.25f, 0.75f);
    mesh.Vertex(0, 0, 0, 0, 1, 0, kMaterialWordUntextured);
    mesh.Vertex(0, 0, 0, 1, 0, 0, 7);
    mesh.Triangle(0, 1, 2);
    mesh.EndRange();
    mesh.EndRange();
    mesh.Triangle(2, 1, 0);
    mesh.EndRange();
    const std::vector<uint8_t> encoded = mesh.Encode();
    // One byte off alignment: the view reads fields byte by byte.
    std::vector<uint8_t> image(encoded.size() + 1);
    memcpy(image.data() + 1, encoded.data(), encoded.size());
    RuntimeMesh view;
    ASSERT_EQ(RuntimeMeshOpen(&view, image.data() + 1, encoded.size()), 1);
    EXPECT_EQ(view.rangeCount, 3u);
    EXPECT_EQ(view.vertexOffset, 28u + 12u);
    EXPECT_EQ(view.indexOffset, 28u + 12u + 120u);
    uint32_t first = 9, count = 9;
    EXPECT_EQ(RuntimeMeshRange(&view, 1, &first, &count), 1);
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(RuntimeMeshRange(&view, 2, &first, &count), 1);
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(RuntimeMeshRange(&view, 3, &first, &count), 0);
    EXPECT_EQ(count, 0u);
    RuntimeVertex vertex;
    ASSERT_EQ(RuntimeMeshVertex(&view, 0, &vertex), 1);
    EXPECT_EQ(vertex.position[0], 1.5f);
    EXPECT_EQ(vertex.position[1], -2.0f);
    EXPECT_EQ(vertex.normal[2], 1.0f);
    EXPECT_EQ(vertex.color[0], 200);
    EXPECT_EQ(vertex.color[3], 255);
    EXPECT_EQ(vertex.v, 0.75f);
    EXPECT_EQ(vertex.material, 0x2003FF07u);
    EXPECT_EQ(RuntimeMeshVertex(&view, 3, &vertex), 0);
    uint32_t index = 9;
    EXPECT_EQ(RuntimeMeshIndex(&view, 3, &index), 1);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(RuntimeMeshIndex(&view, 6, &index), 0);
    // The image is the caller's: an index changed after opening is still
    // refused when it names no vertex.
    LeWrite32(image.data() + 1 + view.indexOffset + 4, 3);
    EXPECT_EQ(RuntimeMeshIndex(&view, 1, &index), 0);
    EXPECT_EQ(index, 0u);
}

TEST(RuntimeMesh, BoundsAreTheBoxCentreAndHalfItsDiagonal)
{
    MeshBuilder mesh;
    mesh.Vertex(0, 0, 0, 0, 1, 0, 0);
    mesh.Vertex(2, 4, 0, 0, 1, 0, 0);
    mesh.Vertex(1, 0, 6, 0, 1, 0, 0);
    mesh.Vertex(-3.4e38f, 0, 0, 0, 1, 0, 0);
    mesh.Vertex(3.4e38f, 3.4e38f, 0, 0, 1, 0, 0);
    mesh.Triangle(0, 1, 2);
    mesh.EndRange();
    mesh.EndRange();
    mesh.Triangle(3, 4, 3); // half the diagonal is past any float
    mesh.EndRange();
    const std::vector<uint8_t> image = mesh.Encode();
    RuntimeMesh view;
    ASSERT_EQ(RuntimeMeshOpen(&view, image.data(), image.size()), 1);
    float centre[3] = {9, 9, 9}, radius = 9;
    ASSERT_EQ(RuntimeMeshBounds(&view, 0, centre, &radius), 1);
    // Box (0, 0, 0) .. (2, 4, 6): centre (1, 2, 3), radius sqrt(1 + 4 + 9).
    EXPECT_EQ(centre[0], 1.0f);
    EXPECT_EQ(centre[1], 2.0f);
    EXPECT_EQ(centre[2], 3.0f);
    EXPECT_FLOAT_EQ(radius, 3.7416574f);
    EXPECT_EQ(RuntimeMeshBounds(&view, 1, centre, &radius), 0);
    EXPECT_EQ(radius, 0.0f);
    EXPECT_EQ(RuntimeMeshBounds(&view, 2, centre, &radius), 0);
    EXPECT_EQ(RuntimeMeshBounds(&view, 3, centre, &radius), 0);
}

// A resident mesh reads its attached bounds and decoded copies, never the
// image: edits of the image after attaching change nothing.
TEST(RuntimeMesh, AttachedBoundsAndCopiesAnswerInsteadOfTheImage)
{
    MeshBuilder mesh;
    mesh.Vertex(0, 0, 0, 0, 1, 0, 0);
    mesh.Vertex(2, 4, 0, 0, 1, 0, 0);
    mesh.Vertex(1, 0, 6, 0, 1, 0, 0);
    mesh.Triangle(0, 1, 2);
    mesh.EndRange();
    mesh.EndRange();
    std::vector<uint8_t> image = mesh.Encode();
    RuntimeMesh view;
    ASSERT_EQ(RuntimeMeshOpen(&view, image.data(), image.size()), 1);
    MeshRangeBounds bounds[2];
    EXPECT_EQ(RuntimeMeshPrepareBounds(&view, bounds, 1), 0);
    ASSERT_EQ(RuntimeMeshPrepareBounds(&view, bounds, 2), 1);
    EXPECT_EQ(view.bounds, bounds);
    EXPECT_EQ(bounds[0].valid, 1u);
    EXPECT_EQ(bounds[1].valid, 0u);
    const RuntimeVertex copies[3] = {mesh.vertices[0], mesh.vertices[1], mesh.vertices[2]};
    const uint32_t indices[3] = {2, 1, 0};
    view.vertices = copies;
    view.indices = indices;
    memset(image.data() + view.vertexOffset, 0xFF, image.size() - view.vertexOffset); // NaNs, indices past v
    float centre[3], radius = 0;
    ASSERT_EQ(RuntimeMeshBounds(&view, 0, centre, &radius), 1);
    EXPECT_EQ(centre[1], 2.0f);
    EXPECT_FLOAT_EQ(radius, 3.7416574f);
    EXPECT_EQ(RuntimeMeshBounds(&view, 1, centre, &radius), 0);
    uint32_t index = 9;
    ASSERT_EQ(RuntimeMeshIndex(&view, 0, &index), 1);
    EXPECT_EQ(index, 2u);
    RuntimeVertex vertex;
    ASSERT_EQ(RuntimeMeshVertex(&view, 2, &vertex), 1);
    EXPECT_EQ(vertex.position[2], 6.0f);
}

TEST(RuntimeMesh, EncodersRefuseWhatNoImageMayHold)
{
    uint8_t small[27];
    EXPECT_EQ(RuntimeMeshEncodeHeader(small, sizeof(small), 0, 0, 0), 0);
    RuntimeMeshImageLayout layout;
    ASSERT_EQ(RuntimeMeshLayout(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, &layout), 1);
    // 28 + 4 r + 40 v + 4 i in 64 bits.
    EXPECT_EQ(layout.size, 28ull + 48ull * 0xFFFFFFFFull);
    uint8_t bytes[40];
    RuntimeVertex vertex = {{0, 0, 0}, {0, 1, 0}, {1, 2, 3, 4}, INFINITY, 0, 0};
    EXPECT_EQ(RuntimeVertexEncode(bytes, sizeof(bytes), &vertex), 0);
    vertex.u = 0.5f;
    EXPECT_EQ(RuntimeVertexEncode(bytes, 39, &vertex), 0);
    EXPECT_EQ(RuntimeVertexEncode(bytes, sizeof(bytes), &vertex), 1);
}

TEST(MaterialWord, IndexBiasAndTexture)
{
    struct Case {
        uint32_t word;
        int32_t index, bias, textured;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, -1, 0, 0},         // untextured
        {0x2000FFFFu, -1, 0, 1},         // bit 29, no index
        {0x20050003u, 3, 5, 1},          // bias 5
        {0x34FF0002u, 2, -1, 1},         // bias byte 0xFF, face flags
        {0xA0800004u, 4, -128, 1},       // animated, bias 0x80
        {0x00005001u, 0x5001, 0, 0},     // plain word: the word is the index
        {0x80000007u, 7, 0, 0},          // plain and animated
        {0x22FE0009u, 9, -2, 1},         // car binding beside bit 29
        {0x02000009u, 0x02000009, 0, 0}, // car binding in a plain word
        {0xA2000001u, 1, 0, 1},          // animated car binding
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MaterialWordIndex(c.word), c.index) << std::hex << c.word;
        EXPECT_EQ(MaterialWordBias(c.word), c.bias) << std::hex << c.word;
        EXPECT_EQ(MaterialWordIsTextured(c.word), c.textured) << std::hex << c.word;
    }
    EXPECT_EQ(MaterialWordEncode(3, -1, kMaterialWordFogAlways), 0x28FF0003u);
}

} // namespace
