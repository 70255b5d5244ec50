// Image calls: fills, loads, stores and copies of video-memory rectangles.
#include "tesk/src/tesk/libgpu_local.h"

// Only reported: every call proceeds whatever the check finds.
int checkRECT(const char *name, const RECT *rect)
{
    // Level 1 checks bounds against video memory. On a 1024-wide memory, w 0 fails, and so does x
    // 1000 with w 100. Level 2 prints every rectangle without checking it, and level 0 does
    // nothing.
    if (g_gpuInfo.debugLevel == 1) {
        const int width = Gpu_VramWidth();
        const int height = Gpu_VramHeight();
        const int good = rect->w > 0 && rect->h > 0 && rect->x >= 0 && rect->y >= 0 && rect->w <= width &&
                         rect->x + rect->w <= width && rect->y <= height && rect->y + rect->h <= height;
        if (!good) {
            GPU_printf("%s:bad RECT", name);
            GPU_printf("(%d,%d)-(%d,%d)\n", rect->x, rect->y, rect->w, rect->h);
            return -1;
        }
    } else if (g_gpuInfo.debugLevel >= 2) {
        GPU_printf("%s:", name);
        GPU_printf("(%d,%d)-(%d,%d)\n", rect->x, rect->y, rect->w, rect->h);
    }
    return 0;
}

static int Gpu_Clear(RECT *rect, uint32_t rgb)
{
    // The queued entry carries the rectangle's address, its byte size and the packed colour word.
    _gpucb.addque2(Gpu_FnArg(_gpucb.clr), Gpu_Arg(rect), sizeof(RECT), rgb);
    return 0;
}

int ClearImage(RECT *rect, uint8_t r, uint8_t g, uint8_t b)
{
    checkRECT("ClearImage", rect);
    // Red is the low byte, then green, then blue. So r 1, g 2, b 3 gives 0x030201.
    return Gpu_Clear(rect, (uint32_t)b << 16 | (uint32_t)g << 8 | r);
}

// Bit 31 of the colour word asks for a different clear on the console; the
// fill here ignores it.
int ClearImage2(RECT *rect, uint8_t r, uint8_t g, uint8_t b)
{
    checkRECT("ClearImage", rect);
    return Gpu_Clear(rect, 0x80000000u | (uint32_t)b << 16 | (uint32_t)g << 8 | r);
}

int LoadImage(RECT *rect, const void *pixels)
{
    checkRECT("LoadImage", rect);
    // Loads and stores queue only the rectangle and pixel addresses, with a size argument of 0.
    _gpucb.addque2(Gpu_FnArg(_gpucb.dws), Gpu_Arg(rect), 0, Gpu_Arg(pixels));
    return 0;
}

int StoreImage(RECT *rect, void *pixels)
{
    checkRECT("StoreImage", rect);
    _gpucb.addque2(Gpu_FnArg(_gpucb.drs), Gpu_Arg(rect), 0, Gpu_Arg(pixels));
    return 0;
}

int MoveImage(RECT *rect, int x, int y)
{
    checkRECT("MoveImage", rect);
    // An empty rectangle queues nothing and returns -1, whatever checkRECT reported.
    if (rect->w == 0 || rect->h == 0) {
        return -1;
    }
    Control4Packet packet;
    packet.tag.next = kGpuChainEnd;
    packet.tag.count = 4;
    packet.code[0] = kGp0Copy;
    packet.code[1] = Gpu_RectXY(rect);
    // The destination word has the same layout Gpu_DecodeCopy reads back, y high and x low.
    packet.code[2] = (uint32_t)y << 16 | ((uint32_t)x & 0xFFFF);
    packet.code[3] = Gpu_RectWH(rect);
    _gpucb.addque2(Gpu_FnArg(_gpucb.cwc), Gpu_Arg(&packet), sizeof(packet), 0);
    return 0;
}

// A texture page's width in 16-bit pixels: four 4-bit or two 8-bit texels
// per pixel.
uint16_t LoadTPage(const void *pixels, int tp, int abr, int x, int y, int w, int h)
{
    // tp 0 is 4-bit and tp 1 is 8-bit. A 4-bit page 256 texels wide loads as a rectangle 64 pixels
    // wide.
    const int width = tp == 0 ? w / 4 : tp == 1 ? w / 2 : w;
    RECT rect = {(int16_t)x, (int16_t)y, (int16_t)width, (int16_t)h};
    LoadImage(&rect, pixels);
    return GetTPage(tp, abr, x, y);
}

uint16_t LoadClut(const void *pixels, int x, int y)
{
    // This loads a 256-entry colour table one line tall, while LoadClut2 loads 16 entries.
    RECT rect = {(int16_t)x, (int16_t)y, 256, 1};
    LoadImage(&rect, pixels);
    return GetClut(x, y);
}

uint16_t LoadClut2(const void *pixels, int x, int y)
{
    RECT rect = {(int16_t)x, (int16_t)y, 16, 1};
    LoadImage(&rect, pixels);
    return GetClut(x, y);
}
