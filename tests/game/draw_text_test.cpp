// The five fonts, the digit-free text routines and the menu's dot-pattern
// overlay at packet level. Glyph positions and cells are worked out by hand
// from the font tables as the game documents them.
#include "game/data/game_data.h"
#include "game/draw/draw_2d.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tests/game/frame_context_fixture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

using zvtest::DrawModeWords;
using zvtest::OtPacket;

class DrawTextTest : public zvtest::FrameContextTest {};

// One glyph sprite as the GPU reads it.
struct Glyph {
    int32_t x, y, u, v, w, h;
    bool operator==(const Glyph &o) const
    {
        return x == o.x && y == o.y && u == o.u && v == o.v && w == o.w && h == o.h;
    }
};

void PrintTo(const Glyph &g, std::ostream *os)
{
    *os << "(" << g.x << "," << g.y << " cell " << g.u << "," << g.v << " " << g.w << "x" << g.h << ")";
}

// What one text queued: the closing draw-mode's page word, the glyphs in
// queuing order (the walker sees them reversed) and their common code,
// colour word, CLUT and entry.
struct Text {
    uint32_t page = 0;
    std::vector<Glyph> glyphs;
    uint32_t code = 0, colour = 0, clut = 0;
    int32_t entry = -1;
};

Text ReadText(const std::vector<OtPacket> &packets)
{
    Text text;
    if (packets.empty() || packets[0].code != 0xE1) {
        ADD_FAILURE() << "the text does not begin with its draw mode";
        return text;
    }
    text.page = packets[0].words[0] & 0x1FF;
    text.entry = packets[0].entry;
    for (size_t i = packets.size() - 1; i >= 1; i--) {
        const OtPacket &p = packets[i];
        const bool small8 = (p.code & ~3u) == 0x74;
        EXPECT_TRUE(small8 || (p.code & ~3u) == 0x64) << "not a sprite: " << p.code;
        EXPECT_EQ(p.entry, text.entry);
        Glyph g;
        g.x = (int16_t)(p.words[1] & 0xFFFF), g.y = (int16_t)(p.words[1] >> 16);
        g.u = (int32_t)(p.words[2] & 0xFF), g.v = (int32_t)(p.words[2] >> 8 & 0xFF);
        g.w = small8 ? 8 : (int16_t)(p.words[3] & 0xFFFF);
        g.h = small8 ? 8 : (int16_t)(p.words[3] >> 16);
        text.glyphs.push_back(g);
        text.code = p.code, text.colour = p.words[0] & 0xFFFFFF, text.clut = p.words[2] >> 16;
    }
    return text;
}

TEST(DrawFontTables, HoldEveryGlyphOfTheFiveFonts)
{
    EXPECT_EQ(sizeof g_SmallFontGlyphs / sizeof g_SmallFontGlyphs[0], 46u);
    EXPECT_EQ(sizeof g_LargeFontGlyphs / sizeof g_LargeFontGlyphs[0], 49u);
    EXPECT_EQ(sizeof g_SpriteFontWidth + sizeof g_SpriteFontCells / sizeof g_SpriteFontCells[0], 96u + 96u);
    EXPECT_EQ(sizeof g_PropFontCells / sizeof g_PropFontCells[0] + sizeof g_WordFontCells / sizeof g_WordFontCells[0] +
                  sizeof g_HighFontCell / sizeof(FontGlyph),
              64u + 10u + 1u);
    EXPECT_EQ(sizeof g_Font8x8Cells / sizeof g_Font8x8Cells[0], 96u);
    // The last row of each table, as written.
    EXPECT_EQ(g_SmallFontGlyphs[45].u, 18);
    EXPECT_EQ(g_LargeFontGlyphs[48].u, 128);
    EXPECT_EQ(g_SpriteFontWidth[95], 12);
    EXPECT_EQ(g_PropFontCells[63].u, 52);
    EXPECT_EQ(g_WordFontCells[9].advance, 111);
    EXPECT_EQ(g_Font8x8Cells[95].column, 31);
}

struct TextCase {
    const char *name;
    std::function<void()> draw;
    int32_t table, entry; // where the glyphs go
    uint32_t page, code, colour, clut;
    std::vector<Glyph> glyphs;
};

const char kStopsAtLeadAndNul[] = {'A', 'B', '\x81', '\0', 'C', 'D', '\0'};

TEST_F(DrawTextTest, EachFontPlacesItsGlyphsFromItsTables)
{
    const uint32_t kColour = 0x605040;
    const TextCase cases[] = {
        // H, I, 0x81 0x9B, x skipped, 0x81 0x41 skipped, -, 0x81 0xA2.
        {"small", [] { DrawSmallText(100, 50, "HI\x81\x9Bx\x81\x41-\x81\xA2", 0x40, 0x50, 0x60, 580, 0); }, 0, 1, 27,
         0x66, kColour, 0x7F40,
         {{100, 50, 102, 0, 6, 12}, {106, 50, 109, 0, 3, 12}, {109, 50, 0, 12, 6, 12}, {115, 50, 244, 0, 6, 12},
          {121, 50, 18, 12, 6, 12}}},
        {"small fixed cells", [] { DrawSmallText(100, 50, "HI \x81\xA0Q", 0x40, 0x50, 0x60, 580, 0x85); }, 0, 1, 32,
         0x66, kColour, 0x7F40,
         {{100, 50, 102, 0, 6, 12}, {106, 50, 108, 0, 6, 12}, {118, 50, 6, 12, 6, 12}, {124, 50, 156, 0, 6, 12}}},
        {"small stops at 0x81 0x00", [] { DrawSmallText(0, 0, kStopsAtLeadAndNul, 0x40, 0x50, 0x60, 0, 3); }, 0, 1,
         30, 0x66, kColour, 0x7800, {{0, 0, 60, 0, 6, 12}, {6, 0, 66, 0, 5, 12}}},
        {"small skips what it has not", [] { DrawSmallText(0, 0, "A?b\x81\x7E", 0x40, 0x50, 0x60, 0, 0); }, 0, 1, 27,
         0x66, kColour, 0x7800, {{0, 0, 60, 0, 6, 12}, {6, 0, 12, 12, 6, 12}}},
        {"large", [] { DrawLargeText(10, 60, "LI 'Q", 0x40, 0x50, 0x60, 581, 3); }, 0, 1, 30, 0x66, kColour, 0x7F41,
         {{10, 60, 170, 24, 5, 16}, {15, 60, 146, 24, 4, 16}, {27, 60, 115, 40, 3, 16}, {30, 60, 208, 24, 8, 16}}},
        {"large fixed cells", [] { DrawLargeText(10, 60, "L':x", 0x40, 0x50, 0x60, 581, 0x80); }, 0, 1, 27, 0x66,
         kColour, 0x7F41, {{10, 60, 168, 24, 8, 16}, {18, 60, 112, 40, 8, 16}, {26, 60, 128, 40, 8, 16}}},
        // H, i, space, byte 200 as "?".
        {"sprite font", [] { DrawSpriteString(10, 100, "Hi \xC8", 0x7800); }, 0, 0, 29, 0x65, 0x808080, 0x7800,
         {{10, 100, 84, 0, 10, 24}, {20, 100, 156, 24, 4, 24}, {28, 100, 24, 72, 12, 24}}},
        // The raised v advancing 60, a word glyph, a cell, space, Z, ~
        // ignored, j.
        {"12-pixel font", [] { DrawProportionalText(20, 30, "va5 Z~j", 0x7812); }, 0, 0, 41, 0x65, 0x808080, 0x7812,
         {{20, 34, 36, 144, 16, 12}, {80, 30, 64, 144, 60, 12}, {144, 30, 60, 120, 12, 12},
          {168, 30, 168, 132, 12, 12}, {180, 30, 72, 108, 112, 12}}},
        // The ten word glyphs, each advancing by its own advance.
        {"12-pixel word glyphs", [] { DrawProportionalText(0, 0, "abcdefghij", 0x7812); }, 0, 0, 41, 0x65, 0x808080,
         0x7812,
         {{0, 0, 64, 144, 60, 12}, {64, 0, 124, 144, 44, 12}, {112, 0, 168, 144, 36, 12}, {152, 0, 204, 144, 52, 12},
          {207, 0, 132, 156, 40, 12}, {250, 0, 172, 156, 24, 12}, {278, 0, 196, 156, 32, 12},
          {314, 0, 228, 156, 8, 12}, {327, 0, 236, 156, 8, 12}, {339, 0, 72, 108, 112, 12}}},
        {"12-pixel font shaded", [] { GameDrawProportionalTextShaded(0, 0, "?b", 0x7812, 100); }, 0, 0, 41, 0x66,
         0x646464, 0x7812, {{0, 0, 0, 144, 12, 12}, {12, 0, 124, 144, 44, 12}}},
        {"8 x 8", [] { DrawText8x8(40, 8, "A\x01 b", 0x7801); }, 0, 0, 9, 0x75, 0x808080, 0x7801,
         {{40, 8, 80, 0, 8, 8}, {48, 8, 200, 8, 8, 8}, {64, 8, 8, 24, 8, 8}}},
        {"8 x 8 translucent", [] { DrawText8x8Trans(40, 8, "Z\x7F", 0x7801); }, 0, 0, 73, 0x77, 0x808080, 0x7801,
         {{40, 8, 24, 8, 8, 8}, {48, 8, 248, 8, 8, 8}}},
        {"8 x 8 shaded", [] { GameDrawText8x8Shaded(40, 8, "Z", 0x7801, 200); }, 0, 0, 41, 0x76, 0xC8C8C8, 0x7801,
         {{40, 8, 24, 8, 8, 8}}},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        UseContext(1);
        c.draw();
        EXPECT_TRUE(Packets(1 - c.table).empty());
        const Text text = ReadText(Packets(c.table));
        EXPECT_EQ(text.entry, c.entry);
        EXPECT_EQ(text.page, c.page);
        EXPECT_EQ(text.glyphs, c.glyphs);
        EXPECT_EQ(text.code, c.code);
        EXPECT_EQ(text.colour, c.colour);
        EXPECT_EQ(text.clut, c.clut);
    }
}

TEST_F(DrawTextTest, TextGoesToItsTable)
{
    // The small and large fonts follow the current table; the others stay
    // in table 0.
    g_RenderState.currentOt = g_DrawBuffer->ot1;
    DrawSmallText(0, 0, "A", 0, 0, 0, 0, 0);
    DrawLargeText(0, 0, "A", 0, 0, 0, 0, 0);
    EXPECT_EQ(Packets(1).size(), 4u);
    DrawSpriteString(0, 0, "A", 0);
    DrawProportionalText(0, 0, "A", 0);
    DrawText8x8(0, 0, "A", 0);
    EXPECT_EQ(Packets(0).size(), 6u);
    // An empty text still closes with its draw mode.
    UseContext(1);
    DrawSpriteString(0, 0, "", 0);
    const std::vector<OtPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].words, DrawModeWords(29));
}

// The overlay's dots, as (x, y) pairs in any order, and whether everything
// else about them is right.
std::multiset<std::pair<int32_t, int32_t>> OverlayDots(const std::vector<OtPacket> &packets)
{
    std::multiset<std::pair<int32_t, int32_t>> dots;
    if (packets.empty()) {
        return dots;
    }
    EXPECT_EQ(packets[0].words, DrawModeWords(57));
    for (size_t i = 1; i < packets.size(); i++) {
        const OtPacket &p = packets[i];
        EXPECT_EQ(p.entry, 1);
        EXPECT_EQ(p.code, 0x67u); // semi-transparent, unmodulated
        EXPECT_EQ(p.words[2], zvtest::UvClut(252, 0, 0x7F40));
        EXPECT_EQ(p.words[3], zvtest::Xy(4, 8));
        dots.insert({(int16_t)(p.words[1] & 0xFFFF), (int16_t)(p.words[1] >> 16)});
    }
    return dots;
}

std::multiset<std::pair<int32_t, int32_t>> WithStrip(std::multiset<std::pair<int32_t, int32_t>> dots)
{
    for (int32_t k = 0; k < 16; k++) {
        dots.insert({76 + 5 * k, 51});
    }
    return dots;
}

// Grid cell n of the 6 x 8 dots, row by row.
std::pair<int32_t, int32_t> Cell(int32_t n)
{
    return {34 + 4 * (n % 8), 336 + 8 * (n / 8)};
}

TEST_F(DrawTextTest, TheOverlayShowsAFixedPatternOrNothing)
{
    for (int32_t pattern : {0, 3, 100}) {
        UseContext(1);
        DrawBitPatternOverlay(pattern);
        EXPECT_TRUE(Packets().empty()) << pattern;
    }
    // Pattern 2 is our frame: the border of the grid.
    std::multiset<std::pair<int32_t, int32_t>> frame;
    for (int32_t n = 0; n < 48; n++) {
        if (n < 8 || n >= 40 || n % 8 == 0 || n % 8 == 7) {
            frame.insert(Cell(n));
        }
    }
    g_RenderState.currentOt = g_DrawBuffer->ot0;
    DrawBitPatternOverlay(2);
    EXPECT_EQ(OverlayDots(Packets()), WithStrip(frame));

    // Pattern 1 is the checkerboard, in entry 1 of the current table.
    UseContext(1);
    g_RenderState.currentOt = g_DrawBuffer->ot1;
    DrawBitPatternOverlay(1);
    std::multiset<std::pair<int32_t, int32_t>> board;
    for (int32_t n = 0; n < 48; n++) {
        if ((n / 8 + n % 8) % 2 == 0) {
            board.insert(Cell(n));
        }
    }
    EXPECT_TRUE(Packets(0).empty());
    EXPECT_EQ(OverlayDots(Packets(1)), WithStrip(board));
}

TEST_F(DrawTextTest, TheOverlayAnimationStepsEverySixthTimerFrameAndWrapsAfterRow71)
{
    // The animated rows of our table: one dot walking the grid (rows 2..49),
    // then two dots half a grid apart (rows 50..71).
    auto row = [](int32_t r) {
        std::multiset<std::pair<int32_t, int32_t>> dots;
        if (r < 50) {
            dots.insert(Cell(r - 2));
        } else {
            dots.insert(Cell(r - 50));
            dots.insert(Cell(r - 50 + 24));
        }
        return WithStrip(dots);
    };
    auto shown = [](int32_t timer) {
        UseContext(1);
        g_AnimTimer = timer;
        DrawBitPatternOverlay(-1);
        return OverlayDots(Packets());
    };
    // From the start: row 2 until the timer reaches a multiple of 6.
    EXPECT_EQ(shown(1), row(2));
    EXPECT_EQ(shown(5), row(2));
    // Row 3 at timer 6, then a row per multiple of 6 up to 71 ...
    int32_t timer = 6;
    for (int32_t r = 3; r <= 71; r++, timer += 6) {
        ASSERT_EQ(shown(timer), row(r)) << r;
        ASSERT_EQ(shown(timer + 1), row(r)) << r;
    }
    // ... then back to row 2: the end row is never shown.
    EXPECT_EQ(shown(timer), row(2));
    EXPECT_EQ(shown(timer + 6), row(3));
    // A fixed pattern in between leaves the animation where it was.
    DrawBitPatternOverlay(1);
    EXPECT_EQ(shown(timer + 7), row(3));
    g_AnimTimer = 0;
}

TEST(MenuOverlayPatternTable, OnlyRow72CarriesTheEndMarkAndEveryAnimatedRowDiffers)
{
    for (int32_t r = 0; r < kMenuOverlayPatternRows; r++) {
        EXPECT_EQ(g_MenuOverlayPatternTable[r][kMenuOverlayEndByte] != 0, r == 72) << r;
    }
    for (int32_t a = 2; a <= 71; a++) {
        for (int32_t b = a + 1; b <= 71; b++) {
            EXPECT_NE(memcmp(g_MenuOverlayPatternTable[a], g_MenuOverlayPatternTable[b], 6), 0) << a << " " << b;
        }
    }
}

} // namespace
