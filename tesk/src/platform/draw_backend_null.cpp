// A GPU backend that draws nothing but reads every word and pixel it is
// handed: the program's stand-in for the primitive rasteriser, the image
// operations and the state words until they land on SDL3's GPU (the draw
// batch already has: draw_backend_null_batch.cpp holds the null one), and for
// good the backend of
// the benchmark (the decoder's own cost) and of the fuzz target
// (AddressSanitizer sees any read past what the decoder hands on). Reads of
// video memory answer the all-zero memory the console starts with.
#include "tesk/src/platform/draw_backend.h"

#include <stddef.h>

enum { kNullVramWidth = 1024, kNullVramHeight = 512 };

static volatile uint32_t s_sink;

static bool NullInsideVram(const RECT *rect)
{
    return rect->x >= 0 && rect->y >= 0 && rect->w > 0 && rect->h > 0 && rect->x + rect->w <= kNullVramWidth &&
           rect->y + rect->h <= kNullVramHeight;
}

int Draw_PushPrim(const uint64_t *words, int left)
{
    const int wanted = Draw_PrimitiveWords((uint32_t)words[0] >> 24);
    const int used = wanted < left ? wanted : left;
    uint32_t sum = 0;
    for (int i = 0; i < used; i++) {
        sum += (uint32_t)words[i];
    }
    s_sink = sum;
    return used;
}

void Draw_ClearImage(const RECT *rect, uint8_t r, uint8_t g, uint8_t b)
{
    s_sink = (uint32_t)rect->w + r + g + b;
}

void Draw_LoadImage(const RECT *rect, const uint16_t *pixels)
{
    if (!NullInsideVram(rect)) {
        return;
    }
    uint32_t sum = 0;
    for (int i = 0; i < rect->w * rect->h; i++) {
        sum += pixels[i];
    }
    s_sink = sum;
}

void Draw_StoreImage(const RECT *rect, uint16_t *pixels)
{
    if (!NullInsideVram(rect)) {
        return;
    }
    for (int i = 0; i < rect->w * rect->h; i++) {
        pixels[i] = 0;
    }
}

void Draw_MoveImage(const RECT *rect, int x, int y)
{
    s_sink = (uint32_t)(rect->w + x + y);
}

void Draw_SetTexpageMode(uint32_t word)
{
    s_sink = word;
}

void Draw_SetTextureWindow(uint32_t maskX, uint32_t maskY, uint32_t offsetX, uint32_t offsetY)
{
    s_sink = maskX + maskY + offsetX + offsetY;
}

void Draw_SetAreaStart(int x, int y)
{
    s_sink = (uint32_t)(x + y);
}

void Draw_SetAreaEnd(int x, int y)
{
    s_sink = (uint32_t)(x + y);
}

void Draw_SetOffset(int x, int y)
{
    s_sink = (uint32_t)(x + y);
}

void Draw_SetMask(int set, int check)
{
    s_sink = (uint32_t)(set + check);
}

void Draw_Reset(void)
{
}

void Draw_DisplayEnable(int on)
{
    s_sink = (uint32_t)on;
}

void Draw_DisplayArea(int x, int y)
{
    s_sink = (uint32_t)(x + y);
}

void Draw_DisplayHorizontalRange(int x1, int x2)
{
    s_sink = (uint32_t)(x1 + x2);
}

void Draw_DisplayVerticalRange(int y1, int y2)
{
    s_sink = (uint32_t)(y1 + y2);
}

void Draw_SetDisplayMode(uint32_t word)
{
    s_sink = word;
}
