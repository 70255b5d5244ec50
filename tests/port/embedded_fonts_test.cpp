/*
 * Checks that each font built into the program parses with stb_truetype, has the expected family
 * name and maps every printable ASCII character to a glyph; FamilyName turns the name record's
 * UTF-16BE bytes into ASCII.
 */
#include "port/base/embedded_fonts.h"

#include <stb_truetype.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The family name (name id 1, Windows platform, UTF-16BE English) as ASCII.
std::string FamilyName(const stbtt_fontinfo &font)
{
    int length = 0;
    const char *name = stbtt_GetFontNameString(&font, &length, STBTT_PLATFORM_ID_MICROSOFT,
                                               STBTT_MS_EID_UNICODE_BMP, STBTT_MS_LANG_ENGLISH, 1);
    std::string ascii;
    // Starting at 1 keeps the low byte of each big-endian unit; a null name gives an empty string.
    for (int i = 1; name != nullptr && i < length; i += 2) {
        ascii += name[i];
    }
    return ascii;
}

struct EmbeddedFont {
    const unsigned char *data;
    uint32_t size;
    const char *family;
};

TEST(EmbeddedFonts, AreTheFontsTheProgramNames)
{
    const EmbeddedFont fonts[] = {
        {ibm_plex_sans_ttf, ibm_plex_sans_ttf_len, "IBM Plex Sans"},
        {archivo_black_ttf, archivo_black_ttf_len, "Archivo Black"},
    };
    for (const EmbeddedFont &f : fonts) {
        SCOPED_TRACE(f.family);
        int offset = stbtt_GetFontOffsetForIndex(f.data, 0);
        ASSERT_GE(offset, 0);
        // The offset must lie inside the data before InitFont reads there.
        ASSERT_LT((uint32_t)offset, f.size);
        stbtt_fontinfo font;
        ASSERT_EQ(stbtt_InitFont(&font, f.data, offset), 1);
        EXPECT_EQ(FamilyName(font), f.family);
        // Every printable ASCII character has a glyph of its own.
        for (int c = 0x21; c < 0x7F; c++) {
            // Glyph 0 is the missing glyph.
            EXPECT_NE(stbtt_FindGlyphIndex(&font, c), 0) << "character " << c;
        }
    }
}

} // namespace
