// World preparation on the real renderer objects (software Vulkan driver,
// validation on) over a builder native asset cache: a course cube, a strip
// of triangles that alternate between two materials, a terrain quad and a
// player car cube, made resident through the asset layer and drawn by the
// real draw builders. What is checked comes from the rules of preparation:
// when a world is built again, what makes it incomplete, where the casters
// and the mirror view go, which instance the shadows follow, and the
// benchmark's refusals and line.
#include "modern/modern_assets.h"
#include "modern/modern_diagnostics.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern_native_local.h"
#include "modern/native_importer.h"
#include "modern/rgba_image.h"
#include "port/base/runtime_config.h"
#include "render/game_render_world.h"
#include "render/native_mesh_template.h"
#include "tests/modern/native_cache_rows.h"
#include "tests/modern/native_shader_kit.h"
#include "tests/modern/native_world_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <regex>
#include <string>
#include <vector>

namespace zvnative {
namespace {

enum : uint32_t {
    kTrack = 98,     // course and terrain rows
    kPlayerCar = 16, // a player car row with a lamp table
    kCubeRange = 0,
    kStripRange = 1,
    kStripTriangles = 32769, // one span each: one more than the span array holds
};

constexpr uint64_t kPresentationBit = 1ull << 63;

NativeCacheVertex Vertex(float x, float y, float z, uint32_t word)
{
    NativeCacheVertex vertex;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    vertex.material = word;
    return vertex;
}

// A cube of side 40 round the origin: 8 corners, 12 triangles of material 0.
void AddCube(NativeCacheMesh &mesh)
{
    const uint32_t base = (uint32_t)mesh.vertices.size();
    for (uint32_t c = 0; c < 8; c++) {
        mesh.vertices.push_back(Vertex(c & 1 ? 20.0f : -20.0f, c & 2 ? 20.0f : -20.0f, c & 4 ? 20.0f : -20.0f,
                                       zvfixture::kTexturedWord));
    }
    const uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto &f : faces) {
        for (uint32_t k : {f[0], f[1], f[2], f[0], f[2], f[3]}) {
            mesh.indices.push_back(base + k);
        }
    }
    mesh.boundaries.push_back((uint32_t)mesh.indices.size());
}

// Triangles side by side whose material alternates 0, 1, 0, ...: no two
// neighbours share a span.
void AddStrip(NativeCacheMesh &mesh, uint32_t triangles)
{
    for (uint32_t t = 0; t < triangles; t++) {
        const uint32_t base = (uint32_t)mesh.vertices.size();
        const uint32_t word = zvfixture::kTexturedWord | (t % 2);
        const float x = (float)(t % 256), y = (float)(t / 256);
        mesh.vertices.push_back(Vertex(x, y, 0, word));
        mesh.vertices.push_back(Vertex(x + 1, y, 0, word));
        mesh.vertices.push_back(Vertex(x, y + 1, 0, word));
        for (uint32_t k = 0; k < 3; k++) {
            mesh.indices.push_back(base + k);
        }
    }
    mesh.boundaries.push_back((uint32_t)mesh.indices.size());
}

// One terrain cell's quad in the terrain order (c0, c1, c2, c2, c1, c3).
NativeCacheMesh TerrainQuad(void)
{
    NativeCacheMesh mesh;
    for (uint32_t c = 0; c < 4; c++) {
        mesh.vertices.push_back(Vertex(c & 1 ? 2048.0f : 0.0f, 0, c & 2 ? 2048.0f : 0.0f, zvfixture::kTexturedWord));
    }
    mesh.indices = {0, 1, 2, 2, 1, 3};
    mesh.boundaries.push_back(6);
    return mesh;
}

RenderInstance Instance(uint32_t id, uint32_t asset, uint32_t kind, uint32_t range, RenderVec3 at)
{
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.id = id;
    instance.assetId = asset;
    instance.kind = kind;
    instance.subId = range;
    instance.current.position = at;
    instance.current.scale = RenderVec3{1, 1, 1};
    instance.previous = instance.current;
    return instance;
}

RenderInstance Cube(uint32_t id, RenderVec3 at)
{
    return Instance(kRenderIdCourseObject + id, kTrack, kAssetKindCourse, kCubeRange, at);
}

RenderInstance PlayerBody(RenderVec3 at)
{
    return Instance(kRenderIdPlayerCar, kPlayerCar, kAssetKindModel, 0, at);
}

// A world over its own array: camera at the origin looking down -z.
struct TestWorld {
    std::vector<RenderInstance> instances;
    RenderWorld world;
    explicit TestWorld(std::vector<RenderInstance> list, uint64_t frame = 5) : instances(std::move(list))
    {
        RenderWorldInit(&world, instances.data(), (uint32_t)instances.size());
        world.instanceCount = (uint32_t)instances.size();
        world.frame = frame;
        world.hasCamera = 1;
        world.camera = Camera(60.0f);
    }
    TestWorld(const TestWorld &) = delete;
    TestWorld &operator=(const TestWorld &) = delete;
    static RenderCamera Camera(float fov)
    {
        RenderCamera camera;
        memset(&camera, 0, sizeof(camera));
        camera.transform.scale = RenderVec3{1, 1, 1};
        camera.fovDegrees = fov;
        camera.near = 1.0f;
        camera.far = 30000.0f;
        return camera;
    }
};

// What the test's material source hands out: one opaque 2 x 2 image.
int TestMaterial(const RenderInstance *, uint32_t, uint8_t, RenderMaterial *material, RgbaImage *image, char *)
{
    RenderMaterialDefault(material);
    image->size = 16;
    image->pixels = (uint8_t *)malloc(image->size);
    memset(image->pixels, 255, image->size);
    image->width = image->height = 2;
    return 1;
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        count++;
    }
    return count;
}

class NativePrepareTest : public NativeWorldTest {
protected:
    void SetUp() override
    {
        NativeShaderTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        NativeCacheMesh course;
        AddCube(course);
        AddStrip(course, kStripTriangles);
        NativeCacheMesh car;
        AddCube(car);
        // Resident as the asset layer leaves them after a published world.
        StartAssets({zvfixture::CacheRow(kTrack, kAssetKindCourse, course),
                     zvfixture::CacheRow(kTrack, kAssetKindTerrain, TerrainQuad()),
                     zvfixture::CacheRow(kPlayerCar, kAssetKindModel, car)},
                    {Cube(0, {}), Instance(0, kTrack, kAssetKindTerrain, 0, {}), PlayerBody({})}, TestMaterial);
    }
    void Init(int32_t shadowTile = 1024)
    {
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernNativeGpuInit(device, 1, shadowTile), 1) << quiet.take();
    }
    // Prepares the world; what the preparation wrote to standard error.
    static std::string Prepare(const RenderWorld &world, float aspect = 16.0f / 9.0f)
    {
        zvtest::StderrCapture capture;
        ModernNativeGpuPrepare(&world, aspect);
        return capture.take();
    }
    // The texture of the first prepared span, loaded and uploaded.
    void LoadFirstTexture()
    {
        ASSERT_GT(g_NativeGpu.spanCount, 0u);
        SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
        ASSERT_NE(cmd, nullptr);
        ModernNativeTextureBudgetStart();
        {
            zvtest::StderrCapture quiet; // its trace line
            ModernNativeLoadTexture(cmd, &g_NativeGpu.spans[0]);
        }
        ASSERT_TRUE(SDL_SubmitGPUCommandBuffer(cmd));
        SDL_WaitForGPUIdle(device);
        ModernNativeReleasePendingUploads();
    }
};

TEST_F(NativePrepareTest, AWorldIsBuiltOncePerFrameAndAspectAndAnAssetChangeDropsTheTextures)
{
    ASSERT_TRUE(Store("diagnostics.performance_trace", "1"));
    ASSERT_TRUE(Store("diagnostics.modern_asset_trace", "1"));
    Init();
    TestWorld scene({Cube(1, {0, 0, -200}), Cube(2, {60, 0, -200})});
    const char *const build = "native-geometry-prepare frame=";

    std::string said = Prepare(scene.world);
    EXPECT_EQ(Count(said, build), 1u) << said;
    EXPECT_NE(said.find("native-geometry-prepare frame=5 instances=2 shadow_only=0 main_vertices=72 "
                        "mirror_vertices=0 snapshot_ms="),
              std::string::npos)
        << said;
    // Two cubes in view: 72 vertices in two spans; three meshes resident.
    EXPECT_NE(said.find("zorv-port: native world frame=5 camera=1 instances=2 cached=3 textures=0 vertices=72 "
                        "spans=2 mirror_vertices=0 mirror_spans=0 mirror_vehicle_spans=0 spot_lights=0\n"),
              std::string::npos)
        << said;
    ASSERT_NO_FATAL_FAILURE(LoadFirstTexture());
    ASSERT_EQ(ModernNativeTextureCount(), 1u);

    // The same frame and aspect: the previous preparation stands, even
    // though the world given has changed since.
    scene.instances[0].current.position.x = 500.0f;
    EXPECT_EQ(Count(Prepare(scene.world), build), 0u);
    EXPECT_EQ(ModernNativeGpuPreparedWorld()->instances[0].current.position.x, 0.0f);

    // Only the aspect: built again, the textures stay.
    said = Prepare(scene.world, 4.0f / 3.0f);
    EXPECT_EQ(Count(said, build), 1u) << said;
    EXPECT_EQ(ModernNativeGpuPreparedWorld()->instances[0].current.position.x, 500.0f);
    EXPECT_EQ(ModernNativeTextureCount(), 1u);

    // A presentation serial never equals a logic frame: frame 5 with bit 63.
    scene.world.frame = 5 | kPresentationBit;
    said = Prepare(scene.world, 4.0f / 3.0f);
    EXPECT_EQ(Count(said, "native-geometry-prepare frame=9223372036854775813 "), 1u) << said;
    EXPECT_EQ(Count(Prepare(scene.world, 4.0f / 3.0f), build), 0u);

    // A new track revision: the textures go and the same world is built anew.
    const uint64_t old = TrackAssetIdentityRevision();
    TrackAssetIdentityInvalidate();
    said = Prepare(scene.world, 4.0f / 3.0f);
    EXPECT_EQ(Count(said, build), 1u) << said;
    EXPECT_NE(said.find("zorv-port: native texture cache reset old=" + std::to_string(old) +
                        " new=" + std::to_string(old + 1) + " textures=1\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(ModernNativeTextureCount(), 0u);
    EXPECT_EQ(ModernNativeGpuTextureRevision(), old + 1);
}

TEST_F(NativePrepareTest, CompletenessTable)
{
    Init();
    RenderInstance shadowOnly = Instance(kRenderIdCourseObject + 9, kTrack, kAssetKindTrackModel2, 0, {});
    shadowOnly.renderFlags = kRenderFlagShadowOnly;
    RenderInstance mirrorOnly = Instance(kRenderIdCourseObject + 8, kTrack, kAssetKindTrackModel2, 0, {});
    mirrorOnly.pass = kRenderPassMirror;
    const RenderInstance missing = Instance(kRenderIdCourseObject + 7, kTrack, kAssetKindTrackModel2, 0, {});
    const RenderInstance terrain = Instance(kRenderIdTerrainCell, kTrack, kAssetKindTerrain, 0, {0, -100, 0});
    const RenderInstance cube = Cube(1, {0, 0, -200});
    const struct {
        const char *name;
        std::vector<RenderInstance> instances;
        uint32_t dropped;
        int complete;
    } cases[] = {
        {"every mesh resident", {cube, terrain, PlayerBody({0, 0, -400})}, 0, 1},
        {"one instance dropped", {cube, terrain}, 1, 0},
        {"a mesh missing", {cube, missing, terrain}, 0, 0},
        {"a shadow-only instance without a mesh", {cube, shadowOnly}, 0, 1},
        {"a mirror-pass instance without a mesh", {cube, mirrorOnly}, 0, 1},
        {"no instances", {}, 0, 0},
    };
    uint64_t frame = 1;
    for (const auto &c : cases) {
        TestWorld scene(c.instances, frame++);
        scene.world.droppedCount = c.dropped;
        Prepare(scene.world);
        EXPECT_EQ(ModernNativeGpuWorldComplete(), c.complete) << c.name;
        ASSERT_NE(ModernNativeGpuPreparedWorld(), nullptr) << c.name;
        EXPECT_EQ(ModernNativeGpuPreparedWorld()->frame, scene.world.frame) << c.name;
    }

    // A world that cannot be copied (more instances than its array holds)
    // leaves nothing prepared.
    TestWorld broken({cube}, frame++);
    broken.world.instanceCount = 2;
    Prepare(broken.world);
    EXPECT_EQ(ModernNativeGpuPreparedWorld(), nullptr);
    EXPECT_EQ(ModernNativeGpuWorldComplete(), 0);
    EXPECT_EQ(ModernNativeGpuStateForChecks()->vertexCount, 0u);
    EXPECT_EQ(ModernNativeGpuStateForChecks()->worldFrame, -1);
}

TEST_F(NativePrepareTest, CastersFollowTheMainSpansUnlessTheSpanArrayIsFull)
{
    Init();
    RenderInstance caster = Cube(3, {0, 0, 300}); // behind the camera
    caster.renderFlags = kRenderFlagShadowOnly;
    const ModernNativeGpuState *n = ModernNativeGpuStateForChecks();

    TestWorld scene({Cube(1, {0, 0, -200}), caster}, 1);
    Prepare(scene.world);
    ASSERT_EQ(n->haveShadowMap, 1);
    EXPECT_EQ(n->visibleSpanCount, 1u);
    // The shadow-only cube whole, right behind the main vertices.
    ASSERT_EQ(n->spanCount, 2u);
    EXPECT_EQ(n->vertexCount, 72u);
    EXPECT_EQ(n->spans[1].first, 36u);
    EXPECT_EQ(n->spans[1].count, 36u);
    EXPECT_EQ(n->spans[1].instanceFlags, (uint32_t)kRenderFlagShadowOnly);

    // The strip fills all 32,768 span places: no casters.
    RenderInstance strip = Instance(kRenderIdCourseObject + 4, kTrack, kAssetKindCourse, kStripRange, {0, 0, -200});
    TestWorld full({strip, caster}, 2);
    Prepare(full.world);
    EXPECT_EQ(n->visibleSpanCount, 32768u);
    EXPECT_EQ(n->spanCount, 32768u);
    EXPECT_EQ(n->vertexCount, 3u * 32768u);

    // Without a shadow atlas there are no casters either.
    ModernNativeGpuShutdown();
    Init(0);
    Prepare(scene.world);
    EXPECT_EQ(n->haveShadowMap, 0);
    EXPECT_EQ(n->spanCount, 1u);
}

TEST_F(NativePrepareTest, TheMirrorViewNeedsItsCameraAndItsVisibility)
{
    Init();
    const ModernNativeGpuState *n = ModernNativeGpuStateForChecks();
    EXPECT_EQ(ModernNativeGpuMirrorPanelY(), -36); // nothing prepared yet
    const struct {
        const char *name;
        uint8_t hasCamera, visible;
        uint32_t spans;
    } cases[] = {
        {"camera and visible", 1, 1, 1},
        {"visible without a camera", 0, 1, 0},
        {"camera, hidden", 1, 0, 0},
    };
    uint64_t frame = 1;
    for (const auto &c : cases) {
        // Static: each view keeps only the cube it sees. The mirror looks
        // back and sees only the far one.
        RenderInstance ahead = Cube(1, {0, 0, -200}), behind = Cube(2, {0, 0, 20000});
        ahead.renderFlags = behind.renderFlags = kRenderFlagStatic;
        TestWorld scene({ahead, behind}, frame++);
        scene.world.mirrorCamera = TestWorld::Camera(20.0f);
        scene.world.mirrorCamera.transform.eulerDegrees.y = 180.0f;
        scene.world.hasMirrorCamera = c.hasCamera;
        scene.world.mirrorVisible = c.visible;
        scene.world.mirrorPanelY = 12.0f;
        Prepare(scene.world);
        EXPECT_EQ(n->mirrorSpanCount, c.spans) << c.name;
        EXPECT_EQ(ModernNativeGpuHasMirrorDraws(), (int)c.spans) << c.name;
        EXPECT_EQ(ModernNativeGpuMirrorPanelY(), 12) << c.name;
        if (c.spans) {
            EXPECT_EQ(n->mirrorVertexCount, 36u);
            EXPECT_EQ(n->mirrorSpans[0].first, n->vertexCount); // behind the main view's vertices
            EXPECT_EQ(n->mirrorSpans[0].sourceEntity, scene.instances[1].id);
            EXPECT_EQ(n->uploadVertexCount, n->vertexCount + 36u);
        }
    }
    ModernNativeGpuShutdown();
    EXPECT_EQ(ModernNativeGpuMirrorPanelY(), -36);
    EXPECT_EQ(ModernNativeGpuHasMirrorDraws(), 0);
}

TEST_F(NativePrepareTest, ShadowsFollowThePlayersCarBody)
{
    Init();
    const RenderVec3 body{5000, 0, -7000};
    RenderInstance mirrorBody = PlayerBody({-9000, 0, 0});
    mirrorBody.pass = kRenderPassMirror;
    RenderInstance wheel = PlayerBody({9000, 0, 0});
    wheel.part = 2;
    RenderInstance rival = PlayerBody({0, 0, 9000});
    rival.kind = kAssetKindTrackModel1;
    const struct {
        const char *name;
        std::vector<RenderInstance> instances;
        RenderVec3 focus;
    } cases[] = {
        {"the body after a mirror body, a wheel and a rival kind",
         {mirrorBody, wheel, rival, PlayerBody(body), PlayerBody({0, 0, -9000})},
         body},
        {"no body: the camera", {mirrorBody, wheel, rival, Cube(1, {0, 0, -200})}, {300, 40, -20}},
    };
    uint64_t frame = 1;
    for (const auto &c : cases) {
        TestWorld scene(c.instances, frame++);
        scene.world.camera.transform.position = RenderVec3{300, 40, -20};
        Prepare(scene.world);
        RenderShadowCascades expected;
        ASSERT_EQ(RenderBuildShadowCascades(&c.focus, &scene.world.light.direction, 1024, &expected), 1);
        ASSERT_EQ(ModernNativeGpuStateForChecks()->haveShadowMap, 1) << c.name;
        EXPECT_EQ(memcmp(&ModernNativeGpuStateForChecks()->shadowCascades, &expected, sizeof(expected)), 0)
            << c.name;
    }
}

TEST_F(NativePrepareTest, CarLampsBecomeSpotLightsOfThePreparedCopy)
{
    ASSERT_TRUE(Store("lighting.headlight_pitch_degrees", "30"));
    Init();
    RenderInstance body = PlayerBody({0, 0, -400});
    body.lights.headLevel = 1.0f;
    TestWorld scene({body});
    Prepare(scene.world);
    EXPECT_EQ(scene.world.spotLightCount, 0u); // the world given stays as it was
    const RenderWorld *prepared = ModernNativeGpuPreparedWorld();
    ASSERT_NE(prepared, nullptr);
    uint32_t headlights = 0;
    for (uint32_t i = 0; i < prepared->spotLightCount; i++) {
        const RenderSpotLight &spot = prepared->spotLights[i];
        if (spot.range != 1200.0f) {
            continue;
        }
        // An unturned car: (0, sin 30, cos 30).
        headlights++;
        EXPECT_NEAR(spot.direction.x, 0.0f, 1e-6f);
        EXPECT_NEAR(spot.direction.y, 0.5f, 1e-6f);
        EXPECT_NEAR(spot.direction.z, 0.8660254f, 1e-6f);
    }
    EXPECT_GE(headlights, 2u);
}

TEST_F(NativePrepareTest, MainViewTermsAndTheStateAfterShutdown)
{
    Init();
    float projection[4] = {};
    EXPECT_EQ(ModernNativeGpuMainView(projection), 0); // nothing prepared
    TestWorld scene({Cube(1, {0, 0, -200})});
    scene.world.camera.fovDegrees = 90.0f;
    scene.world.camera.far = 100.0f;
    Prepare(scene.world, 2.0f);
    ASSERT_EQ(ModernNativeGpuMainView(projection), 1);
    // tan 45 = 1: y scale 1, x scale 1 / 2; far / (far - near) and
    // -far near / (far - near).
    EXPECT_FLOAT_EQ(projection[0], 0.5f);
    EXPECT_FLOAT_EQ(projection[1], 1.0f);
    EXPECT_FLOAT_EQ(projection[2], 100.0f / 99.0f);
    EXPECT_FLOAT_EQ(projection[3], -100.0f / 99.0f);

    ModernNativeGpuShutdown();
    const ModernNativeGpuState *n = ModernNativeGpuStateForChecks();
    EXPECT_EQ(ModernNativeGpuPreparedWorld(), nullptr);
    EXPECT_EQ(n->worldFrame, -1);
    EXPECT_EQ(n->aspect, 4.0f / 3.0f);
    EXPECT_EQ(n->assetIdentityKnown, 0);
    EXPECT_EQ(n->ownedWorld.ownedInstances, nullptr);
    EXPECT_EQ(n->preparedMeshes.meshes, nullptr);
    EXPECT_EQ(ModernNativeGpuMainView(projection), 0);
    // Without the arrays nothing is prepared.
    Prepare(scene.world);
    EXPECT_EQ(ModernNativeGpuPreparedWorld(), nullptr);
}

// Runs the benchmark into a temporary file: its answer and what it wrote.
std::string Benchmark(int32_t repeats, int *result, bool withFile = true)
{
    FILE *file = withFile ? tmpfile() : nullptr;
    *result = ModernNativeGpuBenchmarkPrepare(file, repeats);
    std::string text;
    if (file != nullptr) {
        rewind(file);
        char buffer[512];
        size_t got;
        while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
            text.append(buffer, got);
        }
        fclose(file);
    }
    return text;
}

TEST_F(NativePrepareTest, TheBenchmarkRefusesWhatItCannotMeasureAndWritesOneLine)
{
    Init();
    int result = -1;
    // Nothing prepared yet.
    EXPECT_EQ(Benchmark(5, &result), "");
    EXPECT_EQ(result, 0);

    TestWorld incomplete(
        {Cube(1, {0, 0, -200}), Instance(kRenderIdCourseObject + 2, kTrack, kAssetKindTrackModel2, 0, {})}, 1);
    Prepare(incomplete.world);
    EXPECT_EQ(Benchmark(5, &result), "");
    EXPECT_EQ(result, 0);

    TestWorld scene({Cube(1, {0, 0, -200}), Cube(2, {60, 0, -200})}, 7);
    Prepare(scene.world);
    ASSERT_EQ(ModernNativeGpuWorldComplete(), 1);
    const struct {
        const char *name;
        int32_t repeats;
        const char *trace; // a setting switched on for the run
        bool file;
    } refusals[] = {
        {"no repeats", 0, nullptr, true},
        {"10,001 repeats", 10001, nullptr, true},
        {"no file", 5, nullptr, false},
        {"performance trace", 5, "diagnostics.performance_trace", true},
        {"asset trace", 5, "diagnostics.modern_asset_trace", true},
    };
    for (const auto &r : refusals) {
        if (r.trace != nullptr) {
            ASSERT_TRUE(Store(r.trace, "1"));
        }
        zvtest::StderrCapture quiet;
        EXPECT_EQ(Benchmark(r.repeats, &result, r.file), "") << r.name;
        EXPECT_EQ(result, 0) << r.name;
        EXPECT_EQ(quiet.take(), "") << r.name;
        if (r.trace != nullptr) {
            ASSERT_TRUE(Store(r.trace, "0"));
        }
    }

    const std::string line = Benchmark(20, &result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(std::regex_match(line, std::regex("native-live-prepare-benchmark repeats=20 instances=2 "
                                                  "p50_ms=[0-9]+\\.[0-9]{6} p95_ms=[0-9]+\\.[0-9]{6} "
                                                  "max_ms=[0-9]+\\.[0-9]{6} \\(CPU preparation only\\)\n")))
        << line;
    // Sorted: the median is no more than the 95th percentile, which is no
    // more than the worst.
    double p50 = 0, p95 = 0, worst = 0;
    ASSERT_EQ(sscanf(line.c_str(), "native-live-prepare-benchmark repeats=20 instances=2 p50_ms=%lf p95_ms=%lf "
                                   "max_ms=%lf",
                     &p50, &p95, &worst),
              3);
    EXPECT_LE(p50, p95);
    EXPECT_LE(p95, worst);
    // The world is left prepared as it was.
    ASSERT_NE(ModernNativeGpuPreparedWorld(), nullptr);
    EXPECT_EQ(ModernNativeGpuPreparedWorld()->frame, 7u);
    EXPECT_EQ(ModernNativeGpuWorldComplete(), 1);
}

// A world with one spot light of its own and a player car with its
// headlights on (two lamps of level 1; the tail lamps at level 0 cast
// nothing): prepared it holds 1 + 2 spot lights, and as many after the
// benchmark has prepared it again and again, its own light first.
TEST_F(NativePrepareTest, TheBenchmarkLeavesTheSpotLightsAsItFoundThem)
{
    Init();
    RenderInstance body = PlayerBody({0, 0, -400});
    body.lights.headLevel = 1.0f;
    TestWorld scene({body}, 9);
    const RenderSpotLight own = {{5, 6, 7}, 50.0f, {0, -1, 0}, 0.5f, {1, 1, 1}, 0.7f};
    ASSERT_EQ(RenderWorldSubmitSpotLight(&scene.world, &own), 1);
    Prepare(scene.world);
    ASSERT_EQ(ModernNativeGpuWorldComplete(), 1);
    ASSERT_EQ(ModernNativeGpuPreparedWorld()->spotLightCount, 3u);
    int result = -1;
    Benchmark(4, &result);
    ASSERT_EQ(result, 1);
    const RenderWorld *prepared = ModernNativeGpuPreparedWorld();
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(prepared->frame, 9u);
    EXPECT_EQ(prepared->spotLightCount, 3u);
    EXPECT_EQ(prepared->spotLights[0].range, 50.0f);
    EXPECT_EQ(prepared->spotLights[1].range, 1200.0f);
    EXPECT_EQ(prepared->spotLights[2].range, 1200.0f);
}

// Everything a diagnostics writer put into a memory file.
template <typename Write> std::string Written(Write write, int *result)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&text, &size);
    *result = write(file);
    fclose(file);
    std::string out(text, size);
    free(text);
    return out;
}

// One course cube of side 40 centred 200 units in front of the camera: its
// far face (z = -220) comes first in the mesh, its near face (z = -180)
// second, each two triangles split along the corner-0-to-corner-3 diagonal.
TEST_F(NativePrepareTest, TheDrawDumpAndTheProbeReadThePreparedCube)
{
    Init();
    int result = -1;
    EXPECT_EQ(Written(ModernNativeGpuWriteDrawDump, &result), "");
    EXPECT_EQ(result, 0) << "nothing prepared yet";

    TestWorld scene({Cube(1, {0, 0, -200})});
    Prepare(scene.world, 16.0f / 9.0f);
    ASSERT_EQ(g_NativeGpu.spanCount, 1u);

    const std::string dump = Written(ModernNativeGpuWriteDrawDump, &result);
    EXPECT_EQ(result, 1);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = dump.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(dump.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 4u + 1u + 36u) << dump;
    EXPECT_EQ(lines[0], "world_frame=5 aspect=1.77777779 vertices=36 spans=1 mirror_vertices=0 mirror_spans=0 "
                        "complete=1");
    EXPECT_EQ(lines[1], "camera 0 0 0 orientation 0 0 0 1 fov 60 near 1 far 30000");
    EXPECT_EQ(lines[2].rfind("sky top ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("span first count asset_set asset_key mesh source_entity entity material ", 0), 0u);
    // Span 0: vertices 0..35, a course object (set 1) of track 98, range 0,
    // its id, not the player's car, material 0; no texture cached, so the
    // material's defaults: roughness 1, metallic 0, shading 0.
    EXPECT_EQ(lines[4].rfind("s 0 36 1 98 0 65537 0 0 ", 0), 0u) << lines[4];
    EXPECT_NE(lines[4].find(" 1 0 0 "), std::string::npos) << lines[4];
    // The first triangle: corners 0, 1 and 3 of the far face, moved to the
    // instance's place.
    const char *const first[3] = {"v 0 -20 -20 -220 ", "v 1 20 -20 -220 ", "v 2 20 20 -220 "};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(lines[5 + i].rfind(first[i], 0), 0u) << lines[5 + i];
    }

    // The pixel just right of and below the centre of a 160 x 90 target
    // looks through the far face's triangle 0 and the near face's triangle
    // 3 (the halves holding corner 1, x > 0 and y < 0).
    const std::string probe = Written([](FILE *f) { return ModernNativeGpuWriteProbe(f, 80, 45, 160, 90); },
                                      &result);
    EXPECT_EQ(result, 1);
    // Device depth a + b / d with a = far / (far - near), b = -far near / (far - near).
    const double a = 30000.0 / 29999.0, b = -30000.0 / 29999.0;
    const std::regex hit("hit=(\\d+) span=(\\d+) triangle=(\\d+) piece=0 depth=([0-9.e+-]+) "
                         "view_depth=([0-9.]+),([0-9.]+),([0-9.]+) asset_set=1 asset_key=98 mesh=0 "
                         "source_entity=65537 entity=0 material=0 flags=\\d+ decal=0 bias=0\n");
    std::vector<std::smatch> hits;
    for (auto it = std::sregex_iterator(probe.begin(), probe.end(), hit); it != std::sregex_iterator(); ++it) {
        hits.push_back(*it);
    }
    ASSERT_EQ(hits.size(), 2u) << probe;
    EXPECT_EQ(probe.rfind("probe 80 45 target 160 90\n", 0), 0u) << probe;
    EXPECT_NE(probe.find("hits=2\n"), std::string::npos) << probe;
    const struct {
        const char *triangle;
        double distance;
    } expected[] = {{"0", 220.0}, {"3", 180.0}};
    for (size_t i = 0; i < 2; i++) {
        EXPECT_EQ(hits[i][1].str(), std::to_string(i));
        EXPECT_EQ(hits[i][2].str(), "0");
        EXPECT_EQ(hits[i][3].str(), expected[i].triangle);
        EXPECT_NEAR(atof(hits[i][4].str().c_str()), a + b / expected[i].distance, 1e-6);
        for (int k = 5; k <= 7; k++) {
            EXPECT_NEAR(atof(hits[i][k].str().c_str()), expected[i].distance, 1e-3);
        }
    }

    // Off the target, or a target of no size: nothing is written.
    const struct {
        int32_t x, y, width, height;
    } refused[] = {{160, 45, 160, 90}, {80, 90, 160, 90}, {-1, 45, 160, 90}, {0, 0, 0, 90}};
    for (const auto &r : refused) {
        const std::string none = Written(
            [&](FILE *f) { return ModernNativeGpuWriteProbe(f, r.x, r.y, r.width, r.height); }, &result);
        EXPECT_EQ(result, 0) << r.x << "," << r.y;
        EXPECT_EQ(none, "") << r.x << "," << r.y;
    }
}

} // namespace
} // namespace zvnative
