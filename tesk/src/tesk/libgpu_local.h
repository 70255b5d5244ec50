// Shared by the GPU library's source files and nothing outside them (tests
// look in for white-box checks).
#pragma once

#include "tesk/src/tesk/libgpu.h"

#include <stdint.h>
#include <string.h>

// The GPU type ResetGraph reads: the emulated GPU always reports 0.
enum { kGpuTypeCount = 5 };
constexpr int16_t kGpuVramWidths[kGpuTypeCount] = {1024, 1024, 1024, 1024, 1024};
constexpr int16_t kGpuVramHeights[kGpuTypeCount] = {512, 1024, 512, 1024, 1024};

// GP0 queue: one 32-bit word per 64-bit slot.
enum { kGpuQueueSlots = 16384 };
// A chain walk stops after this many packets: more than two full ordering
// tables and the primitives the game's buffers can hold, so only a cycle
// (a packet added twice) reaches it.
constexpr uint32_t kGpuMaxChainPackets = 1u << 18;
// Links below this address cannot be game memory: a null or garbage link.
constexpr uint64_t kGpuLowestLink = 4096;

// GP0 command words the library builds.
constexpr uint32_t kGp0Nop = 0x00000000;
constexpr uint32_t kGp0ClearCache = 0x01000000;
constexpr uint32_t kGp0Fill = 0x02000000;
constexpr uint32_t kGp0FlatTile = 0x60000000;
constexpr uint32_t kGp0Copy = 0x80000000;
constexpr uint32_t kGp0Load = 0xA0000000;
constexpr uint32_t kGp0DrawMode = 0xE1000000;
constexpr uint32_t kGp0TextureWindow = 0xE2000000;
constexpr uint32_t kGp0AreaStart = 0xE3000000;
constexpr uint32_t kGp0AreaEnd = 0xE4000000;
constexpr uint32_t kGp0Offset = 0xE5000000;
constexpr uint32_t kGp0Mask = 0xE6000000;

// GP1 command words.
constexpr uint32_t kGp1DisplayOn = 0x03000000;
constexpr uint32_t kGp1DisplayOff = 0x03000001;
constexpr uint32_t kGp1DisplayStart = 0x05000000;
constexpr uint32_t kGp1HorizontalRange = 0x06000000;
constexpr uint32_t kGp1VerticalRange = 0x07000000;
constexpr uint32_t kGp1DisplayMode = 0x08000000;

// The library's process-wide state.
struct GpuInfo {
    uint8_t type;       // GPU type ResetGraph read (always 0)
    uint8_t queueMode;  // 1 after ResetGraph, changed by SetGraphQueue
    uint8_t debugLevel; // 0 none, 1 check every RECT, 2 also trace every call
    uint8_t reverse;    // SetGraphReverse
    int16_t vramWidth;
    int16_t vramHeight;
    DrawSyncCallbackFn drawSyncCallback; // stored, never called
    DrawEnv drawEnv; // the last put (every field -1 when forgotten)
    DispEnv dispEnv;
};

extern GpuInfo g_gpuInfo;

// Traces of the library's calls, printed only at debug level 2.
#define GPU_TRACE(...)                      \
    do {                                    \
        if (g_gpuInfo.debugLevel >= 2) {    \
            GPU_printf(__VA_ARGS__);        \
        }                                   \
    } while (0)

// Slot arguments.
static inline uint64_t Gpu_Arg(const void *pointer)
{
    return (uint64_t)(uintptr_t)pointer;
}

static inline uint64_t Gpu_FnArg(GpuSlotFn fn)
{
    return (uint64_t)reinterpret_cast<uintptr_t>(fn);
}

template <typename T>
static inline T *Gpu_Ptr(uint64_t value)
{
    return reinterpret_cast<T *>((uintptr_t)value);
}

// Packet access by bytes: links need only be multiples of 4, so the 64-bit
// tag fields are read and written without assuming their alignment.
static inline uint64_t Gpu_TagNext(const void *packet)
{
    uint64_t next;
    memcpy(&next, packet, sizeof(next));
    return next;
}

static inline uint32_t Gpu_TagCount(const void *packet)
{
    uint64_t count;
    memcpy(&count, (const uint8_t *)packet + offsetof(PacketTag, count), sizeof(count));
    return (uint32_t)(count & 0xFF);
}

static inline void Gpu_SetTagNext(void *packet, uint64_t next)
{
    memcpy(packet, &next, sizeof(next));
}

static inline void Gpu_SetTagCount(void *packet, uint64_t count)
{
    memcpy((uint8_t *)packet + offsetof(PacketTag, count), &count, sizeof(count));
}

// The command code, byte 19; only meaningful for a packet of at least one word.
static inline uint32_t Gpu_PacketCode(const void *packet)
{
    return ((const uint8_t *)packet)[sizeof(PacketTag) + 3];
}

// Drawing primitives pack 32-bit words; everything else uses 64-bit slots.
static inline int Gpu_IsPackedCode(uint32_t code)
{
    return code >= 0x20 && code <= 0x7F;
}

// The RECT's first and second 32 bits: x, y and w, h as GP0 words.
static inline uint32_t Gpu_RectXY(const RECT *rect)
{
    return (uint32_t)(uint16_t)rect->x | (uint32_t)(uint16_t)rect->y << 16;
}

static inline uint32_t Gpu_RectWH(const RECT *rect)
{
    return (uint32_t)(uint16_t)rect->w | (uint32_t)(uint16_t)rect->h << 16;
}

static inline int Gpu_Clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// Video memory size: from ResetGraph, or the type-0 size before it.
int16_t Gpu_VramWidth(void);
int16_t Gpu_VramHeight(void);

// A rectangle with positive sizes that lies wholly inside video memory.
static inline int Gpu_RectInsideVram(const RECT *rect)
{
    return rect->x >= 0 && rect->y >= 0 && rect->w > 0 && rect->h > 0 && rect->x + rect->w <= Gpu_VramWidth() &&
           rect->y + rect->h <= Gpu_VramHeight();
}

// The emulated GPU, installed into the call table by GPU_cw.
void GPU_cw(GpuCallTable *table);
int GPU_Enqueue(const void *chain, uint32_t mask);
int GPU_DataWrite(const RECT *rect, const void *pixels);
int GPU_DataRead(const RECT *rect, void *pixels);
int tesk_gpu_version(void);
int64_t tesk_addque(uint64_t fn, uint64_t data, uint64_t arg, uint64_t);
int64_t tesk_addque2(uint64_t fn, uint64_t data, uint64_t size, uint64_t arg);
int64_t tesk_clr(uint64_t rect, uint64_t rgb, uint64_t, uint64_t);
int64_t tesk_otc(uint64_t ot, uint64_t n, uint64_t, uint64_t);

// The GP0 decoder: decodes count slots from slots, never reading past them.
void Gpu_DispatchPackets(const uint64_t *slots, int32_t count);

// The queue as it stands (white-box tests).
const uint64_t *Gpu_QueueSlots(int32_t *count);

// Traces (libgpu_trace.cpp).
void Gpu_TraceReadSwitches(void);
int Gpu_OtTraceWanted(void);
int Gpu_Gp0TraceWanted(void);
void Gpu_TraceNode(uint64_t chain, uint32_t node, const void *packet, uint64_t next, uint32_t count);
void Gpu_TracePacket(uint64_t chain, uint32_t index, const void *packet, uint32_t code, const uint64_t *words,
                     uint32_t count);
void Gpu_TraceLoad(const RECT *rect, const uint16_t *pixels);
void Gpu_TraceTransfer(const char *kind, const RECT *rect, int x, int y);
void Gpu_DumpVramOnce(void);
void Gpu_TraceResetForTests(void);
