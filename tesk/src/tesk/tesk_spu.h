// The emulated sound processor: its register file, addressed by byte offset.
#pragma once

#include <stdint.h>

void Tesk_SpuWrite(uint32_t offset, uint16_t value);
int16_t Tesk_SpuRead(uint32_t offset);
