/*
 * Follows a chain of 16-byte tagged nodes from the table's last entry and collects the nodes that
 * are not table entries, in chain order. Each node gives a 64-bit next link and a word count in
 * its low byte. A node that sits on an entry boundary inside the table only updates the current
 * entry, and the other nodes become packets. The loop visits at most maxPackets + entries + 1
 * nodes, so even a chain that loops comes to an end.
 */
#include "tests/support/ordering_table_walk.h"

#include <string.h>

namespace zvtest {

// The layout the GPU library reads: a 16-byte tag (next, count), then words.
static const uint64_t kChainEnd = 0xFFFFFF;
// Each node's header holds the next link in its first 8 bytes and the count in the low byte of the
// second 8.
static const size_t kTagBytes = 16;

// memcpy reads the value without needing the address to be aligned for uint64_t.
static uint64_t Read64(const uint8_t *p)
{
    uint64_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

static uint32_t Read32(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

// Codes 0x20..0x7F are drawing primitives, whose words are packed 4 bytes apart; words of other
// packets are read one per 8-byte slot.
static bool IsPrimitiveCode(uint32_t code)
{
    return code >= 0x20 && code <= 0x7F;
}

OtWalk WalkOrderingTable(const void *table, int32_t entries, size_t maxPackets)
{
    OtWalk walk;
    if (table == nullptr || entries <= 0) {
        return walk;
    }
    const uint8_t *first = (const uint8_t *)table;
    const uint8_t *past = first + (size_t)entries * kTagBytes;
    const uint8_t *node = first + (size_t)(entries - 1) * kTagBytes;
    int32_t entry = entries - 1;
    for (size_t steps = 0; steps <= maxPackets + (size_t)entries; steps++) {
        const uint64_t next = Read64(node);
        const uint32_t count = (uint32_t)(Read64(node + 8) & 0xFF);
        // Only addresses inside the table and on a 16-byte boundary count as entries; a node
        // anywhere else is never taken for one.
        const bool isEntry = node >= first && node < past && (size_t)(node - first) % kTagBytes == 0;
        if (isEntry) {
            entry = (int32_t)((size_t)(node - first) / kTagBytes);
        } else if (count > 0) {
            OtPacket packet;
            packet.address = node;
            packet.entry = entry;
            packet.code = Read32(node + kTagBytes) >> 24;
            const size_t stride = IsPrimitiveCode(packet.code) ? 4 : 8;
            for (uint32_t i = 0; i < count; i++) {
                packet.words.push_back(Read32(node + kTagBytes + i * stride));
            }
            if (next == kChainEnd) {
                // The end packet: four no-ops after the last entry.
                bool noOps = count == 4;
                for (uint32_t word : packet.words) {
                    noOps = noOps && word == 0;
                }
                if (!noOps) {
                    walk.packets.push_back(packet);
                }
                walk.complete = noOps;
                return walk;
            }
            // The walk stops, incomplete, once maxPackets are held and before another is added.
            if (walk.packets.size() >= maxPackets) {
                return walk;
            }
            walk.packets.push_back(packet);
        }
        if (next == kChainEnd) {
            return walk;
        }
        // A null or non-4-aligned link ends the walk with complete still false.
        if (next == 0 || next % 4 != 0) {
            return walk;
        }
        // Links are absolute addresses in this process.
        node = (const uint8_t *)(uintptr_t)next;
    }
    return walk;
}

} // namespace zvtest
