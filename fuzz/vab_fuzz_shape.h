// Helps a fuzzer past a VAB header's magic and table sizes: flags bit 0
// writes the magic "pBAV", bit 1 pads the header with zeros to the size its
// version and program count ask for. Shared by the sound-bank harnesses.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

inline void VabFuzzShapeHeader(std::vector<uint8_t> *header, uint8_t flags)
{
    if ((flags & 1) != 0 && header->size() >= 4) {
        memcpy(header->data(), "pBAV", 4);
    }
    if ((flags & 2) != 0 && header->size() >= 24) {
        const std::vector<uint8_t> &h = *header;
        int32_t version = h[4] | h[5] << 8;
        size_t entries = h[0] == 'p' && version >= 5 ? 128 : 64;
        size_t programs = (size_t)(h[18] | h[19] << 8) % (entries + 1);
        size_t wanted = 32 + 16 * entries + 512 * programs + 512;
        if (header->size() < wanted) {
            header->resize(wanted, 0);
        }
    }
}
