// The player's team: the logo drawn in the editor and the team name, both
// saved with the game; the editor's input step, its canvas transforms and
// drawing, the sample logos and the uploads into video memory.
#pragma once

#include "tesk/src/platform/gpu_rect.h"

#include <stdint.h>

enum {
    kTeamLogoColourCount = 16,
    kTeamLogoSize = 64,                                  // pixels a side, 4 bits each
    kTeamLogoWordCount = kTeamLogoSize * kTeamLogoSize / 8, // 8 pixels a word
    kTeamNameCapacity = 16,
    kTeamNameMaxLength = 6,
    kTeamNameStartLength = 5,
    kTeamNameCodeMax = 41,     // "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ.-!?@"
    kTeamNameCodeSpace = 10,
    kTeamNameCodeUnknown = 40, // "?"
    kTeamLogoSampleCount = 20,
    // The sample block: two banks of ten blocks, each block two palettes
    // and one image that both samples share.
    kTeamLogoSampleBankBytes = 21120,
    kTeamLogoSampleBytes = 2 * kTeamLogoSampleBankBytes,
    kTeamLogoSampleBlockBytes = 2112,
    kTeamLogoSamplePaletteBytes = 32,
    kTeamLogoSampleImageOffset = 64,
    // The editor's view of the canvas: 32 x 32 of it at full zoom.
    kTeamLogoWindow = 32,
    kTeamLogoFadeMin = 64,
    kTeamLogoFadeFull = 256,
    kTeamLogoZoomFull = 256,
    kTeamLogoViewSizeZoomed = 272,
    // The team-name texture area, halfwords.
    kTeamNameAreaX = 642,
    kTeamNameAreaY = 55,
    kTeamNameGlyphWidth = 2,
    kTeamNameCentreX = 648,
};

// Colour bits: 5 each of red, green and blue from the low bits; bit 15
// marks a colour the player has set.
enum {
    kTeamLogoChannelBits = 5,
    kTeamLogoChannelMax = 31,
    kTeamLogoColourSetBit = 0x8000,
};

struct TeamLogoEditorState;
struct LogoSampleState;
struct TeamNameState;

// 16-bit colours, 5 bits each of red, green and blue from the low bits.
extern uint16_t g_TeamLogoClut[kTeamLogoColourCount];
// Pixel (x, y) is bits (x mod 8) * 4 of word y * 8 + x / 8; colour 0 is
// transparent.
extern uint32_t g_TeamLogoCanvas[kTeamLogoWordCount];
// The team-logo sample block of the car-select container (42,240 bytes),
// null until that container is loaded and from the start of any load that
// may overwrite it.
extern const uint8_t *g_TeamLogoSampleData;
// Where the canvas and the palette live in video memory.
extern const RECT g_TeamLogoRect;
extern const RECT g_TeamLogoClutRect;

// Keyboard codes 0..41 of the name's characters; length 0..6.
extern uint8_t g_TeamNameChars[kTeamNameCapacity];
extern uint8_t g_TeamNameLength;
// The character of each code 0..41: digits, space (10), A..Z (11..36),
// ".-!?" and "@" (41).
extern const char g_TeamNameAlphabet[kTeamNameCodeMax + 2];

// ---- Canvas pixels and transforms (team_logo_transforms.cpp) ----
// x and y are taken modulo 64.
int32_t TeamLogoPixel(const uint32_t *canvas, int32_t x, int32_t y);
void SetTeamLogoPixel(uint32_t *canvas, int32_t x, int32_t y, int32_t colour);
// One pixel of g_TeamLogoCanvas with wrap-around, cue 1.
void ScrollTeamLogoUp(void);
void ScrollTeamLogoDown(void);
void ScrollTeamLogoLeft(void);
void ScrollTeamLogoRight(void);
// A mirror image or a quarter turn of g_TeamLogoCanvas, cue 8. Clockwise:
// new (x, y) = old (y, 63 - x); counter-clockwise: new (x, y) = old
// (63 - y, x).
void FlipTeamLogoVertical(void);
void FlipTeamLogoHorizontal(void);
void RotateTeamLogoCw(void);
void RotateTeamLogoCcw(void);

// ---- The editor (team_logo_editor.cpp) ----
// One frame of the pixel editor's input.
void UpdateTeamLogoCanvas(TeamLogoEditorState *editor);
// fade in 64..256, zoom in 0..256; view size 544 - zoom * 17 / 16.
void RampTeamLogoCanvas(TeamLogoEditorState *editor, int32_t fadeStep, int32_t zoomStep);
// Clears the editor's record as menu mode starts it.
void ResetTeamLogoEditor(TeamLogoEditorState *editor);

// ---- Drawing (team_logo_draw.cpp) ----
// The canvas, preview, palette and channel panels; a canvas step of 0
// resets both panels and draws nothing.
void DrawTeamLogoCanvas(TeamLogoEditorState *editor, int32_t canvasStep, int32_t paletteStep);
// The sample chooser's panel: the value number + 1 and the palette.
void DrawLogoSamplePanel(LogoSampleState *sample, TeamLogoEditorState *editor, int32_t step, int32_t number);
// The texels the canvas quad shows on one axis and the quad's length in
// screen pixels for that axis (full: 136 or 272).
struct TeamLogoQuadAxis {
    int32_t origin; // first texel shown
    int32_t texels; // texels shown, never past the canvas
    int32_t length; // screen pixels
};
TeamLogoQuadAxis TeamLogoCanvasAxis(int32_t viewSize, int32_t scroll, int32_t fullLength);

// ---- Samples and uploads (team_logo.cpp) ----
// The logo's 16 colours into its palette rectangle of video memory.
void UploadTeamLogoClut(void);
// A blank palette there: shop cars show no team decoration.
void RestoreTeamLogoClut(void);
// Emblem and background sample 0..19 into the canvas and its colours:
// entries 1..11 from the emblem's palette, 12..15 from the background's,
// entry 0 kept; the background shows where the emblem is 0. Nothing for an
// index outside 0..19 or without the sample block. With an editor, its
// copy of entries 1..15 follows.
void ComposeSampleTeamLogo(TeamLogoEditorState *editor, int32_t emblem, int32_t background);
// Clears the 12 x 8 name area with the blank tile, then loads up to six
// glyphs (min(length, 6)) centred at x 648 - n, 2 apart, row 55; codes of
// 84 and above load the blank tile.
void UploadTeamNameTexture(const uint8_t *codes, int32_t length);
void ClearTeamNameTexture(void);
// The name's length as the editors use it: 0..6.
int32_t TeamNameLength(void);
