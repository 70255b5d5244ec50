// The sound library's start-up, transfers into sound memory, common mix
// settings and key status. Hardware handshakes (transfer-ready polls, the
// DMA completion event) are kept, but finish at once: the emulated
// transfers are synchronous copies.
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libetc.h"
#include "tesk/src/tesk/libspu_local.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"

#include <stdio.h>
#include <string.h>

static const char kTeskModule[] = "tesk/src/tesk/spu";

// OpenEvent and DeliverEvent take the same class and spec, so the completion event that _spu_FiDMA
// delivers reaches the event SpuStart opens.
enum : uint32_t {
    kSpuEventClass = 0xF0000009u,
    kSpuEventSpec = 0x20,
    kSpuEventMode = 0x2000,
    kSpuDmaChannel = 4,
    kSpuCentreNote = 0xC000,
};

SpuLibState g_SpuLib = {0, -1, 0, 0, 1, nullptr, 0, 0, 0xFFFE, {0}, nullptr, 0, 0};
static uint32_t s_dmaControl; // the console's DMA control word, kept for show

// At mode 0, _spu_init uploads this block to kSpuLibSilentBlock and points every voice's start
// address there.
static const uint8_t kSpuDummyBlock[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};

void Tesk_SpuLibResetForTests(void)
{
    // Uses the same aggregate as the global's definition and clears the DMA word, so each test
    // starts from the state the process starts in.
    g_SpuLib = SpuLibState{0, -1, 0, 0, 1, nullptr, 0, 0, 0xFFFE, {0}, nullptr, 0, 0};
    s_dmaControl = 0;
}

void SpuLibWrite(uint32_t offset, uint16_t value)
{
    Tesk_SpuWrite(offset, value);
}

uint16_t SpuLibRead(uint32_t offset)
{
    return (uint16_t)Tesk_SpuRead(offset);
}

// Polls until the status's low bits read the wanted value; never waits on
// the emulated chip.
static void spu_wait_status(uint16_t mask, uint16_t wanted, uint32_t tries, const char *what)
{
    // The poll is bounded by tries; on timeout the message is printed and the caller carries on as
    // if the status had matched.
    for (uint32_t i = 0; i < tries; i++) {
        if ((SpuLibRead(kSpuLibStatus) & mask) == wanted) {
            return;
        }
    }
    printf("SPU:T/O [%s]\n", what);
}

static void spu_set_transfer_bits(uint16_t bits)
{
    // Read-modify-write: only the kSpuLibControlTransfer field is replaced, and every other
    // control bit keeps its value.
    uint16_t control = SpuLibRead(kSpuLibControl);
    SpuLibWrite(kSpuLibControl, (uint16_t)((control & ~kSpuLibControlTransfer) | bits));
}

// Uploads through the data FIFO, 64 bytes at a time; an odd last byte goes
// out as a word padded with zero.
static void spu_fifo_upload(const uint8_t *data, uint32_t size)
{
    // The status's low 11 bits before the upload; the final wait expects them to read the same
    // again.
    uint16_t status = SpuLibRead(kSpuLibStatus) & 0x7FF;
    SpuLibWrite(kSpuLibTransferAddress, (uint16_t)g_SpuLib.transferStart);
    uint32_t done = 0;
    while (done < size) {
        // The last chunk takes whatever is left: with a 64-byte chunk, 150 bytes go out as 64, 64
        // and 22.
        uint32_t chunk = size - done < kSpuLibFifoChunk ? size - done : kSpuLibFifoChunk;
        for (uint32_t i = 0; i < chunk; i += 2) {
            uint16_t low = data[done + i];
            // An odd chunk ends with a lone byte: with chunk 5 and i 4, i + 1 is not below 5, so
            // the high byte is 0.
            uint16_t high = i + 1 < chunk ? data[done + i + 1] : 0;
            SpuLibWrite(kSpuLibTransferFifo, (uint16_t)(low | (high << 8)));
        }
        // Each chunk is started by the manual-write bits and followed by a wait for status bit
        // 0x400 to clear.
        spu_set_transfer_bits(kSpuLibControlManualWrite);
        spu_wait_status(0x400, 0, kSpuLibPollTries, "wait (wrdy H -> L)");
        done += chunk;
    }
    spu_set_transfer_bits(0);
    spu_wait_status(0x7FF, status, kSpuLibPollTries - 1, "wait (dmaf clear/W)");
}

int32_t _spu_init(int32_t mode)
{
    s_dmaControl |= 0xB0000;
    SpuLibWrite(kSpuLibMainVolumeLeft, 0);
    SpuLibWrite(kSpuLibMainVolumeRight, 0);
    SpuLibWrite(kSpuLibControl, 0);
    g_SpuLib.transferStart = 0;
    g_SpuLib.transferMode = kSpuTransferByDma;
    SpuLibWrite(kSpuLibMainVolumeLeft, 0);
    SpuLibWrite(kSpuLibMainVolumeRight, 0);
    // Control and both main volumes are zeroed before this wait for the status's low bits to read
    // 0.
    spu_wait_status(0x7FF, 0, kSpuLibPollTries, "wait (reset)");
    SpuLibWrite(kSpuLibTransferControl, 4);
    SpuLibWrite(kSpuLibReverbDepthLeft, 0);
    SpuLibWrite(kSpuLibReverbDepthRight, 0);
    SpuLibWrite(kSpuLibKeyOffLow, 0xFFFF);
    SpuLibWrite(kSpuLibKeyOffHigh, 0xFFFF);
    SpuLibWrite(kSpuLibReverbSendLow, 0);
    SpuLibWrite(kSpuLibReverbSendHigh, 0);
    if (mode == 0) {
        static const uint32_t kZeroed[] = {kSpuLibPitchModLow,   kSpuLibPitchModHigh,   kSpuLibNoiseLow,
                                           kSpuLibNoiseHigh,     kSpuLibCdVolumeLeft,   kSpuLibCdVolumeRight,
                                           kSpuLibExtVolumeLeft, kSpuLibExtVolumeRight};
        for (uint32_t offset : kZeroed) {
            SpuLibWrite(offset, 0);
        }
        // transferStart is kept in 8-byte units, as SpuSetTransferStartAddr stores it.
        g_SpuLib.transferStart = kSpuLibSilentBlock / 8;
        spu_fifo_upload(kSpuDummyBlock, sizeof(kSpuDummyBlock));
        // There are 24 voices with 16 bytes of registers each; every voice's offset 6 gets the
        // silent block's address in 8-byte units.
        for (uint32_t v = 0; v < 24; v++) {
            uint32_t base = v * 16;
            SpuLibWrite(base + 0x0, 0);
            SpuLibWrite(base + 0x2, 0);
            SpuLibWrite(base + 0x4, 0x3FFF);
            SpuLibWrite(base + 0x6, kSpuLibSilentBlock / 8);
            SpuLibWrite(base + 0x8, 0);
            SpuLibWrite(base + 0xA, 0);
        }
        // The low word and the 0xFF high word together cover 24 bits, one per voice: every voice
        // is keyed on and then keyed off.
        SpuLibWrite(kSpuLibKeyOnLow, 0xFFFF);
        SpuLibWrite(kSpuLibKeyOnHigh, 0xFF);
        SpuLibWrite(kSpuLibKeyOffLow, 0xFFFF);
        SpuLibWrite(kSpuLibKeyOffHigh, 0xFF);
    }
    // This runs for both modes; only mode 0 also does the reset of pitch, noise, external volumes
    // and voices above.
    SpuLibWrite(kSpuLibControl, kSpuLibControlOn);
    g_SpuLib.transferCallback = nullptr;
    g_SpuLib.inTransfer = 1;
    return 0;
}

// SpuStart installs this as the DMA channel's callback. A transfer callback that has been set
// takes the place of the event.
void _spu_FiDMA(void)
{
    spu_set_transfer_bits(0);
    // The poll is bounded; the callback or event still follows if the transfer bits never read
    // clear.
    for (uint32_t i = 0; i < kSpuLibPollTries; i++) {
        if ((SpuLibRead(kSpuLibControl) & kSpuLibControlTransfer) == 0) {
            break;
        }
    }
    if (g_SpuLib.transferCallback != nullptr) {
        g_SpuLib.transferCallback();
    } else {
        DeliverEvent(kSpuEventClass, kSpuEventSpec);
    }
}

void SpuStart(void)
{
    // eventOpened makes every call after the first do nothing, so the callback is installed and
    // the event opened only once.
    if (g_SpuLib.eventOpened) {
        return;
    }
    g_SpuLib.eventOpened = 1;
    // The callback and the event are set up inside a critical section. The event is enabled only
    // when OpenEvent returned a non-negative handle.
    SysEnterCriticalSection();
    DMACallback(kSpuDmaChannel, _spu_FiDMA);
    g_SpuLib.dmaEvent = OpenEvent(kSpuEventClass, kSpuEventSpec, kSpuEventMode, nullptr);
    if (g_SpuLib.dmaEvent >= 0) {
        EnableEvent((uint32_t)g_SpuLib.dmaEvent);
    }
    SysExitCriticalSection();
}

void _SpuInit(int32_t mode)
{
    // Callbacks are reset before _spu_init, and SpuStart runs after it.
    ResetCallback();
    _spu_init(mode);
    if (mode == 0) {
        for (uint16_t &note : g_SpuLib.centreNote) {
            note = kSpuCentreNote;
        }
    }
    SpuStart();
    g_SpuLib.reverbOn = 0;
    g_SpuLib.reverbReserve = 0;
    // SpuMalloc uses this offset: while reverbReserve is set, the top (0x10000 - reverbOffset) * 8
    // bytes are kept out of the tail.
    g_SpuLib.reverbOffset = Tesk_SpuReverbWorkStart(0);
    SpuLibWrite(kSpuLibReverbStart, (uint16_t)g_SpuLib.reverbOffset);
    // This drops the allocation list, so SpuInitMalloc must run again before SpuMalloc returns
    // anything other than -1.
    SpuLibMallocClear();
    g_SpuLib.transferMode = kSpuTransferByDma;
}

void SpuInit(void)
{
    _SpuInit(0);
}

int32_t SpuSetTransferMode(int32_t mode)
{
    // Any mode other than by-IO selects DMA; the mode actually stored is returned.
    g_SpuLib.transferMode = mode == kSpuTransferByIo ? kSpuTransferByIo : kSpuTransferByDma;
    return g_SpuLib.transferMode;
}

uint32_t SpuSetTransferStartAddr(uint32_t address)
{
    if (address < kSpuLibSilentBlock || address > kSpuLibRamBytes - 1) {
        return 0;
    }
    // The address is rounded up to 8 bytes: 0x1001 becomes 0x1008 and is stored as 0x201. An
    // address that rounds to the end of sound memory is refused with 0.
    uint32_t rounded = (address + 7) & ~7u;
    if (rounded >= kSpuLibRamBytes) {
        return 0;
    }
    g_SpuLib.transferStart = rounded / 8;
    return rounded;
}

uint32_t SpuWrite(const uint8_t *data, uint32_t size)
{
    if (data == nullptr) {
        return 0;
    }
    // The size is clamped before the bound check, so the check and the return value both use the
    // clamped size.
    if (size > kSpuLibWriteMax) {
        size = kSpuLibWriteMax;
    }
    // An upload never wraps round to the start of sound memory.
    if ((uint64_t)g_SpuLib.transferStart * 8 + size > kSpuLibRamBytes) {
        return 0;
    }
    if (g_SpuLib.transferMode == kSpuTransferByIo) {
        spu_fifo_upload(data, size);
    } else {
        SpuLibWrite(kSpuLibTransferAddress, (uint16_t)g_SpuLib.transferStart);
        Tesk_SpuMemWrite(g_SpuLib.transferStart * 8, data, size);
    }
    // With a callback installed, inTransfer is left for that callback's path to change.
    if (g_SpuLib.transferCallback == nullptr) {
        g_SpuLib.inTransfer = 0;
    }
    return size;
}

int32_t SpuIsTransferCompleted(int32_t flag)
{
    return flag == 0 ? 1 : 0;
}

void _spu_setInTransfer(int32_t value)
{
    // The value is stored inverted: set(1) stores 0, and _spu_getInTransfer then reports 1; any
    // other value stores 1 and reads back as 0.
    g_SpuLib.inTransfer = value != 1;
}

int32_t _spu_getInTransfer(void)
{
    return g_SpuLib.inTransfer != 1;
}

int32_t _spu_Fw(const uint8_t *data, uint32_t size)
{
    // Has the same bound as SpuWrite but no clamp, and copies directly whatever the transfer mode
    // is.
    if (data == nullptr || (uint64_t)g_SpuLib.transferStart * 8 + size > kSpuLibRamBytes) {
        return 0;
    }
    SpuLibWrite(kSpuLibTransferAddress, (uint16_t)g_SpuLib.transferStart);
    Tesk_SpuMemWrite(g_SpuLib.transferStart * 8, data, size);
    return (int32_t)size;
}

int32_t _spu_Fr(uint8_t *buffer, uint32_t size)
{
    if (buffer == nullptr || (uint64_t)g_SpuLib.transferStart * 8 + size > kSpuLibRamBytes) {
        return 0;
    }
    SpuLibWrite(kSpuLibTransferAddress, (uint16_t)g_SpuLib.transferStart);
    Tesk_SpuMemRead(g_SpuLib.transferStart * 8, buffer, size);
    return (int32_t)size;
}

void _spu_FsetRXX(int32_t index, uint32_t value, int32_t isAddress)
{
    if (index < 0 || index >= 0x100) {
        return;
    }
    // The register's byte offset is index * 2. With isAddress set, a byte address goes in 8-byte
    // units: 0x1000 is written as 0x200.
    SpuLibWrite((uint32_t)index * 2, (uint16_t)(isAddress ? value / 8 : value));
}

uint32_t _spu_FsetRXXa(int32_t index, uint32_t address)
{
    // For 0x1003, index -2 returns 0x1008 and index -1 returns 0x201, and neither writes anything.
    // An index outside 0..0xFF returns the rounded address without writing.
    uint32_t rounded = (address + 7) & ~7u;
    if (index == -2) {
        return rounded;
    }
    if (index == -1) {
        return rounded / 8;
    }
    if (index >= 0 && index < 0x100) {
        SpuLibWrite((uint32_t)index * 2, (uint16_t)(rounded / 8));
    }
    return rounded;
}

void _spu_Fw1ts(void)
{
}

// Main volume with its mode: modes 1..7 are the sweep forms, whose value is
// a 7-bit rate.
static uint16_t spu_main_volume(int16_t value, int16_t mode, int withMode)
{
    // Without a sweep mode, bit 15 is cleared. Mode 3 with value 200 clamps the rate to 127 and
    // gives 0x8000 + 0x2000 + 0x7F = 0xA07F.
    if (!withMode || mode <= 0 || mode > 7) {
        return (uint16_t)(value & 0x7FFF);
    }
    uint16_t rate = value >= 128 ? 127 : value < 0 ? 0 : (uint16_t)value;
    return (uint16_t)(0x8000 + (mode - 1) * 0x1000 + rate);
}

static void spu_control_bit(uint16_t bit, int32_t on)
{
    uint16_t control = SpuLibRead(kSpuLibControl);
    SpuLibWrite(kSpuLibControl, (uint16_t)(on != 0 ? control | bit : control & ~bit));
}

void SpuSetCommonAttr(const SpuMixAttributes *a)
{
    if (a == nullptr) {
        return;
    }
    uint64_t mask = a->mask;
    // A zero mask selects every field. A main volume's mode applies only when its own mode bit is
    // selected as well.
    auto named = [mask](uint64_t bit) { return mask == 0 || (mask & bit) != 0; };
    if (named(kSpuMixMainLeft)) {
        SpuLibWrite(kSpuLibMainVolumeLeft, spu_main_volume(a->mainLeft, a->mainModeLeft, named(kSpuMixMainModeLeft)));
    }
    if (named(kSpuMixMainRight)) {
        SpuLibWrite(kSpuLibMainVolumeRight,
                    spu_main_volume(a->mainRight, a->mainModeRight, named(kSpuMixMainModeRight)));
    }
    if (named(kSpuMixCdLeft)) {
        SpuLibWrite(kSpuLibCdVolumeLeft, (uint16_t)a->cdLeft);
    }
    if (named(kSpuMixCdRight)) {
        SpuLibWrite(kSpuLibCdVolumeRight, (uint16_t)a->cdRight);
    }
    if (named(kSpuMixCdReverb)) {
        spu_control_bit(kSpuLibControlCdReverb, a->cdReverb);
    }
    if (named(kSpuMixCdMix)) {
        spu_control_bit(kSpuLibControlCdMix, a->cdMix);
    }
    if (named(kSpuMixExtLeft)) {
        SpuLibWrite(kSpuLibExtVolumeLeft, (uint16_t)a->extLeft);
    }
    if (named(kSpuMixExtRight)) {
        SpuLibWrite(kSpuLibExtVolumeRight, (uint16_t)a->extRight);
    }
    if (named(kSpuMixExtReverb)) {
        spu_control_bit(kSpuLibControlExtReverb, a->extReverb);
    }
    if (named(kSpuMixExtMix)) {
        spu_control_bit(kSpuLibControlExtMix, a->extMix);
    }
}

int32_t SpuGetKeyStatus(uint32_t voiceMask)
{
    // Only the lowest selected voice is reported, and bits above 23 are ignored. A mask with none
    // of bits 0..23 gives -1.
    for (int voice = 0; voice < 24; voice++) {
        if ((voiceMask >> voice) & 1) {
            return Tesk_SpuVoiceKeyStatus(voice);
        }
    }
    return -1;
}

void SpuSetNoiseVoice(int32_t on, uint32_t voiceMask)
{
    (void)on;
    (void)voiceMask;
    TESK_NOT_IMPLEMENTED();
}

void _SpuSetAnyVoice(int32_t on, uint32_t bits, int32_t low, int32_t high)
{
    (void)on;
    (void)bits;
    (void)low;
    (void)high;
    TESK_NOT_IMPLEMENTED();
}

void SpuSetVoiceAttr(const void *attributes)
{
    (void)attributes;
    TESK_NOT_IMPLEMENTED();
}

void SpuNGetVoiceAttr(int32_t voice, void *attributes)
{
    (void)voice;
    (void)attributes;
    TESK_NOT_IMPLEMENTED();
}
