// A GPU backend that draws nothing but reads every word it is handed: the
// program's stand-in for the primitive rasteriser and the state words until
// they land on SDL3's GPU (the draw batch and the image operations already
// have: draw_backend_null_batch.cpp and draw_backend_null_image.cpp hold the
// null ones), and for good the backend of the benchmark (the decoder's own
// cost) and of the fuzz target (AddressSanitizer sees any read past what the
// decoder hands on).
#include "tesk/src/platform/draw_backend.h"

#include <stddef.h>

static volatile uint32_t s_sink;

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
