#include "game/sound/audio_slots.h"

#include "data/le_read.h"

// Stand-in until the game's sound code lands: the header's outer checks,
// no transfer into sound memory, and every transfer complete at once.
enum { kVabProgramCountField = 18 };

int32_t g_AudioSlotLoaded[kAudioSlotCount];
static int32_t s_pendingSlot = -1;

int32_t StartAudioSlotLoad(int32_t slot, const AudioSlotLoadRecord *record)
{
    if (slot < 0 || slot >= kAudioSlotCount || record == nullptr || record->header == nullptr ||
        record->body == nullptr || record->headerSize < kAudioSlotHeaderMinBytes) {
        return -1;
    }
    const uint8_t *h = record->header;
    if (h[0] != 'p' || h[1] != 'B' || h[2] != 'A' || h[3] != 'V' ||
        LeRead16(h + kVabProgramCountField) >= kAudioSlotMaxPrograms) {
        return -1;
    }
    if (slot == 3 && (record->parameters == nullptr || record->parameterSize < kAudioSlotParameterMinBytes)) {
        return -1;
    }
    g_AudioSlotLoaded[slot] = 0;
    s_pendingSlot = slot;
    return 0;
}

int32_t PollAudioSlotLoad(void)
{
    if (s_pendingSlot >= 0) {
        g_AudioSlotLoaded[s_pendingSlot] = 1;
        s_pendingSlot = -1;
    }
    return 1;
}

void CloseLoadedAudioSlots(void)
{
    g_AudioSlotLoaded[2] = 0;
    g_AudioSlotLoaded[3] = 0;
}
