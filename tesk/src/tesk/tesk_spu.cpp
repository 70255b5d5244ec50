#include "tesk/src/tesk/tesk_spu.h"

// Stand-in until the sound processor lands: a register file that keeps what
// is written to its even offsets 0..0x1FE and nothing more.
enum { kSpuRegisterWords = 256 };

static uint16_t s_registers[kSpuRegisterWords];

void Tesk_SpuWrite(uint32_t offset, uint16_t value)
{
    if (offset < kSpuRegisterWords * 2 && (offset & 1) == 0) {
        s_registers[offset / 2] = value;
    }
}

int16_t Tesk_SpuRead(uint32_t offset)
{
    if (offset < kSpuRegisterWords * 2 && (offset & 1) == 0) {
        return (int16_t)s_registers[offset / 2];
    }
    return 0;
}
