// The console's memory-card library. A card here is a host folder, so the
// library has nothing to do: it reports success at once, and the card's
// "I/O finished" event (libapi) is always fired.
#pragma once

#include <stdint.h>

enum { kCardSectorSize = 128 };

// Channel: port in bits 4 and up (0 or 1), slot in bits 0-1.
int32_t _card_info(int32_t channel);
int32_t _card_load(int32_t channel);
int32_t _card_clear(int32_t channel);
int32_t _card_auto(int32_t value);
void _new_card(void);
int32_t _card_status(int32_t channel);
int32_t _card_write(int32_t channel, int32_t block, uint8_t *buffer);
int32_t _card_read(int32_t channel, int32_t block, uint8_t *buffer);
// Seals the 128-byte sector with its checksum byte; writes nothing.
int32_t _card_sector_write(int32_t channel, int32_t sector, uint8_t *buffer);
void InitCARD2(void);
int32_t StartCARD2(void);
int32_t StopCARD2(void);
void _ExitCard(void);
