// The sound-memory block allocator. The caller's list holds entries of
// (address with flags, size); the last live entry is always the tail, the
// unallocated rest of sound memory. Blocks are taken first-fit in address
// order, and free neighbours merge back together.
#include "tesk/src/tesk/libspu_local.h"

#include <stddef.h>

static uint32_t *entry(int32_t i)
{
    return g_SpuLib.list + (size_t)i * 2;
}

static int is_empty(int32_t i)
{
    return entry(i)[0] == kSpuListEmpty;
}

static int is_free(int32_t i)
{
    return !is_empty(i) && (entry(i)[0] & kSpuListFree) != 0;
}

static int is_tail(int32_t i)
{
    return !is_empty(i) && (entry(i)[0] & kSpuListTail) != 0;
}

static uint32_t address_of(int32_t i)
{
    return entry(i)[0] & kSpuListAddress;
}

void SpuLibMallocClear(void)
{
    g_SpuLib.list = nullptr;
    g_SpuLib.listCount = 0;
    g_SpuLib.listLast = 0;
}

int32_t SpuInitMalloc(int32_t count, uint32_t *list)
{
    if (count <= 0 || list == nullptr) {
        return 0;
    }
    g_SpuLib.list = list;
    g_SpuLib.listCount = count;
    g_SpuLib.listLast = 0;
    list[0] = kSpuListTail | kSpuMallocFirst;
    list[1] = kSpuLibRamBytes - kSpuMallocFirst;
    return count;
}

static void swap_entries(int32_t a, int32_t b)
{
    uint32_t word = entry(a)[0];
    uint32_t size = entry(a)[1];
    entry(a)[0] = entry(b)[0];
    entry(a)[1] = entry(b)[1];
    entry(b)[0] = word;
    entry(b)[1] = size;
}

void _spu_gcSPU(void)
{
    if (g_SpuLib.list == nullptr) {
        return;
    }
    int32_t last = g_SpuLib.listLast;
    // Merge each free entry with the live entries after it that are free
    // and start where it ends.
    for (int32_t i = 0; i <= last; i++) {
        if (!is_free(i) || is_tail(i)) {
            continue;
        }
        for (int32_t j = i + 1; j <= last; j++) {
            if (is_empty(j)) {
                continue;
            }
            if (!is_free(j) || is_tail(j) || address_of(j) != address_of(i) + entry(i)[1]) {
                break;
            }
            entry(i)[1] += entry(j)[1];
            entry(j)[0] = kSpuListEmpty;
        }
    }
    // A block of no bytes is no block; the tail stays even when it is empty.
    for (int32_t i = 0; i <= last; i++) {
        if (!is_empty(i) && !is_tail(i) && entry(i)[1] == 0) {
            entry(i)[0] = kSpuListEmpty;
        }
    }
    // Live entries sorted by address, empties behind them (adjacent swaps).
    for (int32_t pass = 0; pass <= last; pass++) {
        for (int32_t i = 0; i < last; i++) {
            int swap = (is_empty(i) && !is_empty(i + 1)) ||
                       (!is_empty(i) && !is_empty(i + 1) && address_of(i + 1) < address_of(i));
            if (swap) {
                swap_entries(i, i + 1);
            }
        }
    }
    int32_t tail = 0;
    while (tail < last && !is_tail(tail)) {
        tail++;
    }
    // A free block just before the tail becomes part of it.
    while (tail > 0 && is_free(tail - 1)) {
        entry(tail - 1)[0] = kSpuListTail | address_of(tail - 1);
        entry(tail - 1)[1] += entry(tail)[1];
        entry(tail)[0] = kSpuListEmpty;
        entry(tail)[1] = 0;
        tail--;
    }
    g_SpuLib.listLast = tail;
}

static int32_t malloc_tail(int32_t i, uint32_t size, uint32_t reserve)
{
    if (i >= g_SpuLib.listCount) {
        return -1;
    }
    uint32_t tailAddress = address_of(i);
    uint32_t tailSize = entry(i)[1];
    if (tailSize < reserve || tailSize - reserve < size) {
        return -1;
    }
    entry(i + 1)[0] = kSpuListTail | (tailAddress + size);
    entry(i + 1)[1] = tailSize - size;
    entry(i)[0] = tailAddress;
    entry(i)[1] = size;
    g_SpuLib.listLast = i + 1;
    _spu_gcSPU();
    return (int32_t)tailAddress;
}

int32_t SpuMalloc(int32_t requested)
{
    // Fewer than 8 bytes would make a block of none.
    if (requested < 8 || g_SpuLib.list == nullptr) {
        return -1;
    }
    uint32_t size = ((uint32_t)requested + 7) & ~7u;
    uint32_t reserve = g_SpuLib.reverbReserve ? (0x10000u - g_SpuLib.reverbOffset) * 8 : 0;
    if (is_tail(0)) {
        return malloc_tail(0, size, reserve);
    }
    _spu_gcSPU();
    for (int32_t i = 0; i <= g_SpuLib.listLast; i++) {
        if (is_tail(i)) {
            return malloc_tail(i, size, reserve);
        }
        if (!is_free(i) || entry(i)[1] < size) {
            continue;
        }
        uint32_t address = address_of(i);
        uint32_t rest = entry(i)[1] - size;
        int32_t last = g_SpuLib.listLast;
        if (rest > 0 && last < g_SpuLib.listCount) {
            // The tail moves one down and the remainder takes its place.
            entry(last + 1)[0] = entry(last)[0];
            entry(last + 1)[1] = entry(last)[1];
            entry(last)[0] = kSpuListFree | (address + size);
            entry(last)[1] = rest;
            g_SpuLib.listLast = last + 1;
        }
        entry(i)[0] = address;
        entry(i)[1] = size;
        _spu_gcSPU();
        return (int32_t)address;
    }
    return -1;
}

void SpuFree(uint32_t address)
{
    if (g_SpuLib.list == nullptr) {
        return;
    }
    for (int32_t i = 0; i < g_SpuLib.listLast; i++) {
        if (entry(i)[0] == address) {
            entry(i)[0] |= kSpuListFree;
            break;
        }
    }
    _spu_gcSPU();
}
