// Materials decoded from a crafted video memory through the importer's
// read callback. Every expected texel is worked by hand: where the page,
// CLUT and window words put a texel in video memory, and the conversion
// of 16-bit colours (pinned first, below).
#include "data/model_assets.h"
#include "data/track_pack.h"
#include "modern/asset_kind.h"
#include "modern/car_paint_texture.h"
#include "tests/modern/native_texture_fixture.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/terrain_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Rgba = std::array<uint8_t, 4>;

// Runs one 16-bit texel through the importer's own conversion, so the expected colours below can
// be written as texels rather than as RGBA.
Rgba Texel(uint16_t t)
{
    Rgba out;
    ImportTexelRgba(t, out.data());
    return out;
}

// Copies the four bytes of the decoded texel at (x, y), so EXPECT_EQ can compare a whole colour at
// once.
Rgba At(const zvtest::DecodedImage &image, uint32_t x, uint32_t y)
{
    const uint8_t *p = image.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Red sits in bits 0..4, green in 5..9 and blue in 10..14. Each five-bit value v widens to v << 3
// | v >> 2, so 16 becomes 128 | 4 = 132 and 31 becomes 255. Bit 15 changes only the alpha of
// black: 0x8000 is opaque black, and 0x0000 alone has alpha 0.
TEST(ImportTexel, ConversionWidensFiveBitsAndOnlyZeroIsTransparent)
{
    const struct {
        uint16_t texel;
        Rgba rgba;
    } rows[] = {
        {0x8000, {0, 0, 0, 255}},   {0x0000, {0, 0, 0, 0}},        {0x001F, {255, 0, 0, 255}},
        {0x0010, {132, 0, 0, 255}}, {0x7FFF, {255, 255, 255, 255}}, {0x03E0, {0, 255, 0, 255}},
        {0x7C00, {0, 0, 255, 255}},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(Texel(row.texel), row.rgba) << std::hex << row.texel;
    }
}

TEST(ImportPaletteIndexTest, NibblesBytesAndOtherDepths)
{
    // Video memory rows are 1024 halfwords wide, so texel (x, y) is at index y * 1024 + x.
    std::vector<uint16_t> vram(kImportVramTexels, 0);
    // Bits 0..3 of the page word times 64 give the page's x, so page 9 starts at 576. A 4-bit
    // texel u lies in halfword 576 + u / 4, at nibble u % 4 counted from the low end, so 0xB0A0
    // yields 0, 10, 0, 11.
    vram[577] = 0xB0A0;               // 4-bit page 9: texels 4..7 of row 0
    vram[2 * 1024 + 641] = 0x2A00;    // 8-bit page 10: texels 2, 3 of row 2
    vram[(256 + 1) * 1024 + 65] = 0x0C00; // 4-bit page 17 (x 64, y 256)
    EXPECT_EQ(ImportPaletteIndex(vram.data(), 0x0009, 5, 0), 10u);
    EXPECT_EQ(ImportPaletteIndex(vram.data(), 0x0009, 7, 0), 11u);
    EXPECT_EQ(ImportPaletteIndex(vram.data(), 0x0009, 4, 0), 0u);
    // Bits 7..8 of 0x008A are 1, which makes it an 8-bit page at x 640. Texel u lies in halfword
    // 640 + u / 2, low byte first, so u 3 is the high byte 0x2A, which is 42.
    EXPECT_EQ(ImportPaletteIndex(vram.data(), 0x008A, 3, 2), 42u);
    EXPECT_EQ(ImportPaletteIndex(vram.data(), 0x008A, 2, 2), 0u);
    // Bit 4 of 0x0011 adds 256 to y. Texel (6, 1) is therefore nibble 2 of halfword 65 on row 257,
    // which holds 0xC.
    EXPECT_EQ(ImportPaletteIndex(vram.data(), 0x0011, 6, 1), 12u);
    EXPECT_EQ(ImportPaletteIndex(vram.data(), 0x010A, 3, 2), 0u); // direct colour
    EXPECT_EQ(ImportPaletteIndex(vram.data(), 0x018A, 3, 2), 0u); // depth 3
    EXPECT_EQ(ImportPaletteIndex(vram.data(), 0x0011, 6, 256), 0u); // row 513
}

// Packs a CLUT position into its word: y in bits 6 and up, and x in units of 16 halfwords below
// that. So Clut(1008, 303) is 303 << 6 | 63.
constexpr uint16_t Clut(uint32_t x, uint32_t y)
{
    return (uint16_t)(y << 6 | x / 16);
}

// The built asset bytes are kept as members, so they stay alive after the calls that register them
// return.
class NativeMaterialTest : public zvtest::TextureTest {
protected:
    // The car (asset 10) with one key per CLUT and page pair, in order.
    void InstallCar(const std::vector<std::pair<uint16_t, uint16_t>> &keys)
    {
        // Each key becomes its own face group, so material n of asset 10 comes from keys[n].
        AssetModel model;
        for (const auto &key : keys) {
            model.groups.push_back(AssetFaceGroup(1, {AssetTexturedModelFace(key.first, key.second)}));
        }
        m_car = AssetBuildCarModelAsset(AssetBuildModelBank({model}));
        // An ASSERT fails only this helper's return; the calling test carries on after it.
        ASSERT_EQ(InstallCarModelAsset(m_car.data(), m_car.size(), 0, -1, 10), 1);
        g_CarModelSlot = 0;
    }
    AssetBytes m_car;
    AssetBytes m_bank;
    AssetBytes m_courses;
    AssetBytes m_terrain;
};

TEST_F(NativeMaterialTest, PalettesAndDirectColourDecodeWhereTheWordsPointAndOutsideIsTransparent)
{
    // 4-bit page 9 (x 576): texels 4..7 of row 0 hold 0, 10, 0, 11.
    m_vram.put(577, 0, 0xB0A0);
    // Material 0's CLUT at (0, 300) has entry 10 red, entry 11 opaque black and entry 0 left at 0,
    // so index 0 decodes as transparent.
    m_vram.put(10, 300, 0x001F);
    m_vram.put(11, 300, 0x8000);
    // 8-bit page 10 (x 640): texels 2, 3 of row 2 hold 0 and 42.
    m_vram.put(641, 2, 0x2A00);
    // Material 1's CLUT at (0, 301) maps index 0 to 0x0010 (red 132) and index 42 to white.
    m_vram.put(0, 301, 0x0010);
    m_vram.put(42, 301, 0x7FFF);
    // Direct colour at x 320, rows 0 and 256.
    m_vram.put(327, 3, 0x03E0);
    m_vram.put(321, 257, 0x7C00);
    // Direct colour at x 960: column 63 is x 1023, column 64 lies outside.
    m_vram.put(1023, 0, 0x001F);
    // 8-bit page at x 960: texel 130 lies at halfword x 1025 (index 0),
    // whose CLUT entry 0 at (16, 302) is green.
    m_vram.put(16, 302, 0x03E0);
    // 8-bit CLUT at x 1008: index 20 lies at x 1028, index 15 at x 1023.
    m_vram.put(960, 5, 0x0F14);
    m_vram.put(1023, 303, 0x7FFF);
    // The key order fixes material numbers 0..6. 0x0105 is direct colour at x 5 * 64 = 320, and
    // 0x0115 adds 256 to y. 0x010F and 0x008F both start at x 960.
    InstallCar({{Clut(0, 300), 0x0009},
                {Clut(0, 301), 0x008A},
                {0, 0x0105},
                {0, 0x0115},
                {0, 0x010F},
                {Clut(16, 302), 0x008F},
                {Clut(1008, 303), 0x008F}});

    struct Row {
        uint32_t material, u, v;
        Rgba want;
    };
    // Worked example: column 64 of material 4 would be halfword 960 + 64 = 1024, past the row, so
    // it reads transparent. Material 6 texel (0, 5) is index 0x14 = 20, at CLUT x 1008 + 20 =
    // 1028, also outside. Texel (1, 5) is 0x0F = 15, at x 1023, which is white.
    const Row rows[] = {
        {0, 4, 0, {0, 0, 0, 0}},     {0, 5, 0, {255, 0, 0, 255}},     {0, 6, 0, {0, 0, 0, 0}},
        {0, 7, 0, {0, 0, 0, 255}},   {1, 2, 2, {132, 0, 0, 255}},     {1, 3, 2, {255, 255, 255, 255}},
        {2, 7, 3, {0, 255, 0, 255}}, {3, 1, 1, {0, 0, 255, 255}},     {4, 63, 0, {255, 0, 0, 255}},
        {4, 64, 0, {0, 0, 0, 0}},    {5, 130, 0, {0, 255, 0, 255}},   {6, 0, 5, {0, 0, 0, 0}},
        {6, 1, 5, {255, 255, 255, 255}},
    };
    std::vector<zvtest::DecodedImage> images(7);
    for (uint32_t n = 0; n < 7; n++) {
        RenderMaterial material;
        ASSERT_EQ(Load(10, kAssetKindModel, n, 0, &images[n], &material), 1) << n;
        // 256 × 256 texels of 4 bytes each make 0x40000 bytes.
        EXPECT_EQ(images[n].image.width, 256u);
        EXPECT_EQ(images[n].image.height, 256u);
        EXPECT_EQ(images[n].image.size, 0x40000u);
    }
    for (const Row &row : rows) {
        EXPECT_EQ(At(images[row.material], row.u, row.v), row.want)
            << "material " << row.material << " at " << row.u << ", " << row.v;
    }
    // All seven decodes together call the read callback only once.
    EXPECT_EQ(m_vram.reads, 1u);
    zvtest::DecodedImage none;
    // Only seven keys were installed, so material 7 fails and leaves the image without pixels.
    EXPECT_EQ(Load(10, kAssetKindModel, 7, 0, &none), 0);
    EXPECT_EQ(none.image.pixels, nullptr);
}

// Entry 0 of the CLUTs at x 0, 16 and 32 of row 400 is red, green, blue;
// the 4-bit page at x 256 is all index 0, so the image's colour tells
// which CLUT a decode used.
TEST_F(NativeMaterialTest, TheVariantByteMovesTheClutByKind)
{
    m_vram.put(0, 400, 0x001F);
    m_vram.put(16, 400, 0x03E0);
    m_vram.put(32, 400, 0x7C00);
    // The variant byte either leaves the CLUT in place (red) or moves it 16 halfwords (green) or
    // 32 halfwords (blue) along row 400.
    const uint16_t clut = Clut(0, 400);
    const Rgba red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
    InstallCar({{clut, 0x0004}});
    AssetModel model;
    model.groups.push_back(AssetFaceGroup(1, {AssetTexturedModelFace(clut, 0x0004)}));
    m_bank = AssetBuildModelBank({model});
    // Both track bank slots get the same bank under asset 90, so kinds TrackModel1 and TrackModel2
    // each find a material 0.
    ASSERT_EQ(RegisterModelBank(m_bank.data(), m_bank.size(), kModelBankSlotTrackPrimary, 90), 1);
    ASSERT_EQ(RegisterModelBank(m_bank.data(), m_bank.size(), kModelBankSlotTrackSecondary, 90), 1);
    AssetCourseFace course;
    course.clut = clut;
    course.page = 0x0004;
    AssetModel courseModel;
    courseModel.groups.push_back(AssetFaceGroup(1, {AssetCourseFaceRecord(1, course)}));
    m_courses = AssetBuildCourseModels({courseModel});
    ASSERT_EQ(RegisterCourseModels(m_courses.data(), m_courses.size(), kModelOwnerUnknown), 1);
    // Terrain type 0 keeps the CLUT with variant 1; type 2 with variant 0.
    std::vector<AssetTerrainModel> cells(1);
    // Terrain material 0 is the type-0 group and material 1 is the type-2 group.
    for (uint16_t type : {0, 2}) {
        AssetTerrainFace face;
        face.clut = clut;
        face.page = 0x0004;
        cells[0].push_back(AssetTerrainGroup{type, {face}});
    }
    m_terrain = AssetBuildTerrain(cells, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    ASSERT_EQ(InstallTerrainCellData(m_terrain.data(), m_terrain.size()), 1);

    struct Row {
        uint32_t kind, material;
        uint8_t variant;
        Rgba want;
    };
    // Worked from the rows: TrackModel1 moves the CLUT by 16 for variant 4 and by 32 for variant
    // 2, but not for 3. The car ignores variant 7 and TrackModel2 ignores variant 5. Course
    // variant 6 gives blue and variant 1 gives green. Terrain moves the CLUT only for type 0 with
    // variant 1.
    const Row rows[] = {
        {kAssetKindModel, 0, 7, red},         {kAssetKindTrackModel1, 0, 4, green},
        {kAssetKindTrackModel1, 0, 2, blue},  {kAssetKindTrackModel1, 0, 3, red},
        {kAssetKindTrackModel2, 0, 5, red},   {kAssetKindCourse, 0, 6, blue},
        {kAssetKindCourse, 0, 1, green},      {kAssetKindTerrain, 0, 1, green},
        {kAssetKindTerrain, 0, 0, red},       {kAssetKindTerrain, 0, 2, red},
        {kAssetKindTerrain, 1, 1, red},
    };
    for (const Row &row : rows) {
        zvtest::DecodedImage image;
        // The car is asset 10 and every other kind is asset 90; 90 - 80 gives 10 only for
        // kAssetKindModel.
        ASSERT_EQ(Load(90 - 80 * (row.kind == kAssetKindModel), row.kind, row.material, row.variant, &image), 1)
            << row.kind;
        // Every texel of the all-zero page is index 0, so (100, 200) shows CLUT entry 0 at
        // wherever the variant placed the CLUT.
        EXPECT_EQ(At(image, 100, 200), row.want) << "kind " << row.kind << " variant " << (int)row.variant;
    }
}

// A direct-colour texture at (640, 256), inside the swapped rows: video
// memory holds red there, the shadow (page 0 of row 0) green.
TEST_F(NativeMaterialTest, KindsPickTheSnapshotPageFromTheVariantByteOrTheWantedPage)
{
    // Page 0x011A is direct colour at x 10 * 64 = 640, with bit 4 adding 256 to y.
    m_vram.put(640, 256, 0x001F);
    PutShadow(640, 0, 0x03E0);
    const Rgba live = {255, 0, 0, 255}, shadow = {0, 255, 0, 255};
    AssetModel model;
    model.groups.push_back(AssetFaceGroup(1, {AssetTexturedModelFace(0, 0x011A)}));
    m_bank = AssetBuildModelBank({model});
    ASSERT_EQ(RegisterModelBank(m_bank.data(), m_bank.size(), kModelBankSlotTrackPrimary, 90), 1);
    AssetCourseFace course;
    course.page = 0x011A;
    AssetModel courseModel;
    courseModel.groups.push_back(AssetFaceGroup(1, {AssetCourseFaceRecord(1, course)}));
    m_courses = AssetBuildCourseModels({courseModel});
    ASSERT_EQ(RegisterCourseModels(m_courses.data(), m_courses.size(), kModelOwnerUnknown), 1);
    std::vector<AssetTerrainModel> cells(1);
    AssetTerrainFace face;
    face.page = 0x011A;
    cells[0].push_back(AssetTerrainGroup{2, {face}});
    m_terrain = AssetBuildTerrain(cells, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    ASSERT_EQ(InstallTerrainCellData(m_terrain.data(), m_terrain.size()), 1);

    struct Row {
        uint32_t kind;
        uint8_t variant;
        int32_t wanted;
        Rgba want;
    };
    // The TrackModel1 rows set the variant and the wanted page against each other, and the variant
    // decides. The course rows do the same, and there the wanted page decides. In the terrain rows
    // the two agree.
    const Row rows[] = {
        {kAssetKindCourse, 4, 0, live},      {kAssetKindCourse, 0, 1, shadow},
        {kAssetKindTerrain, 2, 0, live},     {kAssetKindTerrain, 4, 1, shadow},
        {kAssetKindTrackModel1, 0, 1, live}, {kAssetKindTrackModel1, 4, 0, shadow},
    };
    for (const Row &row : rows) {
        // A global read during the load, so it is set again before each decode.
        g_TrackTexturePageWanted = row.wanted;
        zvtest::DecodedImage image;
        ASSERT_EQ(Load(90, row.kind, 0, row.variant, &image), 1) << row.kind;
        EXPECT_EQ(At(image, 0, 0), row.want) << "kind " << row.kind << " variant " << (int)row.variant;
    }
    // Without a shadow the variants cannot be built: only kind 0 decodes.
    g_TrackTextureShadow = nullptr;
    TrackAssetIdentityInvalidate();
    zvtest::DecodedImage image;
    // The last row left g_TrackTexturePageWanted at 0, the value under which a course load read
    // live memory above; even so, this load fails now that the shadow is gone.
    EXPECT_EQ(Load(90, kAssetKindCourse, 0, 0, &image), 0);
}

// Direct colour at x 0: texel (x, y) holds x + 32 y + 1 for the columns
// and rows the windows reach.
TEST_F(NativeMaterialTest, WindowsFollowTheConsoleMaskRule)
{
    for (uint32_t y = 0; y < 64; y++) {
        for (uint32_t x = 0; x < 256; x++) {
            // Adding 1 keeps every texel nonzero, and zero is the only value the conversion makes
            // transparent.
            m_vram.put(x, y, (uint16_t)(x + 32 * y + 1));
        }
    }
    // Mask 28, offset 4 both ways: width 32 at offset 32. Mask 1 (offset 1)
    // in u only: width 248 at 8, which replaces bit 3 of u.
    const uint32_t repeat = 0xE2000000u | 28 | 28 << 5 | 4 << 10 | 4 << 15;
    // The window word holds the u mask in bits 0..4, the v mask in bits 5..9, the u offset in bits
    // 10..14 and the v offset from bit 15, all in units of 8 texels. The rows follow u' = (u &
    // ~(mask * 8)) | (offset & mask) * 8. Worked example: mask 28 clears 224 and offset 4 sets 32,
    // so u 100 becomes 100 & 31 | 32 = 36.
    const uint32_t odd = 0xE2000000u | 1 | 1 << 10;
    AssetModel model;
    for (uint32_t window : {repeat, odd}) {
        AssetCourseFace face;
        face.page = 0x0100;
        // The two window words differ in their low halfword, so each face gets its own material.
        face.clut = (uint16_t)window; // one key each
        face.window = window;
        model.groups.push_back(AssetFaceGroup(2, {AssetCourseFaceRecord(2, face)}));
    }
    m_courses = AssetBuildCourseModels({model});
    ASSERT_EQ(RegisterCourseModels(m_courses.data(), m_courses.size(), kModelOwnerUnknown), 1);
    zvtest::DecodedImage repeated, masked;
    ASSERT_EQ(Load(90, kAssetKindCourse, 0, 0, &repeated), 1);
    ASSERT_EQ(Load(90, kAssetKindCourse, 1, 0, &masked), 1);
    const struct {
        const zvtest::DecodedImage *image;
        uint32_t u, v, x, y;
    } rows[] = {
        {&repeated, 0, 0, 32, 32},    {&repeated, 33, 70, 33, 38},  {&repeated, 255, 255, 63, 63},
        {&repeated, 100, 31, 36, 63}, {&masked, 0, 0, 8, 0},        {&masked, 7, 1, 15, 1},
        {&masked, 16, 2, 24, 2},      {&masked, 250, 1, 250, 1},    {&masked, 255, 0, 255, 0},
    };
    for (const auto &row : rows) {
        // Worked example for the odd window: u 7 reads x 15 and u 16 reads x 24. u 250 and u 255
        // already have bit 3 set, so they read themselves. v is untouched because its mask is 0.
        EXPECT_EQ(At(*row.image, row.u, row.v), Texel(m_vram.at(row.x, row.y)))
            << row.u << ", " << row.v << " should read " << row.x << ", " << row.y;
    }
}

TEST_F(NativeMaterialTest, PropertiesByKindAndTheGlowOfTranslucentCourseKeys)
{
    // Page 0x0100 is direct colour at x 0 and is left empty; these rows check only material
    // properties.
    InstallCar({{0, 0x0100}});
    AssetModel bankModel;
    bankModel.groups.push_back(AssetFaceGroup(1, {AssetTexturedModelFace(0, 0x0100)}));
    m_bank = AssetBuildModelBank({bankModel});
    ASSERT_EQ(RegisterModelBank(m_bank.data(), m_bank.size(), kModelBankSlotTrackPrimary, 90), 1);
    ASSERT_EQ(RegisterModelBank(m_bank.data(), m_bank.size(), kModelBankSlotTrackSecondary, 90), 1);
    AssetModel courseModel;
    for (uint16_t type : {2, 3}) {
        AssetCourseFace face;
        face.page = 0x0100;
        // Setting the CLUT to the type gives types 2 and 3 distinct keys; material 1 is the type-3
        // face.
        face.clut = type;
        courseModel.groups.push_back(AssetFaceGroup(type, {AssetCourseFaceRecord(type, face)}));
    }
    m_courses = AssetBuildCourseModels({courseModel});
    ASSERT_EQ(RegisterCourseModels(m_courses.data(), m_courses.size(), kModelOwnerUnknown), 1);
    std::vector<AssetTerrainModel> cells(1);
    cells[0].push_back(AssetTerrainGroup{2, {AssetTerrainFace{}}});
    m_terrain = AssetBuildTerrain(cells, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    ASSERT_EQ(InstallTerrainCellData(m_terrain.data(), m_terrain.size()), 1);

    struct Row {
        uint32_t kind, material;
        uint8_t paint;
        float roughness, metallic;
        float emissive[3];
        uint32_t lighting;
    };
    // Only the car depends on the paint argument: 1 gives 0.22 and 0.18, while 0 gives 0.42 and
    // 0.05. Course material 1 alone is unlit and emissive.
    const Row rows[] = {
        {kAssetKindModel, 0, 1, 0.22f, 0.18f, {0, 0, 0}, kMaterialLightingInherit},
        {kAssetKindModel, 0, 0, 0.42f, 0.05f, {0, 0, 0}, kMaterialLightingInherit},
        {kAssetKindCourse, 0, 0, 0.82f, 0.0f, {0, 0, 0}, kMaterialLightingInherit},
        {kAssetKindCourse, 1, 0, 0.82f, 0.0f, {0.35f, 0.28f, 0.16f}, kMaterialLightingUnlit},
        {kAssetKindTerrain, 0, 0, 0.96f, 0.0f, {0, 0, 0}, kMaterialLightingInherit},
        {kAssetKindTrackModel1, 0, 0, 0.35f, 0.08f, {0, 0, 0}, kMaterialLightingInherit},
        {kAssetKindTrackModel2, 0, 0, 0.35f, 0.08f, {0, 0, 0}, kMaterialLightingInherit},
    };
    for (const Row &row : rows) {
        RenderMaterial material;
        zvtest::DecodedImage image;
        ASSERT_EQ(Load(row.kind == kAssetKindModel ? 10 : 90, row.kind, row.material, 0, &image, &material, row.paint),
                  1)
            << row.kind;
        EXPECT_EQ(material.roughness, row.roughness) << row.kind << "/" << row.material;
        EXPECT_EQ(material.metallic, row.metallic) << row.kind << "/" << row.material;
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(material.emissive[c], row.emissive[c]) << row.kind << "/" << row.material;
        }
        EXPECT_EQ(material.lighting, row.lighting) << row.kind << "/" << row.material;
        EXPECT_EQ(material.alphaMode, (uint32_t)kMaterialAlphaAuto);
        EXPECT_EQ(material.baseColor[3], 1.0f);
    }
}

// The car image's palette rows 224..240 (x 704..767) all hold 0x1234; an
// 8-bit page at x 512 whose texel u of row 0 is index u reads them through
// one key per row. The paint entries, from the table of the paint rows
// (row 226's entry is the one the classic paint writes the light colour
// to): x 753.. and their codes.
TEST_F(NativeMaterialTest, PaintEntriesTakeTheInstanceColours)
{
    // The paint codes of each row, in order from x 753 onward.
    const uint8_t three[] = {1, 4, 7, 8, 11, 14}, four[] = {1, 3, 5, 7, 8, 10, 12, 14};
    const uint8_t five[] = {1, 2, 4, 6, 7, 8, 9, 11, 13, 14}, firstOnly[] = {1, 4, 7}, light[] = {1};
    const struct {
        uint32_t row;
        const uint8_t *codes;
        uint32_t count;
    } rows[] = {
        {224, three, 6}, {225, three, 6}, {226, light, 1}, {227, three, 6}, {228, firstOnly, 3},
        {229, four, 8},  {230, three, 6}, {231, four, 8},  {232, four, 8},  {233, three, 6},
        {234, three, 6}, {235, five, 10}, {236, three, 6}, {237, three, 6}, {238, nullptr, 0},
        {239, nullptr, 0}, {240, four, 8},
    };
    std::vector<std::pair<uint16_t, uint16_t>> keys;
    for (const auto &row : rows) {
        // The whole stretch x 704..767 of each row holds 0x1234, so any difference in the image
        // comes from painting alone.
        for (uint32_t x = 704; x < 768; x++) {
            m_vram.put(x, row.row, 0x1234);
        }
        // Clut(704, row) is row << 6 | 44, and page 0x0088 is an 8-bit page at x 512.
        keys.push_back({Clut(704, row.row), 0x0088});
    }
    for (uint32_t k = 0; k < 32; k++) {
        // Bytes 2k and 2k + 1 of row 0 hold their own offsets, so texel u is index u and reads
        // CLUT entry u at x 704 + u.
        m_vram.put(512 + k, 0, (uint16_t)(2 * k | (2 * k + 1) << 8));
    }
    InstallCar(keys);
    const Rgba plain = Texel(0x1234);
    for (uint32_t n = 0; n < 17; n++) {
        zvtest::DecodedImage image;
        // The last three arguments, 1, 3 and 11, match the 3 and 11 given to CarPaintApply below,
        // so the expected colour is painted with the same values.
        ASSERT_EQ(Load(10, kAssetKindModel, n, 0, &image, nullptr, 1, 3, 11), 1) << n;
        for (uint32_t u = 0; u < 64; u++) {
            // For u below 49 this unsigned subtraction wraps, so the u >= 49 test must run first
            // on the next line.
            const uint32_t at = u - 49;
            const uint8_t code = u >= 49 && at < rows[n].count ? rows[n].codes[at] : 0;
            Rgba want = plain;
            // Code 0 also goes through CarPaintApply, so unpainted entries are expected to match
            // whatever it does with 0.
            const uint8_t map[1] = {code};
            ASSERT_EQ(CarPaintApply(want.data(), map, 1, 3, 11), 1);
            EXPECT_EQ(At(image, u, 0), want) << "row " << rows[n].row << " x " << 704 + u;
            if (code != 0) {
                EXPECT_NE(At(image, u, 0), plain) << "row " << rows[n].row << " x " << 704 + u;
            }
        }
    }
    // A paint index of 18 or more paints like 0.
    zvtest::DecodedImage twenty, zero;
    ASSERT_EQ(Load(10, kAssetKindModel, 0, 0, &twenty, nullptr, 1, 20, 20), 1);
    ASSERT_EQ(Load(10, kAssetKindModel, 0, 0, &zero, nullptr, 1, 0, 0), 1);
    // Compares all 256 × 256 × 4 bytes of both images.
    EXPECT_EQ(memcmp(twenty.image.pixels, zero.image.pixels, 0x40000), 0);
    // Entry 49 of row 224 has code 1, so even with indices 0 and 0 it differs from the stored
    // colour.
    EXPECT_NE(At(zero, 49, 0), plain);
}

} // namespace
