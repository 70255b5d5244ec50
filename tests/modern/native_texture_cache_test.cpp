// The texture cache's CPU parts: the key and its hash worked by hand from
// the hash's constants and shifts, the index's order, probing and limits,
// and mip chains whose sizes, offsets and texels are worked by hand.
#include "modern/native_textures.h"
#include "render/native_draw.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <vector>

namespace {

TextureCacheKey Key(uint32_t asset, uint32_t material, uint32_t set, uint8_t variant, uint8_t paint, uint8_t paint1,
                    uint8_t paint2)
{
    TextureCacheKey key = {};
    key.assetKey = asset;
    key.material = material;
    key.assetSet = set;
    key.variant = variant;
    key.paint = paint;
    key.paint1 = paint1;
    key.paint2 = paint2;
    return key;
}

TEST(TextureKey, IsTheSpansIdentity)
{
    RenderNativeDraw span = {};
    span.assetKey = 7;
    span.assetSet = 3;
    span.material = 0x1234;
    span.variant = 2;
    span.paint = 1;
    span.paint1 = 4;
    span.paint2 = 17;
    span.mesh = 99; // not part of the texture's identity
    span.first = 300;
    const TextureCacheKey key = ModernTextureKeyFromSpan(&span);
    const TextureCacheKey expected = Key(7, 0x1234, 3, 2, 1, 4, 17);
    EXPECT_TRUE(ModernTextureKeyEqual(&key, &expected));
    // Bytes 12..15 in order: variant, paint, paint1, paint2.
    const uint8_t *bytes = (const uint8_t *)&key;
    EXPECT_EQ(bytes[12], 2);
    EXPECT_EQ(bytes[15], 17);
    for (const TextureCacheKey &other : {Key(7, 0x1234, 3, 2, 1, 4, 18), Key(7, 0x1234, 0, 2, 1, 4, 17),
                                         Key(8, 0x1234, 3, 2, 1, 4, 17)}) {
        EXPECT_FALSE(ModernTextureKeyEqual(&key, &other));
    }
}

TEST(TextureKey, HashWorkedByHand)
{
    // h, then h XOR (h >> 16).
    const struct {
        TextureCacheKey key;
        uint32_t hash;
    } cases[] = {
        {Key(0, 0, 0, 0, 0, 0, 0), 0},
        {Key(0, 0, 0, 0, 1, 0, 0), 0x00800080u}, // paint << 23
        {Key(0, 0, 0, 1, 0, 0, 0), 0x01000100u}, // variant << 24
        {Key(0, 0, 0, 0, 0, 1, 0), 0x00000100u}, // paint1 << 8
        {Key(0, 0, 0, 0, 0, 0, 1), 0x00010001u}, // paint2 << 16
        {Key(1, 0, 0, 0, 0, 0, 0), 0x9E37E786u}, // 0x9E3779B1 ^ 0x9E37
        {Key(0, 1, 0, 0, 0, 0, 0), 0xC2B26C8Fu}, // 0xC2B2AE3D ^ 0xC2B2
        {Key(0, 0, 1, 0, 0, 0, 0), 0x85EB4F9Cu}, // 0x85EBCA77 ^ 0x85EB
        // paint and variant overlap at bit 24 as 23 + 1: 0x01800000 ^ 0x0180.
        {Key(0, 0, 0, 1, 1, 0, 0), 0x01800180u},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ModernTextureKeyHash(&c.key), c.hash) << std::hex << c.hash;
    }
}

TEST(TextureIndex, ProbesOnAndWrapsAtTheLastSlot)
{
    static ModernTextureIndex index = {};
    ModernTextureIndexClear(&index);
    // h = paint2 << 16 | paint1 << 8, folded: low twelve bits
    // (paint1 & 15) << 8 ^ paint2 = 0xFFF for both.
    const TextureCacheKey a = Key(0, 0, 0, 0, 0, 0x0F, 0xFF);
    const TextureCacheKey b = Key(0, 0, 0, 0, 0, 0x1F, 0xFF);
    const TextureCacheKey zero = Key(0, 0, 0, 0, 0, 0, 0); // home slot 0
    ASSERT_EQ(ModernTextureKeyHash(&a) & 0xFFF, 0xFFFu);
    ASSERT_EQ(ModernTextureKeyHash(&b) & 0xFFF, 0xFFFu);
    EXPECT_EQ(ModernTextureIndexInsert(&index, &a), 1);
    EXPECT_EQ(ModernTextureIndexInsert(&index, &b), 1);
    EXPECT_EQ(ModernTextureIndexInsert(&index, &zero), 1);
    EXPECT_EQ(index.slots[4095], 1); // a at its home
    EXPECT_EQ(index.slots[0], 2);    // b wrapped round
    EXPECT_EQ(index.slots[1], 3);    // zero's home was taken by b
    EXPECT_EQ(ModernTextureIndexFind(&index, &a), 0);
    EXPECT_EQ(ModernTextureIndexFind(&index, &b), 1);
    EXPECT_EQ(ModernTextureIndexFind(&index, &zero), 2);
    const TextureCacheKey absent = Key(0, 0, 0, 0, 0, 0x2F, 0xFF);
    EXPECT_EQ(ModernTextureIndexFind(&index, &absent), -1);
}

TEST(TextureIndex, KeepsInsertionOrderUpToItsCapacity)
{
    static ModernTextureIndex index = {};
    ModernTextureIndexClear(&index);
    for (uint32_t i = 0; i < 2048; i++) {
        const TextureCacheKey key = Key(i, 5, 1, 0, 0, 0, 0);
        ASSERT_EQ(ModernTextureIndexInsert(&index, &key), 1) << i;
    }
    EXPECT_EQ(index.count, 2048u);
    for (uint32_t i = 0; i < 2048; i++) {
        const TextureCacheKey key = Key(i, 5, 1, 0, 0, 0, 0);
        ASSERT_EQ(ModernTextureIndexFind(&index, &key), (int32_t)i);
    }
    const TextureCacheKey again = Key(700, 5, 1, 0, 0, 0, 0);
    EXPECT_EQ(ModernTextureIndexInsert(&index, &again), 1);
    EXPECT_EQ(ModernTextureIndexFind(&index, &again), 700);
    EXPECT_EQ(index.count, 2048u);
    const TextureCacheKey more = Key(2048, 5, 1, 0, 0, 0, 0);
    EXPECT_EQ(ModernTextureIndexInsert(&index, &more), 0);
    EXPECT_EQ(ModernTextureIndexFind(&index, &more), -1);

    ModernTextureIndexClear(&index);
    EXPECT_EQ(ModernTextureIndexFind(&index, &again), -1);
    EXPECT_EQ(index.count, 0u);
}

TEST(TextureMip, LevelCounts)
{
    const struct {
        uint32_t w, h, maximum, levels;
    } cases[] = {
        {256, 64, 4, 4}, {2, 1, 4, 2}, {1, 1, 4, 1}, {0, 8, 4, 0}, {8, 0, 4, 0}, {8, 8, 0, 0}, {1, 16, 9, 5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TextureMipLevelCount(c.w, c.h, c.maximum), c.levels) << c.w << "x" << c.h << " max " << c.maximum;
    }
}

TEST(TextureMip, UploadLevelsReachASourcesCoarsestSide)
{
    // A source texture (256 a side) keeps four levels, down to 32; a larger
    // one gets as many as bring its longer side to 32 (4096: 4096 2048 1024
    // 512 256 128 64 32), a small one four or as many as it has.
    const struct {
        uint32_t w, h, levels;
    } cases[] = {
        {256, 256, 4}, {8, 8, 4},      {2, 1, 2},     {1, 1, 1},       {0, 4, 0},      {300, 300, 5},
        {512, 512, 5}, {1024, 64, 6}, {64, 2048, 7}, {4096, 4096, 8}, {4096, 1, 8},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TextureUploadLevelCount(c.w, c.h), c.levels) << c.w << "x" << c.h;
    }
    EXPECT_EQ(TextureUploadLevelCount(kTextureLargestSide, kTextureLargestSide), (uint32_t)kTextureUploadLevelsMost)
        << "the sampler's level range covers the largest texture";
}

TEST(TextureMip, SizesAndOffsetsOfAnEightByFourChain)
{
    // 8x4 (128 bytes), 4x2 (32), 2x1 (8), 1x1 (4).
    EXPECT_EQ(TextureMipChainSizeRGBA8(8, 4, 4), 172u);
    const int64_t offsets[] = {0, 128, 160, 168};
    for (uint32_t level = 0; level < 4; level++) {
        EXPECT_EQ(TextureMipLevelOffsetRGBA8(8, 4, level), offsets[level]) << level;
    }
    // Zero sides, zero levels and sizes past 64 bits.
    EXPECT_EQ(TextureMipChainSizeRGBA8(0, 4, 4), 0u);
    EXPECT_EQ(TextureMipChainSizeRGBA8(8, 4, 0), 0u);
    EXPECT_EQ(TextureMipChainSizeRGBA8(0xFFFFFFFFu, 0xFFFFFFFFu, 1), 0u);
    EXPECT_EQ(TextureMipLevelOffsetRGBA8(0, 4, 0), -1);
    EXPECT_EQ(TextureMipLevelOffsetRGBA8(0xFFFFFFFFu, 0xFFFFFFFFu, 1), -1);

    std::vector<uint8_t> image(8 * 4 * 4, 255);
    std::vector<uint8_t> chain(172);
    EXPECT_EQ(TextureBuildMipChainRGBA8(image.data(), 8, 4, 4, chain.data(), 171), 0);
    EXPECT_EQ(TextureBuildMipChainRGBA8(image.data(), 8, 4, 5, chain.data(), 1000), 0); // only four levels
    EXPECT_EQ(TextureBuildMipChainRGBA8(nullptr, 8, 4, 4, chain.data(), 172), 0);
    EXPECT_EQ(TextureBuildMipChainRGBA8(image.data(), 8, 4, 4, chain.data(), 172), 1);
}

// Level texels by hand: level 0 premultiplied, each of r, g, b
// floor((v * a + 127) / 255); below it the rounded mean floor((s + n/2) / n).
TEST(TextureMip, PremultipliesAndAveragesTwoByTwo)
{
    const std::vector<uint8_t> image = {
        200, 100, 50,  128, 255, 0,  0,  0,   // (100, 50, 25, 128), (0, 0, 0, 0)
        255, 255, 255, 255, 10,  20, 30, 255, // unchanged at full alpha
    };
    std::vector<uint8_t> chain(20);
    ASSERT_EQ(TextureBuildMipChainRGBA8(image.data(), 2, 2, 2, chain.data(), chain.size()), 1);
    const std::vector<uint8_t> expected = {
        100, 50, 25, 128, 0, 0, 0, 0, 255, 255, 255, 255, 10, 20, 30, 255,
        // r (100 + 0 + 255 + 10 + 2) / 4, g (50 + 0 + 255 + 20 + 2) / 4,
        // b (25 + 0 + 255 + 30 + 2) / 4, a (128 + 0 + 255 + 255 + 2) / 4.
        91, 81, 78, 160,
    };
    EXPECT_EQ(chain, expected);
}

TEST(TextureMip, ThreeByOneBecomesTheRoundedMeanOfAllThree)
{
    const std::vector<uint8_t> image = {10, 1, 0, 255, 20, 1, 0, 255, 32, 0, 1, 255};
    std::vector<uint8_t> chain(16);
    ASSERT_EQ(TextureMipLevelCount(3, 1, 4), 2u);
    ASSERT_EQ(TextureBuildMipChainRGBA8(image.data(), 3, 1, 2, chain.data(), chain.size()), 1);
    // r (62 + 1) / 3 = 21 where a truncated mean says 20; g (2 + 1) / 3;
    // b (1 + 1) / 3.
    const std::vector<uint8_t> level1(chain.begin() + 12, chain.end());
    EXPECT_EQ(level1, (std::vector<uint8_t>{21, 1, 0, 255}));
}

TEST(TextureMip, HalvesOversizedImagesUntilTheyFit)
{
    // Red = 10 x column + row; 5x2 halves to 2x1 with blocks of columns
    // 0..1 and 2..4 over both rows.
    std::vector<uint8_t> image;
    for (uint32_t y = 0; y < 2; y++) {
        for (uint32_t x = 0; x < 5; x++) {
            image.insert(image.end(), {(uint8_t)(10 * x + y), 7, 9, 255});
        }
    }
    uint32_t w = 5, h = 2;
    TextureHalveToFitRGBA8(image.data(), &w, &h, 2);
    ASSERT_EQ(w, 2u);
    ASSERT_EQ(h, 1u);
    // (0 + 10 + 1 + 11 + 2) / 4 = 6; (20 + 30 + 40 + 21 + 31 + 41 + 3) / 6 = 31.
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 8),
              (std::vector<uint8_t>{6, 7, 9, 255, 31, 7, 9, 255}));
    uint32_t fits = 4096, one = 1;
    TextureHalveToFitRGBA8(image.data(), &fits, &one, 4096);
    EXPECT_EQ(fits, 4096u); // a side of exactly the limit stays
}

} // namespace
