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

// Splits a harness's input: after a flags byte, two bytes for the header's
// length and two for the body's (in units of 4 bytes, cut to what there
// is); the header, the body and the rest follow. False under 5 bytes.
inline bool VabFuzzSplit(const uint8_t *data, size_t size, std::vector<uint8_t> *header, std::vector<uint8_t> *body,
                         std::vector<uint8_t> *rest)
{
    if (size < 5) {
        return false;
    }
    size_t headerBytes = (size_t)(data[1] | data[2] << 8) * 4;
    size_t bodyBytes = (size_t)(data[3] | data[4] << 8) * 4;
    size_t at = 5;
    headerBytes = headerBytes < size - at ? headerBytes : size - at;
    header->assign(data + at, data + at + headerBytes);
    at += headerBytes;
    bodyBytes = bodyBytes < size - at ? bodyBytes : size - at;
    body->assign(data + at, data + at + bodyBytes);
    at += bodyBytes;
    rest->assign(data + at, data + size);
    VabFuzzShapeHeader(header, data[0]);
    return true;
}
