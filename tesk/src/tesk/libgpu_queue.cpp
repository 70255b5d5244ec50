// The emulated GPU behind the call table: the GP0 queue that packet chains
// are copied into, its execution, the image transfers and the replay entry
// points. Chains live in game memory, so the walk trusts nothing but the
// rules it checks: it ends at the end marker, at a link below 4096, at a
// misaligned link, or after kGpuMaxChainPackets packets (a cycle).
#include "tesk/src/tesk/libgpu_local.h"

#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/tesk/tesk_log.h"

#include <stdlib.h>

// Packet chains from game memory are copied into one fixed array of 64-bit slots, one GP0 word per
// slot, and run by Tesk_GpuExeque, which dispatches every slot, flushes the draw backend and
// empties the array. GPU_Enqueue walks a chain and executes the queue early when a packet would
// not fit. The image transfers and tesk_sync also execute the queue first, so earlier drawing
// lands before pixels move. GPU_cw publishes these handlers through the call table, and the replay
// calls send words straight to dispatch without the queue, between ReplayBegin and ReplayEnd.
static const char kTeskModule[] = "tesk/src/tesk/libgpu";

static uint64_t s_queue[kGpuQueueSlots];
static int32_t s_queueLength;
static uint64_t s_chainCounter;
// Set while the queue executes: a platform hook that reaches DrawSync or an
// image call then must not execute (and empty) the queue again.
static int s_executing;
static Control4Packet s_clearPacket;

// Exposes the live queue and its length; the pointer never changes, but the contents and count
// change at the next enqueue or execution.
const uint64_t *Gpu_QueueSlots(int32_t *count)
{
    *count = s_queueLength;
    return s_queue;
}

// Calls fn with data and arg as its first two arguments and returns its result; a null function
// does nothing and returns 0.
int64_t tesk_addque(uint64_t fn, uint64_t data, uint64_t arg, uint64_t)
{
    GpuSlotFn function = reinterpret_cast<GpuSlotFn>((uintptr_t)fn);
    return function != nullptr ? function(data, arg, 0, 0) : 0;
}

// Same as tesk_addque, but the argument comes from the fourth parameter instead of the third.
int64_t tesk_addque2(uint64_t fn, uint64_t data, uint64_t, uint64_t arg)
{
    return tesk_addque(fn, data, arg, 0);
}

// Clamps the rectangle in place in the caller's memory, then queues a one-packet chain of a mask
// word, a fill whose colour is the low 24 bits of rgb, and the rectangle's position and size. With
// a VRAM width of 1024, a width of 2000 becomes 1023. The words are copied into the queue at once,
// so the next clear can overwrite the static packet.
int64_t tesk_clr(uint64_t rectArg, uint64_t rgb, uint64_t, uint64_t)
{
    RECT *rect = Gpu_Ptr<RECT>(rectArg);
    rect->w = (int16_t)Gpu_Clamp(rect->w, 0, Gpu_VramWidth() - 1);
    rect->h = (int16_t)Gpu_Clamp(rect->h, 0, Gpu_VramHeight() - 1);
    s_clearPacket.tag.next = kGpuChainEnd;
    s_clearPacket.tag.count = 4;
    s_clearPacket.code[0] = kGp0Mask;
    s_clearPacket.code[1] = kGp0Fill | ((uint32_t)rgb & 0xFFFFFF);
    s_clearPacket.code[2] = Gpu_RectXY(rect);
    s_clearPacket.code[3] = Gpu_RectWH(rect);
    GPU_Enqueue(&s_clearPacket, 0);
    return 0;
}

static int64_t tesk_ctl(uint64_t word, uint64_t, uint64_t, uint64_t)
{
    return Tesk_GpuDisplayCommand((uint32_t)word);
}

static int64_t tesk_cwb(uint64_t, uint64_t, uint64_t, uint64_t)
{
    TESK_NOT_IMPLEMENTED();
    return 0;
}

// Queues a chain; a nonzero mask is only logged and otherwise ignored.
static int64_t tesk_cwc(uint64_t chain, uint64_t mask, uint64_t, uint64_t)
{
    return GPU_Enqueue(Gpu_Ptr<const void>(chain), (uint32_t)mask);
}

static int64_t tesk_drs(uint64_t rect, uint64_t pixels, uint64_t, uint64_t)
{
    return GPU_DataRead(Gpu_Ptr<const RECT>(rect), Gpu_Ptr<void>(pixels));
}

static int64_t tesk_dws(uint64_t rect, uint64_t pixels, uint64_t, uint64_t)
{
    return GPU_DataWrite(Gpu_Ptr<const RECT>(rect), Gpu_Ptr<const void>(pixels));
}

static int64_t tesk_exeque(uint64_t, uint64_t, uint64_t, uint64_t)
{
    return Tesk_GpuExeque();
}

static int64_t tesk_getctl(uint64_t, uint64_t, uint64_t, uint64_t)
{
    TESK_NOT_IMPLEMENTED();
    return 0;
}

static int64_t tesk_param(uint64_t, uint64_t, uint64_t, uint64_t)
{
    TESK_NOT_IMPLEMENTED();
    return 0;
}

// Nothing to reset: returns 0 with no effect.
static int64_t tesk_reset(uint64_t, uint64_t, uint64_t, uint64_t)
{
    return 0;
}

static int64_t tesk_status(uint64_t, uint64_t, uint64_t, uint64_t)
{
    TESK_NOT_IMPLEMENTED();
    return 0;
}

// The queue is executed at once: there is nothing to wait for afterwards.
static int64_t tesk_sync(uint64_t, uint64_t, uint64_t, uint64_t)
{
    return Tesk_GpuExeque();
}

int tesk_gpu_version(void)
{
    return 0;
}

// Fills each slot of the caller's table with this emulation's handlers.
void GPU_cw(GpuCallTable *table)
{
    table->name = "tesk";
    table->addque = tesk_addque;
    table->addque2 = tesk_addque2;
    table->clr = tesk_clr;
    table->ctl = tesk_ctl;
    table->cwb = tesk_cwb;
    table->cwc = tesk_cwc;
    table->drs = tesk_drs;
    table->dws = tesk_dws;
    table->exeque = tesk_exeque;
    table->getctl = tesk_getctl;
    table->otc = tesk_otc;
    table->param = tesk_param;
    table->reset = tesk_reset;
    table->status = tesk_status;
    table->sync = tesk_sync;
}

// Copies a packet's words into the queue: drawing primitives pack 32-bit
// words, every other packet keeps one word per 64-bit slot.
static void Gpu_CopyWords(const uint8_t *packet, uint32_t code, uint32_t count, uint64_t *out)
{
    // The words start after the tag. Packed words sit 4 bytes apart; the others sit 8 bytes apart
    // with only their low 32 bits kept, so a count of 3 reads 12 or 24 bytes.
    const uint8_t *words = packet + sizeof(PacketTag);
    if (Gpu_IsPackedCode(code)) {
        for (uint32_t i = 0; i < count; i++) {
            uint32_t word;
            memcpy(&word, words + 4 * i, sizeof(word));
            out[i] = word;
        }
        return;
    }
    for (uint32_t i = 0; i < count; i++) {
        uint64_t slot;
        memcpy(&slot, words + 8 * i, sizeof(slot));
        out[i] = (uint32_t)slot;
    }
}

int GPU_Enqueue(const void *chain, uint32_t mask)
{
    // Numbered before any check, so rejected chains also take a number and trace numbers follow
    // the calls.
    const uint64_t chainNumber = s_chainCounter++;
    if (mask != 0) {
        TESK_LOG(kTeskLogWarning, "mask not supported (mask:%08X)", mask);
    }
    // Switches are read at the first chain only; the two wanted flags are fixed for the whole
    // walk, even if the context or frame changes during it.
    Gpu_TraceReadSwitches();
    const int otTrace = Gpu_OtTraceWanted();
    const int gp0Trace = Gpu_Gp0TraceWanted();

    const uint64_t start = Gpu_Arg(chain);
    // The start must pass the same rules as every later link.
    if (start < kGpuLowestLink || (start & 3) != 0) {
        TESK_LOG(kTeskLogError, "bad OT chain start %p", chain);
        return 0;
    }
    const uint8_t *packet = (const uint8_t *)chain;
    for (uint32_t node = 0;; node++) {
        if (node == kGpuMaxChainPackets) {
            TESK_LOG(kTeskLogError, "OT chain longer than %u packets at %p; stopped", kGpuMaxChainPackets,
                     (const void *)packet);
            break;
        }
        const uint64_t next = Gpu_TagNext(packet);
        const uint32_t count = Gpu_TagCount(packet);
        // A zero-word packet, a bare link, has no command word, so code 0 stands for it in traces
        // and logs.
        const uint32_t code = count >= 1 ? Gpu_PacketCode(packet) : 0;
        if (otTrace) {
            Gpu_TraceNode(chainNumber, node, packet, next, count);
        }
        // Executing empties the queue unless it is already running; then it returns at once and
        // the second check stops the walk instead of writing past the array.
        if (s_queueLength + (int32_t)count > kGpuQueueSlots) {
            Tesk_GpuExeque();
        }
        // Also reached by a single packet longer than the whole queue.
        if (s_queueLength + (int32_t)count > kGpuQueueSlots) {
            TESK_LOG(kTeskLogError, "cannot canonicalize packet %p code=%02X len=%u", (const void *)packet, code,
                     count);
            break;
        }
        uint64_t *out = s_queue + s_queueLength;
        Gpu_CopyWords(packet, code, count, out);
        if (gp0Trace && count >= 1) {
            Gpu_TracePacket(chainNumber, node, packet, code, out, count);
        }
        s_queueLength += (int32_t)count;

        // Links are checked only after the packet is copied, so a bad link still keeps the packet
        // before it.
        if (next == kGpuChainEnd) {
            break;
        }
        if (next < kGpuLowestLink) {
            TESK_LOG(kTeskLogError, "bad OT link %p after packet %p code=%02X len=%u", Gpu_Ptr<void>(next),
                     (const void *)packet, code, count);
            break;
        }
        if ((next & 3) != 0) {
            TESK_LOG(kTeskLogError, "misaligned OT link %p after packet %p code=%02X len=%u", Gpu_Ptr<void>(next),
                     (const void *)packet, code, count);
            break;
        }
        packet = Gpu_Ptr<const uint8_t>(next);
    }
    return 0;
}

int Tesk_GpuExeque(void)
{
    // Reached again when a hook calls in during dispatch; returning leaves the queue to the outer
    // run.
    if (s_executing) {
        return 0;
    }
    s_executing = 1;
    Draw_ResetBuffer();
    // Words a platform hook queues while this runs are executed too.
    int32_t done = 0;
    // The end is re-read on each pass: with 10 slots queued and 3 added by a hook during their
    // dispatch, the second pass runs slots 10 to 12.
    while (done < s_queueLength) {
        const int32_t end = s_queueLength;
        Gpu_DispatchPackets(s_queue + done, end - done);
        done = end;
    }
    Draw_FlushBuffer();
    Draw_ExequeSync();
    // The flag stays set through the flush and the dump, so an execution request made from them
    // returns at once.
    Gpu_DumpVramOnce();
    s_queueLength = 0;
    s_executing = 0;
    return 0;
}

int GPU_DataWrite(const RECT *rect, const void *pixels)
{
    // Runs queued drawing first, so it reaches VRAM before the uploaded pixels do.
    Tesk_GpuExeque();
    Gpu_TraceLoad(rect, (const uint16_t *)pixels);
    Draw_LoadImage(rect, (const uint16_t *)pixels);
    return 0;
}

int GPU_DataRead(const RECT *rect, void *pixels)
{
    // Runs queued drawing first, so the read sees it.
    Tesk_GpuExeque();
    Gpu_TraceTransfer("store", rect, -1, -1);
    Draw_StoreImage(rect, (uint16_t *)pixels);
    return 0;
}

void Tesk_GpuWriteGP0(uint32_t word)
{
    // A full queue drops the word with a warning instead of executing it; the word is widened into
    // a 64-bit slot.
    if (s_queueLength >= kGpuQueueSlots) {
        TESK_LOG(kTeskLogWarning, "GPU queue full");
        return;
    }
    s_queue[s_queueLength++] = word;
}

int Tesk_GpuReplayBegin(void)
{
    // Calls go Begin, any number of ReplayPacket, then End; Begin runs anything still queued, so
    // replayed words start on a fresh draw buffer.
    Tesk_GpuExeque();
    Draw_ResetBuffer();
    return 0;
}

// Widens the 32-bit words into a temporary slot array and dispatches them at once, outside the
// queue; returns -1 for null words, a count of zero or less, or a failed allocation.
int Tesk_GpuReplayPacket(const uint32_t *words, int count)
{
    if (words == nullptr || count <= 0) {
        return -1;
    }
    uint64_t *slots = (uint64_t *)malloc((size_t)count * sizeof(uint64_t));
    if (slots == nullptr) {
        return -1;
    }
    for (int i = 0; i < count; i++) {
        slots[i] = words[i];
    }
    Gpu_DispatchPackets(slots, count);
    free(slots);
    return 0;
}

int Tesk_GpuReplayEnd(void)
{
    // Flushes what the replayed packets drew; the queue is not touched.
    Draw_FlushBuffer();
    Draw_ExequeSync();
    return 0;
}

// Forgets queued words and the running flag; the array contents stay but are no longer counted.
void Tesk_GpuResetForTests(void)
{
    s_queueLength = 0;
    s_chainCounter = 0;
    s_executing = 0;
    Gpu_TraceResetForTests();
}
