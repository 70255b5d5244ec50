// vs_native on the software Vulkan driver: a triangle whose centroid is the
// probed vertex is drawn through the centre pixel of an odd-sized float
// target, and a test fragment program writes what vs_native handed over.
// Expected values are worked by hand from the vertex program's rules.
#include "tests/modern/native_shader_kit.h"

#include <math.h>
#include <string.h>

namespace zvnative {
namespace {

constexpr uint32_t kSide = 65; // odd: the centre pixel's centre is the view axis
constexpr uint32_t kCentre = kSide / 2;

struct Outputs {
    float uv[2];
    float shading[2];
    float color[4];
    float normal[3];
    float depth;
    float fog[4];
    float environment[3];
    float viewDirection[3];
    float worldPosition[3];
};

// Triangle corners around the probed vertex, in its own (unplaced) space;
// they sum to zero, so the centroid is the vertex. Flat ones keep every
// corner at the vertex's view depth; tilted ones stay visible whatever the
// placement turns them by.
const float kFlat[3][3] = {{-1, -1, 0}, {2, -1, 0}, {-1, 2, 0}};
const float kTilted[3][3] = {{-1, -1, -1}, {2, -1, 0.5f}, {-1, 2, 0.5f}};

class NativeVertexTest : public NativeShaderTest {
protected:
    Outputs Probe(const NativeCamera &camera, const NativeInstance &instance, const NativeLocal &local,
                  const TestVertex &vertex, float spread, const float (*corners)[3] = kFlat)
    {
        Outputs out = {};
        if (pipeline_ == nullptr) {
            pipeline_ = Pipeline({Shader(kNativeShaderVertex), NativeShaderTest::Probe(kProbeOutputs), kInputNative,
                                  SDL_GPU_TEXTUREFORMAT_R32G32B32A32_FLOAT, 4, kBlendOff, false, false, false});
            for (SDL_GPUTexture *&target : targets_) {
                target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R32G32B32A32_FLOAT, kSide, kSide);
            }
        }
        std::vector<TestVertex> triangle(3, vertex);
        for (int i = 0; i < 3; i++) {
            for (int k = 0; k < 3; k++) {
                triangle[i].position[k] += corners[i][k] * spread;
            }
        }
        SDL_GPUBuffer *buffer = Vertices(triangle);
        float values[2][4][4] = {};
        for (int group = 0; group < 2; group++) {
            float select[4] = {(float)group, 0, 0, 0};
            Draw draw = GeometryDraw(pipeline_, buffer, 3, camera, instance, local);
            draw.fragmentUniforms[0] = {select, sizeof select};
            Pass pass = {{targets_[0], targets_[1], targets_[2], targets_[3]}, 4, {-7, -7, -7, -7}, nullptr};
            Run(pass, {draw});
            for (int t = 0; t < 4; t++) {
                std::vector<float> texel = ReadFloat4(targets_[t], kCentre, kCentre, 1, 1);
                for (int k = 0; k < 4; k++) {
                    values[group][t][k] = texel[k];
                }
            }
        }
        memcpy(out.uv, &values[0][0][0], 8);
        memcpy(out.shading, &values[0][0][2], 8);
        memcpy(out.color, values[0][1], 16);
        memcpy(out.normal, values[0][2], 12);
        out.depth = values[0][2][3];
        memcpy(out.fog, values[0][3], 16);
        memcpy(out.environment, values[1][0], 12);
        memcpy(out.viewDirection, values[1][1], 12);
        memcpy(out.worldPosition, values[1][2], 12);
        return out;
    }

private:
    SDL_GPUGraphicsPipeline *pipeline_ = nullptr;
    SDL_GPUTexture *targets_[4] = {};
};

TestVertex At(float x, float y, float z)
{
    TestVertex vertex = {};
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    vertex.color[0] = vertex.color[1] = vertex.color[2] = vertex.color[3] = 255;
    vertex.normal[1] = 1.0f;
    return vertex;
}

#define EXPECT_VEC3_NEAR(actual, x, y, z, tolerance)                                                                  \
    do {                                                                                                              \
        EXPECT_NEAR((actual)[0], (x), (tolerance));                                                                   \
        EXPECT_NEAR((actual)[1], (y), (tolerance));                                                                   \
        EXPECT_NEAR((actual)[2], (z), (tolerance));                                                                   \
    } while (0)

// Placement: each row's placed point is worked by hand; the camera sits 10
// units in front of it, so a misplaced vertex misses the centre pixel.
TEST_F(NativeVertexTest, PlacesLocalVertices)
{
    struct Row {
        const char *name;
        NativeLocal local;
        float position[3];
        float normal[3];
        float placed[3];
        float placedNormal[3];
    };
    const Row rows[] = {
        // Mode 0: the vertex is already in world space; the rest is ignored.
        {"world", {{9, 9, 9, 0}, {5, 5, 5, 1}, {1, 0, 0, 7}, {0, 1, 0, 0}, {0, 0, 1, 0}},
         {1, 2, 3}, {0, 1, 0}, {1, 2, 3}, {0, 1, 0}},
        // Mode 1, x and y turned by 90 degrees: scale (2, 4, 6); about x
        // (y, z) = (-6, 4); about y (x, z) = (4, -2); plus the translation.
        {"euler", {{10, 20, 30, 1}, {2, 2, 2, 0}, {0, 0, 1, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}},
         {1, 2, 3}, {0, 1, 0}, {14, 14, 28}, {1, 0, 0}},
        // Mode 2, rows (z, x, y): (3, 1, 2) plus (-5, 0, 5).
        {"matrix", {{-5, 0, 5, 2}, {1, 1, 1, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}},
         {1, 2, 3}, {0, 0, 3}, {-2, 1, 7}, {3, 0, 0}},
        // The same with a decal lift of 2 along the placed normal (3, 0, 0).
        {"decal", {{-5, 0, 5, 2}, {1, 1, 1, 0}, {0, 0, 1, 2}, {1, 0, 0, 0}, {0, 1, 0, 0}},
         {1, 2, 3}, {0, 0, 3}, {0, 1, 7}, {3, 0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const float eye[3] = {row.placed[0], row.placed[1], row.placed[2] + 10.0f};
        NativeCamera camera = StraightCamera(eye, 1.0f, 1.0f, 1.0f, 1000.0f);
        NativeInstance instance = {};
        TestVertex vertex = At(row.position[0], row.position[1], row.position[2]);
        memcpy(vertex.normal, row.normal, sizeof row.normal);
        Outputs out = Probe(camera, instance, row.local, vertex, 1.0f, kTilted);
        EXPECT_VEC3_NEAR(out.worldPosition, row.placed[0], row.placed[1], row.placed[2], 2e-3f);
        EXPECT_VEC3_NEAR(out.viewDirection, 0.0f, 0.0f, 10.0f, 2e-3f);
        EXPECT_VEC3_NEAR(out.normal, row.placedNormal[0], row.placedNormal[1], row.placedNormal[2], 1e-5f);
    }
}

// GPU fog from the vertex's fog point with near 10 and far 100: weight
// (0.1 - 1 / f) / 0.09 between them, 0 before, 1 from far on.
TEST_F(NativeVertexTest, FogsLinearlyInInverseDepth)
{
    const float colour[3] = {0.25f, 0.5f, 0.75f};
    struct Row {
        const char *name;
        float fogDepth;
        float fogFlag;
        bool fogOn;
        float expected;
    };
    const Row rows[] = {
        {"before near", 5.0f, 1.0f, true, 0.0f},
        {"between", 55.0f, 1.0f, true, 0.9090909f},
        {"at far", 100.0f, 1.0f, true, 1.0f},
        {"beyond far", 150.0f, 1.0f, true, 1.0f},
        {"fog off", 55.0f, 1.0f, false, 0.0f},
        {"vertex without fog", 55.0f, 0.0f, true, 0.0f},
        {"non-finite depth", INFINITY, 1.0f, true, 0.0f},
    };
    const float origin[3] = {0, 0, 0};
    NativeInstance instance = {};
    NativeLocal local = {};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        NativeCamera camera = StraightCamera(origin, 1.0f, 1.0f, 1.0f, 1000.0f);
        if (row.fogOn) {
            SetFog(&camera, 10.0f, 100.0f, colour);
        } else {
            memcpy(camera.fogColor, colour, sizeof colour);
        }
        TestVertex vertex = At(0.0f, 0.0f, -20.0f);
        vertex.fog[2] = -row.fogDepth;
        vertex.fog[3] = row.fogFlag;
        Outputs out = Probe(camera, instance, local, vertex, 5.0f);
        EXPECT_NEAR(out.fog[0], 0.25f, 1e-6f);
        EXPECT_NEAR(out.fog[1], 0.5f, 1e-6f);
        EXPECT_NEAR(out.fog[2], 0.75f, 1e-6f);
        EXPECT_NEAR(out.fog[3], row.expected, 1e-5f);
    }
}

// With CPU fog the vertices already carry colour and weight.
TEST_F(NativeVertexTest, PassesCpuFogOn)
{
    const float origin[3] = {0, 0, 0};
    const float colour[3] = {0.9f, 0.9f, 0.9f};
    NativeCamera camera = StraightCamera(origin, 1.0f, 1.0f, 1.0f, 1000.0f);
    SetFog(&camera, 10.0f, 100.0f, colour);
    camera.fogColor[3] = 1.0f;
    TestVertex vertex = At(0.0f, 0.0f, -20.0f);
    const float fog[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    memcpy(vertex.fog, fog, sizeof fog);
    Outputs out = Probe(camera, NativeInstance{}, NativeLocal{}, vertex, 5.0f);
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(out.fog[i], fog[i], 1e-6f);
    }
}

// The instance's constants and the vertex's own values as the fragment
// programs receive them: uv moved by the u offset, colour bytes / 255.
TEST_F(NativeVertexTest, HandsOverInstanceAndVertexValues)
{
    const float eye[3] = {0, 0, 10};
    NativeCamera camera = StraightCamera(eye, 1.0f, 1.0f, 1.0f, 1000.0f);
    NativeInstance instance = {{0.5f, 0.75f, 1.0f, 0}, {0.625f, 1.0f, 0.125f, 0}};
    TestVertex vertex = At(0.0f, 0.0f, 0.0f);
    vertex.uv[0] = 0.25f;
    vertex.uv[1] = 0.5f;
    const uint8_t color[4] = {255, 128, 0, 51};
    memcpy(vertex.color, color, sizeof color);
    Outputs out = Probe(camera, instance, NativeLocal{}, vertex, 2.0f);
    EXPECT_NEAR(out.uv[0], 0.375f, 1e-6f);
    EXPECT_NEAR(out.uv[1], 0.5f, 1e-6f);
    EXPECT_NEAR(out.color[0], 1.0f, 1e-6f);
    EXPECT_NEAR(out.color[1], 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(out.color[2], 0.0f, 1e-6f);
    EXPECT_NEAR(out.color[3], 0.2f, 1e-6f);
    EXPECT_NEAR(out.shading[0], 0.625f, 1e-6f);
    EXPECT_NEAR(out.shading[1], 1.0f, 1e-6f);
    EXPECT_VEC3_NEAR(out.environment, 0.5f, 0.75f, 1.0f, 1e-6f);
    EXPECT_VEC3_NEAR(out.worldPosition, 0.0f, 0.0f, 0.0f, 1e-3f);
    EXPECT_VEC3_NEAR(out.viewDirection, 0.0f, 0.0f, 10.0f, 1e-3f);
}

} // namespace
} // namespace zvnative
