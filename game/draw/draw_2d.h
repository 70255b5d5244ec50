// The 2D toolkit every screen draws with: tiles, sprites, lines, flat and
// textured polygons, draw-mode and drawing-area primitives, full-screen
// fades, five bitmap fonts, a digit drawer and the menu's dot-pattern
// overlay. Each routine fills console GPU packets with the SDK's setters and
// links them into an ordering table of the current frame context.
//
// Two ways to place a primitive. The queue-at builders take the entry and
// the address to write at and return the address just past what they wrote;
// the caller keeps that pointer. The drawers write at the render state's
// write pointer and advance it. Either way a primitive is written only when
// it fits in the frame context's primitive buffer: one that does not is
// dropped with its draw-mode primitive, a builder then returns the address
// it was given, and text stops at the first glyph that does not fit.
//
// Within an entry the primitive linked last is drawn first, so a draw-mode
// primitive that governs some primitives is queued right after them.
#pragma once

#include "tesk/src/tesk/libgpu.h"

#include <stddef.h>
#include <stdint.h>

struct RenderState;

enum {
    // A drawer's flags with bit 7 set: no draw-mode primitive, opaque.
    kDraw2dNoModeBit = 0x80,
    // A drawer's blend of -1: no draw-mode primitive, opaque.
    kDraw2dBlendNone = -1,
    // Colour that leaves a modulated texture as it is.
    kDraw2dNeutralColour = 128,
    // CLUT indices: 20 CLUTs of 16 colours to a video-memory row from 480.
    kDraw2dClutFirstRow = 480,
    kDraw2dClutsPerRow = 20,
    // Page words: fonts add their style to 27; fades brighten with 41 and
    // darken with 73.
    kDraw2dFontPageBase = 27,
    kDraw2dPageBrighten = 41,
    kDraw2dPageDarken = 73,
};

// Font table sizes.
enum {
    kSmallFontGlyphs = 46,
    kLargeFontGlyphs = 49,
    kFontCharFirst = 32,  // the fonts indexed by character start at the space
    kSpriteFontChars = 96, // characters 32..127
    kPropFontChars = 64,   // characters 32..95
    kWordFontGlyphs = 10,  // the letters a..j
    kFont8x8Chars = 96,    // characters 32..127
};

struct FontGlyph {
    uint8_t u, v, width;
};
struct FontCell {
    uint8_t u, v;
};
struct WordGlyph {
    uint8_t u, v, width, advance;
};
struct Font8x8Cell {
    uint8_t column, row; // u = column * 8, v = row * 8
};

// Small font (12 rows): digits, A..Z, / . , " ' - and four symbols reached
// by the codes 0x81 0x9B, 0x81 0xA0, 0x81 0x7E and 0x81 0xA2.
extern const FontGlyph g_SmallFontGlyphs[kSmallFontGlyphs];
// Large font (16 rows): digits, A..Z, . - ! ? @, then / , " ' and :.
extern const FontGlyph g_LargeFontGlyphs[kLargeFontGlyphs];
// Sprite font (24 rows) for the characters 32..127.
extern const uint8_t g_SpriteFontWidth[kSpriteFontChars];
extern const FontCell g_SpriteFontCells[kSpriteFontChars];
// 12-pixel font: 12 x 12 cells for the characters 32..95, word glyphs for
// the letters a..j and the raised glyph of the letter v.
extern const FontCell g_PropFontCells[kPropFontChars];
extern const WordGlyph g_WordFontCells[kWordFontGlyphs];
extern const FontGlyph g_HighFontCell;
// 8 x 8 font for the characters 32..127.
extern const Font8x8Cell g_Font8x8Cells[kFont8x8Chars];

// The drawing environment whose texture window (0, 0, 256, 256) every
// draw-mode primitive carries.
extern const DrawEnv g_DrawModeEnv;

// A sprite descriptor of the race HUD's tables, 20 bytes.
struct HudSpriteDesc {
    int16_t x, y, w, h;
    int16_t u, v;
    uint16_t clut;
    uint16_t pad0;
    int16_t semiTrans; // non-zero: semi-transparent
    uint16_t pad1;
};
static_assert(sizeof(HudSpriteDesc) == 20 && offsetof(HudSpriteDesc, semiTrans) == 16,
              "a HUD sprite descriptor is 20 bytes");

// The CLUT word of CLUT index i: row 480 + i / 20, column 16 * (i mod 20).
uint16_t Draw2dClutWord(int32_t index);

// ---- Queue-at builders: (entry, address, ...) -> address past ----
uint8_t *AddTilePrim(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r,
                     int32_t g, int32_t b);
uint8_t *GameQueueTileTrans(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r,
                            int32_t g, int32_t b);
// Unmodulated texture, colour 0.
uint8_t *GameQueueSprite(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                         int32_t v, int32_t clut);
uint8_t *GameQueueSpriteTrans(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                              int32_t v, int32_t clut);
// Opaque, the texture modulated by the level.
uint8_t *GameQueueShadedSprite(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                               int32_t v, int32_t clut, int32_t level);
uint8_t *GameQueueLine(PacketTag *entry, uint8_t *at, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r,
                       int32_t g, int32_t b);
// No drawing on the displayed area, dithering on, the page word and the
// texture window of g_DrawModeEnv.
uint8_t *QueueDrawModePrim(PacketTag *entry, uint8_t *at, int32_t pageWord);
// A drawing area moved down by 240 x g_FrameParity (the 240-line display's
// half this frame draws into).
uint8_t *QueueDrawAreaPrim(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h);
// A textured four-point polygon modulated by the level. A negative w (or h,
// as 16 bits) mirrors it: the polygon spans |w| - 1 pixels and the texture
// runs from u + |w| - 1 down to u.
uint8_t *GameQueueShadedTexturedRect(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h,
                                     int32_t u, int32_t v, int32_t clut, int32_t pageWord, int32_t level);
// A black panel with a white border: a white 196 x 32 tile under a black
// 194 x 28 one at (x + 1, y + 2). Both or neither.
uint8_t *DrawShadowedTile(PacketTag *entry, uint8_t *at, int32_t x, int32_t y);
// Fills the caller's sprite from a descriptor, unmodulated; links nothing.
void BuildSpriteFromDesc(SpritePacket *sprite, const HudSpriteDesc *desc);

// ---- Drawers: (entry, ...) at the render state's write pointer ----
// flags: bit 7 set = opaque, no draw-mode primitive; otherwise the
// primitive is semi-transparent as its flag says and a draw-mode primitive
// with flags as page word is drawn before it. blend: -1 = opaque, no
// draw-mode primitive; otherwise semi-transparent with blend as page word.
void DrawSprite(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v, int32_t r,
                int32_t g, int32_t b, int32_t clutIndex, int32_t shadeOff, int32_t semiTrans, int32_t flags);
void DrawFlatTriangle(PacketTag *entry, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t r, int32_t g, int32_t b, int32_t semiTrans, int32_t flags);
void DrawFlatQuad(PacketTag *entry, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  int32_t x3, int32_t y3, int32_t r, int32_t g, int32_t b, int32_t semiTrans, int32_t flags);
// The page word rides in the polygon; no draw-mode primitive.
void GameDrawTexturedQuad(PacketTag *entry, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          int32_t x3, int32_t y3, int32_t u0, int32_t v0, int32_t u1, int32_t v1, int32_t u2,
                          int32_t v2, int32_t u3, int32_t v3, int32_t r, int32_t g, int32_t b, int32_t clutIndex,
                          int32_t shadeOff, int32_t semiTrans, int32_t pageWord);
void DrawSolidRect(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                   int32_t blend);
void DrawLine(PacketTag *entry, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t g, int32_t b,
              int32_t blend);
void DrawPolyLine3(PacketTag *entry, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   int32_t r, int32_t g, int32_t b, int32_t blend);
void DrawGradientLine(PacketTag *entry, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r0, int32_t g0,
                      int32_t b0, int32_t r1, int32_t g1, int32_t b1, int32_t blend);
// Six lines: two pixels thick at top and bottom, one at the sides.
void DrawRectOutline(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                     int32_t blend);
// A drawing area clipped to 320 x 480; nothing when nothing of it is left.
void SetDrawClipRect(RenderState *state, PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h);
// A semi-transparent full-screen tile of the level (clamped to 0..255) in
// entry 0 of ordering table 0, drawn with the page word: 41 brightens, 73
// darkens.
void DrawFullscreenFadeTile(int32_t level, int32_t pageWord);
void DrawFullscreenFadeTile480(int32_t level, int32_t pageWord);

// ---- Text and numbers: each ends with one draw-mode primitive queued after
// all its glyphs in the same entry ----
// Entry 1 of the current ordering table; glyphs modulated by the colour and
// semi-transparent; style bit 7 = fixed cells, page word = (style & 127) + 27.
void DrawSmallText(int32_t x, int32_t y, const char *text, int32_t r, int32_t g, int32_t b, int32_t clutIndex,
                   int32_t style);
void DrawLargeText(int32_t x, int32_t y, const char *text, int32_t r, int32_t g, int32_t b, int32_t clutIndex,
                   int32_t style);
// Entry 0 of ordering table 0; opaque, unmodulated; page word 29.
void DrawSpriteString(int32_t x, int32_t y, const char *text, int32_t clut);
// Entry 0 of ordering table 0; page word 41. Level 256 is opaque and
// unmodulated, any other semi-transparent and modulated by the level.
void GameDrawProportionalTextShaded(int32_t x, int32_t y, const char *text, int32_t clut, int32_t level);
void DrawProportionalText(int32_t x, int32_t y, const char *text, int32_t clut);
// Entry 0 of ordering table 0, unmodulated: opaque with page word 9, or
// semi-transparent with 73; the shaded one semi-transparent, modulated by
// the level, page word 41.
void DrawText8x8(int32_t x, int32_t y, const char *text, int32_t clut);
void DrawText8x8Trans(int32_t x, int32_t y, const char *text, int32_t clut);
void GameDrawText8x8Shaded(int32_t x, int32_t y, const char *text, int32_t clut, int32_t level);

enum {
    kNumberLarge = 1 << 0,      // 8 x 16 digits at v 24 (else 6 x 12 at v 0)
    kNumberRightAlign = 1 << 1, // the digits end where ten digits from x would
    kNumberAltLarge = 1 << 2,   // 8 x 16 digits at v 220
    kNumberEntry1 = 1 << 3,     // entry 1 of the current table, else entry 0
};
// Draws the unsigned value without leading zeros; returns the digits drawn.
int32_t GameDrawNumber(int32_t x, int32_t y, int32_t flags, uint32_t value, int32_t r, int32_t g, int32_t b,
                       int32_t clutIndex, int32_t pageOffset);

// The menu's dot-pattern overlay: 1 and 2 fixed patterns, negative the
// animation stepped by g_AnimTimer, anything else nothing.
void DrawBitPatternOverlay(int32_t pattern);
