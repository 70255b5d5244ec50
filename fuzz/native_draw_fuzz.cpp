// The native draw builder over random instance lists of the fixture mesh's
// ranges, seen by cameras of any values (the fog colour aside, which the
// builder copies as it is): every build leaves spans in order that cover
// exactly the vertices written, counts in triangles, no NaN or infinity in
// a vertex, and nothing written past either array, each sized exactly.
// With templates on, car instances take the template route and their
// local draws are written.
//
// Input: the options byte (fog, spare vertices, templates in the top bit), the two capacities, aspect, caster
// sphere, the camera's floats, then 19 bytes an instance.
#include "render/native_draw.h"
#include "render/native_mesh_template.h"

#include "fuzz/fuzz_exact_buffer.h"
#include "fuzz/fuzz_seeds.h"
#include "tests/support/runtime_mesh_fixture.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

constexpr uint32_t kInstanceBytes = 19;
constexpr uint32_t kMaxInstances = 256;

std::vector<uint8_t> s_image;
RuntimeMesh s_mesh;
RenderInstance s_instances[kMaxInstances];

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "native_draw: %s\n", what);
        abort();
    }
}

struct Reader {
    const uint8_t *data;
    size_t size, at;

    uint8_t U8() { return at < size ? data[at++] : 0; }
    uint16_t U16()
    {
        const uint32_t low = U8();
        return (uint16_t)(low | (uint32_t)U8() << 8);
    }
    float F()
    {
        const uint32_t low = U16();
        const uint32_t bits = low | (uint32_t)U16() << 16;
        float value;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }
};

const RuntimeMesh *Lookup(void *context, const RenderInstance *instance)
{
    return instance->assetId == 0 ? (const RuntimeMesh *)context : nullptr;
}

void ReadCamera(Reader &in, RenderCamera *camera)
{
    memset(camera, 0, sizeof(*camera));
    camera->transform.position = RenderVec3{in.F(), in.F(), in.F()};
    camera->transform.eulerDegrees = RenderVec3{in.F(), in.F(), in.F()};
    camera->transform.hasQuaternion = in.U8() & 1;
    for (float &q : camera->transform.quaternion) {
        q = in.F();
    }
    camera->transform.scale = RenderVec3{1, 1, 1};
    camera->fovDegrees = in.F();
    camera->near = in.F();
    camera->far = in.F();
    camera->fogNear = in.F();
    camera->fogFar = in.F();
    camera->fogColor = RenderVec3{in.U8() / 255.0f, in.U8() / 255.0f, in.U8() / 255.0f};
}

// Placements within the game's reach: positions to +-32767 x 4, angles,
// scales to +-16.
void ReadInstance(Reader &in, uint32_t n, RenderInstance *out)
{
    memset(out, 0, sizeof(*out));
    out->id = n;
    out->subId = in.U8() % (zvfixture::kFixtureRangeCount + 1);
    out->kind = in.U8() % kAssetKindCount;
    out->assetId = in.U8() % 8 == 7; // now and then no mesh
    out->renderFlags = in.U16();
    out->pass = in.U8() & 1;
    out->textureMode = in.U8();
    out->animPhase = in.U8() & 127;
    out->environmentLight = (float)(int8_t)in.U8() / 64.0f;
    RenderTransform &t = out->current;
    const float x = (float)(int16_t)in.U16() * 4.0f, y = (float)(int16_t)in.U16();
    t.position = RenderVec3{x, y, (float)(int16_t)in.U16() * 4.0f};
    t.eulerDegrees = RenderVec3{(float)(int8_t)in.U8() * 3.0f, (float)(int8_t)in.U8() * 3.0f, 0.0f};
    const uint8_t scale = in.U8();
    t.scale = RenderVec3{(float)(int8_t)scale / 8.0f, 1.0f, (float)(int8_t)(scale ^ 0x5A) / 8.0f};
    t.hasQuaternion = scale & 1;
    t.quaternion[0] = (float)(int8_t)in.U8();
    t.quaternion[3] = 1.0f;
}

void CheckBuild(uint32_t vertexCount, uint32_t drawCount, const RenderNativeVertex *vertices,
                const RenderNativeDraw *draws, uint32_t vertexCapacity, uint32_t drawCapacity)
{
    Check(vertexCount <= vertexCapacity && drawCount <= drawCapacity, "counts past the capacities");
    uint32_t next = 0;
    for (uint32_t d = 0; d < drawCount; d++) {
        Check(draws[d].first == next && draws[d].count > 0 && draws[d].count % 3 == 0, "spans out of order");
        next += draws[d].count;
    }
    Check(next == vertexCount, "the spans do not cover the vertices");
    for (uint32_t k = 0; k < vertexCount; k++) {
        const RenderNativeVertex &v = vertices[k];
        const float floats[] = {v.position.x, v.position.y, v.position.z, v.uv[0],  v.uv[1],
                                v.normal.x,   v.normal.y,   v.normal.z,   v.fog[0], v.fog[1],
                                v.fog[2],     v.fog[3],     v.depthBias};
        for (float f : floats) {
            Check(isfinite(f), "a vertex is not finite");
        }
    }
}

// Seeds: the camera at the origin looking ahead, one instance of each range
// ahead of it, and the same with CPU fog as a caster build.
void MakeSeeds(FuzzSeedSink *sink)
{
    for (uint8_t mode : {0, 1, 0x80}) {
        std::vector<uint8_t> seed;
        const auto f = [&seed](float value) {
            uint8_t bytes[4];
            memcpy(bytes, &value, 4);
            seed.insert(seed.end(), bytes, bytes + 4);
        };
        seed.insert(seed.end(), {mode, 255, 63}); // fog, room for 1,530 vertices and 64 spans
        f(1.5f);
        for (float value : {0.0f, 0.0f, -100.0f, 3000.0f}) {
            f(value);
        }
        for (int32_t k = 0; k < 6; k++) {
            f(0.0f);
        }
        seed.push_back(0);
        for (float value : {0.0f, 0.0f, 0.0f, 1.0f, 60.0f, 1.0f, 10000.0f, 100.0f, 5000.0f}) {
            f(value);
        }
        seed.insert(seed.end(), {128, 128, 128});
        for (uint8_t range = 0; range < zvfixture::kFixtureRangeCount; range++) {
            // Flags 0x13, textureMode 1, at z = -8000, scale byte 8.
            const uint8_t instance[kInstanceBytes] = {range, (uint8_t)(range % 5), 0, 0x13, 0, 0, 1, 0, 0, 0,
                                                      0,     0, 0, 0x30, 0xF8, 0, 0, 8, 0};
            seed.insert(seed.end(), instance, instance + kInstanceBytes);
        }
        FuzzSeedAdd(sink, seed);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    s_image = zvfixture::FixtureMesh().Encode();
    Check(RuntimeMeshOpen(&s_mesh, s_image.data(), s_image.size()) == 1, "the fixture mesh does not open");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader in = {data, size, 0};
    // Room for a few of the instances: the capacity stops are reached often,
    // and a vertex capacity need not be a multiple of 3.
    const uint8_t options = in.U8();
    const int32_t cpuFog = options & 1;
    RenderNativeMeshTemplateCache *templates = nullptr;
    RenderNativeMeshTemplateCache **cache = (options & 0x80) ? &templates : nullptr;
    const uint32_t vertexCapacity = 6u * in.U8() + (options >> 1) % 3;
    const uint32_t drawCapacity = 1u + in.U8();
    const float aspect = in.F();
    float casterSphere[4];
    for (float &value : casterSphere) {
        value = in.F();
    }
    RenderWorld world;
    RenderWorldInit(&world, s_instances, kMaxInstances);
    ReadCamera(in, &world.camera);
    while (in.at < in.size && world.instanceCount < kMaxInstances) {
        RenderInstance instance;
        ReadInstance(in, world.instanceCount, &instance);
        RenderWorldSubmitMesh(&world, &instance);
    }
    static FuzzExactBuffer s_vertices, s_draws;
    auto *vertices =
        (RenderNativeVertex *)FuzzExactBufferUse(&s_vertices, vertexCapacity * sizeof(RenderNativeVertex));
    auto *draws = (RenderNativeDraw *)FuzzExactBufferUse(&s_draws, drawCapacity * sizeof(RenderNativeDraw));
    uint32_t drawCount = 0;
    uint32_t vertexCount = RenderBuildNativeLocalCompactPassDraws(cache, &world, kRenderNativeAnyPass, cpuFog, 1,
                                                                  Lookup, aspect, &s_mesh, vertices, vertexCapacity,
                                                                  draws, drawCapacity, &drawCount);
    CheckBuild(vertexCount, drawCount, vertices, draws, vertexCapacity, drawCapacity);
    vertexCount = RenderBuildNativeLocalCompactShadowCasterDraws(cache, &world, kRenderPassMain, cpuFog, 1,
                                                                 casterSphere, aspect, Lookup, &s_mesh, vertices,
                                                                 vertexCapacity, draws, drawCapacity, &drawCount);
    CheckBuild(vertexCount, drawCount, vertices, draws, vertexCapacity, drawCapacity);
    RenderNativeMeshTemplateCacheRelease(&templates);
    return 0;
}
