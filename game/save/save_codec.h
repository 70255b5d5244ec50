// Bounded little-endian writer and reader over a byte block of the save
// file: a field past the end is dropped (writer) or reads 0 (reader) and
// marks the walk failed.
#pragma once

#include "data/le_read.h"

#include <stddef.h>
#include <stdint.h>

struct SaveWriter {
    uint8_t *data;
    size_t size;
    size_t at;
    int ok;
};

struct SaveReader {
    const uint8_t *data;
    size_t size;
    size_t at;
    int ok;
};

inline int SaveFits(size_t at, size_t size, size_t length, int *ok)
{
    if (at > size || length > size - at) {
        *ok = 0;
        return 0;
    }
    return 1;
}

inline void SavePut8(SaveWriter *w, uint32_t value)
{
    if (SaveFits(w->at, w->size, 1, &w->ok)) {
        w->data[w->at] = (uint8_t)value;
    }
    w->at += 1;
}

inline void SavePut16(SaveWriter *w, uint32_t value)
{
    if (SaveFits(w->at, w->size, 2, &w->ok)) {
        LeWrite16(w->data + w->at, value);
    }
    w->at += 2;
}

inline void SavePut32(SaveWriter *w, uint32_t value)
{
    if (SaveFits(w->at, w->size, 4, &w->ok)) {
        LeWrite32(w->data + w->at, value);
    }
    w->at += 4;
}

inline uint8_t SaveGet8(SaveReader *r)
{
    uint8_t value = SaveFits(r->at, r->size, 1, &r->ok) ? r->data[r->at] : 0;
    r->at += 1;
    return value;
}

inline uint16_t SaveGet16(SaveReader *r)
{
    uint16_t value = SaveFits(r->at, r->size, 2, &r->ok) ? LeRead16(r->data + r->at) : 0;
    r->at += 2;
    return value;
}

inline uint32_t SaveGet32(SaveReader *r)
{
    uint32_t value = SaveFits(r->at, r->size, 4, &r->ok) ? LeRead32(r->data + r->at) : 0;
    r->at += 4;
    return value;
}

// NOT of the 32-bit sum of the 16-bit words of bytes 0..length-1.
inline uint32_t SaveWordChecksum(const uint8_t *bytes, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) {
        sum += LeRead16(bytes + i);
    }
    return ~sum;
}
