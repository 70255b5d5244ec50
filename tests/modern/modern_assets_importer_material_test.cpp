// The material transaction on the live importer: a decode from crafted
// video memory (texels worked by hand as in the importer's own tests), the
// surface type split off the number, and a mod's override replacing the
// decoded image under the variant's id.
#include "data/model_assets.h"
#include "modern/asset_id.h"
#include "modern/native_importer.h"
#include "tests/data/png_fixture.h"
#include "tests/modern/modern_assets_fixture.h"
#include "tools/asset_builder/asset_builder.h"

#include <string.h>

namespace {

using namespace zvtest;

class AssetsImporterMaterialTest : public AssetsTest {
protected:
    int Load(uint32_t material, uint8_t variant, std::string *said)
    {
        ModernAssetsFreeMaterialImage(&m_image);
        const RenderInstance instance = AssetInstance(10, kAssetKindModel);
        RenderMaterial out;
        char paths[kModernMaterialPathBytes];
        int result = 0;
        *said = Quiet([&] { result = ModernAssetsLoadMaterial(&instance, material, variant, &out, &m_image, paths); });
        return result;
    }
    void TearDown() override
    {
        ModernAssetsFreeMaterialImage(&m_image);
        AssetsTest::TearDown();
    }
    const uint8_t *Texel(uint32_t x, uint32_t y) const { return m_image.pixels + 4 * ((size_t)y * 256 + x); }
    RgbaImage m_image = {};
    AssetBytes m_car;
};

TEST_F(AssetsImporterMaterialTest, DecodeSurfaceAndOverride)
{
    // 4-bit page 9 (x 576): texel 5 of row 0 holds index 10, whose CLUT
    // entry at (10, 300) is pure red; texel 4 holds index 0 (transparent).
    m_vram.put(577, 0, 0xB0A0);
    m_vram.put(10, 300, 0x001F);
    AssetModel model;
    model.groups.push_back(AssetFaceGroup(1, {AssetTexturedModelFace((uint16_t)(300 << 6), 0x0009)}));
    m_car = AssetBuildCarModelAsset(AssetBuildModelBank({model}));
    ASSERT_EQ(InstallCarModelAsset(m_car.data(), m_car.size(), 0, -1, 10), 1);
    g_CarModelSlot = 0;

    char id[kAssetMaterialIdMax];
    ASSERT_EQ(AssetMaterialVariantId(id, sizeof(id), 10, kAssetKindModel, 0, 1), 1);
    const std::string mod = m_dir.sub("mod");
    MakeDirectories(mod + "/textures");
    zvtest::PngFixture png;
    png.width = 2;
    png.height = 3;
    png.pixels.assign(2 * 3 * 4, 0x44);
    WriteFile(mod + "/textures/v.png", zvtest::EncodePng(png));
    WriteFile(mod + "/mod.toml", std::string("[mod]\nschema_version = 1\n[textures]\n\"") + id +
                                     "\" = \"textures/v.png\"\n");
    UseMods(mod);
    Quiet([] { NativeAssetImporterInit(); });
    int opened = 0;
    Open("disc", &opened);
    ASSERT_EQ(opened, 1);

    std::string said;
    ASSERT_EQ(Load(0, 0, &said), 1);
    EXPECT_EQ(said.find("override"), std::string::npos) << "no override under the plain id: " << said;
    ASSERT_EQ(m_image.size, 0x40000u);
    const uint8_t red[4] = {255, 0, 0, 255}, clear[4] = {0, 0, 0, 0};
    EXPECT_EQ(memcmp(Texel(5, 0), red, 4), 0);
    EXPECT_EQ(memcmp(Texel(4, 0), clear, 4), 0);

    ASSERT_EQ(Load(0x5000, 0, &said), 1) << "surface 5 on material 0";
    EXPECT_EQ(memcmp(Texel(5, 0), clear, 4), 0) << "a decal clears outside its block";

    ASSERT_EQ(Load(0, 1, &said), 1);
    EXPECT_EQ(said, std::string("zorv-port: native texture override ") + id + " <- textures/v.png (2x3)\n");
    EXPECT_EQ(m_image.width, 2u);
    EXPECT_EQ(m_image.height, 3u);
    EXPECT_EQ(m_image.pixels[0], 0x44);
}

} // namespace
