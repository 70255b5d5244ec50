// Runtime mesh images built through the format's own encoders, and the
// fixture mesh of the draw building's tests, fuzz target and benchmark:
// one range per shape below. Header only: the fuzz targets and the
// benchmarks include it without the test kit.
#pragma once

#include "data/le_read.h"
#include "modern/material_word.h"
#include "modern/runtime_mesh.h"

#include <stdint.h>
#include <vector>

namespace zvfixture {

struct MeshBuilder {
    std::vector<RuntimeVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint32_t> boundaries{0};

    uint32_t Vertex(float x, float y, float z, float nx, float ny, float nz, uint32_t word, float u = 0.0f,
                    float v = 0.0f)
    {
        vertices.push_back(RuntimeVertex{{x, y, z}, {nx, ny, nz}, {200, 100, 50, 255}, u, v, word});
        return (uint32_t)vertices.size() - 1;
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    void EndRange() { boundaries.push_back((uint32_t)indices.size()); }

    // The image; empty when an encoder refuses.
    std::vector<uint8_t> Encode() const
    {
        const uint32_t r = (uint32_t)boundaries.size() - 1, v = (uint32_t)vertices.size(),
                       i = (uint32_t)indices.size();
        RuntimeMeshImageLayout layout;
        RuntimeMeshLayout(r, v, i, &layout);
        std::vector<uint8_t> image(layout.size);
        if (!RuntimeMeshEncodeHeader(image.data(), image.size(), r, v, i)) {
            return {};
        }
        for (uint32_t k = 0; k <= r; k++) {
            LeWrite32(&image[layout.boundaryOffset + 4 * k], boundaries[k]);
        }
        for (uint32_t k = 0; k < v; k++) {
            if (!RuntimeVertexEncode(&image[layout.vertexOffset + kRuntimeVertexSize * k], kRuntimeVertexSize,
                                     &vertices[k])) {
                return {};
            }
        }
        for (uint32_t k = 0; k < i; k++) {
            LeWrite32(&image[layout.indexOffset + 4 * k], indices[k]);
        }
        return image;
    }
};

// A flat quad of four vertices as two triangles (0, 1, 2), (0, 2, 3):
// counter-clockwise seen from the side its normal points to.
inline void AddQuad(MeshBuilder &mesh, const float corners[4][3], const float normal[3], uint32_t word)
{
    uint32_t at[4];
    for (int32_t k = 0; k < 4; k++) {
        at[k] = mesh.Vertex(corners[k][0], corners[k][1], corners[k][2], normal[0], normal[1], normal[2], word,
                            (float)(k & 1), (float)(k >> 1));
    }
    mesh.Triangle(at[0], at[1], at[2]);
    mesh.Triangle(at[0], at[2], at[3]);
}

enum FixtureRange : uint32_t {
    kFixtureCube,          // side 1 round the origin: +x, -x, +y material 0; -y, +z, -z material 1
    kFixtureTerrain,       // 2 x 2 quads of 1024 from (0, 0, 0) to (2048, 0, 2048), facing up
    kFixtureCarDecal,      // one triangle in z = 0 facing +z, word 0x5001
    kFixtureSliver10,      // textured, flat in y = 0: 10 along x, 100 along z
    kFixtureSliver20,      // the same 20 wide
    kFixtureSliverBare,    // 10 wide, untextured
    kFixtureDegenerate,    // textured, three points on the x axis: 0, 100, 5
    kFixtureMixed,         // one triangle, materials 0, 0 and 1
    kFixtureAnimated,      // two triangles facing +z: all animated; one vertex of three
    kFixtureTriangle,      // one textured triangle in z = 0 facing +z
    kFixtureRangeCount,
};

constexpr uint32_t kFixtureWord0 = 0x20000000u; // textured, material 0
constexpr uint32_t kFixtureWord1 = 0x20000001u; // textured, material 1
constexpr uint32_t kFixtureCarDecalWord = 0x5001u;

inline void AddCube(MeshBuilder &mesh)
{
    const float h = 0.5f;
    const float faces[6][4][3] = {
        {{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}},     // +x
        {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}}, // -x
        {{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}},     // +y
        {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, // -y
        {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},     // +z
        {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}}, // -z
    };
    const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int32_t f = 0; f < 6; f++) {
        AddQuad(mesh, faces[f], normals[f], f < 3 ? kFixtureWord0 : kFixtureWord1);
    }
}

// Six indices a quad: (c0, c1, c2, c2, c1, c3), c0 = (i, j), c1 = (i, j + 1),
// c2 = (i + 1, j), c3 = (i + 1, j + 1) of the 3 x 3 grid.
inline void AddTerrainCell(MeshBuilder &mesh)
{
    uint32_t grid[3][3];
    for (uint32_t i = 0; i < 3; i++) {
        for (uint32_t j = 0; j < 3; j++) {
            grid[i][j] = mesh.Vertex(1024.0f * (float)i, 0.0f, 1024.0f * (float)j, 0, 1, 0, kFixtureWord0);
        }
    }
    for (uint32_t i = 0; i < 2; i++) {
        for (uint32_t j = 0; j < 2; j++) {
            mesh.Triangle(grid[i][j], grid[i][j + 1], grid[i + 1][j]);
            mesh.Triangle(grid[i + 1][j], grid[i][j + 1], grid[i + 1][j + 1]);
        }
    }
}

inline void AddFlatTriangle(MeshBuilder &mesh, float width, float length, uint32_t word)
{
    const uint32_t a = mesh.Vertex(0, 0, 0, 0, 1, 0, word);
    const uint32_t b = mesh.Vertex(0, 0, length, 0, 1, 0, word);
    const uint32_t c = mesh.Vertex(width, 0, 0, 0, 1, 0, word);
    mesh.Triangle(a, b, c);
}

inline void AddFacingTriangle(MeshBuilder &mesh, const uint32_t words[3], float x)
{
    const uint32_t a = mesh.Vertex(x, 0, 0, 0, 0, 1, words[0], 0.25f);
    const uint32_t b = mesh.Vertex(x + 1, 0, 0, 0, 0, 1, words[1], 0.25f);
    const uint32_t c = mesh.Vertex(x, 1, 0, 0, 0, 1, words[2], 0.25f);
    mesh.Triangle(a, b, c);
}

inline MeshBuilder FixtureMesh()
{
    MeshBuilder mesh;
    AddCube(mesh);
    mesh.EndRange();
    AddTerrainCell(mesh);
    mesh.EndRange();
    const uint32_t decal[3] = {kFixtureCarDecalWord, kFixtureCarDecalWord, kFixtureCarDecalWord};
    AddFacingTriangle(mesh, decal, 0.0f);
    mesh.EndRange();
    AddFlatTriangle(mesh, 10.0f, 100.0f, kFixtureWord0);
    mesh.EndRange();
    AddFlatTriangle(mesh, 20.0f, 100.0f, kFixtureWord0);
    mesh.EndRange();
    AddFlatTriangle(mesh, 10.0f, 100.0f, kMaterialWordUntextured);
    mesh.EndRange();
    const uint32_t a = mesh.Vertex(0, 0, 0, 0, 1, 0, kFixtureWord0);
    const uint32_t b = mesh.Vertex(100, 0, 0, 0, 1, 0, kFixtureWord0);
    const uint32_t c = mesh.Vertex(5, 0, 0, 0, 1, 0, kFixtureWord0);
    mesh.Triangle(a, b, c);
    mesh.EndRange();
    const uint32_t mixed[3] = {kFixtureWord0, kFixtureWord0, kFixtureWord1};
    AddFacingTriangle(mesh, mixed, 0.0f);
    mesh.EndRange();
    const uint32_t animated = kFixtureWord0 | kMaterialWordAnimated;
    const uint32_t all[3] = {animated, animated, animated}, one[3] = {animated, kFixtureWord0, kFixtureWord0};
    AddFacingTriangle(mesh, all, 0.0f);
    AddFacingTriangle(mesh, one, 2.0f);
    mesh.EndRange();
    const uint32_t plain[3] = {kFixtureWord0, kFixtureWord0, kFixtureWord0};
    AddFacingTriangle(mesh, plain, 0.0f);
    mesh.EndRange();
    return mesh;
}

} // namespace zvfixture
