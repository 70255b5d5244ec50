// The GPU backend behind the emulated console GPU: what the GP0 and GP1
// decoders of the SDK layer hand on. Every call runs on the main thread while
// the GP0 queue executes (GP0 words) or at once (GP1 commands and image
// transfers). The program links the platform's backend; the tests, the
// benchmark and the fuzz target link their own.
#pragma once

#include "tesk/src/platform/gpu_rect.h"

#include <stdint.h>

// Drawing primitives (GP0 0x20..0x7F). words points at the queue slot of the
// command word (one GP0 word in the low 32 bits of each slot), left is the
// number of slots from it to the end of the stream. Returns the slots the
// primitive occupies, never more than left.
int Draw_PushPrim(const uint64_t *words, int left);

// Image operations. Rectangles are in video-memory pixels; pixel arrays hold
// w x h 16-bit pixels, rows packed one after another.
void Draw_ClearImage(const RECT *rect, uint8_t r, uint8_t g, uint8_t b);
void Draw_LoadImage(const RECT *rect, const uint16_t *pixels);
void Draw_StoreImage(const RECT *rect, uint16_t *pixels);
void Draw_MoveImage(const RECT *rect, int x, int y);

// GP0 state words 0xE1..0xE6, with the fields as decoded.
void Draw_SetTexpageMode(uint32_t word);
void Draw_SetTextureWindow(uint32_t maskX, uint32_t maskY, uint32_t offsetX, uint32_t offsetY);
void Draw_SetAreaStart(int x, int y);
void Draw_SetAreaEnd(int x, int y);
void Draw_SetOffset(int x, int y);
void Draw_SetMask(int set, int check);

// GP1 display commands.
void Draw_Reset(void);
void Draw_DisplayEnable(int on);
void Draw_DisplayArea(int x, int y);
void Draw_DisplayHorizontalRange(int x1, int x2);
void Draw_DisplayVerticalRange(int y1, int y2);
void Draw_SetDisplayMode(uint32_t word);

// Around every execution of the GP0 queue: start a fresh draw batch, draw
// and submit it, then report the dispatch timing.
void Draw_ResetBuffer(void);
void Draw_FlushBuffer(void);
void Draw_ExequeSync(void);

// The number of GP0 words a drawing primitive occupies, from its code alone:
// polygons 1 + n x (1 + textured + Gouraud) - Gouraud, lines
// 1 + n x (1 + Gouraud) - Gouraud plus the terminator of polylines and of
// code bit 0x04, rectangles 2 + textured + 1 for a variable size. Any code
// outside 0x20..0x7F occupies one word.
static inline int Draw_PrimitiveWords(uint32_t code)
{
    const int gouraud = (code >> 4) & 1;
    const int textured = (code >> 2) & 1;
    switch (code & 0xE0) {
    case 0x20: {
        const int vertices = (code & 0x08) != 0 ? 4 : 3;
        return 1 + vertices * (1 + textured + gouraud) - gouraud;
    }
    case 0x40: {
        const int vertices = (code & 0x08) == 0 ? 2 : (code & 0x04) == 0 ? 3 : 4;
        const int terminator = (code & 0x0C) != 0 ? 1 : 0;
        return 1 + vertices * (1 + gouraud) - gouraud + terminator;
    }
    case 0x60:
        return 2 + textured + ((code & 0x18) == 0 ? 1 : 0);
    default:
        return 1;
    }
}
