// The game's four sound-bank slots: 0 the common effects bank, 1 and 2 the
// race voice (one room shared by both), 3 the player car's engine bank with
// its parameter table. Each slot's bank opens at a fixed sound-memory
// address and must fit the room up to the next.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kAudioSlotCount = 4,
    kAudioSlotHeaderMinBytes = 32,
    kAudioSlotMaxWaveforms = 256,
    kAudioSlotParameterMinBytes = 892,
};

// Where each slot's bank opens in sound memory.
extern const uint32_t g_VabSpuAddress[kAudioSlotCount];

struct AudioSlotLoadRecord {
    const uint8_t *header;
    uint64_t headerSize;
    const uint8_t *body;
    uint64_t bodySize;
    const uint8_t *parameters; // slot 3 only; null and 0 otherwise
    uint64_t parameterSize;
};

// -1 on refusal (the bank in the slot stays); else opens the bank, starts
// its transfer and returns the bank id. A slot still holding a bank is
// closed first. The header is copied: the caller's bytes are not kept.
int32_t StartAudioSlotLoad(int32_t slot, const AudioSlotLoadRecord *record);
// 0 while the transfer runs; then marks the pending slot loaded and makes
// its cue table active (slot 0 the front end's, 2 and 3 the race's).
int32_t PollAudioSlotLoad(void);
// Closes the race banks (slots 2 and 3); the front-end bank stays.
void CloseLoadedAudioSlots(void);
// Copies the engine curves, volume scale, slot programs and full-scale
// speed of a car's parameter table (at least 892 bytes); 1, or 0 when the
// table is missing or short.
int32_t LoadAudioParameterTable(const uint8_t *table, uint64_t size);
