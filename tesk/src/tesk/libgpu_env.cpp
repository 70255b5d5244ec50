// Drawing and display environments, and handing packet chains to the GPU.
#include "tesk/src/tesk/libgpu_local.h"

#include "tesk/src/tesk/libetc.h"

// The default texture page: 4-bit at (640, 0).
constexpr int kGpuDefaultTPage = 10;

// Display timing of the console's video standards, in the units of the GP1
// range commands.
constexpr int kGpuScreenX0 = 608;        // left edge of an unshifted picture
constexpr int kGpuScreenWidth = 2560;    // 256 pixels of 10 units
constexpr int kGpuScreenXMin = 500;
constexpr int kGpuScreenXMax = 3290;
constexpr int kGpuScreenXMinWidth = 80;
constexpr int kGpuScreenLinesDefault = 240;
constexpr int kGpuTopLineMin = 16;
constexpr int kGpuNtscFirstLine = 16;
constexpr int kGpuPalFirstLine = 19;
constexpr int kGpuNtscLastStart = 256;
constexpr int kGpuPalLastStart = 310;
constexpr int kGpuNtscLineLimit = 258;
constexpr int kGpuPalLineLimit = 312;
constexpr int kGpuNtscMaxLines = 256; // taller pictures are interlaced
constexpr int kGpuPalMaxLines = 288;

static int Gpu_IsPal(void)
{
    return GetVideoMode() == kVideoModePal;
}

DrawEnv *SetDefDrawEnv(DrawEnv *env, int x, int y, int w, int h)
{
    env->clip = {(int16_t)x, (int16_t)y, (int16_t)w, (int16_t)h};
    env->ofs[0] = (int16_t)x;
    env->ofs[1] = (int16_t)y;
    env->tw = {0, 0, 0, 0};
    env->tpage = kGpuDefaultTPage;
    env->dtd = 1;
    env->dfe = h <= (Gpu_IsPal() ? kGpuPalMaxLines : kGpuNtscMaxLines) ? 1 : 0;
    env->isbg = 0;
    env->r0 = 0;
    env->g0 = 0;
    env->b0 = 0;
    return env;
}

DispEnv *SetDefDispEnv(DispEnv *env, int x, int y, int w, int h)
{
    env->disp = {(int16_t)x, (int16_t)y, (int16_t)w, (int16_t)h};
    env->screen = {0, 0, 0, 0};
    env->isinter = 0;
    env->isrgb24 = 0;
    env->pad0 = 0;
    env->pad1 = 0;
    return env;
}

static void Gpu_Enqueue(const void *chain, uint64_t size)
{
    _gpucb.addque2(Gpu_FnArg(_gpucb.cwc), Gpu_Arg(chain), size, 0);
}

DrawEnv *PutDrawEnv(DrawEnv *env)
{
    GPU_TRACE("PutDrawEnv(%08x)...\n", (unsigned)(uintptr_t)env);
    SetDrawEnv2(&env->dr_env, env);
    env->dr_env.tag.next = kGpuChainEnd;
    Gpu_Enqueue(&env->dr_env, sizeof(DrawEnvPacket));
    g_gpuInfo.drawEnv = *env;
    return env;
}

void DrawOTagEnv(const void *ot, DrawEnv *env)
{
    GPU_TRACE("DrawOTagEnv(%08x,&08x)...\n", (unsigned)(uintptr_t)ot);
    SetDrawEnv2(&env->dr_env, env);
    env->dr_env.tag.next = Gpu_Arg(ot);
    Gpu_Enqueue(&env->dr_env, sizeof(DrawEnvPacket));
    g_gpuInfo.drawEnv = *env;
}

void DrawOTag(const void *p)
{
    GPU_TRACE("DrawOTag(%08x)...\n", (unsigned)(uintptr_t)p);
    Gpu_Enqueue(p, 0);
}

// Executes the queue, then hands the packet's words to a slot that does not
// draw them.
void DrawPrim(const void *p)
{
    _gpucb.sync(0, 0, 0, 0);
    _gpucb.cwb(Gpu_Arg((const uint8_t *)p + sizeof(PacketTag)), Gpu_TagCount(p), 0, 0);
}

DrawEnv *GetDrawEnv(DrawEnv *env)
{
    *env = g_gpuInfo.drawEnv;
    return env;
}

DispEnv *GetDispEnv(DispEnv *env)
{
    *env = g_gpuInfo.dispEnv;
    return env;
}

int get_dx(const DispEnv *env)
{
    return env->disp.x;
}

static int Gpu_SameRect(const RECT *a, const RECT *b)
{
    return a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h;
}

// GP1 06 and 07 from the screen rectangle: the picture's horizontal range in
// tenths of a pixel from the standard's left edge, its vertical range in
// lines from the standard's first line, both kept within what the standard
// can show.
static void Gpu_SendScreenRanges(const RECT *screen, int pal)
{
    int x1 = screen->x * 10 + kGpuScreenX0;
    int x2 = x1 + (screen->w != 0 ? screen->w * 10 : kGpuScreenWidth);
    x1 = Gpu_Clamp(x1, kGpuScreenXMin, kGpuScreenXMax);
    x2 = x2 <= x1 + kGpuScreenXMinWidth - 1 ? x1 + kGpuScreenXMinWidth : (x2 < kGpuScreenXMax ? x2 : kGpuScreenXMax);

    const int limit = pal ? kGpuPalLineLimit : kGpuNtscLineLimit;
    int y1 = screen->y + (pal ? kGpuPalFirstLine : kGpuNtscFirstLine);
    const int y2 = y1 + (screen->h != 0 ? screen->h : kGpuScreenLinesDefault);
    int top;
    int bottom;
    if (y1 < kGpuTopLineMin) {
        top = kGpuTopLineMin;
        bottom = y2 <= kGpuTopLineMin + 1 ? kGpuTopLineMin + 2 : (y2 < limit ? y2 : limit);
    } else {
        const int lastStart = pal ? kGpuPalLastStart : kGpuNtscLastStart;
        y1 = y1 < lastStart ? y1 : lastStart;
        top = y1;
        bottom = y2 <= y1 + 1 ? y1 + 2 : (y2 < limit ? y2 : limit);
    }
    _gpucb.ctl(kGp1HorizontalRange | ((uint32_t)x2 & 0xFFF) << 12 | ((uint32_t)x1 & 0xFFF), 0, 0, 0);
    _gpucb.ctl(kGp1VerticalRange | ((uint32_t)bottom & 0x3FF) << 10 | ((uint32_t)top & 0x3FF), 0, 0, 0);
}

// The width code by the displayed width: 256, 320, 368, 512 or 640 pixels.
static uint32_t Gpu_WidthCode(int width)
{
    if (width <= 280) {
        return 0x00;
    }
    if (width <= 352) {
        return 0x01;
    }
    if (width <= 400) {
        return 0x40;
    }
    if (width <= 560) {
        return 0x02;
    }
    return 0x03;
}

static uint32_t Gpu_DisplayModeWord(const DispEnv *env, int pal)
{
    uint32_t mode = Gpu_WidthCode(env->disp.w);
    if (pal) {
        mode |= 0x08;
    }
    if (env->isrgb24 != 0) {
        mode |= 0x10;
    }
    if (env->isinter != 0) {
        mode |= 0x20;
    }
    if (g_gpuInfo.reverse != 0) {
        mode |= 0x80;
    }
    if (env->disp.h > (pal ? kGpuPalMaxLines : kGpuNtscMaxLines)) {
        mode |= 0x24; // 480 lines, interlaced
    }
    return kGp1DisplayMode | mode;
}

// Sends only what changed since the last put: an unchanged environment
// costs one display-start command.
DispEnv *PutDispEnv(DispEnv *env)
{
    GPU_TRACE("PutDispEnv(%08x)...\n", (unsigned)(uintptr_t)env);
    DispEnv *last = &g_gpuInfo.dispEnv;
    _gpucb.ctl(kGp1DisplayStart | ((uint32_t)env->disp.y & 0x3FF) << 10 | ((uint32_t)env->disp.x & 0x3FF), 0, 0,
               0);
    if (!Gpu_SameRect(&env->screen, &last->screen)) {
        env->pad0 = (uint8_t)GetVideoMode();
        Gpu_SendScreenRanges(&env->screen, env->pad0 == kVideoModePal);
    }
    if (!Gpu_SameRect(&env->disp, &last->disp) || env->isinter != last->isinter ||
        env->isrgb24 != last->isrgb24 || env->pad0 != last->pad0 || env->pad1 != last->pad1) {
        env->pad0 = (uint8_t)GetVideoMode();
        _gpucb.ctl(Gpu_DisplayModeWord(env, env->pad0 == kVideoModePal), 0, 0, 0);
    }
    *last = *env;
    return env;
}
