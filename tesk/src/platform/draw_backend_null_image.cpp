// The null backend's image operations, for the benchmark and the fuzz
// target: every pixel handed over is read, so AddressSanitizer sees any read
// past what the decoder hands on. Reads of video memory answer the all-zero
// memory the console starts with. The program draws on the GPU instead.
#include "tesk/src/platform/draw_backend.h"

#include <stddef.h>

enum { kNullVramWidth = 1024, kNullVramHeight = 512 };

static volatile uint32_t s_imageSink;

static bool NullInsideVram(const RECT *rect)
{
    return rect->x >= 0 && rect->y >= 0 && rect->w > 0 && rect->h > 0 && rect->x + rect->w <= kNullVramWidth &&
           rect->y + rect->h <= kNullVramHeight;
}

void Draw_ClearImage(const RECT *rect, uint8_t r, uint8_t g, uint8_t b)
{
    s_imageSink = (uint32_t)rect->w + r + g + b;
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
    s_imageSink = sum;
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
    s_imageSink = (uint32_t)(rect->w + x + y);
}
