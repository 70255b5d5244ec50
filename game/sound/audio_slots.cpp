/*
 * Loads sound banks into the four audio slots and tracks when their transfers finish.
 * StartAudioSlotLoad checks a bank header against the slot's rules, copies it into the slot's own
 * buffer, opens it at the slot's fixed sound-memory address and starts the body transfer, leaving
 * the slot as the pending one. PollAudioSlotLoad then marks that slot loaded and picks the cue
 * table. CloseLoadedAudioSlots closes the race banks. LoadAudioParameterTable fills the
 * engine-sound curves, programs and scales read by the engine code.
 */
#include "game/sound/audio_slots.h"

#include "data/le_read.h"
#include "game/math/int_wrap.h"
#include "game/sound/sound_reverb.h"
#include "game/sound/sound_state.h"
#include "tesk/src/tesk/libsnd.h"

#include <stdio.h>
#include <string.h>

enum {
    kVabVersionField = 4,
    kVabProgramCountField = 18,
    kVabWaveformCountField = 22,
    kVabFixedBytes = 32,
    kVabProgramBytes = 16,
    kVabToneBlockBytes = 512,
    // The size table has 256 two-byte entries. The waveform count is kept below 256, so the sum
    // loop reads at most all of them.
    kVabSizeTableBytes = 512,
    kVabLargeVersion = 5,
    // 32 + 128 * 16 + 128 * 512 + 512 = 68128 bytes. That is the largest headerBytes
    // CheckSlotHeader can return, since programs never exceed 128, so the copy into s_slotHeaders
    // always fits.
    kVabMaxHeaderBytes = kVabFixedBytes + 128 * kVabProgramBytes + 128 * kVabToneBlockBytes + kVabSizeTableBytes,

    kParamVariantBytes = 432,
    kParamCurveBytes = 36,
    kParamVolumeScale = 864,
    kParamPrograms = 866,
    kParamFullScale = 890,
};

const uint32_t g_VabSpuAddress[kAudioSlotCount] = {4096, 131072, 131072, 434176};
// Each room reaches exactly to the next slot's address: 4096 + 126976 = 131072, and 131072 +
// 303104 = 434176. Slot 3 ends at 434176 + 90112 = 524288. Slots 1 and 2 open at the same address
// with the same room.
static const uint64_t kSlotRoom[kAudioSlotCount] = {126976, 303104, 303104, 90112};

// The library writes the waveforms' addresses into an open bank's header,
// and keeps it while the bank is open: each slot keeps its own copy.
static uint8_t s_slotHeaders[kAudioSlotCount][kVabMaxHeaderBytes];

// The size of the header's tables and of its waveforms, or 0 when the
// header breaks a rule of the slots.
static int CheckSlotHeader(const AudioSlotLoadRecord *r, uint64_t *headerBytes, uint64_t *bodyBytes)
{
    const uint8_t *h = r->header;
    // The headerSize test runs first, so the magic and the fields up to byte 24 are only read
    // inside the caller's buffer.
    if (r->headerSize < kAudioSlotHeaderMinBytes || memcmp(h, "pBAV", 4) != 0 ||
        LeRead16(h + kVabWaveformCountField) >= kAudioSlotMaxWaveforms) {
        return 0;
    }
    // Version 5 or later has 128 program entries and counts waveform sizes in 8-byte units; older
    // versions have 64 entries and 4-byte units.
    const int large = LeReadS32(h + kVabVersionField) >= kVabLargeVersion;
    const uint64_t entries = large ? 128 : 64;
    const uint64_t programs = LeRead16(h + kVabProgramCountField);
    if (programs > entries) {
        return 0;
    }
    // The size table follows the fixed part, all program entries and one 512-byte tone block per
    // program. For example, version 5 with 10 programs gives 32 + 2048 + 5120 = 7200, so
    // headerBytes is 7712.
    const uint64_t sizeTable = kVabFixedBytes + entries * kVabProgramBytes + programs * kVabToneBlockBytes;
    *headerBytes = sizeTable + kVabSizeTableBytes;
    if (r->headerSize < *headerBytes) {
        return 0;
    }
    const uint64_t unit = large ? 8 : 4;
    const uint64_t waveforms = LeRead16(h + kVabWaveformCountField);
    uint64_t sum = 0;
    // Sums waveforms + 1 entries of the size table. For example, an entry of 100 in a large header
    // adds 800 bytes.
    for (uint64_t j = 0; j <= waveforms; j++) {
        sum += (uint64_t)LeRead16(h + sizeTable + 2 * j) * unit;
    }
    if (r->bodySize < sum) {
        return 0;
    }
    VabHeaderInfo info;
    // The library's own check runs only after every local rule has passed.
    if (!Tesk_VabCheckHeader(h, r->headerSize, &info)) {
        return 0;
    }
    *bodyBytes = sum;
    return 1;
}

static void CloseSlotBank(int32_t slot)
{
    if (g_SoundScale.bankIds[slot] >= 0) {
        SsVabClose(g_SoundScale.bankIds[slot]);
    }
    g_SoundScale.bankIds[slot] = -1;
    // Clearing the loaded bit and any pending mark keeps PollAudioSlotLoad from reporting a slot
    // whose bank is gone.
    g_Audio.loadedSlots &= ~(1 << slot);
    if (g_Audio.pendingSlot == slot) {
        g_Audio.pendingSlot = -1;
    }
}

int32_t StartAudioSlotLoad(int32_t slot, const AudioSlotLoadRecord *record)
{
    if (slot < 0 || slot >= kAudioSlotCount || record == nullptr || record->header == nullptr ||
        record->body == nullptr) {
        return -1;
    }
    uint64_t headerBytes = 0;
    uint64_t bodyBytes = 0;
    // Every refusal up to the roommate test returns before CloseSlotBank, so the bank already in
    // the slot is untouched.
    if (!CheckSlotHeader(record, &headerBytes, &bodyBytes) || bodyBytes > kSlotRoom[slot]) {
        return -1;
    }
    if (slot == 3 && (record->parameters == nullptr || record->parameterSize < kAudioSlotParameterMinBytes)) {
        return -1;
    }
    // Slots 1 and 2 share one room.
    const int32_t roomMate = slot == 1 ? 2 : slot == 2 ? 1 : -1;
    // While the other slot of the pair holds a bank, loading into this one is refused.
    if (roomMate >= 0 && g_SoundScale.bankIds[roomMate] >= 0) {
        return -1;
    }
    // From here on the previous bank is closed, so a failed open or transfer leaves the slot with
    // id -1.
    CloseSlotBank(slot);
    memcpy(s_slotHeaders[slot], record->header, (size_t)headerBytes);
    const int16_t bank = Tesk_SsVabOpenHeadStickySized(s_slotHeaders[slot], headerBytes, -1, g_VabSpuAddress[slot]);
    if (bank < 0) {
        printf("SsVabOpenHead Error\n");
        return -1;
    }
    // Every voice is keyed off, and the damper stepped, before the body is sent to sound memory.
    for (int32_t voice = 0; voice < kSoundVoiceCount; voice++) {
        SoundKeyOffVoice(voice);
    }
    SoundDamperStep();
    if (Tesk_SsVabTransBodySized(record->body, record->bodySize, bank) < 0) {
        SsVabClose(bank);
        printf("SsVabTransBody Error\n");
        return -1;
    }
    g_SoundScale.bankIds[slot] = bank;
    // Only one slot is pending at a time; a later start replaces it before PollAudioSlotLoad
    // reports the earlier one.
    g_Audio.pendingSlot = slot;
    if (slot == 3) {
        // The parameter table is read only once the transfer has started; its size was checked
        // before the bank was touched.
        LoadAudioParameterTable(record->parameters, record->parameterSize);
    }
    return bank;
}

int32_t PollAudioSlotLoad(void)
{
    // Returns at once while any transfer is still running, so it is meant to be called repeatedly.
    if (SsVabTransCompleted(0) == 0) {
        return 0;
    }
    const int32_t slot = g_Audio.pendingSlot;
    if (slot >= 0 && slot < kAudioSlotCount) {
        g_Audio.loadedSlots |= 1 << slot;
        // Slot 1 sets the loaded bit but changes no cue table.
        if (slot == 0) {
            g_Audio.cueTable = kSoundCueTableFrontEnd;
        } else if (slot >= 2) {
            g_Audio.cueTable = kSoundCueTableRace;
        }
    }
    g_Audio.pendingSlot = -1;
    return 1;
}

void CloseLoadedAudioSlots(void)
{
    // The voice reservation is saved and restored around the closes, because resetting the voice
    // manager would otherwise lose it.
    const int32_t reserved = SoundReservedVoices();
    SoundDamperStep();
    for (int32_t voice = 0; voice < kSoundVoiceCount; voice++) {
        SoundKeyOffVoice(voice);
    }
    SoundDamperStep();
    for (int32_t slot = 2; slot <= 3; slot++) {
        if (g_SoundScale.bankIds[slot] >= 0) {
            // Reverb is zeroed and the voice manager reset before each race bank closes.
            SetReverbDepth(0, 0);
            SoundResetVoiceManager();
            CloseSlotBank(slot);
        }
    }
    SoundDamperStep();
    // With bit 0 set, the front-end bank is still open and its cues stay usable.
    g_Audio.cueTable = (g_Audio.loadedSlots & 1) != 0 ? kSoundCueTableFrontEnd : kSoundCueTableNone;
    SoundReserveVoices(reserved);
}

int32_t LoadAudioParameterTable(const uint8_t *table, uint64_t size)
{
    if (table == nullptr || size < kAudioSlotParameterMinBytes) {
        return 0;
    }
    // Each variant takes 432 bytes, each curve 36 bytes and each point 4 bytes (x then y). The xs
    // are stored first and the ys after them. For example, variant 1 curve 2 starts at 432 + 2 *
    // 36 = 504.
    for (int32_t variant = 0; variant < 2; variant++) {
        for (int32_t curve = 0; curve < kSoundEngineCurveCount; curve++) {
            const uint8_t *points = table + variant * kParamVariantBytes + curve * kParamCurveBytes;
            for (int32_t i = 0; i < kSoundEngineCurvePoints; i++) {
                g_EngineSoundCurves[variant][curve][i] = LeReadS16(points + 4 * i);
                g_EngineSoundCurves[variant][curve][kSoundEngineCurvePoints + i] = LeReadS16(points + 4 * i + 2);
            }
        }
    }
    g_EngineSoundState.volumeScale = IntClamp(LeReadS16(table + kParamVolumeScale), 0, 128);
    for (int32_t slot = 0; slot < kSoundEngineSlotCount; slot++) {
        g_SoundSlotTone[slot][0] = LeReadS16(table + kParamPrograms + 2 * slot);
        // The second variant's program for a slot lies 12 bytes after the first variant's.
        g_SoundSlotTone[slot][1] = LeReadS16(table + kParamPrograms + 12 + 2 * slot);
    }
    const int32_t full = LeRead16(table + kParamFullScale);
    // A full scale of 0, or one at or above the full position, falls back to the full position.
    // The last read ends at byte 892, the required minimum.
    g_EngineSoundState.fullScale = full == 0 || full >= kSoundEngineFullPosition ? kSoundEngineFullPosition : full;
    return 1;
}
