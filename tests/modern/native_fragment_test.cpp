// The native fragment programs' rows, each worked by hand from their rules
// with ambient 0.25, diffuse 0.5, the sun along the surface normal (diffuse
// term 1) and a white surface unless a row says otherwise.
#include "modern/modern_native_gpu.h"
#include "tests/modern/native_fragment_fixture.h"
#include "tests/modern/native_reference.h"

#include <math.h>
#include <string.h>

#include <vector>

namespace zvnative {
namespace {

void ExpectColour(const Colour4 &actual, float r, float g, float b, float a, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.v[0], r, tolerance);
    EXPECT_NEAR(actual.v[1], g, tolerance);
    EXPECT_NEAR(actual.v[2], b, tolerance);
    EXPECT_NEAR(actual.v[3], a, tolerance);
}

// Light = mix(1, env * (ambient * mix(0.55, 1, V) + diffuse * mix(0.1, 1, V)),
// lighting) * mix(1, mix(0.66, 1, V), lighting), at least 0.18.
TEST_F(NativeFragmentTest, LightsUntexturedSurfaces)
{
    struct Row {
        const char *name;
        float lighting;
        float colour;
        float expected;
    };
    const Row rows[] = {
        {"unlit", 0.0f, 0.5f, 0.5f},
        {"lit", 1.0f, 0.5f, 0.375f},        // 0.5 * (0.25 + 0.5)
        {"half lit", 0.5f, 0.5f, 0.4375f},  // 0.5 * mix(1, 0.75, 0.5)
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ProbeVaryings in = Surface();
        in.uvShading[2] = row.lighting;
        in.color[0] = in.color[1] = in.color[2] = row.colour;
        in.color[3] = 0.75f;
        ExpectColour(ShadeColor(in, SceneLight()), row.expected, row.expected, row.expected, 0.75f);
    }
}

// Cascade rows map a world point straight to atlas coordinates and depth:
// cascade 0 to (x, y) at depth z, cascade 1 to a fixed point of its tile at
// depth z. The sun along the normal leaves the point unmoved.
TEST_F(NativeFragmentTest, LooksUpShadowCascades)
{
    // Tile 0: columns 0..2 occluded at depth 0.5, the rest of the tile at
    // 0.9; tile 1 occluded at 0.5 in its top half only.
    SDL_GPUTexture *atlas = Atlas({{0, 0, 8, 8, 0.9f}, {0, 0, 3, 8, 0.5f}, {8, 0, 8, 8, 0.9f}, {8, 0, 8, 4, 0.5f}});
    struct Row {
        const char *name;
        int cascades;
        float point[3];
        float cascade1[2]; // cascade 1's fixed atlas point
        float reception;
        float expected;
    };
    // V = 0: max(0.5 * (0.1375 + 0.05) * 0.66, 0.18 * 0.5) = 0.09 (the floor).
    // V = 0.75 (the tent's left column of 4 / 16 occluded): light
    // (0.25 * 0.8875 + 0.5 * 0.775) * 0.915 = 0.557578125.
    // V = 0.5: (0.25 * 0.775 + 0.5 * 0.55) * 0.83 = 0.3890625.
    const Row rows[] = {
        {"inside, occluded", 1, {1.5f / 16, 4.5f / 16, 0.7f}, {0, 0}, 1.0f, 0.09f},
        {"inside, in front of the occluder", 1, {1.5f / 16, 4.5f / 16, 0.3f}, {0, 0}, 1.0f, 0.375f},
        {"tent over a shadow edge", 1, {3.5f / 16, 4.5f / 16, 0.7f}, {0, 0}, 1.0f, 0.5f * 0.557578125f},
        {"no shadow reception", 1, {1.5f / 16, 4.5f / 16, 0.7f}, {0, 0}, 0.0f, 0.375f},
        {"no cascades", 0, {1.5f / 16, 4.5f / 16, 0.7f}, {0, 0}, 1.0f, 0.375f},
        // Edge 0 in cascade 0: cascade 1 decides (occluded at its point).
        {"tile border falls through", 2, {0.0f, 4.5f / 16, 0.7f}, {12.5f / 16, 1.5f / 16}, 1.0f, 0.09f},
        // Edge 0.04: blend 0.5 between occluded cascade 0 and lit cascade 1.
        {"blend band", 2, {0.02f, 4.5f / 16, 0.7f}, {12.5f / 16, 6.5f / 16}, 1.0f, 0.5f * 0.3890625f},
        // Edge 0.04 and no next cascade: blended toward lit.
        {"blend band, last cascade", 1, {0.02f, 4.5f / 16, 0.7f}, {0, 0}, 1.0f, 0.5f * 0.3890625f},
        {"outside every cascade", 2, {0.6f, 4.5f / 16, 0.7f}, {1.5f, 0.25f}, 1.0f, 0.375f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        NativeSceneLight light = SceneLight();
        light.shadowParams[0] = (float)row.cascades;
        light.shadowRows[0][0] = 1.0f;
        light.shadowRows[1][1] = 1.0f;
        light.shadowRows[2][2] = 1.0f;
        light.shadowRows[3][3] = row.cascade1[0];
        light.shadowRows[4][3] = row.cascade1[1];
        light.shadowRows[5][2] = 1.0f;
        ProbeVaryings in = Surface();
        in.uvShading[2] = 1.0f;
        in.uvShading[3] = row.reception;
        in.color[0] = in.color[1] = in.color[2] = 0.5f;
        for (int i = 0; i < 3; i++) {
            in.worldPosition[i] = row.point[i];
        }
        ExpectColour(ShadeColor(in, light, atlas), row.expected, row.expected, row.expected, 1.0f);
    }
}

// Unlit surface of colour 0.5 at the origin facing +z; the spot's S / (1 + S)
// is added times the colour.
TEST_F(NativeFragmentTest, AddsSpotLights)
{
    struct Row {
        const char *name;
        float position[3];
        float direction[3];
        float cosOuter, cosInner;
        float expected[3];
    };
    // On axis 2 units away, range 4: S = colour * (1 - 4 / 16)^2 = colour *
    // 0.5625 with colour (1, 0.5, 0.25); S / (1 + S) = 0.36, 0.2195122,
    // 0.1232877.
    const Row rows[] = {
        {"0.0001 away", {0, 0, 0.0001f}, {0, 0, -1}, 0.8f, 0.95f, {0.5f, 0.5f, 0.5f}},
        {"behind the surface", {0, 0, -2}, {0, 0, 1}, 0.8f, 0.95f, {0.5f, 0.5f, 0.5f}},
        {"outside the cone", {3, 0, 2}, {0, 0, -1}, 0.8f, 0.95f, {0.5f, 0.5f, 0.5f}},
        {"on axis", {0, 0, 2}, {0, 0, -1}, 0.8f, 0.95f, {0.68f, 0.6097561f, 0.5616438f}},
        {"equal cones: hard edge", {0, 0, 2}, {0, 0, -1}, 0.8f, 0.8f, {0.68f, 0.6097561f, 0.5616438f}},
        {"out of range", {0, 0, 4}, {0, 0, -1}, 0.8f, 0.95f, {0.5f, 0.5f, 0.5f}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        NativeSceneLight light = SceneLight();
        light.spotCount[0] = 1.0f;
        NativeSpotLight &spot = light.spots[0];
        for (int i = 0; i < 3; i++) {
            spot.positionRange[i] = row.position[i];
            spot.directionOuter[i] = row.direction[i];
        }
        spot.positionRange[3] = 4.0f;
        spot.directionOuter[3] = row.cosOuter;
        spot.colorInner[0] = 1.0f;
        spot.colorInner[1] = 0.5f;
        spot.colorInner[2] = 0.25f;
        spot.colorInner[3] = row.cosInner;
        ProbeVaryings in = Surface();
        in.color[0] = in.color[1] = in.color[2] = 0.5f;
        ExpectColour(ShadeColor(in, light), row.expected[0], row.expected[1], row.expected[2], 1.0f);
    }
}

// Lighting override of the material against the instance's lighting, on a
// white texel with vertex colour 0.5 (modulation 1): lit gives 0.75.
TEST_F(NativeFragmentTest, MaterialOverridesLighting)
{
    struct Row {
        float override;
        float instance;
        float expected;
    };
    const Row rows[] = {
        {1.0f, 0.0f, 0.75f},
        {0.0f, 1.0f, 1.0f},
        {-1.0f, 0.5f, 0.875f},
        {-1.0f, 1.0f, 0.75f},
    };
    SDL_GPUTexture *white = Texture(1, 1, {255, 255, 255, 255});
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "override " << row.override << ", instance " << row.instance);
        NativeMaterial material = Material();
        material.emissiveAndShading[3] = row.override;
        ProbeVaryings in = Surface();
        in.uvShading[2] = row.instance;
        in.color[0] = in.color[1] = in.color[2] = 0.5f;
        ExpectColour(ShadeTextured(in, SceneLight(), material, white), row.expected, row.expected, row.expected, 1.0f);
    }
}

// Alpha: masked texels below 0.5 and any texel at or below 0.001 are
// discarded (the target keeps its -1); colour is un-premultiplied.
TEST_F(NativeFragmentTest, DiscardsAndUnpremultipliesTexels)
{
    struct Row {
        const char *name;
        float alphaMode;
        float texel[4]; // premultiplied
        bool kept;
        float expected[4];
    };
    const Row rows[] = {
        {"mask, alpha 0.4", 2.0f, {0.2f, 0, 0, 0.4f}, false, {}},
        {"mask, alpha 0.5", 2.0f, {0.25f, 0, 0, 0.5f}, true, {0.5f, 0, 0, 0.5f}},
        {"blend, alpha 0.4", 3.0f, {0.2f, 0, 0, 0.4f}, true, {0.5f, 0, 0, 0.4f}},
        {"opaque, alpha 0.4", 1.0f, {0.2f, 0.1f, 0, 0.4f}, true, {0.5f, 0.25f, 0, 0.4f}},
        {"blend, alpha 0.0005", 3.0f, {0.0005f, 0, 0, 0.0005f}, false, {}},
        {"blend, alpha 0.002", 3.0f, {0.002f, 0, 0, 0.002f}, true, {1.0f, 0, 0, 0.002f}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SDL_GPUTexture *texture = FloatTexture(1, 1, {row.texel[0], row.texel[1], row.texel[2], row.texel[3]});
        NativeMaterial material = Material();
        material.surface[2] = row.alphaMode;
        material.emissiveAndShading[3] = 0.0f;
        ProbeVaryings in = Surface();
        in.color[0] = in.color[1] = in.color[2] = 0.5f;
        Colour4 out = ShadeTextured(in, SceneLight(), material, texture);
        if (row.kept) {
            ExpectColour(out, row.expected[0], row.expected[1], row.expected[2], row.expected[3], 1e-4f);
        } else {
            ExpectColour(out, -1, -1, -1, -1);
        }
    }
}

// A surface seen nearly edge on: along x each pixel spans 1,024 texels of a
// 256-texel row. With the renderer's own sampler (anisotropic, linear) a
// read reaches at most eight texels of the single level from its 2 x 2
// pixel quad's centre, so a grey middle half about the centre gives grey
// whatever lies outside it; a footprint that reached the whole row would
// darken over black and brighten over white (and on the software driver
// walk all of it for every pixel). In perspective the quad's two rows
// change by different amounts (by about a tenth here); the reads still stay
// about the quad's centre.
TEST_F(NativeFragmentTest, TexelFootprintStaysWithinTheAnisotropicReach)
{
    struct Row {
        const char *name;
        float u;      // at the target's centre, before perspective
        float thirdW; // the third corner's clip w (0: none)
    };
    // The quad of pixel (1, 1) has its centre half a unit left of the
    // target's middle: u 0.5 there evenly, 4 per pixel (8 per unit); v 1
    // texel per pixel. With the far corner at w 4, u 4.1 there gives the
    // quad a mean u of about 0.53.
    const Row rows[] = {
        {"evenly", 4.5f, 0.0f},
        {"in perspective", 4.1f, 4.0f},
    };
    const SDL_GPUSamplerCreateInfo info = ModernNativeMaterialSamplerInfo(1);
    ASSERT_TRUE(info.enable_anisotropy);
    SDL_GPUSampler *sampler = Sampler(info);
    ASSERT_NE(sampler, nullptr);
    NativeMaterial material = Material();
    material.emissiveAndShading[3] = 0.0f;
    const uint32_t w = 256, h = 4;
    for (const Row &row : rows) {
        ProbeVaryings in = Surface();
        in.color[0] = in.color[1] = in.color[2] = 0.5f;
        in.uvShading[0] = row.u;
        in.uvStep[0] = 8.0f;
        in.uvStep[1] = 0.5f;
        in.uvStep[2] = row.thirdW;
        for (uint8_t outside : {0, 255}) {
            SCOPED_TRACE(testing::Message() << row.name << ", outside " << (int)outside);
            std::vector<uint8_t> rgba((size_t)w * h * 4, 255);
            for (uint32_t y = 0; y < h; y++) {
                for (uint32_t x = 0; x < w; x++) {
                    uint8_t *texel = &rgba[((size_t)y * w + x) * 4];
                    texel[0] = texel[1] = texel[2] = x >= 64 && x < 192 ? 128 : outside;
                }
            }
            const Colour4 out = ShadeTextured(in, SceneLight(), material, Texture(w, h, rgba), nullptr, sampler);
            ExpectColour(out, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f);
        }
    }
}

// Kept as the console looks: a fully fogged textured surface keeps its
// texture times twice the fog colour, not the fog colour.
TEST_F(NativeFragmentTest, FullFogModulatesTexturesWithoutReachingTheFogColour)
{
    SDL_GPUTexture *white = Texture(1, 1, {255, 255, 255, 255});
    ProbeVaryings in = Surface();
    in.uvShading[2] = 1.0f;
    in.fog[0] = in.fog[1] = in.fog[2] = 0.25f;
    in.fog[3] = 1.0f;
    ExpectColour(ShadeTextured(in, SceneLight(), Material(), white), 0.5f, 0.5f, 0.5f, 1.0f);
    ExpectColour(ShadeColor(in, SceneLight()), 0.25f, 0.25f, 0.25f, 1.0f);
}

// Lamp patches add their emission where the sampled uv lies in [min, max),
// a circular one only inside the ellipse of its rectangle.
TEST_F(NativeFragmentTest, LightsLampPatches)
{
    struct Row {
        const char *name;
        float uv[2];
        float expected[3];
    };
    const Row rows[] = {
        {"inside the rectangle", {0.5f, 0.5f}, {2.0f, 1.5f, 1.0f}},
        {"on its upper u bound", {0.75f, 0.5f}, {1.0f, 1.0f, 1.0f}},
        {"inside the lens", {0.5f, 0.9f}, {1.0f, 1.0f, 1.5f}},
        {"in the lens's corner", {0.9f, 0.98f}, {1.0f, 1.0f, 1.0f}}, // (0.8, 0.8) from its centre
    };
    SDL_GPUTexture *white = Texture(1, 1, {255, 255, 255, 255});
    NativeMaterial material = Material();
    material.emissiveAndShading[3] = 0.0f;
    const NativeLampPatch rectangle = {{0.25f, 0.25f, 0.75f, 0.75f}, {1.0f, 0.5f, 0.0f, 0.0f}};
    const NativeLampPatch lens = {{0.0f, 0.8f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.5f, 1.0f}};
    material.lamps[0] = rectangle;
    material.lamps[1] = lens;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ProbeVaryings in = Surface();
        in.uvShading[0] = row.uv[0];
        in.uvShading[1] = row.uv[1];
        ExpectColour(ShadeTextured(in, SceneLight(), material, white), row.expected[0], row.expected[1],
                     row.expected[2], 1.0f);
    }
}

// A zero view direction, or one opposite the sun (L + V = 0), has no
// direction to normalise: it gives zero vectors, not NaN, and the coated
// surface still shades as its formulas say.
TEST_F(NativeFragmentTest, DegenerateDirectionsStayFinite)
{
    std::vector<uint8_t> white = {255, 255, 255, 255};
    SDL_GPUTexture *texture = Texture(1, 1, white);
    NativeMaterial material = Material();
    const float coated[4] = {0.3f, 0.5f, 1.0f, 1.0f};
    memcpy(material.surface, coated, sizeof coated);
    material.emissiveAndShading[3] = 1.0f;
    std::vector<float> noDepths(1, 1.0f);
    const ReferenceAtlas noAtlas = {&noDepths, 1};
    const ReferenceTexture reference = {&white, 1, 1};
    const float views[2][3] = {{0, 0, 0}, {0, 0, -5}};
    for (const float *view : views) {
        SCOPED_TRACE(view[2]);
        ProbeVaryings in = Surface();
        in.uvShading[2] = 1.0f;
        memcpy(in.viewDirection, view, 3 * sizeof(float));
        Colour4 out = ShadeTextured(in, SceneLight(), material, texture);
        PixelInputs pixel = {};
        memcpy(pixel.uv, in.uvShading, 8);
        pixel.lighting = 1.0f;
        memcpy(pixel.color, in.color, 16);
        memcpy(pixel.normal, in.normalDepth, 12);
        memcpy(pixel.environment, in.environment, 12);
        memcpy(pixel.viewDirection, view, 12);
        float expected[4];
        ReferenceShadeTextured(SceneLight(), material, reference, noAtlas, pixel, expected);
        for (int k = 0; k < 4; k++) {
            ASSERT_TRUE(isfinite(out.v[k])) << k;
            EXPECT_NEAR(out.v[k], expected[k], 1e-4f * fmaxf(1.0f, fabsf(expected[k]))) << k;
        }
    }
}

} // namespace
} // namespace zvnative
