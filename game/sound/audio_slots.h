// The game's four sound-bank slots: 0 the boot bank, 2 the race voice, 3 the
// player car's engine bank (with its parameter table).
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kAudioSlotCount = 4,
    kAudioSlotHeaderMinBytes = 32,
    kAudioSlotMaxPrograms = 256,
    kAudioSlotParameterMinBytes = 892,
};

struct AudioSlotLoadRecord {
    const uint8_t *header;
    uint64_t headerSize;
    const uint8_t *body;
    uint64_t bodySize;
    const uint8_t *parameters; // slot 3 only; null and 0 otherwise
    uint64_t parameterSize;
};

// -1 on bad input; otherwise starts the bank's transfer and returns >= 0.
int32_t StartAudioSlotLoad(int32_t slot, const AudioSlotLoadRecord *record);
// Non-zero once the running transfer has completed.
int32_t PollAudioSlotLoad(void);
// Closes the race banks (slots 2 and 3); the front-end bank stays.
void CloseLoadedAudioSlots(void);

// Which slots hold a bank (for the loader's tests until the sound code lands).
extern int32_t g_AudioSlotLoaded[kAudioSlotCount];
