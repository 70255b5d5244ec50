// Walks a reverse ordering table as the GPU library's DrawOTag does: from
// its last entry down to entry 0 along the packets' links. The table's own
// entries and the end packet are skipped; every other packet is yielded with
// the entry it hangs under, its command code and its GP0 words (packed for
// drawing primitives, one per 64-bit slot for control packets).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <vector>

namespace zvtest {

struct OtPacket {
    const void *address;
    int32_t entry;  // the table entry the packet was linked under
    uint32_t code;  // top byte of the first word
    std::vector<uint32_t> words;
};

struct OtWalk {
    std::vector<OtPacket> packets;
    bool complete = false; // the walk reached the end packet
};

// Stops (incomplete) at a misaligned or null link, or after maxPackets.
OtWalk WalkOrderingTable(const void *table, int32_t entries, size_t maxPackets = 1u << 20);

} // namespace zvtest
