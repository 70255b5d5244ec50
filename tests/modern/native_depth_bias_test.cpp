// The native programs' depth bias on the software Vulkan driver, read back
// from the depth target and, for faces on one plane, from the colours.
// Expected values are worked by hand from the bias rule.
#include "tests/modern/native_fragment_fixture.h"

#include <math.h>

namespace zvnative {
namespace {

constexpr uint32_t kSide = 32;

TestVertex Corner(float x, float y, float z, const uint8_t colour[3], float bias)
{
    TestVertex vertex = {};
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    vertex.color[0] = colour[0];
    vertex.color[1] = colour[1];
    vertex.color[2] = colour[2];
    vertex.color[3] = 255;
    vertex.normal[1] = 1.0f;
    vertex.depthBias = bias;
    return vertex;
}

// A flat rectangle on y = height, x in [x0, x1], z in [z0, z1], as two
// triangles facing up.
void AddFlat(std::vector<TestVertex> *out, float height, float x0, float x1, float z0, float z1,
             const uint8_t colour[3], float bias)
{
    const TestVertex a = Corner(x0, height, z0, colour, bias), b = Corner(x1, height, z0, colour, bias),
                     c = Corner(x0, height, z1, colour, bias), d = Corner(x1, height, z1, colour, bias);
    out->insert(out->end(), {a, b, c, c, b, d});
}

class NativeDepthBiasTest : public NativeFragmentTest {
protected:
    void SetUp() override
    {
        NativeFragmentTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        pipeline_ = Pipeline({Shader(kNativeShaderVertex), Shader(kNativeShaderColor), kInputNative,
                              SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, 1, kBlendOff, true, true, true});
        ASSERT_NE(pipeline_, nullptr);
        atlas_ = Atlas({});
        shadowSampler_ = Sampler(SDL_GPU_FILTER_LINEAR, SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE, true);
        light_ = SceneLight();
    }

    // Each vertex list drawn in order into fresh kSide x kSide targets,
    // unlit (lighting 0: the vertex colour as it is), without fog.
    void DrawInOrder(const NativeCamera &camera, std::initializer_list<const std::vector<TestVertex> *> lists,
                     std::vector<uint8_t> *colours, std::vector<float> *depths)
    {
        SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, kSide, kSide);
        SDL_GPUTexture *depth = DepthTarget(kSide, kSide);
        const NativeInstance instance = {{1, 1, 1, 0}, {0, 0, 0, 0}};
        const NativeLocal local = {};
        std::vector<Draw> draws;
        for (const std::vector<TestVertex> *list : lists) {
            Draw draw = GeometryDraw(pipeline_, Vertices(*list), (uint32_t)list->size(), camera, instance, local);
            draw.fragmentUniforms[0] = {&light_, sizeof light_};
            draw.fragmentSamplers[0] = {atlas_, shadowSampler_};
            draws.push_back(draw);
        }
        Pass pass = {{target}, 1, {0, 0, 0, 1}, depth};
        RunDraws(pass, draws.data(), draws.size());
        if (colours) {
            *colours = ReadRgba8(target, kSide, kSide);
        }
        if (depths) {
            *depths = ReadDepth(depth, kSide, kSide);
        }
    }

private:
    SDL_GPUGraphicsPipeline *pipeline_ = nullptr;
    SDL_GPUTexture *atlas_ = nullptr;
    SDL_GPUSampler *shadowSampler_ = nullptr;
    NativeSceneLight light_ = {};
};

// Window depth of a face square to the view at depth d, near 1 and far
// 100,000 (depth terms a = 1.00001, b = -1.00001): a + b / d plus the
// smaller shift, legacy bias / 1,048,576 or bounded
// (-b * bias / 4) / max(d + bias / 4, 1) / d, with the bias's sign.
TEST_F(NativeDepthBiasTest, ShiftsDepthByTheSmallerTerm)
{
    struct Row {
        float bias;
        float depth;
        double expected;
    };
    const Row rows[] = {
        {0.0f, 10.0f, 0.90000900009},
        {1000.0f, 10.0f, 0.90000900009 + 1000.0 / 1048576.0}, // legacy 0.00095 < bounded 0.096
        {40000.0f, 50.0f, 0.98000980010 + 0.99503482 / 50.0}, // bounded 0.0199 < legacy 0.038
        {-1000.0f, 10.0f, 0.90000900009 - 1000.0 / 1048576.0},
    };
    const float origin[3] = {0, 0, 0};
    const NativeCamera camera = StraightCamera(origin, 1.0f, 1.0f, 1.0f, 100000.0f);
    const uint8_t white[3] = {255, 255, 255};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "bias " << row.bias << " at depth " << row.depth);
        const float d = row.depth, s = 4.0f * d; // well past the view's edges
        std::vector<TestVertex> face = {Corner(-s, -s, -d, white, row.bias), Corner(s, -s, -d, white, row.bias),
                                        Corner(-s, s, -d, white, row.bias), Corner(-s, s, -d, white, row.bias),
                                        Corner(s, -s, -d, white, row.bias), Corner(s, s, -d, white, row.bias)};
        std::vector<float> depths;
        DrawInOrder(camera, {&face}, nullptr, &depths);
        ASSERT_EQ(depths.size(), (size_t)kSide * kSide);
        EXPECT_NEAR(depths[(kSide / 2) * kSide + kSide / 2], row.expected, 1e-6);
        EXPECT_NEAR(depths[3 * kSide + 29], row.expected, 1e-6);
    }
}

// A road piece over the ground, both on y = 0 as the terrain gives them
// (the road's bias 16, the ground's 64: the ground lies behind the road),
// seen from 28 units above with a 90 degree view, near 1, far 16,384. Both
// faces reach behind the camera, the ground's far more than the road's.
// Pixel (x, y) looks along (nx, ny) = ((x + 0.5) / 16 - 1, 1 - (y + 0.5) / 16)
// and meets the plane at depth 28 / -ny, x = nx * depth: road where
// |x| < 64 and the depth is below 256, ground elsewhere below the horizon.
TEST_F(NativeDepthBiasTest, KeepsTheRoadOverTheGroundUnderTheCamera)
{
    const uint8_t grey[3] = {140, 140, 156}, green[3] = {0, 148, 0};
    std::vector<TestVertex> ground, road;
    AddFlat(&ground, 0.0f, -1024.0f, 1024.0f, 512.0f, -1536.0f, green, 64.0f);
    AddFlat(&road, 0.0f, -64.0f, 64.0f, 128.0f, -256.0f, grey, 16.0f);
    const float eye[3] = {0.0f, 28.0f, 0.0f};
    const NativeCamera camera = StraightCamera(eye, 1.0f, 1.0f, 1.0f, 16384.0f);
    struct Order {
        const char *name;
        const std::vector<TestVertex> *first, *second;
    };
    const Order orders[] = {{"ground first", &ground, &road}, {"road first", &road, &ground}};
    for (const Order &order : orders) {
        SCOPED_TRACE(order.name);
        std::vector<uint8_t> image;
        DrawInOrder(camera, {order.first, order.second}, &image, nullptr);
        ASSERT_EQ(image.size(), (size_t)kSide * kSide * 4);
        int roadPixels = 0, wrong = 0;
        for (uint32_t y = kSide / 2; y < kSide; y++) {
            for (uint32_t x = 0; x < kSide; x++) {
                const double nx = (x + 0.5) / 16.0 - 1.0, ny = 1.0 - (y + 0.5) / 16.0;
                const double depth = 28.0 / -ny, across = fabs(nx * depth);
                if (fabs(across - 64.0) < 2.0 || fabs(depth - 256.0) < 2.0) {
                    continue; // on an edge of the road
                }
                const uint8_t *expected = across < 64.0 && depth < 256.0 ? grey : green;
                const uint8_t *p = &image[(y * kSide + x) * 4];
                roadPixels += expected == grey;
                if (p[0] != expected[0] || p[1] != expected[1] || p[2] != expected[2]) {
                    if (wrong++ < 8) {
                        ADD_FAILURE() << "pixel " << x << "," << y << " is " << (int)p[0] << "," << (int)p[1]
                                      << "," << (int)p[2] << "; expected "
                                      << (expected == grey ? "the road" : "the ground");
                    }
                }
            }
        }
        EXPECT_GT(roadPixels, 40) << "the road under the camera in the picture";
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
} // namespace zvnative
