// The GPU library proper: its state, the call table and its defaults, reset,
// debug level and synchronisation.
#include "tesk/src/tesk/libgpu_local.h"

#include "tesk/src/tesk/libetc.h"

#include <stdio.h>

GpuInfo g_gpuInfo;

int (*GPU_printf)(const char *format, ...) = printf;

// Before ResetGraph the table holds inert defaults: the console's register-
// level slot functions address hardware the host does not have.
static int64_t Gpu_DefaultSlot(uint64_t, uint64_t, uint64_t, uint64_t)
{
    return 0;
}

GpuCallTable _gpucb = {
    "$Id: libgpu.cpp,v 1.0 tesk $",
    Gpu_DefaultSlot, Gpu_DefaultSlot, Gpu_DefaultSlot, Gpu_DefaultSlot, Gpu_DefaultSlot,
    Gpu_DefaultSlot, Gpu_DefaultSlot, Gpu_DefaultSlot, Gpu_DefaultSlot, Gpu_DefaultSlot,
    Gpu_DefaultSlot, Gpu_DefaultSlot, Gpu_DefaultSlot, Gpu_DefaultSlot, Gpu_DefaultSlot,
};

int16_t Gpu_VramWidth(void)
{
    // The value stays 0 until Gpu_Reset sets it, and until then the size of GPU type 0 is used.
    return g_gpuInfo.vramWidth > 0 ? g_gpuInfo.vramWidth : kGpuVramWidths[0];
}

int16_t Gpu_VramHeight(void)
{
    return g_gpuInfo.vramHeight > 0 ? g_gpuInfo.vramHeight : kGpuVramHeights[0];
}

static void Gpu_ForgetEnvironments(void)
{
    // Filling with 0xFF bytes makes each int16_t read -1 and each uint8_t read 255, instead of
    // zero.
    memset(&g_gpuInfo.drawEnv, 0xFF, sizeof(g_gpuInfo.drawEnv));
    memset(&g_gpuInfo.dispEnv, 0xFF, sizeof(g_gpuInfo.dispEnv));
}

static int Gpu_Reset(void)
{
    memset(&g_gpuInfo, 0, sizeof(g_gpuInfo));
    ResetCallback();
    // The state is cleared first and the call table is filled before the version is asked for and
    // the sizes are indexed.
    GPU_cw(&_gpucb);
    int type = tesk_gpu_version();
    // The clamp keeps the index into kGpuVramWidths and kGpuVramHeights in range.
    if (type < 0 || type >= kGpuTypeCount) {
        type = 0;
    }
    g_gpuInfo.type = (uint8_t)type;
    g_gpuInfo.queueMode = 1;
    g_gpuInfo.vramWidth = kGpuVramWidths[type];
    g_gpuInfo.vramHeight = kGpuVramHeights[type];
    Gpu_ForgetEnvironments();
    return type;
}

int ResetGraph(int level)
{
    const int low = level & 7;
    // The message depends on the low three bits, but a full reset needs the exact level: level 8
    // prints and then goes to the reset slot, while level 5 resets without printing.
    if (low == 0 || low == 3) {
        GPU_printf("ResetGraph:jtb=%p,env=%p\n", (void *)&_gpucb, (void *)&g_gpuInfo);
    }
    if (level == 0 || level == 3 || level == 5) {
        return Gpu_Reset();
    }
    GPU_TRACE("ResetGraph(%d)...\n", level);
    // The slot is always passed 1, not level.
    return (int)_gpucb.reset(1, 0, 0, 0);
}

int SetGraphDebug(int level)
{
    const int previous = g_gpuInfo.debugLevel;
    // The level is stored as a uint8_t, so 256 becomes 0 and prints nothing.
    g_gpuInfo.debugLevel = (uint8_t)level;
    if (g_gpuInfo.debugLevel != 0) {
        GPU_printf("SetGraphDebug:level:%d,type:%d reverse:%d\n", g_gpuInfo.debugLevel, g_gpuInfo.type,
                   g_gpuInfo.reverse);
    }
    return previous;
}

int GetGraphDebug(void)
{
    return g_gpuInfo.debugLevel;
}

int GetGraphType(void)
{
    return g_gpuInfo.type;
}

int SetGraphQueue(int mode)
{
    GPU_TRACE("SetGrapQue(%d)...\n", mode);
    const int previous = g_gpuInfo.queueMode;
    if (mode != previous) {
        // The queue is reset only when the mode changes; the channel-2 DMA callback is then set to
        // null.
        _gpucb.reset(1, 0, 0, 0);
        g_gpuInfo.queueMode = (uint8_t)mode;
        DMACallback(2, nullptr);
    }
    return previous;
}

int SetGraphReverse(int on)
{
    GPU_TRACE("SetGraphReverse(%d)...\n", on);
    const int previous = g_gpuInfo.reverse;
    g_gpuInfo.reverse = (uint8_t)on;
    // Reads GP1 control word 8 and adds the display-mode command; bit 0x80 is ORed in only when on
    // is set.
    const uint32_t word = (uint32_t)_gpucb.getctl(8, 0, 0, 0) | kGp1DisplayMode | (on != 0 ? 0x80u : 0u);
    _gpucb.ctl(word, 0, 0, 0);
    return previous;
}

DrawSyncCallbackFn DrawSyncCallback(DrawSyncCallbackFn fn)
{
    GPU_TRACE("DrawSyncCallback(%08x)...\n", (unsigned)(uintptr_t)fn);
    DrawSyncCallbackFn previous = g_gpuInfo.drawSyncCallback;
    g_gpuInfo.drawSyncCallback = fn;
    return previous;
}

int DrawSync(int mode)
{
    GPU_TRACE("DrawSync(%d)...\n", mode);
    // The mode is sign-extended, so -1 reaches the slot with all 64 bits set.
    return (int)_gpucb.sync((uint64_t)(int64_t)mode, 0, 0, 0);
}

void SetDispMask(int on)
{
    GPU_TRACE("SetDispMask(%d)...\n", on);
    if (on != 0) {
        _gpucb.ctl(kGp1DisplayOn, 0, 0, 0);
        return;
    }
    // Turning the display off also forgets the stored display environment; turning it on leaves it
    // as it is.
    memset(&g_gpuInfo.dispEnv, 0xFF, sizeof(g_gpuInfo.dispEnv));
    _gpucb.ctl(kGp1DisplayOff, 0, 0, 0);
}

int GetODE(void)
{
    // Returns the top bit of the status word, as 0 or 1.
    return (int)((uint32_t)_gpucb.status(0, 0, 0, 0) >> 31);
}

uint32_t get_vram_wh(void)
{
    // Width in the low half and height in the high half; for example, 1024 by 512 gives
    // 0x02000400.
    return (uint32_t)(uint16_t)Gpu_VramWidth() | (uint32_t)(uint16_t)Gpu_VramHeight() << 16;
}
