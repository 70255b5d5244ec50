// Whole scenes at 128 x 96 against the test-side evaluation of the programs'
// formulas: a probe pass of the same geometry reads what vs_native gives each
// pixel, the reference shades it, and the program's image must match within
// 2 / 255 per channel. The shadow atlas is drawn by the shadow programs and
// read back for the reference.
#include "render/render_view.h"
#include "tests/modern/native_fragment_fixture.h"
#include "tests/modern/native_reference.h"

#include <math.h>
#include <string.h>

namespace zvnative {
namespace {

// Width of every image and probe target in these tests; the horizontal projection scale in LookAt
// is derived from kH / kW.
constexpr uint32_t kW = 128;
constexpr uint32_t kH = 96;
// Side of one shadow cascade tile; the atlas is 2 x 2 tiles, so 512 x 512 texels.
constexpr uint32_t kTile = 256;
// The background every scene pass clears to. ClearImage turns it into (51, 77, 102, 255), and any
// pixel no draw covers must stay at that value.
constexpr float kClear[4] = {0.2f, 0.3f, 0.4f, 1.0f};

// Bytes copied as they are into TestVertex::color by Quad.
struct Rgb8 {
    uint8_t r, g, b, a;
};

// Two triangles of one colour and normal, corners in order around the quad.
void Quad(std::vector<TestVertex> *out, const float corners[4][3], const float normal[3], Rgb8 colour,
          const float uv[4][2] = nullptr)
{
    // Splits the quad along the 0-2 diagonal. Both triangles keep the winding of the corner order,
    // so callers list corners the same way round for each face.
    static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int i : kOrder) {
        // Zeroed first, so uv stays (0, 0) when no uv array is given.
        TestVertex vertex = {};
        memcpy(vertex.position, corners[i], sizeof vertex.position);
        memcpy(vertex.normal, normal, sizeof vertex.normal);
        vertex.color[0] = colour.r;
        vertex.color[1] = colour.g;
        vertex.color[2] = colour.b;
        vertex.color[3] = colour.a;
        if (uv != nullptr) {
            vertex.uv[0] = uv[i][0];
            vertex.uv[1] = uv[i][1];
        }
        out->push_back(vertex);
    }
}

// A camera at eye looking at target, projection for a vertical field of
// view and the target's aspect.
NativeCamera LookAt(const float eye[3], const float target[3], float fovDegrees, float nearPlane, float farPlane)
{
    // Unit forward vector. Eye and target must differ, or len is zero.
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    float len = sqrtf(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float &c : f) {
        c /= len;
    }
    // right = f x up(0, 1, 0), up' = right x f.
    float right[3] = {-f[2], 0.0f, f[0]};
    // The right vector is built from the world y axis, so forward must not be vertical. For f =
    // (0, 0, -1), right comes out as (1, 0, 0).
    float rl = sqrtf(right[0] * right[0] + right[2] * right[2]);
    right[0] /= rl;
    right[2] /= rl;
    // up' = right x f written out in full; right[1] is 0, so several terms vanish.
    float up[3] = {right[1] * f[2] - right[2] * f[1], right[2] * f[0] - right[0] * f[2], right[0] * f[1] - right[1] * f[0]};
    // Cotangent of half the vertical field of view. For 50 degrees this is 1 / tan(25 degrees),
    // about 2.145.
    float sy = 1.0f / tanf(fovDegrees * 0.5f * 3.14159265f / 180.0f);
    // The horizontal scale is sy x 96 / 128 = 0.75 sy, so a 128 x 96 target is not stretched. The
    // view rows set below replace whatever orientation StraightCamera gives.
    NativeCamera camera = StraightCamera(eye, sy * (float)kH / (float)kW, sy, nearPlane, farPlane);
    memcpy(camera.viewRow0, right, sizeof right);
    memcpy(camera.viewRow1, up, sizeof up);
    // The third view row points away from the target, so the scene lies along the camera's
    // negative z.
    const float back[3] = {-f[0], -f[1], -f[2]};
    memcpy(camera.viewRow2, back, sizeof back);
    return camera;
}

// One draw of a scene. A null material selects the colour program's bindings in DrawScene; texture
// is read only when material is set.
struct SceneDraw {
    SDL_GPUGraphicsPipeline *pipeline;
    SDL_GPUBuffer *vertices;
    uint32_t count;
    const NativeInstance *instance;
    const NativeMaterial *material;
    SDL_GPUTexture *texture;
};

class NativeGoldenTest : public NativeFragmentTest {
protected:
    // Per pixel what vs_native hands over for the draws (depth tested), and
    // whether any draw covered the pixel.
    std::vector<PixelInputs> ProbeScene(const NativeCamera &camera, const SceneDraw *draws, size_t count,
                                        std::vector<bool> *covered)
    {
        // The probe pipeline and its five targets are made on the first call and reused by later
        // calls on the same fixture.
        if (probe_ == nullptr) {
            // vs_native feeds a probe fragment program that writes four RGBA32F targets. The
            // geometry, depth test and input layout match the scene programs, so each pixel sees
            // the same inputs.
            probe_ = Pipeline({Shader(kNativeShaderVertex), Probe(kProbeOutputs), kInputNative,
                               SDL_GPU_TEXTUREFORMAT_R32G32B32A32_FLOAT, 4, kBlendOff, true, true, true});
            for (SDL_GPUTexture *&target : probeTargets_) {
                target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R32G32B32A32_FLOAT, kW, kH);
            }
            probeDepth_ = DepthTarget(kW, kH);
        }
        NativeLocal local = {};
        // groups[pass][target] holds kW x kH x 4 floats per target. The probe runs twice because
        // the inputs do not fit in one set of four targets.
        std::vector<float> groups[2][4];
        for (int group = 0; group < 2; group++) {
            // Fragment uniform 0 tells the probe which group to write: 0 for uv, lighting,
            // reception, colour, normal and fog; 1 for environment, view direction and world
            // position.
            float select[4] = {(float)group, 0, 0, 0};
            std::vector<Draw> list(count, Draw{});
            for (size_t i = 0; i < count; i++) {
                list[i] = GeometryDraw(probe_, draws[i].vertices, draws[i].count, camera, *draws[i].instance, local);
                list[i].fragmentUniforms[0] = {select, sizeof select};
            }
            Pass pass = {{probeTargets_[0], probeTargets_[1], probeTargets_[2], probeTargets_[3]},
                         4, {-7, -7, -7, -7}, probeDepth_};
            RunDraws(pass, list.data(), list.size());
            for (int t = 0; t < 4; t++) {
                groups[group][t] = ReadFloat4(probeTargets_[t], 0, 0, kW, kH);
            }
        }
        std::vector<PixelInputs> pixels(kW * kH);
        covered->assign(kW * kH, false);
        for (size_t i = 0; i < pixels.size(); i++) {
            PixelInputs &p = pixels[i];
            // Each pixel takes four floats per target, so pixel i starts at float i x 4.
            const float *g0 = &groups[0][0][i * 4], *g1 = &groups[0][1][i * 4], *g2 = &groups[0][2][i * 4];
            const float *g3 = &groups[0][3][i * 4];
            // Target 0 packs uv in x and y (8 bytes), lighting in z and reception in w.
            memcpy(p.uv, g0, 8);
            p.lighting = g0[2];
            p.reception = g0[3];
            memcpy(p.color, g1, 16);
            memcpy(p.normal, g2, 12);
            memcpy(p.fog, g3, 16);
            // Only xyz of the second group's targets is used.
            memcpy(p.environment, &groups[1][0][i * 4], 12);
            memcpy(p.viewDirection, &groups[1][1][i * 4], 12);
            memcpy(p.worldPosition, &groups[1][2][i * 4], 12);
            (*covered)[i] = g1[3] > -1.0f;
        }
        return pixels;
    }

    // The draws with their programs into an RGBA8 target cleared to kClear.
    std::vector<uint8_t> DrawScene(const NativeCamera &camera, const NativeSceneLight &light, SDL_GPUTexture *atlas,
                                   const SceneDraw *draws, size_t count)
    {
        // Each call makes fresh targets, so scenes do not see each other's pixels.
        SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, kW, kH);
        SDL_GPUTexture *depth = DepthTarget(kW, kH);
        SDL_GPUSampler *material = Sampler(SDL_GPU_FILTER_NEAREST, SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE);
        // The atlas is read through a linear, clamped sampler. Its last argument differs from the
        // material sampler's, which is nearest and clamped.
        SDL_GPUSampler *shadow = Sampler(SDL_GPU_FILTER_LINEAR, SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE, true);
        NativeLocal local = {};
        std::vector<Draw> list(count, Draw{});
        for (size_t i = 0; i < count; i++) {
            Draw &d = list[i];
            d = GeometryDraw(draws[i].pipeline, draws[i].vertices, draws[i].count, camera, *draws[i].instance, local);
            // Every program gets the scene light in fragment uniform slot 0.
            d.fragmentUniforms[0] = {&light, sizeof light};
            // Textured programs take the material in slot 1, their texture in sampler 0 and the
            // atlas in sampler 1. The colour program has no material, so the atlas moves to
            // sampler 0.
            if (draws[i].material != nullptr) {
                d.fragmentUniforms[1] = {draws[i].material, sizeof *draws[i].material};
                d.fragmentSamplers[0] = {draws[i].texture, material};
                d.fragmentSamplers[1] = {atlas, shadow};
            } else {
                d.fragmentSamplers[0] = {atlas, shadow};
            }
        }
        // A single colour target, with depth, cleared to kClear.
        Pass pass = {{target}, 1, {kClear[0], kClear[1], kClear[2], kClear[3]}, depth};
        RunDraws(pass, list.data(), list.size());
        return ReadRgba8(target, kW, kH);
    }

    // An RGBA8 scene program on vs_native. depthWrite is off for the blended decal, so it does not
    // hide later draws.
    SDL_GPUGraphicsPipeline *ScenePipeline(ModernNativeShader fragment, Blend blend, bool depthWrite)
    {
        return Pipeline({Shader(kNativeShaderVertex), Shader(fragment), kInputNative,
                         SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, 1, blend, true, true, depthWrite});
    }

private:
    // These three are null until the first ProbeScene call creates them.
    SDL_GPUGraphicsPipeline *probe_ = nullptr;
    SDL_GPUTexture *probeTargets_[4] = {};
    SDL_GPUTexture *probeDepth_ = nullptr;
};

// Clamps to [0, 1], then rounds to the nearest step, halves away from zero. For example 0.3 x 255
// = 76.5 becomes 77.
uint8_t Quantise(float v)
{
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return (uint8_t)lroundf(v * 255.0f);
}

// Every channel within 2 / 255; names the first few pixels that are not.
::testing::AssertionResult ImagesMatch(const std::vector<uint8_t> &expected, const std::vector<uint8_t> &actual)
{
    // Counts every channel outside the tolerance, but the message names only the first 8.
    int bad = 0;
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    // actual must be at least as long as expected; both are kW x kH RGBA8 here.
    for (size_t i = 0; i < expected.size(); i++) {
        if (abs((int)expected[i] - (int)actual[i]) > 2) {
            if (bad < 8) {
                // Four bytes per pixel. Byte 522 is pixel 130, which is (2, 1), channel 2.
                size_t pixel = i / 4;
                result << "pixel (" << pixel % kW << ", " << pixel / kW << ") channel " << i % 4 << ": expected "
                       << (int)expected[i] << ", got " << (int)actual[i] << "\n";
            }
            bad++;
        }
    }
    if (bad == 0) {
        return ::testing::AssertionSuccess();
    }
    return result << bad << " channels differ";
}

// The image an empty scene gives. The tests write the reference's shaded values over it only where
// something is drawn.
std::vector<uint8_t> ClearImage()
{
    std::vector<uint8_t> image(kW * kH * 4);
    for (size_t i = 0; i < image.size(); i++) {
        image[i] = Quantise(kClear[i % 4]);
    }
    return image;
}

// A box of 200 units standing on a plane, lit by a sun from the upper right
// (four cascades of 256-texel tiles, centred on the box) and two spots.
TEST_F(NativeGoldenTest, LitBoxCastsAShadowOnAPlaneWithTwoSpots)
{
    // The plane and the box are built in world units; the box stands on the plane at y = 0.
    std::vector<TestVertex> plane, box;
    const float up[3] = {0, 1, 0};
    // A 4000 x 4000 ground at y = 0, well past what the camera sees.
    const float ground[4][3] = {{-2000, 0, -2000}, {-2000, 0, 2000}, {2000, 0, 2000}, {2000, 0, -2000}};
    Quad(&plane, ground, up, {170, 170, 170, 255});
    struct Face {
        float normal[3];
        float corners[4][3];
    };
    // The top and four sides of a 200-unit cube. It has no bottom face, since that would lie on
    // the plane.
    const Face faces[] = {
        {{0, 1, 0}, {{-100, 200, -100}, {-100, 200, 100}, {100, 200, 100}, {100, 200, -100}}},
        {{0, 0, 1}, {{-100, 0, 100}, {100, 0, 100}, {100, 200, 100}, {-100, 200, 100}}},
        {{0, 0, -1}, {{-100, 0, -100}, {-100, 200, -100}, {100, 200, -100}, {100, 0, -100}}},
        {{1, 0, 0}, {{100, 0, -100}, {100, 200, -100}, {100, 200, 100}, {100, 0, 100}}},
        {{-1, 0, 0}, {{-100, 0, -100}, {-100, 0, 100}, {-100, 200, 100}, {-100, 200, -100}}},
    };
    for (const Face &face : faces) {
        Quad(&box, face.corners, face.normal, {200, 130, 90, 255});
    }

    NativeSceneLight light = SceneLight();
    const RenderVec3 sun = {-0.5f, 1.0f, -0.35f};
    // sqrt(0.25 + 1 + 0.1225) = sqrt(1.3725), about 1.1715.
    const float sunLength = sqrtf(0.25f + 1.0f + 0.35f * 0.35f);
    const float toSun[3] = {sun.x / sunLength, sun.y / sunLength, sun.z / sunLength};
    memcpy(light.direction, toSun, sizeof toSun);
    const float diffuse[3] = {0.8f, 0.75f, 0.7f};
    memcpy(light.diffuse, diffuse, sizeof diffuse);
    RenderShadowCascades cascades;
    const RenderVec3 centre = {0, 0, 0};
    // The cascades are built from the unnormalised sun and the box's footprint centre. Only a
    // return of 1 lets the test go on.
    ASSERT_EQ(RenderBuildShadowCascades(&centre, &sun, kTile, &cascades), 1);
    light.shadowParams[0] = 4.0f;
    // 1 / 512, one texel of the whole 512-texel atlas.
    light.shadowParams[1] = 1.0f / (2.0f * kTile);
    for (int c = 0; c < kNativeCascades; c++) {
        light.shadowTexel[c] = cascades.maps[c].texelSize;
        // Cascade c's atlas rows are copied in starting at row 3 x c.
        memcpy(light.shadowRows[3 * c], cascades.atlas[c], sizeof cascades.atlas[c]);
    }
    light.spotCount[0] = 2.0f;
    const NativeSpotLight spots[2] = {
        {{-250, 150, 250, 400}, {0.38f, -0.92f, 0.0f, 0.8f}, {1.0f, 0.6f, 0.3f, 0.95f}},
        {{250, 150, 250, 400}, {-0.38f, -0.92f, 0.0f, 0.7f}, {0.3f, 0.6f, 1.0f, 0.9f}},
    };
    // Both spots sit 150 units up on either side in front of the box, tilted towards it.
    memcpy(light.spots, spots, sizeof spots);

    // The casters into the atlas, a cascade a tile.
    SDL_GPUGraphicsPipeline *caster = Pipeline({Shader(kNativeShaderShadowVertex), Shader(kNativeShaderShadow),
                                                kInputShadow, SDL_GPU_TEXTUREFORMAT_INVALID, 0, kBlendOff, true,
                                                true, true});
    // The same buffer serves the casters here and the box in the scene draws.
    SDL_GPUBuffer *boxVertices = Vertices(box);
    // A depth-only atlas. The casters write it and the reference reads it back, so the reference
    // sees the same shadow texels as the program.
    SDL_GPUTexture *atlas = DepthTarget(2 * kTile, 2 * kTile);
    NativeShadowCamera shadowCameras[kNativeCascades] = {};
    const NativeShadowInstance shadowInstance = {};
    const NativeLocal local = {};
    std::vector<Draw> casts(kNativeCascades, Draw{});
    for (int c = 0; c < kNativeCascades; c++) {
        const RenderShadowMap &map = cascades.maps[c];
        NativeShadowCamera &shadow = shadowCameras[c];
        // Each cascade's centre, basis and light direction become the shadow camera's position and
        // view rows; the fifth row is zero.
        const float rows[5][3] = {{map.centre.x, map.centre.y, map.centre.z},
                                  {map.right.x, map.right.y, map.right.z},
                                  {map.up.x, map.up.y, map.up.z},
                                  {map.lightDirection.x, map.lightDirection.y, map.lightDirection.z},
                                  {0, 0, 0}};
        memcpy(shadow.position, rows[0], 12);
        memcpy(shadow.viewRow0, rows[1], 12);
        memcpy(shadow.viewRow1, rows[2], 12);
        memcpy(shadow.viewRow2, rows[3], 12);
        const float projection[4] = {map.scaleX, map.scaleY, map.depthScale, map.depthOffset};
        memcpy(shadow.projection, projection, sizeof projection);
        // Only the box casts; the plane receives its shadow.
        casts[c] = GeometryDraw(caster, boxVertices, (uint32_t)box.size(), shadow, shadowInstance, local);
        // Cascade c goes into tile (c & 1, c >> 1): 0 is top left, 1 top right, 2 bottom left and
        // 3 bottom right, in 256-texel steps.
        casts[c].viewport = {(float)((c & 1) * kTile), (float)((c >> 1) * kTile), (float)kTile, (float)kTile, 0, 1};
    }
    // A pass with no colour targets; only the atlas depth is written.
    RunDraws(Pass{{}, 0, {}, atlas}, casts.data(), casts.size());
    std::vector<float> depths = ReadDepth(atlas, 2 * kTile, 2 * kTile);

    const float eye[3] = {150, 450, 750};
    const float target[3] = {0, 60, 0};
    // Looks down from above and to one side, so the box's top, two sides and shadow are all in
    // view.
    NativeCamera camera = LookAt(eye, target, 50.0f, 10.0f, 10000.0f);
    // An instance with scale (1, 1, 1); its second vector selects behaviour unshown here, so it is
    // used as given.
    const NativeInstance instance = {{1, 1, 1, 0}, {1, 1, 0, 0}};
    SDL_GPUGraphicsPipeline *pipeline = ScenePipeline(kNativeShaderColor, kBlendOff, true);
    // No material on either draw, so both take the colour program's bindings.
    const SceneDraw draws[] = {{pipeline, Vertices(plane), (uint32_t)plane.size(), &instance, nullptr, nullptr},
                               {pipeline, boxVertices, (uint32_t)box.size(), &instance, nullptr, nullptr}};
    std::vector<uint8_t> image = DrawScene(camera, light, atlas, draws, 2);

    std::vector<bool> covered;
    // The probe reuses the same draws, camera and depth test, so each pixel gets the inputs of the
    // surface that won.
    std::vector<PixelInputs> pixels = ProbeScene(camera, draws, 2, &covered);
    std::vector<uint8_t> expected = ClearImage();
    // Reads the depths as a square atlas of 2 x kTile on a side.
    const ReferenceAtlas reference = {&depths, 2 * kTile};
    int shadowed = 0;
    for (size_t i = 0; i < pixels.size(); i++) {
        // Uncovered pixels keep the clear colour from ClearImage.
        if (!covered[i]) {
            continue;
        }
        float out[4];
        ReferenceShadeColor(light, reference, pixels[i], out);
        for (int k = 0; k < 4; k++) {
            expected[i * 4 + k] = Quantise(out[k]);
        }
        // The plane in the box's shadow: darker than its lit ambient.
        shadowed += pixels[i].worldPosition[1] < 1.0f && out[0] < 0.5f ? 1 : 0;
    }
    EXPECT_TRUE(ImagesMatch(expected, image));
    // Without enough shadowed plane pixels, the shadow lookup would hardly be tested.
    EXPECT_GT(shadowed, 50) << "the scene shows too little of the box's shadow to test it";
}

// The sky over a rolled grid of rows with a translucent 256-texel panorama
// whose texels change by one step from each to the next.
TEST_F(NativeGoldenTest, SkyWithItsCloudBand)
{
    const float eye[3] = {0, 0, 0};
    // Tilted slightly up. LookAt normalises this, so the vector need not be unit length.
    const float ahead[3] = {0, 0.17f, -1};
    NativeCamera camera = LookAt(eye, ahead, 60.0f, 1.0f, 1000.0f);
    NativeSkyColors sky = {};
    const float top[3] = {0.1f, 0.2f, 0.6f}, middle[3] = {0.3f, 0.5f, 0.8f}, horizon[3] = {0.8f, 0.7f, 0.6f};
    const float bottom[4] = {0.3f, 0.25f, 0.2f, 0.8f};
    memcpy(sky.top, top, 12);
    memcpy(sky.middle, middle, 12);
    memcpy(sky.horizon, horizon, 12);
    memcpy(sky.bottom, bottom, 16);
    // These grid vectors are passed unchanged to both DrawSky and ReferenceSky, so the test does
    // not depend on their meaning.
    const float origin[4] = {-96, 150, 4, 320}, basis[4] = {62, -8, 16, 124}, params[4] = {-96, 40, 4, (float)kH};
    memcpy(sky.gridOrigin, origin, 16);
    memcpy(sky.gridBasis, basis, 16);
    memcpy(sky.gridParams, params, 16);
    // Each texel differs from its neighbours: red is x, green is y, and alpha runs 100 to 227
    // along x. A sampling error of one texel therefore changes the output.
    std::vector<uint8_t> texels(256 * 256 * 4);
    for (uint32_t y = 0; y < 256; y++) {
        for (uint32_t x = 0; x < 256; x++) {
            uint8_t *t = &texels[(y * 256 + x) * 4];
            t[0] = (uint8_t)x;
            t[1] = (uint8_t)y;
            t[2] = 200;
            t[3] = (uint8_t)(100 + x / 2);
        }
    }
    SDL_GPUTexture *panorama = Texture(256, 256, texels);
    SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, kW, kH);
    DrawSky(target, SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, camera, sky, panorama);
    std::vector<uint8_t> image = ReadRgba8(target, kW, kH);
    std::vector<uint8_t> expected(kW * kH * 4);
    const ReferenceTexture reference = {&texels, 256, 256};
    for (uint32_t y = 0; y < kH; y++) {
        for (uint32_t x = 0; x < kW; x++) {
            float out[3];
            // The reference evaluates the sky for the pixel (x, y) itself; no probe pass is needed
            // since the sky has no geometry.
            ReferenceSky(camera, sky, reference, x, y, kW, kH, out);
            uint8_t *e = &expected[(y * kW + x) * 4];
            e[0] = Quantise(out[0]);
            e[1] = Quantise(out[1]);
            e[2] = Quantise(out[2]);
            // The sky is opaque, so alpha is expected at 255 everywhere.
            e[3] = 255;
        }
    }
    EXPECT_TRUE(ImagesMatch(expected, image));
}

// A car body panel, lit and coated, with a rectangular and a round lamp
// patch and a spot on it, under a blended decal whose texels fade in.
TEST_F(NativeGoldenTest, BlendedDecalOverACarBodyWithALampPatch)
{
    // Not unit length; both the program and the reference receive the same normal.
    const float facing[3] = {0.0f, 0.2f, 1.0f};
    // The panel leans back 40 units over its height. At y = 40 it lies at z = -8 and at y = 150 at
    // z = -30.
    const float body[4][3] = {{-200, 0, 0}, {200, 0, 0}, {200, 200, -40}, {-200, 200, -40}};
    const float bodyUv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // At the same heights the decal lies at z = 2 and z = -20, 10 units in front of the panel, so
    // it passes the depth test.
    const float decal[4][3] = {{-120, 40, 2}, {100, 40, 2}, {100, 150, -20}, {-120, 150, -20}};
    std::vector<TestVertex> bodyVertices, decalVertices;
    Quad(&bodyVertices, body, facing, {128, 128, 128, 255}, bodyUv);
    Quad(&decalVertices, decal, facing, {128, 128, 128, 255}, bodyUv);

    // A 64 x 64 paint texture and a 128 x 64 sticker, each with different texels along both axes.
    std::vector<uint8_t> paint(64 * 64 * 4), sticker(128 * 64 * 4);
    for (uint32_t y = 0; y < 64; y++) {
        for (uint32_t x = 0; x < 64; x++) {
            uint8_t *t = &paint[(y * 64 + x) * 4];
            t[0] = (uint8_t)(120 + x);
            t[1] = (uint8_t)(40 + y);
            t[2] = 90;
            t[3] = 255;
        }
        for (uint32_t x = 0; x < 128; x++) {
            // Premultiplied: alpha fades in along u, colour (230, 220, 40).
            uint8_t *t = &sticker[(y * 128 + x) * 4];
            // Alpha runs 40 to 167 along u.
            uint32_t alpha = 40 + x;
            // Rounded premultiply. At x = 0, (230 x 40 + 127) / 255 = 36.
            t[0] = (uint8_t)((230 * alpha + 127) / 255);
            t[1] = (uint8_t)((220 * alpha + 127) / 255);
            t[2] = (uint8_t)((40 * alpha + 127) / 255);
            t[3] = (uint8_t)alpha;
        }
    }
    SDL_GPUTexture *paintTexture = Texture(64, 64, paint);
    SDL_GPUTexture *stickerTexture = Texture(128, 64, sticker);

    NativeMaterial bodyMaterial = Material();
    const float coat[4] = {0.3f, 0.4f, 1.0f, 1.0f};
    memcpy(bodyMaterial.surface, coat, sizeof coat);
    bodyMaterial.emissiveAndShading[3] = 1.0f;
    bodyMaterial.lamps[0] = {{0.05f, 0.6f, 0.25f, 0.8f}, {1.2f, 1.1f, 0.9f, 0.0f}};
    bodyMaterial.lamps[1] = {{0.75f, 0.1f, 0.95f, 0.4f}, {1.25f, 0.0125f, 0.005f, 1.0f}};
    NativeMaterial decalMaterial = Material();
    decalMaterial.surface[2] = 3.0f;

    NativeSceneLight light = SceneLight();
    // The sun mirrors the eye about the panel: a highlight in its middle.
    const float toSun[3] = {-0.11f, 0.22f, 0.97f};
    memcpy(light.direction, toSun, sizeof toSun);
    const float sky[3][3] = {{0.3f, 0.45f, 0.8f}, {0.8f, 0.75f, 0.7f}, {0.25f, 0.22f, 0.2f}};
    memcpy(light.skyTop, sky[0], 12);
    memcpy(light.skyHorizon, sky[1], 12);
    memcpy(light.skyBottom, sky[2], 12);
    light.spotCount[0] = 1.0f;
    light.spots[0] = {{60, 120, 150, 300}, {0.0f, -0.3f, -0.95f, 0.85f}, {0.9f, 0.8f, 0.6f, 0.97f}};

    const float eye[3] = {60, 180, 520};
    const float target[3] = {0, 90, 0};
    NativeCamera camera = LookAt(eye, target, 45.0f, 10.0f, 5000.0f);
    const NativeInstance instance = {{0.9f, 0.9f, 0.9f, 0}, {1, 0, 0, 0}};
    // The body is opaque and writes depth; the decal blends on top of it without writing depth.
    const SceneDraw bodyDraw = {ScenePipeline(kNativeShaderTextured, kBlendOff, true), Vertices(bodyVertices),
                                (uint32_t)bodyVertices.size(), &instance, &bodyMaterial, paintTexture};
    const SceneDraw decalDraw = {ScenePipeline(kNativeShaderTextured, kBlendAlpha, false), Vertices(decalVertices),
                                 (uint32_t)decalVertices.size(), &instance, &decalMaterial, stickerTexture};
    const SceneDraw both[] = {bodyDraw, decalDraw};
    // No shadow casters in this scene; the reference uses a one-texel atlas at depth 1 instead.
    std::vector<uint8_t> image = DrawScene(camera, light, Atlas({}), both, 2);

    std::vector<bool> bodyCovered, decalCovered;
    // Each draw is probed on its own, so the decal's inputs do not depend on the body's depth and
    // the reverse.
    std::vector<PixelInputs> bodyPixels = ProbeScene(camera, &bodyDraw, 1, &bodyCovered);
    std::vector<PixelInputs> decalPixels = ProbeScene(camera, &decalDraw, 1, &decalCovered);
    // One texel at depth 1 with side 1, matching an atlas that holds no casters.
    std::vector<float> noDepths(1, 1.0f);
    const ReferenceAtlas noAtlas = {&noDepths, 1};
    const ReferenceTexture paintReference = {&paint, 64, 64};
    const ReferenceTexture stickerReference = {&sticker, 128, 64};
    std::vector<uint8_t> expected = ClearImage();
    int lamps = 0;
    for (size_t i = 0; i < kW * kH; i++) {
        uint8_t *e = &expected[i * 4];
        if (bodyCovered[i]) {
            float out[4];
            ReferenceShadeTextured(light, bodyMaterial, paintReference, noAtlas, bodyPixels[i], out);
            for (int k = 0; k < 4; k++) {
                e[k] = Quantise(out[k]);
            }
            // Counts pixels whose red goes above 1 before clamping, which only the lamp patches
            // are expected to produce.
            lamps += out[0] > 1.0f ? 1 : 0;
        }
        if (decalCovered[i]) {
            float out[4];
            ReferenceShadeTextured(light, decalMaterial, stickerReference, noAtlas, decalPixels[i], out);
            // The decal is blended over the body or clear colour already in expected: source x a +
            // destination x (1 - a). Source colour is clamped first, so colour above 1 cannot
            // spill into the blend.
            float a = out[3];
            for (int k = 0; k < 3; k++) {
                e[k] = Quantise(fminf(fmaxf(out[k], 0.0f), 1.0f) * a + (float)e[k] / 255.0f * (1.0f - a));
            }
            // Alpha blends the same way. Over an opaque body it stays 255.
            e[3] = Quantise(a + (float)e[3] / 255.0f * (1.0f - a));
        }
    }
    EXPECT_TRUE(ImagesMatch(expected, image));
    // At least 11 pixels must reach the lamp brightness for the lamp path to be tested.
    EXPECT_GT(lamps, 10) << "the lamp patches are too small in the image to test them";
}

} // namespace
} // namespace zvnative
