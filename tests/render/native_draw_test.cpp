// The native draw builder over the fixture mesh: which instances and
// triangles go in, where their vertices land and how spans form. The
// camera sits at the origin looking down -z (fov 90, near 1, far 10,000)
// unless a case moves it; the expected counts are worked from the fixture's
// shapes by hand.
#include "render/native_draw.h"

#include "render/native_mesh_template.h"
#include "render/render_view.h"
#include "tests/render/native_draw_scene.h"
#include "tests/support/runtime_mesh_fixture.h"

#include <gtest/gtest.h>

#include <math.h>
#include <random>
#include <string.h>
#include <vector>

namespace {

using namespace zvfixture;

// The build calls this for each instance it draws and uses the mesh it returns. It ignores the
// instance and hands back the context pointer, which Build passes as &mesh, so every instance in
// these tests draws from the one mesh the Scene opened.
const RuntimeMesh *LookupMesh(void *context, const RenderInstance *)
{
    return (const RuntimeMesh *)context;
}

// Holds one build's whole input and output. The constructor encodes and opens the mesh and sets up
// the world over the instance vector. Cases then call Add or Caster and change the plain fields.
// Build runs last and fills vertices, draws and the two counts. Build can be called again: it
// resets the output buffers each time.
struct Scene {
    // The encoded mesh bytes; RuntimeMeshOpen is given this vector's data, so it is filled first.
    std::vector<uint8_t> image;
    RuntimeMesh mesh;
    // Instance slots sized by the constructor; the world is initialised over their storage.
    std::vector<RenderInstance> instances;
    RenderWorld world;
    // Passed straight to the builder; the count cases expect 0, a negative value or NaN to build
    // nothing.
    float aspect = 1.0f;
    // 0 builds for GPU fog and 1 for CPU fog; the fog tests expect different fog[] contents from
    // each.
    int32_t cpuFog = 0;
    // Which instance pass to build; kRenderNativeAnyPass also admits instances whose pass is 1.
    int32_t pass = kRenderPassMain;
    // Non-zero switches Build to the shadow-caster builder, which takes casterSphere as centre x,
    // y, z and radius.
    int32_t caster = 0;
    float casterSphere[4] = {0, 0, 0, 0};
    // Room the builder may use. Build sizes the vectors to these values, so a case changes them
    // before Build.
    uint32_t vertexCapacity = 4096, drawCapacity = 256;
    std::vector<RenderNativeVertex> vertices;
    std::vector<RenderNativeDraw> draws;
    // vertexCount is the builder's return value; drawCount is written through the pointer Build
    // passes.
    uint32_t vertexCount = 0, drawCount = 0;

    // capacity is the number of instance slots, and builder lets a test swap in its own mesh. The
    // fog range 100..5000 and colour (0.5, 0.6, 0.7) set here are what the fog expectations are
    // worked from.
    explicit Scene(uint32_t capacity = 64, const MeshBuilder &builder = FixtureMesh())
    {
        image = builder.Encode();
        EXPECT_EQ(RuntimeMeshOpen(&mesh, image.data(), image.size()), 1);
        instances.resize(capacity);
        RenderWorldInit(&world, instances.data(), capacity);
        RenderCamera camera = NativeTestCamera();
        camera.fogColor = RenderVec3{0.5f, 0.6f, 0.7f};
        camera.fogNear = 100.0f;
        camera.fogFar = 5000.0f;
        world.camera = camera;
    }

    // Ids count up from 100 with the instance count, so the first instance is 100 and the n-th is
    // 100 + n - 1. Returns the world's stored copy, so a field set on the result after Add is what
    // the build reads.
    RenderInstance &Add(uint32_t range, uint32_t kind, RenderVec3 at, uint32_t flags = 0)
    {
        const RenderInstance instance = NativeTestInstance(100 + world.instanceCount, range, kind, at, flags);
        EXPECT_EQ(RenderWorldSubmitMesh(&world, &instance), 1);
        return world.instances[world.instanceCount - 1];
    }

    // Instances of one triangle ahead, each an id of its own.
    void AddTriangles(uint32_t count)
    {
        // Every instance gets a different id, so each one becomes its own span: two instances give
        // 6 vertices in 2 spans.
        for (uint32_t k = 0; k < count; k++) {
            Add(kFixtureTriangle, kAssetKindCourse, RenderVec3{0, 0, -10});
        }
    }

    // Any sphere set here also turns the shadow-caster build on for the next Build.
    void Caster(float x, float y, float z, float radius)
    {
        caster = 1;
        casterSphere[0] = x;
        casterSphere[1] = y;
        casterSphere[2] = z;
        casterSphere[3] = radius;
    }

    // Both output arrays are refilled with value-initialised entries, so leftovers from an earlier
    // Build cannot pass a check.
    void Build()
    {
        vertices.assign(vertexCapacity, RenderNativeVertex{});
        draws.assign(drawCapacity, RenderNativeDraw{});
        // 12345 is a value no case expects, so a builder that left drawCount unwritten would fail
        // the count checks.
        drawCount = 12345;
        vertexCount = caster ? RenderBuildNativeLocalCompactShadowCasterDraws(
                                   nullptr, &world, pass, cpuFog, 1, casterSphere, aspect, LookupMesh, &mesh,
                                   vertices.data(), vertexCapacity, draws.data(), drawCapacity, &drawCount)
                             : RenderBuildNativeLocalCompactPassDraws(nullptr, &world, pass, cpuFog, 1, LookupMesh,
                                                                      aspect, &mesh, vertices.data(), vertexCapacity,
                                                                      draws.data(), drawCapacity, &drawCount);
    }
};

// With near 1, both points sit clear of the near plane, 10 units in front of the camera and 10
// behind it.
constexpr RenderVec3 kAhead{0, 0, -10};
constexpr RenderVec3 kBehind{0, 0, 10};
// The terrain cell's corner such that it lies ahead of and below (or above)
// a camera at height 200 (or -200).
constexpr RenderVec3 kCellCorner{-1024, 0, -2148};

// One row of the count table: the setup applied to a fresh Scene, and the vertices and spans the
// build must report.
struct CountCase {
    const char *name;
    void (*setup)(Scene &scene);
    uint32_t vertices, draws;
};

// Each kept triangle adds 3 vertices, and a new span starts with each new instance id or material.
// The cube's 12 triangles in two materials therefore give 36 and 2. The capacity rows show the
// build stops at the first triangle that doesn't fit. With five instances and room for 3 spans it
// keeps 9 vertices. With room for 7 vertices it keeps 6, never a partial triangle.
const CountCase kCountCases[] = {
    {"a cube ahead: 12 triangles, one span a material",
     [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kAhead); }, 36, 2},
    {"aspect 0", [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kAhead), s.aspect = 0.0f; }, 0, 0},
    {"aspect -1", [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kAhead), s.aspect = -1.0f; }, 0, 0},
    {"aspect NaN", [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kAhead), s.aspect = NAN; }, 0, 0},
    {"pass 1 in a pass-0 build", [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kAhead).pass = 1; }, 0, 0},
    {"pass 1 in a build of any pass",
     [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kAhead).pass = 1, s.pass = kRenderNativeAnyPass; }, 36,
     2},
    {"never drawn", [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kAhead, kRenderFlagNeverDrawn); }, 0, 0},
    {"static behind: main", [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kBehind, kRenderFlagStatic); }, 0,
     0},
    {"static behind: casters near it",
     [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kBehind, kRenderFlagStatic), s.Caster(0, 0, 10, 5); },
     36, 2},
    {"static behind: casters far away",
     [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kBehind, kRenderFlagStatic), s.Caster(0, 0, 1000, 5); },
     0, 0},
    // The cube's sphere (radius 0.866) 10 ahead: the view widened by 8 %
    // reaches x = 1.472 * 0.866 + 10.8 = 12.07, the exact one
    // 1.414 * 0.866 + 10 = 11.22.
    {"static just outside the exact view, inside the widened one",
     [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, RenderVec3{11.6f, 0, -10}, kRenderFlagStatic); }, 36, 2},
    {"static above the exact view, inside the widened one",
     [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, RenderVec3{0, 11.6f, -10}, kRenderFlagStatic); }, 36, 2},
    {"static outside the widened view",
     [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, RenderVec3{12.5f, 0, -10}, kRenderFlagStatic); }, 0, 0},
    {"static ahead: the main view has it, no caster",
     [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kAhead, kRenderFlagStatic), s.Caster(0, 0, -10, 5); },
     0, 0},
    {"a car behind: main", [](Scene &s) { s.Add(kFixtureCube, kAssetKindModel, kBehind); }, 36, 2},
    {"a course object behind without flag 1: main", [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kBehind); },
     36, 2},
    {"shadow only: main", [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kAhead, kRenderFlagShadowOnly); }, 0,
     0},
    {"shadow only: casters",
     [](Scene &s) {
         // A shadow-only instance with the cull-back flag is expected to give all 12 triangles to
         // the caster build. A plain cull-back cube gives 30 in the same build.
         s.Add(kFixtureCube, kAssetKindCourse, kAhead, kRenderFlagShadowOnly | kRenderFlagCullBack);
         s.Caster(0, 0, -10, 5);
     },
     36, 2},
    {"fov 0 keeps static instances",
     [](Scene &s) {
         // At 90 degrees a static instance behind the camera is dropped. With fov 0, 180 or NaN it
         // is expected to be kept whole.
         s.Add(kFixtureCube, kAssetKindCourse, kBehind, kRenderFlagStatic), s.world.camera.fovDegrees = 0;
     },
     36, 2},
    {"fov 180 keeps static instances",
     [](Scene &s) {
         // Same expectation as the fov 0 case above.
         s.Add(kFixtureCube, kAssetKindCourse, kBehind, kRenderFlagStatic), s.world.camera.fovDegrees = 180;
     },
     36, 2},
    {"fov NaN keeps static instances",
     [](Scene &s) {
         // A NaN fov is expected to keep it too, not to drop everything.
         s.Add(kFixtureCube, kAssetKindCourse, kBehind, kRenderFlagStatic), s.world.camera.fovDegrees = NAN;
     },
     36, 2},
    {"terrain from above: main",
     [](Scene &s) {
         // The terrain cell at kCellCorner builds 24 vertices, 8 triangles in one span, when it is
         // kept.
         s.Add(kFixtureTerrain, kAssetKindTerrain, kCellCorner, kRenderFlagStatic);
         // Seen from above, the main build keeps the cell; from y = -200 it keeps none of it.
         s.world.camera.transform.position.y = 200;
     },
     24, 1},
    {"terrain from below: main",
     [](Scene &s) {
         s.Add(kFixtureTerrain, kAssetKindTerrain, kCellCorner, kRenderFlagStatic);
         s.world.camera.transform.position.y = -200;
     },
     0, 0},
    {"terrain from below: casters",
     [](Scene &s) {
         // The caster build reverses the main build: the cell seen from below is kept here.
         s.Add(kFixtureTerrain, kAssetKindTerrain, kCellCorner, kRenderFlagStatic);
         s.world.camera.transform.position.y = -200;
         // A sphere 5000 units across centred 1000 ahead takes in the whole cell.
         s.Caster(0, 0, -1000, 5000);
     },
     24, 1},
    {"terrain from above: casters",
     [](Scene &s) {
         // Seen from above, the caster build gets nothing from the cell.
         s.Add(kFixtureTerrain, kAssetKindTerrain, kCellCorner, kRenderFlagStatic);
         s.world.camera.transform.position.y = 200;
         s.Caster(0, 0, -1000, 5000);
     },
     0, 0},
    {"terrain behind the camera: main keeps what faces it",
     [](Scene &s) {
         // The cell now starts at z = 100, behind the camera, and nothing of it is kept.
         s.Add(kFixtureTerrain, kAssetKindTerrain, RenderVec3{-1024, 0, 100});
         s.world.camera.transform.position.y = 200;
     },
     0, 0},
    {"terrain with near 0: every quad faces",
     [](Scene &s) {
         s.Add(kFixtureTerrain, kAssetKindTerrain, kCellCorner);
         s.world.camera.transform.position.y = -200;
         // With near 0 the below view that gave 0 now keeps all 24 vertices.
         s.world.camera.near = 0;
     },
     24, 1},
    {"mixed materials", [](Scene &s) { s.Add(kFixtureMixed, kAssetKindCourse, kAhead); }, 0, 0},
    {"two instances of one mesh", [](Scene &s) { s.AddTriangles(2); }, 6, 2},
    {"one id twice: one span",
     [](Scene &s) {
         // This first instance gets id 100 from Add.
         s.Add(kFixtureTriangle, kAssetKindCourse, kAhead);
         // The second copy is given the first one's id, so its triangle joins the same span: 6
         // vertices, 1 span.
         s.Add(kFixtureTriangle, kAssetKindCourse, kAhead).id = 100;
     },
     6, 1},
    {"three spans of room, five triangles", [](Scene &s) { s.AddTriangles(5), s.drawCapacity = 3; }, 9, 3},
    {"seven vertices of room, three triangles", [](Scene &s) { s.AddTriangles(3), s.vertexCapacity = 7; }, 6, 2},
    {"back faces: main keeps the face toward the camera",
     [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kAhead, kRenderFlagCullBack); }, 6, 1},
    {"back faces: casters keep the others",
     [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kAhead, kRenderFlagCullBack), s.Caster(0, 0, -10, 5); },
     30, 2},
    {"back faces with near 0: every face faces",
     [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, kAhead, kRenderFlagCullBack), s.world.camera.near = 0; },
     36, 2},
    {"back faces across the near plane: only -z, wholly beyond it, culled",
     [](Scene &s) { s.Add(kFixtureCube, kAssetKindCourse, RenderVec3{0, 0, -1.2f}, kRenderFlagCullBack); }, 30, 2},
    {"a range that does not exist", [](Scene &s) { s.Add(kFixtureRangeCount, kAssetKindCourse, kAhead); }, 0, 0},
};

// Each case gets a fresh Scene, so no setup leaks into the next, and failures name the case.
TEST(NativeDraw, CountsOfTheEdgeCases)
{
    for (const CountCase &c : kCountCases) {
        Scene scene;
        c.setup(scene);
        scene.Build();
        EXPECT_EQ(scene.vertexCount, c.vertices) << c.name;
        EXPECT_EQ(scene.drawCount, c.draws) << c.name;
    }
}

// Three inputs each make both builders return 0 and write 0 to the span count: a null mesh lookup,
// a null caster sphere, and an instance count above the world's capacity.
TEST(NativeDraw, MissingInputsGiveNothing)
{
    Scene scene;
    scene.Add(kFixtureCube, kAssetKindCourse, kAhead);
    std::vector<RenderNativeVertex> vertices(64);
    std::vector<RenderNativeDraw> draws(8);
    // Seeded non-zero so the check sees the builder write 0, not an untouched value.
    uint32_t count = 7;
    EXPECT_EQ(RenderBuildNativeLocalCompactPassDraws(nullptr, &scene.world, 0, 0, 1, nullptr, 1.0f, &scene.mesh,
                                                     vertices.data(), 64, draws.data(), 8, &count),
              0u);
    EXPECT_EQ(count, 0u);
    count = 7;
    // Here the lookup is given but the caster sphere argument is null.
    EXPECT_EQ(RenderBuildNativeLocalCompactShadowCasterDraws(nullptr, &scene.world, 0, 0, 1, nullptr, 1.0f,
                                                             LookupMesh, &scene.mesh, vertices.data(), 64,
                                                             draws.data(), 8, &count),
              0u);
    EXPECT_EQ(count, 0u);
    // A world claiming more instances than it has slots builds nothing rather than reading past
    // them.
    scene.world.instanceCount = scene.world.instanceCapacity + 1;
    count = 7;
    EXPECT_EQ(RenderBuildNativeLocalCompactPassDraws(nullptr, &scene.world, 0, 0, 1, LookupMesh, 1.0f, &scene.mesh,
                                                     vertices.data(), 64, draws.data(), 8, &count),
              0u);
    EXPECT_EQ(count, 0u);
}

// A full span array ends the build at the first triangle that needs a new
// span: the 32,769th instance is left out.
TEST(NativeDraw, ThirtyTwoThousandSpansStopTheBuild)
{
    // 32768 spans of room against 32770 single-triangle instances with distinct ids.
    const uint32_t spans = 32768;
    Scene scene(spans + 2);
    scene.AddTriangles(spans + 2);
    // There is room for every vertex, so only the span array can end the build.
    scene.vertexCapacity = 3 * (spans + 2);
    scene.drawCapacity = spans;
    scene.Build();
    EXPECT_EQ(scene.drawCount, spans);
    EXPECT_EQ(scene.vertexCount, 3 * spans);
    // Ids start at 100, so the last span kept comes from instance 100 + 32767, and its vertices
    // start at 3 × 32767.
    EXPECT_EQ(scene.draws[spans - 1].sourceEntity, 100 + spans - 1);
    EXPECT_EQ(scene.draws[spans - 1].first, 3 * (spans - 1));
}

// Near-miss far corners are expected to snap to the multiple of 2048 they sit beside, while points
// 0.6 off are kept as placed.
TEST(NativeDraw, TerrainSnapsToTheCellGrid)
{
    struct Case {
        float lastX;    // where the cell's far corner lands
        float expected; // after snapping
    };
    const Case cases[] = {{4095.6f, 4096.0f},   {4096.4f, 4096.0f},   {4096.6f, 4096.6f},
                         {-2047.6f, -2048.0f}, {-2048.4f, -2048.0f}, {-2048.6f, -2048.6f}};
    for (const Case &c : cases) {
        Scene scene;
        scene.world.camera.transform.position.y = 200;
        // The cell reaches 2048 along x from its corner, so placing it at lastX - 2048 puts the
        // far corner at lastX. For example, 4095.6 places the corner at 2047.6.
        scene.Add(kFixtureTerrain, kAssetKindTerrain, RenderVec3{c.lastX - 2048.0f, 0, -2148});
        scene.Build();
        ASSERT_EQ(scene.vertexCount, 24u) << c.lastX;
        float largest = -INFINITY;
        for (uint32_t k = 0; k < scene.vertexCount; k++) {
            largest = fmaxf(largest, scene.vertices[k].position.x);
            // The rows run from the corner's z of -2148 through -1124 to -100, 2048 beyond it, and
            // must come out exactly on those lines.
            EXPECT_TRUE(scene.vertices[k].position.z == -2148.0f || scene.vertices[k].position.z == -1124.0f ||
                        scene.vertices[k].position.z == -100.0f);
        }
        // The largest x is the far corner after any snap: 4096.4 becomes 4096, while 4096.6 stays.
        EXPECT_EQ(largest, c.expected) << c.lastX;
    }
}

// The fixture's car decal triangle again under another material word.
uint32_t AddFacingRange(MeshBuilder &mesh, uint32_t word)
{
    // The same material word on all three corners, so the triangle has one material.
    const uint32_t words[3] = {word, word, word};
    AddFacingTriangle(mesh, words, 0.0f);
    mesh.EndRange();
    // boundaries holds one entry more than there are ranges, so size - 2 is the index of the range
    // just closed.
    return (uint32_t)mesh.boundaries.size() - 2;
}

// Flat terrain slivers at y = 0 (the fixture's 10 x 100 and 20 x 100, and
// a 10 x 100 one without texture), the degenerate line, and the car decal
// with the car decal numbers' bounds 0x5000..0x5FFF and their neighbours.
TEST(NativeDraw, SliversAndDecalsAreLifted)
{
    MeshBuilder builder = FixtureMesh();
    // These words sit just below, at the bottom of, at the top of, and just past the
    // 0x5000..0x5FFF window, on ranges of their own.
    const uint32_t before = AddFacingRange(builder, 0x4FFF), first = AddFacingRange(builder, 0x5000),
                   last = AddFacingRange(builder, 0x5FFF), past = AddFacingRange(builder, 0x6000);
    struct Case {
        const char *name;
        uint32_t range, kind, flags;
        // liftY and liftZ are the shifts every vertex must show from its source position. decal,
        // material and depthBias are what the span and vertices must carry.
        float liftY, liftZ; // every vertex moved by
        uint8_t decal;
        int32_t material;
        float depthBias;
    };
    const Case cases[] = {
        {"sliver 10 wide", kFixtureSliver10, kAssetKindTerrain, 0, 2, 0, 1, 0, 0.5f},
        {"sliver 20 wide", kFixtureSliver20, kAssetKindTerrain, 0, 0, 0, 0, 0, 0.5f},
        {"sliver without texture", kFixtureSliverBare, kAssetKindTerrain, 0, 0, 0, 0, -1, -1},
        {"sliver on a course model", kFixtureSliver10, kAssetKindCourse, 0, 0, 0, 0, 0, 0.5f},
        {"degenerate sliver", kFixtureDegenerate, kAssetKindTerrain, 0, 0, 0, 0, 0, 0.5f},
        {"degenerate decal, flat", kFixtureDegenerate, kAssetKindTerrain, kRenderFlagDecal | kRenderFlagFlat, 0, 0,
         1, 0, 0.5f},
        {"car decal face", kFixtureCarDecal, kAssetKindTrackModel1, 0, 0, 2, 1, 0x5001, 0.5f},
        {"0x5001 on a course model", kFixtureCarDecal, kAssetKindCourse, 0, 0, 0, 0, 0x5001, 0.5f},
        {"0x4FFF on a car", before, kAssetKindModel, 0, 0, 0, 0, 0x4FFF, 0.5f},
        {"0x5000 on a car", first, kAssetKindModel, 0, 0, 2, 1, 0x5000, 0.5f},
        {"0x5FFF on a car", last, kAssetKindModel, 0, 0, 2, 1, 0x5FFF, 0.5f},
        {"0x6000 on a car", past, kAssetKindModel, 0, 0, 0, 0, 0x6000, 0.5f},
        {"decal flag: toward the camera", kFixtureTriangle, kAssetKindCourse, kRenderFlagDecal, 0, 2, 1, 0, 0.5f},
    };
    for (const Case &c : cases) {
        // Each case builds on the extended mesh, so the four added ranges can be looked up.
        Scene scene(64, builder);
        // The camera sits 50 above the y = 0 slivers, and the instance 200 ahead.
        scene.world.camera.transform.position.y = 50;
        RenderInstance &instance = scene.Add(c.range, c.kind, RenderVec3{0, 0, -200}, c.flags);
        // Each vertex should carry this 0.5, except the untextured sliver, which is expected to
        // give -1.
        instance.depthBias = 0.5f;
        scene.Build();
        ASSERT_EQ(scene.vertexCount, 3u) << c.name;
        ASSERT_EQ(scene.drawCount, 1u) << c.name;
        EXPECT_EQ(scene.draws[0].decal, c.decal) << c.name;
        EXPECT_EQ(scene.draws[0].material, c.material) << c.name;
        RuntimeVertex source;
        uint32_t first = 0, count = 0, index = 0;
        // The range's first index and the mesh's index and vertex lookups recover each output
        // vertex's source position.
        ASSERT_EQ(RuntimeMeshRange(&scene.mesh, c.range, &first, &count), 1);
        for (uint32_t k = 0; k < 3; k++) {
            ASSERT_EQ(RuntimeMeshIndex(&scene.mesh, first + k, &index), 1);
            ASSERT_EQ(RuntimeMeshVertex(&scene.mesh, index, &source), 1);
            const RenderNativeVertex &v = scene.vertices[k];
            EXPECT_EQ(v.position.x, source.position[0]) << c.name;
            EXPECT_EQ(v.position.y, source.position[1] + c.liftY) << c.name;
            // The -200 is the instance's placement; liftZ is the 2-unit shift toward the camera
            // the car decal cases expect.
            EXPECT_EQ(v.position.z, source.position[2] - 200.0f + c.liftZ) << c.name;
            EXPECT_EQ(v.depthBias, c.depthBias) << c.name;
            // GPU fog keeps the place before the lift.
            EXPECT_EQ(v.fog[1], source.position[1]) << c.name;
            // This holds even for the degenerate line, whose three corners span no area.
            EXPECT_TRUE(isfinite(v.normal.x) && isfinite(v.normal.y) && isfinite(v.normal.z)) << c.name;
        }
    }
}

// Each cube face is a quad of corners (u, v) = (0, 0), (1, 0), (0, 1),
// (1, 1) cut into triangles (0, 1, 2) and (0, 2, 3): every six vertices
// carry these pairs, under both fogs and in a car's mesh template.
TEST(NativeDraw, VerticesKeepTheirTextureCoordinates)
{
    const float uv[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 0}, {0, 1}, {1, 1}};
    // The same pairs must come out of both the GPU fog and the CPU fog build.
    for (int32_t cpuFog = 0; cpuFog < 2; cpuFog++) {
        Scene scene;
        scene.cpuFog = cpuFog;
        scene.Add(kFixtureCube, kAssetKindCourse, kAhead);
        scene.Build();
        ASSERT_EQ(scene.vertexCount, 36u) << cpuFog;
        for (uint32_t k = 0; k < 36; k++) {
            EXPECT_EQ(scene.vertices[k].uv[0], uv[k % 6][0]) << "cpu fog " << cpuFog << " vertex " << k;
            EXPECT_EQ(scene.vertices[k].uv[1], uv[k % 6][1]) << "cpu fog " << cpuFog << " vertex " << k;
        }
    }
    Scene scene;
    // The cache starts null and goes to Acquire and Release by address, so the same pointer
    // variable serves both calls.
    RenderNativeMeshTemplateCache *cache = nullptr;
    // Acquire builds the cube range as a car mesh template, whose 36 vertices must keep the pairs
    // in the same order.
    const RenderNativeMeshTemplate *built = RenderNativeMeshTemplateAcquire(&cache, &scene.mesh, kAssetKindModel,
                                                                           kFixtureCube);
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(built->vertexCount, 36u);
    for (uint32_t k = 0; k < 36; k++) {
        EXPECT_EQ(built->vertices[k].uv[0], uv[k % 6][0]) << "template vertex " << k;
        EXPECT_EQ(built->vertices[k].uv[1], uv[k % 6][1]) << "template vertex " << k;
    }
    RenderNativeMeshTemplateCacheRelease(&cache);
}

TEST(NativeDraw, TextureAnimationMovesUOrTheSpan)
{
    for (int32_t cpuFog = 0; cpuFog < 2; cpuFog++) {
        Scene scene;
        scene.cpuFog = cpuFog;
        // Phase 64 is expected to shift animated u by 0.25, from the fixture's 0.25 to 0.5.
        scene.Add(kFixtureAnimated, kAssetKindCourse, kAhead).animPhase = 64;
        scene.Build();
        ASSERT_EQ(scene.vertexCount, 6u);
        const float moved = 0.25f + 0.25f, still = 0.25f;
        // Under CPU fog the four vertices animated in the fixture are moved in place, and both
        // triangles share one span with no material flags.
        if (cpuFog) {
            // Every animated vertex moves on the CPU: one span.
            ASSERT_EQ(scene.drawCount, 1u);
            EXPECT_EQ(scene.draws[0].materialFlags, 0u);
            const float u[6] = {moved, moved, moved, moved, still, still};
            for (int32_t k = 0; k < 6; k++) {
                EXPECT_EQ(scene.vertices[k].uv[0], u[k]) << k;
            }
            continue;
        }
        // The wholly animated triangle moves in the shader, the mixed one
        // here.
        ASSERT_EQ(scene.drawCount, 2u);
        // The wholly animated triangle gets a span of its own with flag 0x80000000 and a uvOffset
        // of 0.25. Its vertices keep u = 0.25 for the shader to shift. In the mixed triangle, only
        // the fourth vertex is moved on the CPU.
        EXPECT_EQ(scene.draws[0].materialFlags, 0x80000000u);
        EXPECT_EQ(scene.draws[0].constants.uvOffset, 0.25f);
        EXPECT_EQ(scene.draws[1].materialFlags, 0u);
        EXPECT_EQ(scene.draws[1].constants.uvOffset, 0.0f);
        const float u[6] = {still, still, still, moved, still, still};
        for (int32_t k = 0; k < 6; k++) {
            EXPECT_EQ(scene.vertices[k].uv[0], u[k]) << k;
        }
    }
}

// A unit vertex (1, 0, 0) of a mesh made for this test, scaled by 2 and
// turned 90 degrees about y: (0, 0, -2), by Euler angles or quaternion.
TEST(NativeDraw, PlacementScalesTurnsAndMoves)
{
    // One triangle whose corners are the unit points on x, y and z, so each axis's scale and turn
    // can be read off a single vertex.
    MeshBuilder builder;
    const uint32_t words[3] = {kFixtureWord0, kFixtureWord0, kFixtureWord0};
    builder.Vertex(1, 0, 0, 1, 0, 0, words[0]);
    builder.Vertex(0, 1, 0, 1, 0, 0, words[1]);
    builder.Vertex(0, 0, 1, 1, 0, 0, words[2]);
    builder.Triangle(0, 1, 2);
    builder.EndRange();
    const std::vector<uint8_t> image = builder.Encode();
    struct Case {
        const char *name;
        uint8_t hasQuaternion;
        float quaternion[4];
    };
    // With this s, (0, s, 0, s) is a unit quaternion. The test expects it to place the vertices as
    // the Euler yaw of 90 does. The (0, 3, 0, 3) row expects the same, and the all-zero row
    // expects the Euler angles to be used.
    const float s = sqrtf(0.5f);
    const Case cases[] = {
        {"Euler", 0, {0, 0, 0, 0}},
        {"quaternion", 1, {0, s, 0, s}},
        {"quaternion not unit", 1, {0, 3, 0, 3}},
        {"quaternion of no length: Euler", 1, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        Scene scene;
        ASSERT_EQ(RuntimeMeshOpen(&scene.mesh, image.data(), image.size()), 1);
        RenderInstance &instance = scene.Add(0, kAssetKindModel, RenderVec3{10, 20, -30});
        // A negative z scale: vertex 2 is (0, 0, -3) before the turn.
        instance.current.scale = RenderVec3{2, 2, -3};
        instance.current.eulerDegrees.y = 90;
        instance.current.hasQuaternion = c.hasQuaternion;
        memcpy(instance.current.quaternion, c.quaternion, sizeof(c.quaternion));
        // Paint and part fields are expected to be copied to the span as paint, paint1, paint2 and
        // component.
        instance.hasPaint = 1;
        instance.paint0 = 4;
        instance.paint1 = 5;
        instance.part = 2;
        scene.Build();
        ASSERT_EQ(scene.vertexCount, 3u) << c.name;
        const RenderNativeVertex *v = scene.vertices.data();
        const float tolerance = 1e-5f;
        // (1, 0, 0) scaled by 2 and turned is (0, 0, -2); placed at (10, 20, -30) it lands at (10,
        // 20, -32).
        EXPECT_NEAR(v[0].position.x, 10, tolerance) << c.name;
        EXPECT_NEAR(v[0].position.z, -32, tolerance) << c.name;
        // (0, 1, 0) scaled by 2 lies on the turning axis, so only y changes: 20 + 2.
        EXPECT_NEAR(v[1].position.y, 22, tolerance) << c.name;
        EXPECT_NEAR(v[2].position.x, 7, tolerance) << c.name; // (0, 0, -3) turned: (-3, 0, 0)
        EXPECT_NEAR(v[0].normal.z, -1, tolerance) << c.name; // normals turned, not scaled
        const RenderNativeDraw &draw = scene.draws[0];
        EXPECT_EQ(draw.entity, draw.sourceEntity);
        EXPECT_EQ(draw.paint, 1);
        EXPECT_EQ(draw.paint1, 4);
        EXPECT_EQ(draw.paint2, 5);
        EXPECT_EQ(draw.component, 2);
        // Box (0..1)^3: centre (0.5, 0.5, 0.5) placed; radius sqrt(0.75) x 3.
        ASSERT_EQ(draw.hasBounds, 1) << c.name;
        // The centre (0.5, 0.5, 0.5) scaled is (0.5, 0.5, -0.75). Turned, it becomes (-1.5, 1, -1)
        // and lands at (8.5, 21, -31). The radius takes the largest scale, |-3|.
        EXPECT_NEAR(draw.bounds[0], 10 - 1.5f, tolerance) << c.name;
        EXPECT_NEAR(draw.bounds[1], 21, tolerance) << c.name;
        EXPECT_NEAR(draw.bounds[2], -31, tolerance) << c.name;
        EXPECT_NEAR(draw.bounds[3], 3 * sqrtf(0.75f), tolerance) << c.name;
    }
}

// Fog, depth bias and variant of one triangle a word, on a mesh made here:
// the words' fog bits, the terrain's bias byte and mode bit.
TEST(NativeDraw, WordsSetFogBiasAndVariant)
{
    struct Case {
        const char *name;
        uint32_t word, kind, flags;
        uint8_t textureMode;
        float fog, depthBias;
        uint8_t variant;
        uint32_t materialFlags;
    };
    // The terrain rows add the bias named in each row to the instance's 0.5: -3 gives -2.5 and 5
    // gives 5.5. Course rows ignore it. Untextured terrain gets -1 and untextured course gets 0.
    const Case cases[] = {
        {"fog flag", 0x20000000u, kAssetKindCourse, kRenderFlagFog, 1, 1, 0.5f, 1, 0},
        {"no fog", 0x20000000u, kAssetKindCourse, 0, 1, 0, 0.5f, 1, 0},
        {"bit 27: fog always", 0x28000000u, kAssetKindCourse, 0, 1, 1, 0.5f, 1, 0x08000000u},
        {"bit 27 without bit 29", 0x08000002u, kAssetKindCourse, 0, 1, 0, 0.5f, 1, 0x08000000u},
        {"bit 26, mode bit 0 set", 0x24000000u, kAssetKindCourse, 0, 1, 0, 0.5f, 1, 0x04000000u},
        {"bit 26, mode bit 0 clear", 0x24000000u, kAssetKindCourse, 0, 2, 1, 0.5f, 2, 0x04000000u},
        {"terrain bias -3, mode bit cleared", 0x20FD0000u, kAssetKindTerrain, 0, 3, 0, -2.5f, 2, 0},
        {"terrain keeps the mode bit", 0x30050000u, kAssetKindTerrain, 0, 3, 0, 5.5f, 3, 0x10000000u},
        {"course bias ignored", 0x20050000u, kAssetKindCourse, 0, 3, 0, 0.5f, 3, 0},
        {"untextured terrain", 0xFFFFFFFFu, kAssetKindTerrain, kRenderFlagFog, 3, 1, -1, 2, 0},
        {"untextured course", 0xFFFFFFFFu, kAssetKindCourse, 0, 3, 0, 0, 3, 0},
        {"blend bit", 0x60000000u, kAssetKindCourse, 0, 0, 0, 0.5f, 0, 0x40000000u},
    };
    for (const Case &c : cases) {
        MeshBuilder builder;
        const uint32_t words[3] = {c.word, c.word, c.word};
        AddFacingTriangle(builder, words, 0.0f);
        builder.EndRange();
        const std::vector<uint8_t> image = builder.Encode();
        Scene scene;
        ASSERT_EQ(RuntimeMeshOpen(&scene.mesh, image.data(), image.size()), 1);
        // Placed 1000 ahead, so the view depth is 1000, inside the camera's fog range.
        RenderInstance &instance = scene.Add(0, c.kind, RenderVec3{0, 0, -1000}, c.flags);
        // The instance's mode, which the mode bit rows test with values 1 and 2.
        instance.textureMode = c.textureMode;
        instance.depthBias = 0.5f;
        // The same world is built twice, GPU fog first; Build resets both outputs in between.
        for (int32_t cpuFog = 0; cpuFog < 2; cpuFog++) {
            scene.cpuFog = cpuFog;
            scene.Build();
            ASSERT_EQ(scene.vertexCount, 3u) << c.name;
            const RenderNativeVertex &v = scene.vertices[0];
            EXPECT_EQ(v.depthBias, c.depthBias) << c.name;
            EXPECT_EQ(scene.draws[0].variant, c.variant) << c.name;
            EXPECT_EQ(scene.draws[0].materialFlags, c.materialFlags) << c.name;
            if (cpuFog) {
                // Depth 1000 between fog 100 and 5000, linear in 1 / depth:
                // (1/100 - 1/1000) / (1/100 - 1/5000) = 0.009 / 0.0098.
                EXPECT_NEAR(v.fog[3], c.fog * (0.009 / 0.0098), 1e-6) << c.name;
                // Under CPU fog, fog[0] and fog[2] hold the camera's fog red and blue. Under GPU
                // fog, fog[2] holds the vertex's z instead.
                EXPECT_EQ(v.fog[0], 0.5f) << c.name;
                EXPECT_EQ(v.fog[2], 0.7f) << c.name;
            } else {
                EXPECT_EQ(v.fog[3], c.fog) << c.name;
                EXPECT_EQ(v.fog[2], -1000.0f) << c.name;
            }
        }
    }
}

TEST(NativeDraw, InstanceConstants)
{
    struct Case {
        uint32_t flags;
        float light;
        RenderVec3 tint;
        float lighting;
        RenderVec3 environment;
    };
    // An unlit instance gets lighting 0 and white environment. A lit one with light 0.5 gets
    // lighting 0.5 and its tint as environment. Each other lit light tried here, 1, 0, -1, 2 and
    // NaN, gives lighting 1 and white.
    const Case cases[] = {
        {0, 0.5f, {0, 0, 0}, 0, {1, 1, 1}},
        {kRenderFlagLit, 0.5f, {0.25f, 0, 0}, 0.5f, {0.25f, 0, 0}},
        {kRenderFlagLit, 1.0f, {0, 0, 0}, 1.0f, {1, 1, 1}},
        {kRenderFlagLit, 0.0f, {0, 0, 0}, 1.0f, {1, 1, 1}},
        {kRenderFlagLit, -1.0f, {0, 0, 0}, 1.0f, {1, 1, 1}},
        {kRenderFlagLit, 2.0f, {0, 0, 0}, 1.0f, {1, 1, 1}},
        {kRenderFlagLit, NAN, {0, 0, 0}, 1.0f, {1, 1, 1}},
    };
    for (const Case &c : cases) {
        Scene scene;
        RenderInstance &instance = scene.Add(kFixtureTriangle, kAssetKindCourse, kAhead, c.flags);
        instance.environmentLight = c.light;
        instance.lightTint = c.tint;
        scene.Build();
        ASSERT_EQ(scene.drawCount, 1u);
        const RenderNativeDrawConstants &k = scene.draws[0].constants;
        EXPECT_EQ(k.lighting, c.lighting) << c.light;
        EXPECT_EQ(k.environment[0], c.environment.x) << c.light;
        EXPECT_EQ(k.environment[1], c.environment.y) << c.light;
        EXPECT_EQ(k.environment[2], c.environment.z) << c.light;
        // No row changes shadow reception or uv offset; these stay at 1 and 0.
        EXPECT_EQ(k.shadowReception, 1.0f);
        EXPECT_EQ(k.uvOffset, 0.0f);
    }
}

// A world of random instances of every fixture range, kind and flag, seen
// by a random camera.
void RandomWorld(Scene &scene, std::mt19937 &random, uint32_t count)
{
    // Positions span ±3000, with y scaled to ±300. Scales reach ±300 per axis, so they may be
    // negative or near zero.
    std::uniform_real_distribution<float> place(-3000.0f, 3000.0f), angle(-360.0f, 360.0f), unit(-1.0f, 1.0f);
    const uint32_t flagBits[] = {kRenderFlagStatic, kRenderFlagFog,        kRenderFlagLit,
                                 kRenderFlagCullBack, kRenderFlagDecal,    kRenderFlagFlat,
                                 kRenderFlagNeverDrawn, kRenderFlagShadowOnly};
    for (uint32_t n = 0; n < count; n++) {
        uint32_t flags = 0;
        for (uint32_t bit : flagBits) {
            // Each flag is set with a chance of one in four, so flags combine freely, including
            // never-drawn with the rest.
            flags |= random() % 4 == 0 ? bit : 0;
        }
        // The modulo keeps ranges below kFixtureRangeCount, so every range is one that exists.
        RenderInstance &instance = scene.Add(random() % kFixtureRangeCount, random() % kAssetKindCount,
                                             RenderVec3{place(random), place(random) * 0.1f, place(random)}, flags);
        instance.current.eulerDegrees = RenderVec3{angle(random), angle(random), angle(random)};
        instance.current.scale = RenderVec3{unit(random) * 300, unit(random) * 300, unit(random) * 300};
        instance.current.hasQuaternion = random() % 3 == 0;
        for (float &q : instance.current.quaternion) {
            q = unit(random);
        }
        // Any byte for the texture mode, and phases 0..127; pass is 1 one time in four.
        instance.textureMode = (uint8_t)random();
        instance.animPhase = (uint8_t)(random() % 128);
        instance.pass = random() % 4 == 0;
    }
    RenderCamera &camera = scene.world.camera;
    camera.transform.position = RenderVec3{place(random), place(random) * 0.1f, place(random)};
    camera.transform.eulerDegrees = RenderVec3{angle(random), angle(random), angle(random)};
    // unit lies in [-1, 1), so the fov runs from 20 up to just under 220, reaching past 180.
    camera.fovDegrees = 20.0f + 100.0f * (unit(random) + 1.0f);
    // Near is 0 one time in five, the setting under which every face counts as facing.
    camera.near = random() % 5 == 0 ? 0.0f : 1.0f;
}

void ExpectWellFormed(const Scene &scene, const char *what)
{
    // Spans must tile the vertex array in order from 0, each a whole number of triangles, with
    // nothing left over.
    uint32_t next = 0;
    for (uint32_t d = 0; d < scene.drawCount; d++) {
        const RenderNativeDraw &draw = scene.draws[d];
        ASSERT_EQ(draw.first, next) << what << " span " << d;
        ASSERT_EQ(draw.count % 3, 0u) << what << " span " << d;
        ASSERT_GT(draw.count, 0u) << what << " span " << d;
        next += draw.count;
    }
    ASSERT_EQ(next, scene.vertexCount) << what;
    ASSERT_LE(scene.vertexCount, scene.vertexCapacity) << what;
    ASSERT_LE(scene.drawCount, scene.drawCapacity) << what;
    for (uint32_t k = 0; k < scene.vertexCount; k++) {
        // The five floats from position.x on, and below the eight from normal.x on, must all be
        // finite.
        const float *floats = &scene.vertices[k].position.x;
        for (uint32_t f = 0; f < 3 + 2; f++) {
            ASSERT_TRUE(isfinite(floats[f])) << what << " vertex " << k;
        }
        const float *rest = &scene.vertices[k].normal.x;
        for (uint32_t f = 0; f < 3 + 4 + 1; f++) {
            ASSERT_TRUE(isfinite(rest[f])) << what << " vertex " << k;
        }
    }
}

TEST(NativeDraw, RandomWorldsBuildWellFormed)
{
    // A fixed seed makes every round the same on each run, so a failure can be reproduced.
    std::mt19937 random(78);
    for (int32_t round = 0; round < 200; round++) {
        Scene scene(96);
        RandomWorld(scene, random, 1 + random() % 96);
        // The vertex room is a multiple of 3, zero included, and the span room runs from 1 to 40.
        // Both are small enough that many rounds end on a full array.
        scene.vertexCapacity = 3 * (random() % 400);
        scene.drawCapacity = 1 + random() % 40;
        // Pass is one of -1, 0 and 1.
        scene.pass = (int32_t)(random() % 3) - 1;
        if (random() % 2) {
            // Half the rounds build casters for a 2000-radius sphere at the origin.
            scene.Caster(0, 0, 0, 2000);
        }
        scene.cpuFog = random() % 2;
        scene.Build();
        ExpectWellFormed(scene, "random world");
    }
}

// The vertex cache serves GPU fog only: the CPU fog build of the same world
// fetches every vertex and must place it the same.
TEST(NativeDraw, VertexCacheChangesNoPosition)
{
    // Each round draws a world of 64 random instances with room for all its output.
    std::mt19937 random(1078);
    uint32_t built = 0;
    for (int32_t round = 0; round < 20; round++) {
        Scene gpu(64);
        RandomWorld(gpu, random, 64);
        gpu.vertexCapacity = 1 << 16;
        gpu.drawCapacity = 4096;
        gpu.Build();
        Scene cpu(64);
        // Copies every instance slot, so the CPU fog world matches the GPU one even in slots past
        // the count.
        memcpy(cpu.instances.data(), gpu.instances.data(), gpu.instances.size() * sizeof(RenderInstance));
        cpu.world.instanceCount = gpu.world.instanceCount;
        cpu.world.camera = gpu.world.camera;
        cpu.vertexCapacity = gpu.vertexCapacity;
        cpu.drawCapacity = gpu.drawCapacity;
        cpu.cpuFog = 1;
        cpu.Build();
        // Positions are compared byte for byte, so even a -0 against a 0 would fail.
        ASSERT_EQ(cpu.vertexCount, gpu.vertexCount);
        for (uint32_t k = 0; k < gpu.vertexCount; k++) {
            ASSERT_EQ(memcmp(&cpu.vertices[k].position, &gpu.vertices[k].position, sizeof(RenderVec3)), 0) << k;
        }
        built += gpu.vertexCount;
    }
    // Guards against worlds that cull everything and would pass the comparison vacuously.
    EXPECT_GT(built, 1000u); // the worlds drew something
}

// Indices 256 apart share an entry of the vertex cache: a triangle or a
// terrain quad whose corners collide must still place each its own vertex,
// as the CPU fog build (which fetches every vertex) does.
TEST(NativeDraw, CornersSharingACacheEntryKeepTheirPlaces)
{
    MeshBuilder builder;
    // Vertex k sits at x = k % 256 and z = -(k % 256) - 100, with y = 10 × (k / 256). So 0, 256
    // and 512 share x and z but lie at y 0, 10 and 20.
    for (uint32_t k = 0; k < 768; k++) {
        builder.Vertex((float)(k % 256), (float)(k / 256) * 10.0f, -(float)(k % 256) - 100.0f, 0, 1, 0,
                       kFixtureWord0);
    }
    // Both triangles mix indices that differ by multiples of 256.
    builder.Triangle(0, 256, 1);
    builder.Triangle(512, 256, 0);
    builder.EndRange();
    // A quad (c0, c1, c2, c2, c1, c3) with c0, c1 and c2 on one entry.
    builder.indices.insert(builder.indices.end(), {0, 512, 256, 256, 512, 1});
    builder.EndRange();
    const std::vector<uint8_t> image = builder.Encode();
    for (uint32_t range = 0; range < 2; range++) {
        std::vector<RenderNativeVertex> built[2];
        for (int32_t cpuFog = 0; cpuFog < 2; cpuFog++) {
            Scene scene;
            ASSERT_EQ(RuntimeMeshOpen(&scene.mesh, image.data(), image.size()), 1);
            // Range 0 is built as a course triangle pair, range 1 as a terrain quad.
            scene.Add(range, range ? kAssetKindTerrain : kAssetKindCourse, RenderVec3{0, 0, 0});
            scene.world.camera.near = 0; // every quad faces
            scene.cpuFog = cpuFog;
            scene.Build();
            ASSERT_EQ(scene.vertexCount, 6u) << range;
            built[cpuFog].assign(scene.vertices.begin(), scene.vertices.begin() + 6);
        }
        // The source index of each output vertex, in the order the index lists give them.
        const uint32_t expected[2][6] = {{0, 256, 1, 512, 256, 0}, {0, 512, 256, 256, 512, 1}};
        for (uint32_t k = 0; k < 6; k++) {
            const uint32_t n = expected[range][k];
            // The position the builder loop gave vertex n, rebuilt the same way for an exact
            // comparison.
            const RenderVec3 at{(float)(n % 256), (float)(n / 256) * 10.0f, -(float)(n % 256) - 100.0f};
            for (int32_t cpuFog = 0; cpuFog < 2; cpuFog++) {
                // Both fog builds must match each source vertex bit for bit.
                EXPECT_EQ(memcmp(&built[cpuFog][k].position, &at, sizeof(at)), 0)
                    << "range " << range << " vertex " << k << " cpu fog " << cpuFog;
            }
        }
    }
}

} // namespace
