/*
 * Builds the team-logo sample block: a zero-filled block whose two equal halves hold 2112-byte
 * blocks, with emblem 3 written in the first half and background 7 in the second. Each sample gets
 * its palette entries and a 64 x 64 image of 4-bit pixels, two pixels per byte.
 */
#include "tools/asset_builder/team_logo_samples.h"

enum {
    kBankBytes = kAssetSampleBlockBytes / 2,
    kBlockBytes = 2112,
    kPaletteBytes = 32,
    kImageOffset = 64,
    kSize = 64,
};

// Emblem entries 1..11 and background entries 12..15: distinct colours
// (entry 5 yellow, 12 red, 13 blue).
static const uint16_t s_emblemColours[11] = {0x8421, 0x801F, 0x83E0, 0xFC00, 0x83FF,
                                             0xFC1F, 0xFFE0, 0xC210, 0x8010, 0x8200, 0xC000};
static const uint16_t s_backgroundColours[4] = {0x801F, 0xFC00, 0x83E0, 0xFFFF};

uint16_t AssetSampleEmblemColour(int32_t entry)
{
    return entry >= 1 && entry <= 11 ? s_emblemColours[entry - 1] : 0;
}

uint16_t AssetSampleBackgroundColour(int32_t entry)
{
    return entry >= 12 && entry <= 15 ? s_backgroundColours[entry - 12] : 0;
}

static void PutPixel(uint8_t *image, int32_t x, int32_t y, int32_t colour)
{
    // Rows are 32 bytes; even x takes the low nibble, so (21, 20) is the high nibble of byte 650;
    // the colour must be 0..15.
    uint8_t &byte = image[y * kSize / 2 + x / 2];
    byte = (uint8_t)(x % 2 == 0 ? (byte & 0xF0) | colour : (byte & 0x0F) | colour << 4);
}

static void PutPalette(uint8_t *palette, int32_t first, int32_t last, uint16_t (*colour)(int32_t))
{
    // Entries are written little-endian at 2i, and those outside first..last stay zero.
    for (int32_t i = first; i <= last; i++) {
        palette[2 * i] = (uint8_t)colour(i);
        palette[2 * i + 1] = (uint8_t)(colour(i) >> 8);
    }
}

AssetBytes AssetBuildTeamLogoSamples(void)
{
    AssetBytes bytes(kAssetSampleBlockBytes);
    // Emblem 3 falls in the second 2112-byte block, at byte 2112, and being odd uses the palette
    // 32 bytes in.
    uint8_t *emblem = bytes.data() + (size_t)(kAssetSampleEmblem / 2) * kBlockBytes;
    PutPalette(emblem + (kAssetSampleEmblem & 1) * kPaletteBytes, 1, 11, AssetSampleEmblemColour);
    for (int32_t y = kAssetSampleSquareFirst; y <= kAssetSampleSquareLast; y++) {
        for (int32_t x = kAssetSampleSquareFirst; x <= kAssetSampleSquareLast; x++) {
            PutPixel(emblem + kImageOffset, x, y, kAssetSampleEmblemColour);
        }
    }
    // Background 7 lands at 21120 + 3 × 2112 = 27456, also with the odd palette at +32.
    uint8_t *background = bytes.data() + kBankBytes + (size_t)(kAssetSampleBackground / 2) * kBlockBytes;
    PutPalette(background + (kAssetSampleBackground & 1) * kPaletteBytes, 12, 15, AssetSampleBackgroundColour);
    for (int32_t y = 0; y < kSize; y++) {
        // Rows 0..3 take colour 12, rows 4..7 colour 13, and so on in bands of four.
        const int32_t colour = y / kAssetSampleStripeRows % 2 == 0 ? kAssetSampleStripeA : kAssetSampleStripeB;
        for (int32_t x = 0; x < kSize; x++) {
            PutPixel(background + kImageOffset, x, y, colour);
        }
    }
    return bytes;
}
