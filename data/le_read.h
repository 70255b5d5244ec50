#pragma once

// Little-endian fields of disc structures, archives and assets. Blocks sit at
// any byte offset, so every field is read and written byte by byte.

#include <stdint.h>

inline uint16_t LeRead16(const uint8_t *bytes)
{
    return (uint16_t)(bytes[0] | (bytes[1] << 8));
}

inline uint32_t LeRead32(const uint8_t *bytes)
{
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
}

inline int16_t LeReadS16(const uint8_t *bytes)
{
    return (int16_t)LeRead16(bytes);
}

inline int32_t LeReadS32(const uint8_t *bytes)
{
    return (int32_t)LeRead32(bytes);
}

inline void LeWrite16(uint8_t *bytes, uint32_t value)
{
    bytes[0] = (uint8_t)value;
    bytes[1] = (uint8_t)(value >> 8);
}

inline void LeWrite32(uint8_t *bytes, uint32_t value)
{
    bytes[0] = (uint8_t)value;
    bytes[1] = (uint8_t)(value >> 8);
    bytes[2] = (uint8_t)(value >> 16);
    bytes[3] = (uint8_t)(value >> 24);
}
