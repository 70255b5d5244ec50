// Little-endian writers for the records the benchmarks build in code.
#pragma once

#include <stdint.h>
#include <vector>

namespace zvbench {

inline void Put16(std::vector<uint8_t> &out, uint32_t value)
{
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
}

inline void Put32(std::vector<uint8_t> &out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace zvbench
