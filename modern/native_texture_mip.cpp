// RGBA8 mip chains. Sizes are worked in 64 bits with overflow checks, since
// image sides come from files.
#include "modern/native_textures.h"

#include "modern/rgba_image.h"

#include <stdlib.h>
#include <string.h>

// Floors the half of a side but never goes below 1, so 5 gives 2 and 1 stays 1; every level size
// and downsample in this file follows this rule.
static uint32_t Half(uint32_t side)
{
    return side > 1 ? side / 2 : 1;
}

// Counts levels by halving both sides until both reach 1 or the maximum is hit. For example, 8x2
// with a maximum of 10 goes 8x2, 4x1, 2x1, 1x1, which is 4 levels. A zero side or a zero maximum
// gives 0.
uint32_t TextureMipLevelCount(uint32_t width, uint32_t height, uint32_t maximum)
{
    if (width == 0 || height == 0 || maximum == 0) {
        return 0;
    }
    uint32_t levels = 1;
    while (levels < maximum && (width > 1 || height > 1)) {
        width = Half(width);
        height = Half(height);
        levels++;
    }
    return levels;
}

// 4096 >> 7 is 32, so eight levels take the largest allowed side down to the coarsest side.
static_assert((kTextureLargestSide >> (kTextureUploadLevelsMost - 1)) == kTextureCoarsestSide,
              "the sampler reaches the largest texture's coarsest level");

// Counts the halvings that bring the longer side to 32 or below, then lets TextureMipLevelCount
// cap that by the image's own levels. For 1024x512 the side runs 1024 to 32, giving 6, so 6
// levels. For 100x20 the loop stops at 25 with 3, the floor of 4 applies, and the result is
// 100x20, 50x10, 25x5, 12x2. A zero side still returns 0 through the final call.
uint32_t TextureUploadLevelCount(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    for (uint32_t side = width > height ? width : height; side > kTextureCoarsestSide; side /= 2) {
        levels++;
    }
    return TextureMipLevelCount(width, height, levels > kTextureUploadLevels ? levels : kTextureUploadLevels);
}

// Bytes of one level; 0 on overflow.
static uint64_t LevelBytes(uint32_t width, uint32_t height)
{
    // Width times height times 4 can pass 64 bits for 32-bit sides, so both products are checked.
    // A zero side also yields 0, which callers treat as failure.
    uint64_t bytes = 0;
    if (__builtin_mul_overflow((uint64_t)width, (uint64_t)height, &bytes) ||
        __builtin_mul_overflow(bytes, (uint64_t)4, &bytes)) {
        return 0;
    }
    return bytes;
}

// Bytes of the first `levels` levels; 0 on overflow.
static uint64_t LevelsBytes(uint32_t width, uint32_t height, uint32_t levels)
{
    // Sums each level's bytes while halving the sides. For 4x2 over 3 levels this is 32 + 8 + 4 =
    // 44.
    uint64_t total = 0;
    for (uint32_t level = 0; level < levels; level++) {
        const uint64_t bytes = LevelBytes(width, height);
        if (bytes == 0 || __builtin_add_overflow(total, bytes, &total)) {
            return 0;
        }
        width = Half(width);
        height = Half(height);
    }
    return total;
}

// The offset of a level is the byte count of all levels before it. For 4x2, level 2 starts at 40.
int64_t TextureMipLevelOffsetRGBA8(uint32_t width, uint32_t height, uint32_t level)
{
    if (width == 0 || height == 0) {
        return -1;
    }
    // The chain through this level must fit too, so an offset is always
    // followed by a level that can be addressed.
    const uint64_t through = LevelsBytes(width, height, level + 1);
    // If level is UINT32_MAX, level + 1 wraps to 0, so the sum is 0 and -1 is returned. The
    // INT64_MAX test keeps the signed cast below exact.
    if (through == 0 || through > (uint64_t)INT64_MAX) {
        return -1;
    }
    return level == 0 ? 0 : (int64_t)LevelsBytes(width, height, level);
}

uint64_t TextureMipChainSizeRGBA8(uint32_t width, uint32_t height, uint32_t levels)
{
    if (width == 0 || height == 0 || levels == 0) {
        return 0;
    }
    return LevelsBytes(width, height, levels);
}

// Destination texel (x, y) is the rounded mean of the source block
// [x*ws/wd, (x+1)*ws/wd) by [y*hs/hd, (y+1)*hs/hd). Every block starts at
// or after its destination texel's own offset, so this also works in place.
static void Downsample(const uint8_t *source, uint32_t ws, uint32_t hs, uint8_t *destination, uint32_t wd,
                      uint32_t hd)
{
    // Block bounds are computed in 64 bits so that y times the source height cannot wrap. With ws
    // 5 and wd 2, the blocks are columns [0,2) and [2,5), so every source column is used. Each
    // block holds at least one texel because wd never exceeds ws under the halving rule.
    for (uint32_t y = 0; y < hd; y++) {
        const uint32_t y0 = (uint32_t)((uint64_t)y * hs / hd);
        const uint32_t y1 = (uint32_t)((uint64_t)(y + 1) * hs / hd);
        for (uint32_t x = 0; x < wd; x++) {
            const uint32_t x0 = (uint32_t)((uint64_t)x * ws / wd);
            const uint32_t x1 = (uint32_t)((uint64_t)(x + 1) * ws / wd);
            // n is the block's texel count. Adding n/2 before dividing rounds the mean to the
            // nearest value.
            const uint32_t n = (x1 - x0) * (y1 - y0);
            uint32_t sum[4] = {};
            for (uint32_t sy = y0; sy < y1; sy++) {
                const uint8_t *row = source + ((uint64_t)sy * ws + x0) * 4;
                for (uint32_t sx = 0; sx < x1 - x0; sx++) {
                    for (int c = 0; c < 4; c++) {
                        sum[c] += row[sx * 4 + c];
                    }
                }
            }
            uint8_t *out = destination + ((uint64_t)y * wd + x) * 4;
            for (int c = 0; c < 4; c++) {
                out[c] = (uint8_t)((sum[c] + n / 2) / n);
            }
        }
    }
}

int TextureBuildMipChainRGBA8(const uint8_t *rgba, uint32_t width, uint32_t height, uint32_t levels,
                              uint8_t *destination, uint64_t destinationSize)
{
    // The level count must be exactly reachable for this image, so asking for more levels than
    // halving gives is rejected, not truncated.
    if (rgba == nullptr || destination == nullptr || width == 0 || height == 0 || levels == 0 ||
        TextureMipLevelCount(width, height, levels) != levels) {
        return 0;
    }
    const uint64_t chain = TextureMipChainSizeRGBA8(width, height, levels);
    if (chain == 0 || destinationSize < chain) {
        return 0;
    }
    // Level 0 is premultiplied straight into the destination, rounding to nearest. For colour 200
    // and alpha 128, (25600 + 127) / 255 gives 100. Later levels read only the destination, never
    // the caller's pixels.
    const uint64_t texels = (uint64_t)width * height;
    for (uint64_t i = 0; i < texels; i++) {
        const uint8_t *in = rgba + i * 4;
        uint8_t *out = destination + i * 4;
        for (int c = 0; c < 3; c++) {
            out[c] = (uint8_t)(((uint32_t)in[c] * in[3] + 127) / 255);
        }
        out[3] = in[3];
    }
    uint8_t *source = destination;
    for (uint32_t level = 1; level < levels; level++) {
        const uint32_t wd = Half(width), hd = Half(height);
        // Each level starts right after the previous one's bytes, so this layout matches
        // LevelsBytes and TextureMipLevelOffsetRGBA8.
        uint8_t *next = source + (uint64_t)width * height * 4;
        Downsample(source, width, height, next, wd, hd);
        source = next;
        width = wd;
        height = hd;
    }
    return 1;
}

// The chain is zeroed first so that any failure returns an empty chain. An image whose size
// disagrees with width times height times 4 is refused before being changed.
int TextureFitUploadChainRGBA8(RgbaImage *image, TextureUploadChain *chain)
{
    *chain = {};
    if (image->pixels == nullptr || image->width == 0 || image->height == 0 ||
        image->size != (uint64_t)image->width * image->height * 4) {
        return 0;
    }
    TextureHalveToFitRGBA8(image->pixels, &image->width, &image->height, kTextureLargestSide);
    image->size = (uint64_t)image->width * image->height * 4;
    const uint32_t levels = TextureUploadLevelCount(image->width, image->height);
    const uint64_t size = TextureMipChainSizeRGBA8(image->width, image->height, levels);
    // Chains above UINT32_MAX bytes are not allocated. free on the null result is harmless.
    uint8_t *bytes = size != 0 && size <= UINT32_MAX ? (uint8_t *)malloc((size_t)size) : nullptr;
    if (bytes == nullptr || !TextureBuildMipChainRGBA8(image->pixels, image->width, image->height, levels, bytes, size)) {
        free(bytes);
        return 0;
    }
    int32_t partial = 0, opaque = 1;
    // Scans the alpha byte of each texel of the fitted, unpremultiplied image. One alpha strictly
    // between 0 and 255 sets partial, and any alpha other than 255 clears opaque.
    for (uint64_t i = 3; i < image->size; i += 4) {
        partial |= image->pixels[i] != 0 && image->pixels[i] != 255;
        opaque &= image->pixels[i] == 255;
    }
    *chain = {bytes, size, image->width, image->height, levels, partial, opaque};
    return 1;
}

void TextureHalveToFitRGBA8(uint8_t *rgba, uint32_t *width, uint32_t *height, uint32_t largest)
{
    // Halves both sides each pass until neither exceeds largest. For 10000x3000 with 4096, the
    // image goes to 5000x1500 and then 2500x750, downsampling in place each time.
    while (*width > largest || *height > largest) {
        const uint32_t wd = Half(*width), hd = Half(*height);
        Downsample(rgba, *width, *height, rgba, wd, hd);
        *width = wd;
        *height = hd;
    }
}
