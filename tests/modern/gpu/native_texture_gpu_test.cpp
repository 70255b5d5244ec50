// The importer's textures on the GPU backend: video memory filled by the
// real installers, snapshotted by the importer's own read (StoreImage of
// the whole memory), and decoded. The builder's texture pack decodes into
// the builder's pixels; the modern paint of a car gives the colours the
// classic paint writes into the car's palette area.
#include "data/asset_install.h"
#include "data/car_model.h"
#include "data/model_assets.h"
#include "game/car/car_paint.h"
#include "game/track/track_world.h"
#include "modern/asset_kind.h"
#include "modern/modern_assets.h"
#include "modern/native_importer_textures.h"
#include "modern/render_material.h"
#include "render/game_render_world.h"
#include "render/render_world.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/track_car_builder.h"

#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

using namespace zvgpu;

struct Rgba {
    uint8_t c[4];
    bool operator==(const Rgba &o) const { return memcmp(c, o.c, 4) == 0; }
};

Rgba Texel(uint16_t t)
{
    Rgba out;
    ImportTexelRgba(t, out.c);
    return out;
}

::std::ostream &operator<<(::std::ostream &os, const Rgba &p)
{
    return os << (int)p.c[0] << "," << (int)p.c[1] << "," << (int)p.c[2] << "," << (int)p.c[3];
}

class NativeTextureGpuTest : public GpuTest {
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        ResetGraph(0); // the SDK's image calls reach the backend
        TrackAssetIdentitySet(-1);
        NativeAssetImporterInit();
    }
    void TearDown() override
    {
        NativeAssetImporterShutdown();
        ClearCarModelSlot(0);
        ClearModelBank(0);
        memset(g_NativeCourseModels, 0, sizeof(g_NativeCourseModels));
        g_CourseModelCount = 0;
        g_TrackTextureShadow = nullptr;
        TrackAssetIdentitySet(-1);
        GpuTest::TearDown();
    }
    // Material n of the instance as texels.
    std::vector<Rgba> Decode(const RenderInstance &instance, uint32_t n)
    {
        RenderMaterial material;
        RgbaImage image;
        if (!NativeAssetImporterLoadMaterial(&instance, n, 0, &material, &image)) {
            ADD_FAILURE() << "material " << n << " did not decode";
            return {};
        }
        std::vector<Rgba> texels(256 * 256);
        memcpy(texels.data(), image.pixels, image.size);
        ModernAssetsFreeMaterialImage(&image);
        return texels;
    }
};

RenderInstance Instance(uint32_t asset, uint32_t kind)
{
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.assetId = asset;
    instance.kind = kind;
    return instance;
}

// The builder's pack puts a 4 x 2 direct-colour image of seed 5 at (960, 0)
// and a 4-bit image of seed 3 at (600, 300) with its 16-entry palette (seed
// 3 + 0x100) at (576, 500). A course key reads the first through page
// 0x10F (x 960, direct colour); a car key the second through page 0x19
// (x 576, y 256), so its texels start at u 4 (600 - 576) = 96, v 44.
TEST_F(NativeTextureGpuTest, TheBuildersTexturePackDecodesIntoTheBuildersPixels)
{
    AssetBytes pack = AssetBuildTexturePack();
    ASSERT_EQ(InstallTrackTextureAssetPack(pack.data(), pack.size()), 1);
    AssetCourseFace course;
    course.page = 0x010F;
    AssetModel courseModel;
    courseModel.groups.push_back(AssetFaceGroup(1, {AssetCourseFaceRecord(1, course)}));
    AssetBytes courses = AssetBuildCourseModels({courseModel});
    ASSERT_EQ(RegisterCourseModels(courses.data(), courses.size(), kModelOwnerUnknown), 1);
    AssetModel carModel;
    carModel.groups.push_back(AssetFaceGroup(1, {AssetTexturedModelFace((uint16_t)(500 << 6 | 576 / 16), 0x0019)}));
    AssetBytes car = AssetBuildCarModelAsset(AssetBuildModelBank({carModel}));
    ASSERT_EQ(InstallCarModelAsset(car.data(), car.size(), 0, -1, 10), 1);
    g_CarModelSlot = 0;

    const std::vector<Rgba> direct = Decode(Instance(90, kAssetKindCourse), 0);
    const std::vector<Rgba> palette = Decode(Instance(10, kAssetKindModel), 0);
    ASSERT_FALSE(direct.empty());
    ASSERT_FALSE(palette.empty());
    for (uint32_t i = 0; i < 8; i++) {
        const uint32_t x = i % 4, y = i / 4;
        EXPECT_EQ(direct[256 * y + x], Texel(AssetImagePixel(5, i))) << "texel " << i;
        const uint16_t word = AssetImagePixel(3, i);
        for (uint32_t n = 0; n < 4; n++) {
            const uint16_t colour = AssetImagePixel(3 + 0x100, word >> 4 * n & 15);
            EXPECT_EQ(palette[256 * (44 + y) + 96 + 4 * x + n], Texel(colour)) << "texel " << i << " nibble " << n;
        }
    }
}

// The car image's palette rows 224..240 hold 0x1234 throughout; an 8-bit
// page at (512, 0) whose texel u of row 0 is index u reads each row through
// one key. Both paints of the same pair: every entry the classic paint
// writes has the classic colour in the modern image, and every entry it
// leaves keeps the unpainted colour.
TEST_F(NativeTextureGpuTest, ModernAndClassicPaintAgreeOnEveryPaletteEntry)
{
    constexpr uint32_t kFirstRow = 224, kRows = 17;
    constexpr uint16_t kPlain = 0x1234;
    std::vector<uint16_t> image(64 * 256, 0x4210);
    for (uint32_t i = 64 * kFirstRow; i < 64 * (kFirstRow + kRows); i++) {
        image[i] = kPlain;
    }
    std::vector<uint16_t> indices(32);
    for (uint32_t k = 0; k < 32; k++) {
        indices[k] = (uint16_t)(2 * k | (2 * k + 1) << 8);
    }
    AssetModel model;
    for (uint32_t row = kFirstRow; row < kFirstRow + kRows; row++) {
        model.groups.push_back(AssetFaceGroup(1, {AssetTexturedModelFace((uint16_t)(row << 6 | 704 / 16), 0x0088)}));
    }
    const int16_t header[4] = {0, 0, 0, 0};
    const struct {
        uint8_t first, second;
    } pairs[] = {{3, 11}, {17, 0}, {8, 5}};
    for (const auto &pair : pairs) {
        AssetBytes car = AssetBuildCarModelAssetWithImage(AssetBuildModelBank({model}), header, image);
        ASSERT_EQ(InstallCarModelAsset(car.data(), car.size(), 0, -1, 10), 1);
        g_CarModelSlot = 0;
        UploadVram(512, 0, 32, 1, indices);
        UploadCarImage(0);
        ASSERT_EQ(ReadVram(704, kFirstRow, 64, 1), std::vector<uint16_t>(64, kPlain));
        RenderInstance instance = Instance(10, kAssetKindModel);
        instance.hasPaint = 1;
        instance.paint0 = pair.first;
        instance.paint1 = pair.second;
        std::vector<std::vector<Rgba>> modern;
        for (uint32_t n = 0; n < kRows; n++) {
            modern.push_back(Decode(instance, n));
            ASSERT_FALSE(modern.back().empty());
        }
        SetPrimaryBodyColor(pair.first);
        SetSecondaryBodyColor(pair.second);
        const std::vector<uint16_t> classic = ReadVram(704, kFirstRow, 64, kRows);
        uint32_t written = 0;
        for (uint32_t r = 0; r < kRows; r++) {
            for (uint32_t x = 0; x < 64; x++) {
                const uint16_t word = classic[64 * r + x];
                written += word != kPlain;
                const Rgba want = Texel(word);
                EXPECT_EQ(modern[r][x], want) << "paints " << (int)pair.first << ", " << (int)pair.second << " row "
                                              << kFirstRow + r << " x " << 704 + x;
            }
        }
        // The classic paint writes about a hundred entries of these rows.
        EXPECT_GT(written, 50u);
        EXPECT_LT(written, 200u);
        NativeAssetImporterShutdown();
        NativeAssetImporterInit();
        ClearCarModelSlot(0);
    }
}

} // namespace
