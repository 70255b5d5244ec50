// FNV-1a 64 over bytes: the publication checks' and the scene trace's hash.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr uint64_t kRenderHashBasis = 0xcbf29ce484222325ull;

// Continues a hash over more bytes.
inline uint64_t RenderHashBytes(uint64_t hash, const void *data, size_t size)
{
    const uint8_t *bytes = (const uint8_t *)data;
    for (size_t i = 0; i < size; i++) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    }
    return hash;
}
