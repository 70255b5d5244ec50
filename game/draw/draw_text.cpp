// The five fonts and the digit drawer. Each text is a run of glyph sprites
// in one entry closed by one draw-mode primitive queued after them (so it is
// drawn first and governs them all). Every glyph keeps room for that closing
// primitive; the text stops at the first glyph that does not fit.
#include "game/draw/draw_2d_local.h"

// Font geometry in texture pixels; kLevelOpaque is the shading level that makes proportional text
// opaque, and kTwoByteLead is the byte that introduces a two-byte symbol.
enum {
    kSmallFontHeight = 12,
    kSmallFontCell = 6,      // fixed cells and the space
    kSmallFontFixedRow = 42, // fixed cells from this glyph on sit one row down
    kLargeFontHeight = 16,
    kLargeFontCell = 8,
    kLargeFontTop = 24,
    kSpriteFontHeight = 24,
    kSpriteFontPage = 29,
    kPropFontCell = 12,
    kPropFontPage = 41,
    kPropHighDrop = 4,       // the raised v sits 4 rows lower
    kPropHighAdvance = 60,   // and advances as far as the first word glyph
    kFont8x8Cell = 8,
    kFont8x8Page = 9,
    kFontQuestionMark = 31,  // entry of "?" in the fonts indexed from 32
    kLevelOpaque = 256,
    kTwoByteLead = 0x81,
};

// Returns false when no sprite packet can be had, which every caller treats as the end of the
// text; otherwise the sprite is linked into entry.
bool Draw2dGlyph(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v, int32_t clut,
                 int32_t r, int32_t g, int32_t b, bool shadeOff, bool semiTrans)
{
    SpritePacket *sprite = Draw2dNew<SpritePacket>(true);
    if (sprite == nullptr) {
        return false;
    }
    Draw2dFillSprite(sprite, x, y, w, h, u, v, clut, r, g, b, shadeOff, semiTrans);
    AddPrim(entry, sprite);
    return true;
}

static bool Glyph8x8(PacketTag *entry, int32_t x, int32_t y, int32_t u, int32_t v, int32_t clut, int32_t level,
                     bool shadeOff, bool semiTrans)
{
    Sprite8Packet *sprite = Draw2dNew<Sprite8Packet>(true);
    if (sprite == nullptr) {
        return false;
    }
    SetSprt8(sprite);
    sprite->r0 = sprite->g0 = sprite->b0 = (uint8_t)level;
    sprite->x0 = (int16_t)x, sprite->y0 = (int16_t)y;
    sprite->u0 = (uint8_t)u, sprite->v0 = (uint8_t)v;
    sprite->clut = (uint16_t)clut;
    SetShadeTex(sprite, shadeOff);
    SetSemiTrans(sprite, semiTrans);
    AddPrim(entry, sprite);
    return true;
}

// Entry n of the current ordering table, or of ordering table 0 of this
// frame's context; null when there is none.
static PacketTag *CurrentEntry(int32_t n)
{
    return g_RenderState.currentOt != nullptr ? &g_RenderState.currentOt[n] : nullptr;
}

static PacketTag *ScreenEntry(void)
{
    return g_DrawBuffer != nullptr ? &g_DrawBuffer->ot0[0] : nullptr;
}

// A character's glyph in a font beyond its digits and capitals.
struct CharGlyph {
    uint8_t c, glyph;
};
static const CharGlyph kSmallMarks[] = {{'/', 36}, {'.', 37}, {',', 38}, {'"', 39}, {'\'', 40}, {'-', 41}};
// The byte after the small font's lead byte 0x81.
static const CharGlyph kSmallSymbols[] = {{0x9B, 42}, {0xA0, 43}, {0x7E, 44}, {0xA2, 45}};
static const CharGlyph kLargeMarks[] = {{'.', 36}, {'-', 37}, {'!', 38}, {'?', 39}, {'@', 40},
                                        {'/', 43}, {',', 44}, {'"', 45}, {'\'', 46}, {':', 48}};

// Linear search over the short tables; -1 marks a character with no glyph, which callers skip.
static int32_t LookUp(uint8_t c, const CharGlyph *table, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        if (table[i].c == c) {
            return table[i].glyph;
        }
    }
    return -1;
}

// Both lettered fonts begin with the digits and the capitals; -1 for a
// character the font does not have.
template <size_t N>
static int32_t LetteredGlyphOf(uint8_t c, const CharGlyph (&marks)[N])
{
    // Digits take glyphs 0 to 9 and capitals 10 to 35, so 'C' gives 12; lowercase letters are in
    // neither marks table and give -1.
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'Z') {
        return 10 + (c - 'A');
    }
    return LookUp(c, marks, N);
}

// The small and large fonts: glyphs by character, fixed cells by glyph.
struct LetteredFont {
    const FontGlyph *glyphs;
    int32_t height;
    int32_t cell; // a fixed cell's width and every space's advance
    int32_t (*glyphOf)(uint8_t c);
    const CharGlyph *symbols; // after the lead byte 0x81, or null
    size_t symbolCount;
    void (*fixedCell)(int32_t glyph, int32_t *u, int32_t *v);
};

static int32_t SmallGlyphOf(uint8_t c)
{
    return LetteredGlyphOf(c, kSmallMarks);
}

static int32_t LargeGlyphOf(uint8_t c)
{
    return LetteredGlyphOf(c, kLargeMarks);
}

// Fixed cells run 42 to a row, 6 pixels each, the rest on the second row: glyph 10 sits at (60, 0)
// and glyph 43 at (6, 12).
static void SmallFixedCell(int32_t glyph, int32_t *u, int32_t *v)
{
    *u = glyph % kSmallFontFixedRow * kSmallFontCell;
    *v = glyph < kSmallFontFixedRow ? 0 : kSmallFontHeight;
}

// Large fixed cells wrap every 32 glyphs of width 8 below row 24: glyph 40 gives u 320 & 255 = 64
// and v 1 * 16 + 24 = 40.
static void LargeFixedCell(int32_t glyph, int32_t *u, int32_t *v)
{
    *u = (glyph * kLargeFontCell) & 0xFF;
    *v = glyph / 32 * kLargeFontHeight + kLargeFontTop;
}

static const LetteredFont kSmallFont = {g_SmallFontGlyphs, kSmallFontHeight, kSmallFontCell, SmallGlyphOf,
                                        kSmallSymbols, sizeof kSmallSymbols / sizeof kSmallSymbols[0], SmallFixedCell};
static const LetteredFont kLargeFont = {g_LargeFontGlyphs, kLargeFontHeight, kLargeFontCell, LargeGlyphOf, nullptr, 0,
                                        LargeFixedCell};

// Into entry 1 of the current table, modulated and semi-transparent; style
// bit 7 picks the fixed cells, its low 7 bits + 27 the page word.
static void LetteredText(const LetteredFont &font, int32_t x, int32_t y, const char *text, int32_t r, int32_t g,
                         int32_t b, int32_t clutIndex, int32_t style)
{
    // With no current table or no text nothing is queued, not even the closing primitive.
    PacketTag *entry = CurrentEntry(1);
    if (entry == nullptr || text == nullptr) {
        return;
    }
    const bool fixed = (style & 0x80) != 0;
    const int32_t clut = Draw2dClutWord(clutIndex);
    for (const uint8_t *p = (const uint8_t *)text; *p != 0;) {
        const uint8_t c = *p++;
        int32_t glyph;
        // The lead byte only counts in a font with symbols; a lead byte at the end of the text
        // ends it, and an unknown second byte is consumed and skipped.
        if (c == kTwoByteLead && font.symbols != nullptr) {
            if (*p == 0) {
                break;
            }
            glyph = LookUp(*p++, font.symbols, font.symbolCount); // -1: skipped
        } else if (c == ' ') {
            x += font.cell;
            continue;
        } else {
            glyph = font.glyphOf(c);
        }
        if (glyph < 0) {
            continue;
        }
        int32_t u = font.glyphs[glyph].u, v = font.glyphs[glyph].v, w = font.glyphs[glyph].width;
        // Fixed spacing replaces the glyph's proportional cell and width with its grid cell, so
        // every glyph advances by the same cell width.
        if (fixed) {
            font.fixedCell(glyph, &u, &v);
            w = font.cell;
        }
        // Text stops at the first sprite that cannot be had; the glyphs queued so far are still
        // closed below.
        if (!Draw2dGlyph(entry, x, y, w, font.height, u, v, clut, r, g, b, false, true)) {
            break;
        }
        x += w;
    }
    Draw2dCloseMode(entry, (style & 0x7F) + kDraw2dFontPageBase);
}

void DrawSmallText(int32_t x, int32_t y, const char *text, int32_t r, int32_t g, int32_t b, int32_t clutIndex,
                   int32_t style)
{
    LetteredText(kSmallFont, x, y, text, r, g, b, clutIndex, style);
}

void DrawLargeText(int32_t x, int32_t y, const char *text, int32_t r, int32_t g, int32_t b, int32_t clutIndex,
                   int32_t style)
{
    LetteredText(kLargeFont, x, y, text, r, g, b, clutIndex, style);
}

// Entry of a character in the fonts indexed from the space: anything
// outside 32..127 is "?".
static int32_t CharEntry(uint8_t c)
{
    // For example 'A' (65) gives entry 33, and a byte of 200 gives the question mark's entry.
    return c < kFontCharFirst || c >= kFontCharFirst + kSpriteFontChars ? kFontQuestionMark : c - kFontCharFirst;
}

void DrawSpriteString(int32_t x, int32_t y, const char *text, int32_t clut)
{
    PacketTag *entry = ScreenEntry();
    if (entry == nullptr || text == nullptr) {
        return;
    }
    // Entry 0, the space, advances by its own width from the table without a sprite.
    for (const uint8_t *p = (const uint8_t *)text; *p != 0; p++) {
        const int32_t n = CharEntry(*p);
        const int32_t w = g_SpriteFontWidth[n];
        if (n != 0) {
            const FontCell &cell = g_SpriteFontCells[n];
            // Sprite text is unshaded and opaque at the neutral colour, in entry 0 of this frame's
            // table 0.
            if (!Draw2dGlyph(entry, x, y, w, kSpriteFontHeight, cell.u, cell.v, clut, kDraw2dNeutralColour,
                             kDraw2dNeutralColour, kDraw2dNeutralColour, true, false)) {
                break;
            }
        }
        x += w;
    }
    Draw2dCloseMode(entry, kSpriteFontPage);
}

void GameDrawProportionalTextShaded(int32_t x, int32_t y, const char *text, int32_t clut, int32_t level)
{
    PacketTag *entry = ScreenEntry();
    if (entry == nullptr || text == nullptr) {
        return;
    }
    // Level 256 means opaque text: shading off, no semi-transparency and neutral colour; any other
    // level shades all three channels by that level and blends.
    const bool opaque = level == kLevelOpaque;
    const int32_t shade = opaque ? kDraw2dNeutralColour : level;
    for (const uint8_t *p = (const uint8_t *)text; *p != 0; p++) {
        const uint8_t c = *p;
        int32_t u, v, w, top = y, advance;
        // The tests run in order, so 'v' and 'a' to 'j' never use the proportional cells: they
        // draw the raised v and the word glyphs, each with its own advance.
        if (c == 'v') {
            u = g_HighFontCell.u, v = g_HighFontCell.v, w = g_HighFontCell.width;
            top = y + kPropHighDrop;
            advance = kPropHighAdvance;
        } else if (c >= 'a' && c <= 'j') {
            const WordGlyph &word = g_WordFontCells[c - 'a'];
            u = word.u, v = word.v, w = word.width, advance = word.advance;
        } else if (c >= kFontCharFirst && c < kFontCharFirst + kPropFontChars) {
            const FontCell &cell = g_PropFontCells[c - kFontCharFirst];
            u = cell.u, v = cell.v, w = kPropFontCell, advance = kPropFontCell;
            // A space advances 12 without a sprite; characters outside every range are skipped
            // without moving x.
            if (c == ' ') {
                x += advance;
                continue;
            }
        } else {
            continue;
        }
        if (!Draw2dGlyph(entry, x, top, w, kPropFontCell, u, v, clut, shade, shade, shade, opaque, !opaque)) {
            break;
        }
        x += advance;
    }
    Draw2dCloseMode(entry, kPropFontPage);
}

void DrawProportionalText(int32_t x, int32_t y, const char *text, int32_t clut)
{
    GameDrawProportionalTextShaded(x, y, text, clut, kLevelOpaque);
}

static void Text8x8(int32_t x, int32_t y, const char *text, int32_t clut, int32_t level, bool shadeOff,
                    bool semiTrans, int32_t pageWord)
{
    PacketTag *entry = ScreenEntry();
    if (entry == nullptr || text == nullptr) {
        return;
    }
    // x steps by 8 for every character, spaces included, so 8x8 text keeps a fixed pitch.
    for (const uint8_t *p = (const uint8_t *)text; *p != 0; p++, x += kFont8x8Cell) {
        const int32_t n = CharEntry(*p);
        if (n == 0) {
            continue;
        }
        const Font8x8Cell &cell = g_Font8x8Cells[n];
        if (!Glyph8x8(entry, x, y, cell.column * kFont8x8Cell, cell.row * kFont8x8Cell, clut, level, shadeOff,
                      semiTrans)) {
            break;
        }
    }
    Draw2dCloseMode(entry, pageWord);
}

// The three 8x8 variants differ only in shading, blending and the page word of the closing
// primitive.
void DrawText8x8(int32_t x, int32_t y, const char *text, int32_t clut)
{
    Text8x8(x, y, text, clut, kDraw2dNeutralColour, true, false, kFont8x8Page);
}

void DrawText8x8Trans(int32_t x, int32_t y, const char *text, int32_t clut)
{
    Text8x8(x, y, text, clut, kDraw2dNeutralColour, true, true, kDraw2dPageDarken);
}

void GameDrawText8x8Shaded(int32_t x, int32_t y, const char *text, int32_t clut, int32_t level)
{
    Text8x8(x, y, text, clut, level, false, true, kDraw2dPageBrighten);
}

enum {
    kNumberDigits = 10,
    kNumberSmallWidth = 6,
    kNumberSmallHeight = 12,
    kNumberLargeWidth = 8,
    kNumberLargeHeight = 16,
    kNumberLargeTop = 24,
    kNumberAltLargeTop = 220,
};

int32_t GameDrawNumber(int32_t x, int32_t y, int32_t flags, uint32_t value, int32_t r, int32_t g, int32_t b,
                       int32_t clutIndex, int32_t pageOffset)
{
    // Digits go into entry 1 of the current table when kNumberEntry1 is set, else entry 0; without
    // a table nothing is drawn and 0 is returned.
    PacketTag *entry = CurrentEntry((flags & kNumberEntry1) != 0 ? 1 : 0);
    if (entry == nullptr) {
        return 0;
    }
    uint8_t digits[kNumberDigits];
    int32_t first = kNumberDigits - 1;
    // All ten decimal places are filled, least significant first, which holds any 32-bit value;
    // first ends on the highest non-zero digit and stays at 9 for a value of 0, so a single 0 is
    // drawn.
    for (int32_t i = kNumberDigits - 1; i >= 0; i--, value /= 10) {
        digits[i] = (uint8_t)(value % 10);
        if (digits[i] != 0) {
            first = i;
        }
    }
    const bool large = (flags & (kNumberLarge | kNumberAltLarge)) != 0;
    const int32_t w = large ? kNumberLargeWidth : kNumberSmallWidth;
    const int32_t h = large ? kNumberLargeHeight : kNumberSmallHeight;
    // The alternate large digits take the row at 220 even with kNumberLarge set; large digits sit
    // at 24 and small ones at the top.
    const int32_t v = (flags & kNumberAltLarge) != 0 ? kNumberAltLargeTop : large ? kNumberLargeTop : 0;
    // Right alignment shifts x by the suppressed leading places, so the last digit always sits at
    // x + 9 * w: 305 in large digits starts 7 * 8 = 56 right of x.
    if ((flags & kNumberRightAlign) != 0) {
        x += first * w;
    }
    const int32_t clut = Draw2dClutWord(clutIndex);
    int32_t drawn = 0;
    for (int32_t i = first; i < kNumberDigits; i++, x += w) {
        // A digit's texel column is its value times the cell width, so a large 3 is read from u
        // 24.
        if (!Draw2dGlyph(entry, x, y, w, h, digits[i] * w, v, clut, r, g, b, false, true)) {
            break;
        }
        drawn++;
    }
    Draw2dCloseMode(entry, pageOffset + kDraw2dFontPageBase);
    // Returns the number of digits queued, fewer than wanted when packets run out.
    return drawn;
}
