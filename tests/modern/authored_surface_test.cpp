// Authored car surface presets: their shading, the texture masks at the
// edges of their blocks, other texture sizes, and property texts over them.
#include "modern/authored_surface.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

TEST(AuthoredSurface, Presets)
{
    // Types 1 to 5 each set roughness, metallic and a tint, while 0 and 6 expect roughness 1,
    // metallic 0 and white, the values an unknown type leaves from RenderMaterialDefault.
    struct Case {
        uint32_t type;
        float roughness, metallic;
        float colour[3];
    } cases[] = {
        {1, 0.08f, 0.0f, {0.65f, 0.72f, 0.8f}}, {2, 0.38f, 0.12f, {1, 1, 1}}, {3, 0.95f, 0.0f, {1, 1, 1}},
        {4, 0.24f, 0.8f, {1, 1, 1}},            {5, 0.38f, 0.12f, {1, 1, 1}},
        {0, 1.0f, 0.0f, {1, 1, 1}}, // other types change nothing
        {6, 1.0f, 0.0f, {1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        RenderMaterial material;
        RenderMaterialDefault(&material);
        // With no text, Resolve returns 1 for every type here, unknown ones included, and lighting
        // stays at inherit.
        ASSERT_EQ(AuthoredCarSurfaceResolve(c.type, nullptr, 0, &material), 1);
        RenderMaterial applied;
        RenderMaterialDefault(&applied);
        AuthoredCarSurfaceApply(c.type, &applied);
        // Both materials start from RenderMaterialDefault, so a byte compare of the whole struct
        // shows Apply writes exactly what Resolve writes.
        EXPECT_EQ(memcmp(&applied, &material, sizeof(material)), 0) << "Apply is Resolve without a text";
        EXPECT_EQ(material.roughness, c.roughness);
        EXPECT_EQ(material.metallic, c.metallic);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(material.baseColor[i], c.colour[i]) << i;
        }
        EXPECT_EQ(material.baseColor[3], 1.0f);
        EXPECT_EQ(material.lighting, kMaterialLightingInherit);
    }
}

TEST(AuthoredSurface, PropertyTextOverThePreset)
{
    RenderMaterial material;
    RenderMaterialDefault(&material);
    // Nine numbers follow the two words; the checks tie the first to roughness, the second to
    // metallic and the third to the colour's red.
    const char text[] = "unlit blend 0.5 0.25 0.5 0.5 0.5 0.75 0 0 0";
    ASSERT_EQ(AuthoredCarSurfaceResolve(kAuthoredSurfaceGlass, text, strlen(text), &material), 1);
    EXPECT_EQ(material.lighting, kMaterialLightingUnlit);
    EXPECT_EQ(material.roughness, 0.5f);
    EXPECT_EQ(material.metallic, 0.25f);
    EXPECT_EQ(material.baseColor[0], 0.5f) << "the text's colour, not the glass tint";

    RenderMaterialDefault(&material);
    RenderMaterial before = material;
    // With the ninth number missing, the whole text is refused and Resolve returns 0.
    const char bad[] = "unlit blend 0.5 0.25 0.5 0.5 0.5 0.75 0 0";
    EXPECT_EQ(AuthoredCarSurfaceResolve(kAuthoredSurfaceGlass, bad, strlen(bad), &material), 0);
    EXPECT_EQ(memcmp(&material, &before, sizeof(material)), 0) << "not even the preset is applied";
}

std::vector<uint8_t> Texture(uint32_t width, uint32_t height)
{
    // Every texel is (1, 2, 3, 200), so a kept texel differs both from glass's (18, 25, 32) and
    // from the decal's cleared zeros, and the kept alpha under glass is visible.
    std::vector<uint8_t> rgba((size_t)width * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 1;
        rgba[i + 1] = 2;
        rgba[i + 2] = 3;
        rgba[i + 3] = 200;
    }
    return rgba;
}

TEST(AuthoredSurface, MaskEdges)
{
    const uint8_t kKept[4] = {1, 2, 3, 200};
    const uint8_t kGlass[4] = {18, 25, 32, 200};
    const uint8_t kClear[4] = {0, 0, 0, 0};
    // Each case probes one texel on either side of a block edge: glass repaints outside its block
    // but keeps alpha, a decal clears outside to all zeros.
    struct Case {
        uint32_t type, x, y;
        const uint8_t *expected;
    } cases[] = {
        // Glass keeps x 8..55, y 55..62.
        {1, 7, 58, kGlass}, {1, 8, 58, kKept}, {1, 55, 58, kKept}, {1, 56, 58, kGlass},
        {1, 30, 54, kGlass}, {1, 30, 55, kKept}, {1, 30, 62, kKept}, {1, 30, 63, kGlass},
        {1, 0, 0, kGlass}, {1, 255, 255, kGlass},
        // A decal keeps x 64..127, y 48..111.
        {5, 63, 80, kClear}, {5, 64, 80, kKept}, {5, 127, 80, kKept}, {5, 128, 80, kClear},
        {5, 100, 47, kClear}, {5, 100, 48, kKept}, {5, 100, 111, kKept}, {5, 100, 112, kClear},
        {5, 255, 255, kClear},
        // Other types leave the texture.
        {2, 0, 0, kKept}, {3, 0, 0, kKept}, {4, 0, 0, kKept}, {0, 0, 0, kKept},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> rgba = Texture(256, 256);
        AuthoredCarSurfaceTexture(c.type, rgba.data(), 256, 256);
        // Texel (x, y) of a 256-wide RGBA texture starts at byte 4 * (y * 256 + x); glass at (56,
        // 58) is byte 4 * 14904 = 59616.
        EXPECT_EQ(memcmp(rgba.data() + 4 * (c.y * 256 + c.x), c.expected, 4), 0)
            << "type " << c.type << " at " << c.x << ", " << c.y;
    }
}

TEST(AuthoredSurface, OtherSizes)
{
    // 128 x 512 has the bytes of 256 x 256: glass fills it all, a decal
    // leaves it.
    std::vector<uint8_t> glass = Texture(128, 512);
    AuthoredCarSurfaceTexture(kAuthoredSurfaceGlass, glass.data(), 128, 512);
    // All 65536 texels are checked, so any block kept in the 128-wide layout would fail here.
    for (size_t i = 0; i < glass.size(); i += 4) {
        const uint8_t expected[4] = {18, 25, 32, 200};
        ASSERT_EQ(memcmp(glass.data() + i, expected, 4), 0) << "texel " << i / 4;
    }
    std::vector<uint8_t> decal = Texture(128, 512);
    AuthoredCarSurfaceTexture(kAuthoredSurfaceDecal, decal.data(), 128, 512);
    EXPECT_EQ(decal, Texture(128, 512));
    AuthoredCarSurfaceTexture(kAuthoredSurfaceGlass, nullptr, 256, 256); // nothing to do
}

} // namespace
