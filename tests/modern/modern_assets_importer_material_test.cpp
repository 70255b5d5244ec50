// The material transaction on the live importer: a decode from crafted
// video memory (texels worked by hand as in the importer's own tests), the
// surface type split off the number, and a mod's override replacing the
// decoded image under the variant's id; with the trace on, the decode
// says nothing.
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
    // 4-bit page 9 (x 576): texel 5 of row 0 holds index 10, whose CLUT
    // entry at (10, 300) is pure red; texel 4 holds index 0 (transparent).
    // The mod's override (2 x 3, bytes 0x44) is named under material 0's
    // variant 1 only.
    void SetUp() override
    {
        AssetsTest::SetUp();
        m_vram.put(577, 0, 0xB0A0);
        m_vram.put(10, 300, 0x001F);
        AssetModel model;
        model.groups.push_back(AssetFaceGroup(1, {AssetTexturedModelFace((uint16_t)(300 << 6), 0x0009)}));
        m_car = AssetBuildCarModelAsset(AssetBuildModelBank({model}));
        ASSERT_EQ(InstallCarModelAsset(m_car.data(), m_car.size(), 0, -1, 10), 1);
        g_CarModelSlot = 0;

        ASSERT_EQ(AssetMaterialVariantId(m_id, sizeof(m_id), 10, kAssetKindModel, 0, 1), 1);
        const std::string mod = m_dir.sub("mod");
        MakeDirectories(mod + "/textures");
        zvtest::PngFixture png;
        png.width = 2;
        png.height = 3;
        png.pixels.assign(2 * 3 * 4, 0x44);
        WriteFile(mod + "/textures/v.png", zvtest::EncodePng(png));
        WriteFile(mod + "/mod.toml", std::string("[mod]\nschema_version = 1\n[textures]\n\"") + m_id +
                                         "\" = \"textures/v.png\"\n");
        UseMods(mod);
    }
    void TearDown() override
    {
        ModernAssetsFreeMaterialImage(&m_image);
        AssetsTest::TearDown();
    }
    // The live importer as the source, as at start-up, with the car's mesh
    // imported (its import line said).
    void OpenImporter()
    {
        Quiet([] { NativeAssetImporterInit(); });
        int opened = 0;
        Open("disc", &opened);
        ASSERT_EQ(opened, 1);
        const RenderInstance instance = AssetInstance(10, kAssetKindModel);
        const RuntimeCachedMesh *mesh = nullptr;
        Quiet([&] { mesh = ModernAssetsFind(&instance); });
        ASSERT_NE(mesh, nullptr);
    }
    int Load(uint32_t material, uint8_t variant, std::string *said, uint8_t hasPaint = 0)
    {
        ModernAssetsFreeMaterialImage(&m_image);
        RenderInstance instance = AssetInstance(10, kAssetKindModel);
        instance.hasPaint = hasPaint;
        RenderMaterial out;
        char paths[kModernMaterialPathBytes];
        int result = 0;
        *said = Quiet([&] { result = ModernAssetsLoadMaterial(&instance, material, variant, &out, &m_image, paths); });
        return result;
    }
    const uint8_t *Texel(uint32_t x, uint32_t y) const { return m_image.pixels + 4 * ((size_t)y * 256 + x); }
    RgbaImage m_image = {};
    AssetBytes m_car;
    char m_id[kAssetMaterialIdMax];
};

const uint8_t kRed[4] = {255, 0, 0, 255}, kClear[4] = {0, 0, 0, 0};

TEST_F(AssetsImporterMaterialTest, DecodeSurfaceAndOverride)
{
    OpenImporter();
    std::string said;
    ASSERT_EQ(Load(0, 0, &said), 1);
    EXPECT_EQ(said.find("override"), std::string::npos) << "no override under the plain id: " << said;
    ASSERT_EQ(m_image.size, 0x40000u);
    EXPECT_EQ(memcmp(Texel(5, 0), kRed, 4), 0);
    EXPECT_EQ(memcmp(Texel(4, 0), kClear, 4), 0);

    ASSERT_EQ(Load(0x5000, 0, &said), 1) << "surface 5 on material 0";
    EXPECT_EQ(memcmp(Texel(5, 0), kClear, 4), 0) << "a decal clears outside its block";

    ASSERT_EQ(Load(0, 1, &said), 1);
    EXPECT_EQ(said, std::string("zorv-port: native texture override ") + m_id + " <- textures/v.png (2x3)\n");
    EXPECT_EQ(m_image.width, 2u);
    EXPECT_EQ(m_image.height, 3u);
    // The table keeps the upload chain: the image comes back from its level
    // 0, premultiplied (68 x 68 + 127) / 255 = 18, divided again to the
    // least colour giving 18 back: (255 x 18 - 127) / 68 = 65.6, so 66.
    EXPECT_EQ(m_image.pixels[0], 66);
    EXPECT_EQ(m_image.pixels[3], 0x44);
}

TEST_F(AssetsImporterMaterialTest, TraceNamesNoCacheFiles)
{
    // The material and paint trace lines name a cache's catalog paths and
    // mask; a decode from video memory has neither, so with the trace on it
    // says nothing, painted or not, and an override says only its own line.
    Store("diagnostics.modern_asset_trace", "1");
    OpenImporter();
    struct Row {
        const char *name;
        uint32_t material;
        uint8_t variant, hasPaint;
        std::string message;
    } rows[] = {
        {"decode", 0, 0, 0, ""},
        {"painted decode", 0, 0, 1, ""},
        {"override", 0, 1, 0, std::string("zorv-port: native texture override ") + m_id + " <- textures/v.png (2x3)\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::string said;
        ASSERT_EQ(Load(row.material, row.variant, &said, row.hasPaint), 1);
        EXPECT_EQ(said, row.message);
        if (row.variant == 0) {
            EXPECT_EQ(memcmp(Texel(5, 0), kRed, 4), 0) << "the decoded texture";
        }
    }
}

} // namespace
