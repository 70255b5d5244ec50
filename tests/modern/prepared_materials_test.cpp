// The prepared-materials table on its own: the count bound, the byte
// budget by size, and copies that do not share memory with the table.
#include "modern/prepared_materials.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

namespace {

// Exercises the prepared-materials table through one static instance that the fixture clears
// before and after every test, so each test starts from an empty table. Store builds a default
// material and an image of the given size filled with the asset number, hands both to the store
// call and reports whether the table took the pixel block. The tests check the 128-entry count
// bound and its flag, the 32 MiB byte budget with images passed over by size, and that copies read
// back share no memory with the caller or with one another.
PreparedMaterials s_table; // large: kept out of the stack

// Zeroes the whole instance before setting the asset and a kind of 1, so two instances built for
// one asset are alike byte for byte and a fresh one finds what an earlier one stored.
RenderInstance Instance(uint32_t asset)
{
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.assetId = asset;
    instance.kind = 1;
    return instance;
}

RgbaImage Image(uint32_t width, uint32_t height, uint8_t fill)
{
    RgbaImage image = {};
    // The width is widened to 64 bits before the multiply; for example 2048 x 2048 x 4 gives
    // 16777216 bytes, 16 MiB.
    image.size = (uint64_t)width * height * 4;
    image.width = width;
    image.height = height;
    image.pixels = (uint8_t *)malloc((size_t)image.size);
    memset(image.pixels, fill, (size_t)image.size);
    return image;
}

class PreparedMaterialsTest : public ::testing::Test {
protected:
    // s_table outlives every test, so without this clearing entries, byte totals and flags would
    // carry from one test into the next.
    void SetUp() override { ModernPreparedMaterialsClear(&s_table); }
    void TearDown() override { ModernPreparedMaterialsClear(&s_table); }
    // Stores an image for (asset, material 0, variant 0); 1 when the table kept it.
    int32_t Store(uint32_t asset, uint32_t width, uint32_t height)
    {
        RenderMaterial material;
        RenderMaterialDefault(&material);
        RgbaImage image = Image(width, height, (uint8_t)asset);
        // The store call returns 1 whether or not the table kept the image, so the pointer handed
        // over is remembered to tell the two apart afterwards.
        const uint8_t *given = image.pixels;
        const RenderInstance instance = Instance(asset);
        EXPECT_EQ(ModernPreparedMaterialsStore(&s_table, &instance, 0, 0, &material, &image), 1);
        EXPECT_NE(image.pixels, nullptr) << "the caller always has an image";
        // A pixel pointer other than the one given means the table took the block and left the
        // caller another; either way the caller frees whatever it now holds.
        const int32_t kept = image.pixels != given;
        free(image.pixels);
        return kept;
    }
};

TEST_F(PreparedMaterialsTest, The129thMaterialSetsTheBudgetFlag)
{
    // 128 two-by-two images fill the count bound exactly while staying far under the byte budget.
    for (uint32_t n = 0; n < 128; n++) {
        ASSERT_EQ(Store(n, 2, 2), 1) << n;
    }
    EXPECT_EQ(ModernPreparedMaterialsBudgetReached(&s_table), 0);
    EXPECT_EQ(Store(128, 2, 2), 0) << "returned, not stored";
    EXPECT_EQ(ModernPreparedMaterialsBudgetReached(&s_table), 1);
    // Asset 128 is absent and asset 0 is still present, so the refusal evicted nothing already
    // stored.
    const RenderInstance last = Instance(128), first = Instance(0);
    EXPECT_EQ(ModernPreparedMaterialsContains(&s_table, &last, 0, 0), 0);
    EXPECT_EQ(ModernPreparedMaterialsContains(&s_table, &first, 0, 0), 1);
    ModernPreparedMaterialsClear(&s_table);
    EXPECT_EQ(ModernPreparedMaterialsBudgetReached(&s_table), 0) << "the flag lasts until the clearing";
    EXPECT_EQ(ModernPreparedMaterialsContains(&s_table, &first, 0, 0), 0);
}

TEST_F(PreparedMaterialsTest, The32MiBBudgetBySize)
{
    // 4096 x 2048 RGBA is 32 MiB and 2048 x 2048 16 MiB. An image over what
    // is left is passed over without the flag, which would stop every other
    // material: the ones that still fit are kept.
    EXPECT_EQ(Store(1, 2048, 2048), 1);
    // 16 MiB is already held and 16 + 32 = 48 MiB is over the 32 MiB budget.
    EXPECT_EQ(Store(2, 4096, 2048), 0) << "over what is left";
    EXPECT_EQ(Store(3, 2048, 2048), 1) << "fills the budget exactly";
    EXPECT_EQ(Store(4, 1, 1), 0) << "four more bytes are over";
    EXPECT_EQ(ModernPreparedMaterialsBudgetReached(&s_table), 0);
    EXPECT_EQ(s_table.count, 2u);
    // 0x2000000 is 33554432 bytes: the two 16 MiB images of assets 1 and 3.
    EXPECT_EQ(s_table.bytes, 0x2000000u);
    for (uint32_t asset = 1; asset <= 4; asset++) {
        const RenderInstance instance = Instance(asset);
        // Only the even assets, 2 and 4, were passed over for size, so only they are recorded as
        // passed.
        EXPECT_EQ(ModernPreparedMaterialsPassed(&s_table, &instance, 0, 0), asset % 2 == 0) << asset;
    }
    ModernPreparedMaterialsClear(&s_table);
    const RenderInstance passed = Instance(2);
    EXPECT_EQ(ModernPreparedMaterialsPassed(&s_table, &passed, 0, 0), 0) << "forgotten at the clearing";
}

TEST_F(PreparedMaterialsTest, CopiesAreIndependent)
{
    RenderMaterial material;
    RenderMaterialDefault(&material);
    // The buffer holds two paths, one at offset 0 and one at offset 1024, the way the copy below
    // hands them back.
    char paths[kModernMaterialPathBytes];
    strcpy(paths, "a/b.rgba");
    strcpy(paths + 1024, "a/b.mask");
    material.texture = {paths, 8};
    material.secondaryTexture = {paths + 1024, 8};
    const RenderInstance instance = Instance(7);
    RgbaImage image = Image(4, 4, 0x55);
    ASSERT_EQ(ModernPreparedMaterialsStore(&s_table, &instance, 0, 0, &material, &image), 1);
    // Once stored, everything the caller holds is wiped and freed, so any 0x55 byte or path found
    // below can only come from the table's own storage.
    memset(image.pixels, 0, (size_t)image.size); // the caller's copy
    memset(paths, 'x', sizeof(paths));
    free(image.pixels);

    // Two rounds: the first copy is scribbled with 0xEE before the second is taken, so a block
    // shared between copies would show in the second round.
    for (int n = 0; n < 2; n++) {
        RenderMaterial out;
        RgbaImage copy = {};
        char outPaths[kModernMaterialPathBytes];
        ASSERT_EQ(ModernPreparedMaterialsCopy(&s_table, &instance, 0, 0, &out, &copy, outPaths), 1);
        ASSERT_EQ(copy.size, 64u);
        for (uint64_t i = 0; i < copy.size; i++) {
            ASSERT_EQ(copy.pixels[i], 0x55) << "copy " << n << " byte " << i;
        }
        // The copied material's texture span points into the caller's outPaths buffer, which
        // receives both paths at their original offsets.
        EXPECT_EQ(out.texture.text, outPaths);
        EXPECT_STREQ(outPaths, "a/b.rgba");
        EXPECT_STREQ(outPaths + 1024, "a/b.mask");
        memset(copy.pixels, 0xEE, (size_t)copy.size); // must not reach the next copy
        free(copy.pixels);
    }
    RenderMaterial out;
    RgbaImage copy = {};
    char outPaths[kModernMaterialPathBytes];
    // Material number 1 was never stored for this instance, so the copy fails and the image is
    // left with null pixels.
    EXPECT_EQ(ModernPreparedMaterialsCopy(&s_table, &instance, 1, 0, &out, &copy, outPaths), 0) << "another number";
    EXPECT_EQ(copy.pixels, nullptr);
}

} // namespace
