// Ordering tables and packet linking.
#include "tesk/src/tesk/libgpu_local.h"

// Four no-ops that end every ordering table.
static Control4Packet s_endPacket = {{kGpuChainEnd, 4}, {kGp0Nop, kGp0Nop, kGp0Nop, kGp0Nop}};

static void Gpu_LinkEntry(PacketTag *entry, const void *next)
{
    entry->next = Gpu_Arg(next);
    entry->count = 0;
}

PacketTag *ClearOTag(PacketTag *ot, int n)
{
    GPU_TRACE("ClearOTag(%08x,%d)...\n", (unsigned)(uintptr_t)ot, n);
    if (n < 1) {
        return ot;
    }
    for (int i = 0; i < n - 1; i++) {
        Gpu_LinkEntry(&ot[i], &ot[i + 1]);
    }
    Gpu_LinkEntry(&ot[n - 1], &s_endPacket);
    return &ot[n - 1];
}

PacketTag *ClearOTagR(PacketTag *ot, int n)
{
    GPU_TRACE("ClearOTagR(%08x,%d)...\n", (unsigned)(uintptr_t)ot, n);
    if (n < 1) {
        return ot;
    }
    _gpucb.otc(Gpu_Arg(ot), (uint64_t)n, 0, 0);
    Gpu_LinkEntry(&ot[0], &s_endPacket);
    return ot;
}

int64_t tesk_otc(uint64_t ot, uint64_t n, uint64_t, uint64_t)
{
    PacketTag *table = Gpu_Ptr<PacketTag>(ot);
    const int64_t entries = (int64_t)n;
    if (table == nullptr || entries < 1) {
        return 0;
    }
    for (int64_t i = entries - 1; i >= 1; i--) {
        Gpu_LinkEntry(&table[i], &table[i - 1]);
    }
    table[0].next = kGpuChainEnd;
    table[0].count = 0;
    return 0;
}

uint64_t AddPrim(void *ot, void *p)
{
    const uint64_t previous = Gpu_TagNext(ot);
    Gpu_SetTagNext(p, previous);
    Gpu_SetTagNext(ot, Gpu_Arg(p));
    return previous;
}

void AddPrims(void *ot, void *first, void *last)
{
    Gpu_SetTagNext(last, Gpu_TagNext(ot));
    Gpu_SetTagNext(ot, Gpu_Arg(first));
}

void CatPrim(void *p0, void *p1)
{
    Gpu_SetTagNext(p0, Gpu_Arg(p1));
}

void TermPrim(void *p)
{
    Gpu_SetTagNext(p, kGpuChainEnd);
}

void *NextPrim(const void *p)
{
    return Gpu_Ptr<void>(Gpu_TagNext(p));
}

int IsEndPrim(const void *p)
{
    return Gpu_TagNext(p) == kGpuChainEnd ? 1 : 0;
}

// Merges p1, which must follow p0 directly in memory, into p0: p1's tag then
// travels as p0's words (zeroed link and a small count, all no-ops), so the
// merged count includes the tag's size in words of p0's layout.
int MargePrim(void *p0, void *p1)
{
    const uint32_t count0 = Gpu_TagCount(p0);
    const uint32_t tagWords =
        count0 >= 1 && Gpu_IsPackedCode(Gpu_PacketCode(p0)) ? sizeof(PacketTag) / 4 : sizeof(PacketTag) / 8;
    const uint32_t merged = count0 + Gpu_TagCount(p1) + tagWords;
    if (merged > 16) {
        return -1;
    }
    Gpu_SetTagCount(p0, merged);
    Gpu_SetTagNext(p1, 0);
    return 0;
}
