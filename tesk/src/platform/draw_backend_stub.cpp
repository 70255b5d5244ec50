// Stand-in until the SDL3 GPU backend lands: it draws nothing, but consumes
// each primitive's words so the decoder stays in step, and answers reads of
// video memory with the all-zero memory the console starts with. This file
// holds only the Draw_ backend, so a program that links its own backend
// (the tests, the fuzz target, the benchmark) leaves it out whole.
#include "tesk/src/platform/draw_backend.h"

#include <string.h>

enum { kStubVramWidth = 1024, kStubVramHeight = 512 };

int Draw_PushPrim(const uint64_t *words, int left)
{
    if (words == nullptr || left < 1) {
        return 1;
    }
    const int used = Draw_PrimitiveWords((uint32_t)words[0] >> 24);
    return used < left ? used : left;
}

void Draw_ClearImage(const RECT *rect, uint8_t r, uint8_t g, uint8_t b)
{
    (void)rect;
    (void)r;
    (void)g;
    (void)b;
}

void Draw_LoadImage(const RECT *rect, const uint16_t *pixels)
{
    (void)rect;
    (void)pixels;
}

void Draw_StoreImage(const RECT *rect, uint16_t *pixels)
{
    if (rect == nullptr || pixels == nullptr || rect->x < 0 || rect->y < 0 || rect->w < 1 || rect->h < 1 ||
        rect->x + rect->w > kStubVramWidth || rect->y + rect->h > kStubVramHeight) {
        return;
    }
    memset(pixels, 0, (size_t)rect->w * (size_t)rect->h * sizeof(uint16_t));
}

void Draw_MoveImage(const RECT *rect, int x, int y)
{
    (void)rect;
    (void)x;
    (void)y;
}

void Draw_SetTexpageMode(uint32_t word)
{
    (void)word;
}

void Draw_SetTextureWindow(uint32_t maskX, uint32_t maskY, uint32_t offsetX, uint32_t offsetY)
{
    (void)maskX;
    (void)maskY;
    (void)offsetX;
    (void)offsetY;
}

void Draw_SetAreaStart(int x, int y)
{
    (void)x;
    (void)y;
}

void Draw_SetAreaEnd(int x, int y)
{
    (void)x;
    (void)y;
}

void Draw_SetOffset(int x, int y)
{
    (void)x;
    (void)y;
}

void Draw_SetMask(int set, int check)
{
    (void)set;
    (void)check;
}

void Draw_Reset(void)
{
}

void Draw_DisplayEnable(int on)
{
    (void)on;
}

void Draw_DisplayArea(int x, int y)
{
    (void)x;
    (void)y;
}

void Draw_DisplayHorizontalRange(int x1, int x2)
{
    (void)x1;
    (void)x2;
}

void Draw_DisplayVerticalRange(int y1, int y2)
{
    (void)y1;
    (void)y2;
}

void Draw_SetDisplayMode(uint32_t word)
{
    (void)word;
}

void Draw_ResetBuffer(void)
{
}

void Draw_FlushBuffer(void)
{
}

void Draw_ExequeSync(void)
{
}
