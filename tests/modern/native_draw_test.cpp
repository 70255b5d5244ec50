// The native world drawn on the software Vulkan driver with validation and
// synchronisation validation on: a terrain quad under a textured cube from
// a builder native asset cache, prepared and drawn by the real renderer at
// 160 x 120 under a sun straight above. The shadow atlas is read back where
// the cascade rules put the cube (worked by hand below); the view's pixels
// are compared in and out of the cube's shadow; the GPU's copy of the world
// geometry is checked against the CPU pack after frames of changing size.
// With shadows off the plane lit by spot lights, and two cars of one
// texture, are read back against colours worked from the shading rules.
#include "modern/modern_assets.h"
#include "modern/modern_native_draw_local.h"
#include "modern/modern_native_gpu.h"
#include "modern/native_importer.h"
#include "modern/rgba_image.h"
#include "port/base/runtime_config.h"
#include "tests/modern/native_cache_rows.h"
#include "tests/modern/native_shader_kit.h"
#include "tests/modern/native_world_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace zvnative {
namespace {

enum : uint32_t {
    kTrack = 98,
    kWidth = 160,
    kHeight = 120,
    kTile = 128, // the atlas is 256 x 256
    kAtlas = 2 * kTile,
    kMirrorWidth = 74,
    kMirrorHeight = 18,
    kCar = 12, // an own-car asset number: its headlights have lamp rectangles on material 3
};

// The scene: the camera 400 above the plane looking down at (1024, 0,
// 1024), the cube's shadow; a multiple of the cascade texel (8) in x and z,
// so the first cascade's centre is not snapped.
const RenderVec3 kEye = {1024, 400, 1320};
const RenderVec3 kCubeAt = {1024, 60, 1024}; // side 40: top at 80

NativeCacheVertex Vertex(float x, float y, float z)
{
    NativeCacheVertex vertex;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    // Colour 128 leaves the texel as it is (the modulation doubles it).
    for (int i = 0; i < 3; i++) {
        vertex.color[i] = 128;
    }
    vertex.material = zvfixture::kTexturedWord;
    return vertex;
}

NativeCacheMesh CubeMesh(void)
{
    NativeCacheMesh mesh;
    for (uint32_t c = 0; c < 8; c++) {
        mesh.vertices.push_back(Vertex(c & 1 ? 20.0f : -20.0f, c & 2 ? 20.0f : -20.0f, c & 4 ? 20.0f : -20.0f));
    }
    const uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto &f : faces) {
        for (uint32_t k : {f[0], f[1], f[2], f[0], f[2], f[3]}) {
            mesh.indices.push_back(k);
        }
    }
    mesh.boundaries.push_back((uint32_t)mesh.indices.size());
    return mesh;
}

// One terrain cell's quad, 2048 on a side, in the terrain order, facing
// up: its first triangle runs counter-clockwise seen from above.
NativeCacheMesh PlaneMesh(void)
{
    NativeCacheMesh mesh;
    for (uint32_t c = 0; c < 4; c++) {
        mesh.vertices.push_back(Vertex(c & 2 ? 2048.0f : 0.0f, 0, c & 1 ? 2048.0f : 0.0f));
    }
    mesh.indices = {0, 1, 2, 2, 1, 3};
    mesh.boundaries.push_back(6);
    return mesh;
}

// A car body's roof: a 80 x 80 quad facing up whose every uv is the centre
// of the first headlight's round lens, (204, 46)-(212, 57) on material 3.
NativeCacheMesh CarMesh(void)
{
    NativeCacheMesh mesh;
    for (uint32_t c = 0; c < 4; c++) {
        NativeCacheVertex vertex = Vertex(c & 2 ? 40.0f : -40.0f, 0, c & 1 ? 40.0f : -40.0f);
        vertex.u = 208.0f / 256.0f;
        vertex.v = 51.5f / 256.0f;
        vertex.material = zvfixture::kTexturedWord | 3;
        mesh.vertices.push_back(vertex);
    }
    mesh.indices = {0, 1, 2, 2, 1, 3};
    mesh.boundaries.push_back(6);
    return mesh;
}

RenderInstance Instance(uint32_t id, uint32_t kind, RenderVec3 at)
{
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.id = id;
    instance.assetId = kTrack;
    instance.kind = kind;
    instance.current.position = at;
    instance.current.scale = RenderVec3{1, 1, 1};
    instance.previous = instance.current;
    instance.renderFlags = kRenderFlagLit;
    instance.environmentLight = 1.0f;
    return instance;
}

RenderInstance Plane(void)
{
    return Instance(kRenderIdTerrainCell, kAssetKindTerrain, RenderVec3{0, 0, 0});
}

RenderInstance Cube(uint32_t n, RenderVec3 at)
{
    return Instance(kRenderIdCourseObject + n, kAssetKindCourse, at);
}

// A car body of the own-car set kCar.
RenderInstance Car(uint32_t id, RenderVec3 at)
{
    RenderInstance car = Instance(id, kAssetKindModel, at);
    car.assetId = kCar;
    return car;
}

RenderCamera Camera(float pitchDegrees)
{
    RenderCamera camera;
    memset(&camera, 0, sizeof(camera));
    camera.transform.position = kEye;
    camera.transform.eulerDegrees.x = pitchDegrees;
    camera.transform.scale = RenderVec3{1, 1, 1};
    camera.fovDegrees = 60.0f;
    camera.near = 1.0f;
    camera.far = 30000.0f;
    camera.skyTop = RenderVec3{0.8f, 0.2f, 0.2f};
    camera.skyMiddle = RenderVec3{0.2f, 0.8f, 0.2f};
    camera.skyHorizon = RenderVec3{0.2f, 0.2f, 0.8f};
    camera.skyBottom = RenderVec3{0.5f, 0.5f, 0.5f};
    return camera;
}

// The pitch that points the view's centre from the eye at the cube's foot.
float DownAtTheCube(void)
{
    return -(float)(atan2(kEye.y, kEye.z - kCubeAt.z) * 180.0 / 3.14159265358979323846);
}

struct TestWorld {
    std::vector<RenderInstance> instances;
    RenderWorld world;
    TestWorld(std::vector<RenderInstance> list, uint64_t frame, float pitch) : instances(std::move(list))
    {
        RenderWorldInit(&world, instances.data(), (uint32_t)instances.size());
        world.instanceCount = (uint32_t)instances.size();
        world.frame = frame;
        world.hasCamera = 1;
        world.camera = Camera(pitch);
        world.light.direction = RenderVec3{0, 1, 0}; // the sun straight above
        world.light.ambient = RenderVec3{0.4f, 0.4f, 0.4f};
        world.light.diffuse = RenderVec3{0.6f, 0.6f, 0.6f};
    }
    TestWorld(const TestWorld &) = delete;
    TestWorld &operator=(const TestWorld &) = delete;
};

// Terrain is grey 128, cars grey 64, course models red; course textures can
// be made to fail. Every material is fully rough: no coat, no specular.
int s_failCourse;

int TestMaterial(const RenderInstance *instance, uint32_t, uint8_t, RenderMaterial *material, RgbaImage *image, char *)
{
    if (s_failCourse && instance->kind == kAssetKindCourse) {
        return 0;
    }
    RenderMaterialDefault(material);
    const bool course = instance->kind == kAssetKindCourse;
    const uint8_t grey = instance->kind == kAssetKindModel ? 64 : 128;
    const uint8_t texel[4] = {(uint8_t)(course ? 255 : grey), (uint8_t)(course ? 0 : grey),
                              (uint8_t)(course ? 0 : grey), 255};
    image->width = image->height = 2;
    image->size = 16;
    image->pixels = (uint8_t *)malloc(image->size);
    for (int i = 0; i < 4; i++) {
        memcpy(image->pixels + 4 * i, texel, 4);
    }
    return 1;
}

uint64_t StillClock(void)
{
    return 0;
}

class NativeDrawTest : public NativeWorldTest {
protected:
    void SetUp() override
    {
        NativeShaderTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        s_failCourse = 0;
        StartAssets({zvfixture::CacheRow(kTrack, kAssetKindCourse, CubeMesh()),
                     zvfixture::CacheRow(kTrack, kAssetKindTerrain, PlaneMesh()),
                     zvfixture::CacheRow(kCar, kAssetKindModel, CarMesh())},
                    {Plane(), Cube(0, kCubeAt), Car(kRenderIdPlayerCar, kCubeAt)}, TestMaterial);
        // Loads take no time on the test's clock: every texture a frame
        // asks for is there from that frame on.
        ModernNativeTextureClockForTests(StillClock);
    }
    // A shadow tile of 0 is shadows off: a 2 x 2 atlas.
    void Init(int32_t tile = kTile)
    {
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernNativeGpuInit(device, 0, tile), 1) << quiet.take();
    }
    std::vector<uint8_t> DownloadBuffer(SDL_GPUBuffer *buffer, uint32_t bytes)
    {
        std::vector<uint8_t> out(bytes);
        SDL_GPUTransferBufferCreateInfo info = {SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD, bytes, 0};
        SDL_GPUTransferBuffer *staging = SDL_CreateGPUTransferBuffer(device, &info);
        SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
        SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
        const SDL_GPUBufferRegion region = {buffer, 0, bytes};
        const SDL_GPUTransferBufferLocation to = {staging, 0};
        SDL_DownloadFromGPUBuffer(copy, &region, &to);
        SDL_EndGPUCopyPass(copy);
        SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
        EXPECT_TRUE(fence != nullptr && SDL_WaitForGPUFences(device, true, &fence, 1)) << SDL_GetError();
        SDL_ReleaseGPUFence(device, fence);
        const void *mapped = SDL_MapGPUTransferBuffer(device, staging, false);
        EXPECT_NE(mapped, nullptr);
        if (mapped != nullptr) {
            memcpy(out.data(), mapped, bytes);
            SDL_UnmapGPUTransferBuffer(device, staging);
        }
        SDL_ReleaseGPUTransferBuffer(device, staging);
        return out;
    }
    // A colour target filled with one colour.
    SDL_GPUTexture *Filled(uint32_t w, uint32_t h, const float colour[4])
    {
        SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, w, h);
        Run(Pass{{target}, 1, {colour[0], colour[1], colour[2], colour[3]}, nullptr}, {});
        return target;
    }
};

const uint8_t *Pixel(const std::vector<uint8_t> &rgba, uint32_t width, uint32_t x, uint32_t y)
{
    return &rgba[((size_t)y * width + x) * 4];
}

int Brightness(const uint8_t *p)
{
    return p[0] + p[1] + p[2];
}

bool Red(const uint8_t *p)
{
    return p[0] > 2 * p[1] + 20 && p[0] > 2 * p[2] + 20;
}

// Atlas depth of a plane at height y in cascade c: the cascade's centre
// lies 2 extents above the eye along the light, its depth scale is one
// over 4 extents (so the eye's height maps to 0.5).
float PlaneDepth(int c, float y)
{
    const float extent[4] = {512, 2048, 6144, 16384};
    return (kEye.y + 2.0f * extent[c] - y) / (4.0f * extent[c]);
}

TEST_F(NativeDrawTest, TheCubeShadowsThePlaneInTheAtlasAndInTheView)
{
    Init();
    TestWorld scene({Plane(), Cube(1, kCubeAt)}, 7, DownAtTheCube());
    SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, kWidth, kHeight);
    SDL_GPUTexture *depth = DepthTarget(kWidth, kHeight);
    DrawNativeWorld(scene.world, target, depth, kWidth, kHeight);
    ASSERT_EQ(g_NativeGpu.haveShadowMap, 1);

    // Atlas texels: cascade c at column c & 1, row c >> 1; across the
    // first cascade's 1024 units 128 texels, v growing toward -z (the up
    // axis of a light straight above is +z). The eye's ground point maps
    // to the middle of each quarter; the cube 296 units toward -z to row
    // 64 + 296 / 8 = 101, 2.5 texels either side.
    const std::vector<float> atlas = ReadDepth(g_NativeGpu.shadowTexture, kAtlas, kAtlas);
    auto at = [&](uint32_t x, uint32_t y) { return atlas[(size_t)y * kAtlas + x]; };
    EXPECT_NEAR(at(64, 100), PlaneDepth(0, 80.0f), 1e-4f) << "the cube's top";
    EXPECT_NEAR(at(64, 20), PlaneDepth(0, 0.0f), 1e-4f) << "the open plane";
    EXPECT_NEAR(at(192, 64), PlaneDepth(1, 0.0f), 1e-4f) << "cascade 1, upper right";
    EXPECT_NEAR(at(64, 192), PlaneDepth(2, 0.0f), 1e-4f) << "cascade 2, lower left";
    EXPECT_NEAR(at(192, 192), PlaneDepth(3, 0.0f), 1e-4f) << "cascade 3, lower right";
    EXPECT_LT(at(64, 100), at(64, 20));

    // The view's centre looks at the cube's foot, in its shadow; the same
    // plane further left is in the open.
    const std::vector<uint8_t> image = ReadRgba8(target, kWidth, kHeight);
    const uint8_t *shade = Pixel(image, kWidth, kWidth / 2, kHeight / 2);
    const uint8_t *open = Pixel(image, kWidth, 20, kHeight / 2);
    EXPECT_FALSE(Red(shade));
    EXPECT_LT(Brightness(shade) * 10, Brightness(open) * 8)
        << "shade " << Brightness(shade) << " open " << Brightness(open);
    int red = 0;
    for (uint32_t y = 0; y < kHeight; y++) {
        for (uint32_t x = 0; x < kWidth; x++) {
            red += Red(Pixel(image, kWidth, x, y));
        }
    }
    EXPECT_GT(red, 20) << "the cube in view";
}

TEST_F(NativeDrawTest, ASpanWithoutItsTextureIsDrawnNeitherInTheViewNorInTheAtlas)
{
    Init();
    s_failCourse = 1;
    TestWorld scene({Plane(), Cube(1, kCubeAt)}, 7, DownAtTheCube());
    SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, kWidth, kHeight);
    SDL_GPUTexture *depth = DepthTarget(kWidth, kHeight);
    DrawNativeWorld(scene.world, target, depth, kWidth, kHeight);
    const std::vector<float> atlas = ReadDepth(g_NativeGpu.shadowTexture, kAtlas, kAtlas);
    EXPECT_NEAR(atlas[(size_t)100 * kAtlas + 64], PlaneDepth(0, 0.0f), 1e-4f);
    const std::vector<uint8_t> image = ReadRgba8(target, kWidth, kHeight);
    const uint8_t *centre = Pixel(image, kWidth, kWidth / 2, kHeight / 2);
    const uint8_t *open = Pixel(image, kWidth, 20, kHeight / 2);
    EXPECT_GE(Brightness(centre) * 10, Brightness(open) * 9) << "no shadow";
    for (uint32_t y = 0; y < kHeight; y++) {
        for (uint32_t x = 0; x < kWidth; x++) {
            ASSERT_FALSE(Red(Pixel(image, kWidth, x, y))) << x << "," << y;
        }
    }
}

TEST_F(NativeDrawTest, TheMirrorSetClearsAndDrawsTheSkyTheMainSetDoesNeither)
{
    Init();
    // Both cameras look straight up, at the sky's top colour.
    TestWorld scene({Plane(), Cube(1, kCubeAt)}, 7, 90.0f);
    scene.world.hasMirrorCamera = 1;
    scene.world.mirrorVisible = 1;
    scene.world.mirrorCamera = scene.world.camera;
    const float magenta[4] = {1, 0, 1, 1};
    SDL_GPUTexture *target = Filled(kWidth, kHeight, magenta);
    SDL_GPUTexture *mirror = Filled(kMirrorWidth, kMirrorHeight, magenta);
    SDL_GPUTexture *depth = DepthTarget(kWidth, kHeight);
    SDL_GPUTexture *mirrorDepth = DepthTarget(kMirrorWidth, kMirrorHeight);
    {
        zvtest::StderrCapture quiet;
        ModernNativeGpuPrepare(&scene.world, (float)kWidth / (float)kHeight);
    }
    ASSERT_GT(g_NativeGpu.mirrorSpanCount, 0u);
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    ModernNativeGpuDraw(cmd, target, depth, 0, 0, kHeight);
    ModernNativeGpuDrawMirror(cmd, mirror, mirrorDepth, kMirrorHeight);
    ASSERT_TRUE(SDL_SubmitGPUCommandBuffer(cmd));
    SDL_WaitForGPUIdle(device);
    ModernNativeGpuSubmitted();
    const std::vector<uint8_t> main = ReadRgba8(target, kWidth, kHeight);
    const uint8_t *centre = Pixel(main, kWidth, kWidth / 2, kHeight / 2);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 255);
    const std::vector<uint8_t> sky = ReadRgba8(mirror, kMirrorWidth, kMirrorHeight);
    const uint8_t *up = Pixel(sky, kMirrorWidth, kMirrorWidth / 2, kMirrorHeight / 2);
    EXPECT_NEAR(up[0], 204, 1); // skyTop (0.8, 0.2, 0.2)
    EXPECT_NEAR(up[1], 51, 1);
    EXPECT_NEAR(up[2], 51, 1);
    EXPECT_EQ(up[3], 255);
}

// Frames whose course cubes (transient in the world pack) change in number
// and place while the plane stays: the GPU's vertex and index buffers must
// hold exactly the pack's vertices and indices afterwards. Uploading only
// the vertices added past the pack's last whole count would leave stale
// vertices where a shorter tail had lain.
TEST_F(NativeDrawTest, TheUploadedWorldGeometryEqualsThePack)
{
    ASSERT_TRUE(Store("diagnostics.performance_trace", "1"));
    Init();
    SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, kWidth, kHeight);
    SDL_GPUTexture *depth = DepthTarget(kWidth, kHeight);
    const uint32_t cubes[10] = {3, 1, 4, 1, 5, 2, 6, 2, 1, 3};
    int incremental = 0;
    for (uint32_t frame = 0; frame < 10; frame++) {
        std::vector<RenderInstance> list = {Plane()};
        for (uint32_t c = 0; c < cubes[frame]; c++) {
            list.push_back(Cube(c, RenderVec3{kCubeAt.x + 50.0f * (float)c - 100.0f, kCubeAt.y + (float)frame,
                                              kCubeAt.z}));
        }
        TestWorld scene(std::move(list), 100 + frame, DownAtTheCube());
        const std::string said = DrawNativeWorld(scene.world, target, depth, kWidth, kHeight);
        ASSERT_NE(said.find("native-world-upload"), std::string::npos) << said;
        incremental += said.find("reset=0") != std::string::npos;
    }
    EXPECT_GE(incremental, 8) << "the plane's vertices stayed in place";
    const RenderGeometryPack &pack = g_NativeDraw.worldPack;
    ASSERT_GT(pack.remapCount, 0u);
    const uint32_t vertexBytes = pack.vertexCount * (uint32_t)sizeof(RenderNativeVertex);
    const std::vector<uint8_t> vertices = DownloadBuffer(g_NativeGpu.vertexBuffer, vertexBytes);
    EXPECT_EQ(memcmp(vertices.data(), pack.pool, vertexBytes), 0);
    const std::vector<uint8_t> indices = DownloadBuffer(g_NativeGpu.worldIndexBuffer, pack.remapCount * 4);
    EXPECT_EQ(memcmp(indices.data(), pack.remap, pack.remapCount * 4u), 0);
}

TEST_F(NativeDrawTest, NeighbouringSpansShareADrawUnlessBatchingIsOff)
{
    for (const char *unbatched : {"0", "1"}) {
        SCOPED_TRACE(unbatched);
        ASSERT_TRUE(Store("diagnostics.modern_unbatched_draws", unbatched));
        Init();
        TestWorld scene({Plane(), Cube(1, RenderVec3{974, 60, 1024}), Cube(2, kCubeAt),
                         Cube(3, RenderVec3{1074, 60, 1024})},
                        7, DownAtTheCube());
        SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, kWidth, kHeight);
        SDL_GPUTexture *depth = DepthTarget(kWidth, kHeight);
        DrawNativeWorld(scene.world, target, depth, kWidth, kHeight);
        ASSERT_EQ(g_NativeGpu.visibleSpanCount, 4u);
        // The plane, then the three cubes: one texture, one constant block,
        // one run of indices.
        EXPECT_EQ(g_NativeDraw.mainStats.draws, unbatched[0] == '1' ? 4u : 2u);
        ModernNativeGpuShutdown();
    }
}

// In mirror-course mode the whole view is flipped left to right: the cube
// left of the centre appears as far right of it.
TEST_F(NativeDrawTest, AMirroredCourseFlipsTheView)
{
    Init();
    TestWorld scene({Plane(), Cube(1, RenderVec3{kCubeAt.x - 120.0f, kCubeAt.y, kCubeAt.z})}, 7, DownAtTheCube());
    SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, kWidth, kHeight);
    SDL_GPUTexture *depth = DepthTarget(kWidth, kHeight);
    double centre[2] = {};
    for (int mirrored = 0; mirrored < 2; mirrored++) {
        ModernNativeGpuMirrorCourse(mirrored);
        scene.world.frame = 7 + (uint64_t)mirrored;
        DrawNativeWorld(scene.world, target, depth, kWidth, kHeight);
        const std::vector<uint8_t> image = ReadRgba8(target, kWidth, kHeight);
        double sum = 0;
        int red = 0;
        for (uint32_t y = 0; y < kHeight; y++) {
            for (uint32_t x = 0; x < kWidth; x++) {
                if (Red(Pixel(image, kWidth, x, y))) {
                    sum += x + 0.5;
                    red++;
                }
            }
        }
        ASSERT_GT(red, 20) << mirrored;
        centre[mirrored] = sum / red;
    }
    ModernNativeGpuMirrorCourse(0);
    EXPECT_LT(centre[0], (double)kWidth / 2.0 - 10.0);
    EXPECT_NEAR(centre[1], (double)kWidth - centre[0], 1.0);
}

// Shadows off, the camera 400 straight above the plane's centre, spot lights
// 100 above it pointing down with range 200 and colour c = (16, 32, 8) / 27:
// at the centre each gives c (1 - 100^2 / 200^2)^2 = c 9 / 16 = (1, 2, 0.5)
// / 3 (cone and facing 1). The lit grey plane (sun straight above, ambient
// 0.4 + diffuse 0.6: light 1) shows 128/255 (1 + S / (1 + S)); every spot
// counts, not only as many as the 2-texel atlas is wide.
TEST_F(NativeDrawTest, WithShadowsOffEverySpotLightInViewLightsTheSurface)
{
    Init(0);
    ASSERT_EQ(g_NativeGpu.shadowTile, 0);
    const struct {
        uint32_t spots;
        int expected[3];
    } rows[] = {
        // S = (2/3, 4/3, 1/3): 0.50196 (1.4, 1.5714, 1.25) = 179.2, 201.1, 160.0.
        {2, {179, 201, 160}},
        // S = (1, 2, 0.5): 0.50196 (1.5, 1.6667, 1.3333) = 192.0, 213.3, 170.7.
        {3, {192, 213, 171}},
    };
    SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, kWidth, kHeight);
    SDL_GPUTexture *depth = DepthTarget(kWidth, kHeight);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.spots);
        TestWorld scene({Plane()}, 20 + row.spots, -90.0f);
        scene.world.camera.transform.position = RenderVec3{1024, 400, 1024};
        // Position, range, direction, outer cone, colour, inner cone.
        const RenderSpotLight spot = {{1024, 100, 1024}, 200.0f, {0, -1, 0}, 0.8f,
                                      {16.0f / 27.0f, 32.0f / 27.0f, 8.0f / 27.0f}, 0.9f};
        for (uint32_t i = 0; i < row.spots; i++) {
            ASSERT_EQ(RenderWorldSubmitSpotLight(&scene.world, &spot), 1);
        }
        DrawNativeWorld(scene.world, target, depth, kWidth, kHeight);
        const std::vector<uint8_t> image = ReadRgba8(target, kWidth, kHeight);
        const uint8_t *centre = Pixel(image, kWidth, kWidth / 2, kHeight / 2);
        for (int c = 0; c < 3; c++) {
            EXPECT_NEAR(centre[c], row.expected[c], 1) << "channel " << c;
        }
    }
}

// Two bodies of one car set share a texture entry; only the first has its
// headlights on. Seen from straight above, lit like the plane (light 1),
// the one without lamps shows its grey 64; the lamp lens adds (2.5, 2.35,
// 2) to the other, which saturates to white. Both orders: the material
// pushed for the first car must not carry over to the second.
TEST_F(NativeDrawTest, OnlyTheCarWithItsLampsOnShowsThem)
{
    Init(0); // no shadow to work out
    const RenderVec3 left = {924, 0, 1024}, right = {1124, 0, 1024};
    SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, kWidth, kHeight);
    SDL_GPUTexture *depth = DepthTarget(kWidth, kHeight);
    for (int litFirst = 0; litFirst < 2; litFirst++) {
        SCOPED_TRACE(litFirst ? "lit car first" : "dark car first");
        RenderInstance lit = Car(kRenderIdPlayerCar, left), dark = Car(kRenderIdPlayerCar + 1, right);
        lit.lights.headLevel = 1.0f;
        lit.lights.lit = 1;
        TestWorld scene(litFirst ? std::vector<RenderInstance>{lit, dark} : std::vector<RenderInstance>{dark, lit},
                        30 + (uint64_t)litFirst, -90.0f);
        scene.world.camera.transform.position = RenderVec3{1024, 400, 1024};
        DrawNativeWorld(scene.world, target, depth, kWidth, kHeight);
        ASSERT_EQ(g_NativeGpu.visibleSpanCount, 2u);
        const std::vector<uint8_t> image = ReadRgba8(target, kWidth, kHeight);
        // 200 units apart at 400 below a 60-degree view 120 pixels high:
        // 100 / (400 tan 30) * 60 = 26 pixels either side of the centre.
        const uint8_t *litPixel = Pixel(image, kWidth, kWidth / 2 - 26, kHeight / 2);
        const uint8_t *darkPixel = Pixel(image, kWidth, kWidth / 2 + 26, kHeight / 2);
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(litPixel[c], 255) << "channel " << c;
            EXPECT_NEAR(darkPixel[c], 64, 1) << "channel " << c;
        }
    }
}

} // namespace
} // namespace zvnative
