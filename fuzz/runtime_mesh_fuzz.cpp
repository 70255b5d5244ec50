// Runtime mesh images on arbitrary bytes, in a buffer of exactly the input's
// size. An image the view accepts has every range read and bounded and
// every index and vertex it reaches fetched: after the open's check no read
// may fail or leave the image. Its prepared bounds agree with the computed
// ones, and replacing a range with a fixed one-range partner (or, when it
// has one range of indices, putting it into a fixed base) gives an image
// that opens.
#include "modern/runtime_mesh.h"

#include "fuzz/fuzz_exact_buffer.h"
#include "fuzz/fuzz_seeds.h"
#include "tests/support/runtime_mesh_fixture.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

static void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "runtime_mesh: %s\n", what);
        abort();
    }
}

// Seeds: the draw building's fixture mesh, a mesh with an empty middle
// range, and the header alone.
static void MakeSeeds(FuzzSeedSink *sink)
{
    const std::vector<uint8_t> fixture = zvfixture::FixtureMesh().Encode();
    FuzzSeedExpect(sink, !fixture.empty(), "the fixture mesh did not encode");
    FuzzSeedAdd(sink, fixture);
    zvfixture::MeshBuilder mesh;
    for (int32_t k = 0; k < 3; k++) {
        mesh.Vertex((float)k, 1, 0, 0, 1, 0, zvfixture::kFixtureWord1);
    }
    mesh.Triangle(0, 1, 2);
    mesh.EndRange();
    mesh.EndRange();
    mesh.Triangle(2, 1, 0);
    mesh.EndRange();
    FuzzSeedAdd(sink, mesh.Encode());
    FuzzSeedAdd(sink, zvfixture::MeshBuilder().Encode());
}

// The prepared array says exactly what the computation says.
static void CheckPreparedBounds(RuntimeMesh mesh)
{
    std::vector<MeshRangeBounds> bounds(mesh.rangeCount + 1); // an array even for no ranges
    const RuntimeMesh plain = mesh;
    Check(RuntimeMeshPrepareBounds(&mesh, bounds.data(), mesh.rangeCount) == 1, "bounds do not prepare");
    for (uint32_t range = 0; range < mesh.rangeCount; range++) {
        float centre[3], radius = 0.0f, prepared[3], preparedRadius = 0.0f;
        const int32_t computed = RuntimeMeshBounds(&plain, range, centre, &radius);
        Check(RuntimeMeshBounds(&mesh, range, prepared, &preparedRadius) == computed &&
                  (uint32_t)computed == bounds[range].valid,
              "prepared bounds disagree with computed ones");
        Check(!computed || (memcmp(centre, prepared, sizeof(centre)) == 0 && radius == preparedRadius),
              "prepared bounds differ from computed ones");
    }
}

static void CheckOpens(uint8_t *image, size_t size, const char *what)
{
    RuntimeMesh result;
    Check(image != nullptr && RuntimeMeshOpen(&result, image, size) == 1, what);
    free(image);
}

static void CheckReplace(const uint8_t *image, size_t size, const RuntimeMesh &mesh)
{
    static const std::vector<uint8_t> s_partner = [] {
        zvfixture::MeshBuilder partner;
        for (int32_t k = 0; k < 3; k++) {
            partner.Vertex((float)k, 2, 0, 0, 1, 0, zvfixture::kFixtureWord1 | 0x02000000u);
        }
        partner.Triangle(0, 1, 2);
        partner.EndRange();
        return partner.Encode();
    }();
    static const std::vector<uint8_t> s_base = zvfixture::FixtureMesh().Encode();
    const uint32_t map[2] = {4, 9};
    size_t out = 0;
    if (mesh.rangeCount > 0) {
        uint8_t *replaced =
            RuntimeMeshReplace(image, size, mesh.rangeCount - 1, s_partner.data(), s_partner.size(), map, 2, &out);
        CheckOpens(replaced, out, "a replaced range does not open");
    }
    uint32_t first = 0, count = 0;
    if (mesh.rangeCount == 1 && RuntimeMeshRange(&mesh, 0, &first, &count) && count > 0) {
        uint8_t *replaced = RuntimeMeshReplace(s_base.data(), s_base.size(), 1, image, size, nullptr, 0, &out);
        CheckOpens(replaced, out, "the input as a replacement does not open");
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzExactBuffer s_image;
    uint8_t *image = FuzzExactBufferUse(&s_image, size);
    if (size) {
        memcpy(image, data, size);
    }
    RuntimeMesh mesh;
    if (!RuntimeMeshOpen(&mesh, image, size)) {
        Check(mesh.bytes == nullptr && mesh.rangeCount == 0 && mesh.vertexCount == 0, "a refused view is not zeroed");
        return 0;
    }
    uint64_t covered = 0;
    for (uint32_t range = 0; range < mesh.rangeCount; range++) {
        uint32_t first = 0, count = 0;
        Check(RuntimeMeshRange(&mesh, range, &first, &count) == 1, "an accepted range does not read");
        Check(count % 3 == 0 && first == covered, "ranges do not follow one another in triangles");
        covered += count;
        for (uint32_t n = 0; n < count; n++) {
            uint32_t index = 0;
            RuntimeVertex vertex;
            Check(RuntimeMeshIndex(&mesh, first + n, &index) == 1 && index < mesh.vertexCount,
                  "an accepted index does not read");
            Check(RuntimeMeshVertex(&mesh, index, &vertex) == 1, "an accepted vertex does not read");
            for (int32_t k = 0; k < 3; k++) {
                Check(isfinite(vertex.position[k]) && isfinite(vertex.normal[k]), "an accepted vertex is not finite");
            }
        }
        float centre[3], radius = 0.0f;
        if (RuntimeMeshBounds(&mesh, range, centre, &radius)) {
            Check(count > 0 && isfinite(radius) && radius >= 0.0f && isfinite(centre[0]) && isfinite(centre[1]) &&
                      isfinite(centre[2]),
                  "bounds out of a float");
        }
    }
    Check(covered == mesh.indexCount, "the ranges do not cover the indices");
    uint32_t none = 0;
    Check(RuntimeMeshRange(&mesh, mesh.rangeCount, &none, &none) == 0, "a range past the count reads");
    CheckPreparedBounds(mesh);
    CheckReplace(image, size, mesh);
    return 0;
}
