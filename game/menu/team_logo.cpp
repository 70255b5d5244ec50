// The team's records and what moves them into video memory: the logo's
// palette, a blank palette for the shops, the sample logos composed from
// the car-select container's block and the team-name texture.
#include "game/menu/team_logo.h"

#include "game/data/design_mode_data.h"
#include "game/menu/menu_runtime.h"
#include "tesk/src/tesk/libgpu.h"

#include <string.h>

uint16_t g_TeamLogoClut[kTeamLogoColourCount];
uint32_t g_TeamLogoCanvas[kTeamLogoWordCount];
const uint8_t *g_TeamLogoSampleData;
// 16 halfwords by 64 rows: 64 pixels a row at 4 bits each.
const RECT g_TeamLogoRect = {656, 48, 16, 64};
const RECT g_TeamLogoClutRect = {16, 480, 16, 1};

// The first five characters come from the default name; entries 5..15 start at 0.
uint8_t g_TeamNameChars[kTeamNameCapacity] = {kTeamNameDefault[0], kTeamNameDefault[1], kTeamNameDefault[2],
                                              kTeamNameDefault[3], kTeamNameDefault[4]};
uint8_t g_TeamNameLength = kTeamNameStartLength;
// 42 characters and the closing NUL; a code is an index into this array.
const char g_TeamNameAlphabet[kTeamNameCodeMax + 2] = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ.-!?@";

static_assert((int)kTeamNameDefaultLength == (int)kTeamNameStartLength, "the default name fills the start length");
static_assert((int)kTeamNameAreaWidth == kTeamNameMaxLength * kTeamNameGlyphWidth, "six glyphs fill the name area");

enum {
    kEmblemFirstEntry = 1,
    kEmblemLastEntry = 11,
    kBackgroundLastEntry = 15,
    // 64 x 64 pixels at two a byte is 2048 bytes, so 64 + 2048 fills a 2112-byte block.
    kSampleImageBytes = kTeamLogoSize * kTeamLogoSize / 2,
};

// Shop cars show no decoration: every colour 0, transparent.
static const uint16_t s_blankClut[kTeamLogoColourCount] = {};

static_assert((int)kTeamLogoSampleImageOffset + (int)kSampleImageBytes == (int)kTeamLogoSampleBlockBytes,
              "a sample block is two palettes and one image");
static_assert(kTeamLogoSampleBankBytes == 10 * kTeamLogoSampleBlockBytes, "a bank is ten blocks");

void UploadTeamLogoClut(void)
{
    RECT rect = g_TeamLogoClutRect;
    LoadImage(&rect, g_TeamLogoClut);
}

void RestoreTeamLogoClut(void)
{
    RECT rect = g_TeamLogoClutRect;
    LoadImage(&rect, s_blankClut);
}

int32_t TeamNameLength(void)
{
    // A stored length above 6 reads as 6, so 9 gives 6.
    return g_TeamNameLength > kTeamNameMaxLength ? (int32_t)kTeamNameMaxLength : (int32_t)g_TeamNameLength;
}

// Sample s of a bank: its block and, within it, its palette.
static const uint8_t *SampleBlock(const uint8_t *bank, int32_t sample)
{
    // Two samples share a block: samples 6 and 7 both start 3 x 2112 = 6336 bytes in.
    return bank + (size_t)(sample / 2) * kTeamLogoSampleBlockBytes;
}

static uint16_t SampleColour(const uint8_t *block, int32_t sample, int32_t entry)
{
    // An odd sample takes the block's second palette, 32 bytes on.
    const uint8_t *palette = block + (size_t)(sample & 1) * kTeamLogoSamplePaletteBytes;
    // Each colour is two bytes, low byte first: entry 12 reads bytes 24 and 25.
    return (uint16_t)(palette[2 * entry] | palette[2 * entry + 1] << 8);
}

// The emblem's nibble, or the background's where the emblem's is 0.
static uint8_t ComposeNibble(uint8_t emblem, uint8_t background)
{
    return emblem != 0 ? emblem : background;
}

void ComposeSampleTeamLogo(TeamLogoEditorState *editor, int32_t emblem, int32_t background)
{
    // The unsigned casts catch negative indices; a refused call leaves the canvas and the palette
    // as they were.
    if (g_TeamLogoSampleData == nullptr || (uint32_t)emblem >= kTeamLogoSampleCount ||
        (uint32_t)background >= kTeamLogoSampleCount) {
        return;
    }
    const uint8_t *emblemBlock = SampleBlock(g_TeamLogoSampleData, emblem);
    // The background bank starts after the ten emblem blocks, 21,120 bytes in.
    const uint8_t *backgroundBlock = SampleBlock(g_TeamLogoSampleData + kTeamLogoSampleBankBytes, background);
    // Entry 0 is never written here.
    for (int32_t entry = kEmblemFirstEntry; entry <= kBackgroundLastEntry; entry++) {
        g_TeamLogoClut[entry] = entry <= kEmblemLastEntry ? SampleColour(emblemBlock, emblem, entry)
                                                           : SampleColour(backgroundBlock, background, entry);
    }
    const uint8_t *front = emblemBlock + kTeamLogoSampleImageOffset;
    const uint8_t *back = backgroundBlock + kTeamLogoSampleImageOffset;
    // Four bytes a word at two pixels a byte gives eight pixels per word, over 512 words.
    for (int32_t word = 0; word < kTeamLogoWordCount; word++) {
        uint32_t pixels = 0;
        for (int32_t b = 0; b < 4; b++) {
            const uint8_t f = front[word * 4 + b];
            const uint8_t k = back[word * 4 + b];
            // Each nibble is one pixel: with emblem byte 0x30 and background byte 0x57, the low
            // pixel takes 7 and the high pixel 3, giving 0x37.
            const uint8_t low = ComposeNibble(f & 15, k & 15);
            const uint8_t high = ComposeNibble(f >> 4, k >> 4);
            pixels |= (uint32_t)(low | high << 4) << (8 * b);
        }
        g_TeamLogoCanvas[word] = pixels;
    }
    if (editor != nullptr) {
        memcpy(editor->paletteCopy, &g_TeamLogoClut[1], sizeof editor->paletteCopy);
    }
}

void ClearTeamNameTexture(void)
{
    RECT area = {kTeamNameAreaX, kTeamNameAreaY, kTeamNameAreaWidth, kTeamNameAreaHeight};
    LoadImage(&area, g_TeamNameBlankTile);
}

void UploadTeamNameTexture(const uint8_t *codes, int32_t length)
{
    // The whole area is cleared first, so a shorter name leaves none of a longer name's glyphs
    // behind.
    ClearTeamNameTexture();
    // A negative length or null codes load nothing after the clear; lengths above 6 load 6 glyphs.
    int32_t n = length < 0 || codes == nullptr ? 0 : length > kTeamNameMaxLength ? kTeamNameMaxLength : length;
    for (int32_t i = 0; i < n; i++) {
        const uint32_t code = codes[i];
        // Glyphs are 2 halfwords wide and start at 648 - n, so n glyphs span 2n centred on 648;
        // for 5 glyphs they start at 643, 645 ... 651.
        RECT glyph = {(int16_t)(kTeamNameCentreX - n + kTeamNameGlyphWidth * i), kTeamNameAreaY, kTeamNameGlyphWidth,
                      kTeamNameAreaHeight};
        // A code at or past kTeamNameGlyphCount loads the blank tile instead of a glyph.
        LoadImage(&glyph, code < kTeamNameGlyphCount ? (const void *)g_TeamNameFontGlyphs[code].texels
                                                     : (const void *)g_TeamNameBlankTile);
    }
}
