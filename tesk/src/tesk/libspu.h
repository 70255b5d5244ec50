// The console's low-level sound library: start-up of the sound processor,
// uploads into sound memory, the sound-memory block allocator, reverb presets
// and depth, the common mix settings and voice key status. It reaches the
// emulated processor only through its registers and sound-memory copies.
//
// Main thread only; the emulated transfers finish inside the call.
#pragma once

#include <stdint.h>

enum {
    kSpuTransferByDma = 0,
    kSpuTransferByIo = 1,
    kSpuReverbModeCount = 10,
    kSpuReverbModeClear = 0x100, // clear the work area (ignored here)
};
// Sound memory below is the capture area and the silent block.
constexpr uint32_t kSpuMallocFirst = 0x1010;

// Bits of SpuReverbSettings::mask (0 = every field).
enum {
    kSpuReverbMaskMode = 0x01,
    kSpuReverbMaskDepthLeft = 0x02,
    kSpuReverbMaskDepthRight = 0x04,
};

struct SpuReverbSettings {
    uint64_t mask;
    int64_t mode; // preset 0..9, kSpuReverbModeClear may be added
    int16_t depthLeft;
    int16_t depthRight;
};

// Bits of SpuMixAttributes::mask (0 = every field).
enum {
    kSpuMixMainLeft = 0x01,
    kSpuMixMainRight = 0x02,
    kSpuMixMainModeLeft = 0x04,
    kSpuMixMainModeRight = 0x08,
    kSpuMixCdLeft = 0x40,
    kSpuMixCdRight = 0x80,
    kSpuMixCdReverb = 0x100,
    kSpuMixCdMix = 0x200,
    kSpuMixExtLeft = 0x400,
    kSpuMixExtRight = 0x800,
    kSpuMixExtReverb = 0x1000,
    kSpuMixExtMix = 0x2000,
};

struct SpuMixAttributes {
    uint64_t mask;
    int16_t mainLeft;
    int16_t mainRight;
    int16_t mainModeLeft;
    int16_t mainModeRight;
    uint8_t reserved[4];
    int16_t cdLeft;
    int16_t cdRight;
    int32_t cdReverb;
    int32_t cdMix;
    int16_t extLeft;
    int16_t extRight;
    int32_t extReverb;
    int32_t extMix;
};

typedef void (*SpuTransferCallback)(void);

void SpuInit(void);
void SpuStart(void);
void _SpuInit(int32_t mode);
int32_t _spu_init(int32_t mode);

// Transfers.
int32_t SpuSetTransferMode(int32_t mode);
// 0 (start kept) for addresses below 0x1000 or above 0x7FFFF; else the
// address rounded up to a multiple of 8.
uint32_t SpuSetTransferStartAddr(uint32_t address);
// Uploads at the transfer start; returns the bytes uploaded (at most
// 0x7EFF0), or 0 when the upload would run past the end of sound memory.
uint32_t SpuWrite(const uint8_t *data, uint32_t size);
int32_t SpuIsTransferCompleted(int32_t flag);
void _spu_setInTransfer(int32_t value);
int32_t _spu_getInTransfer(void);
int32_t _spu_Fw(const uint8_t *data, uint32_t size);
int32_t _spu_Fr(uint8_t *buffer, uint32_t size);
void _spu_FsetRXX(int32_t index, uint32_t value, int32_t isAddress);
uint32_t _spu_FsetRXXa(int32_t index, uint32_t address);
void _spu_Fw1ts(void);
void _spu_FiDMA(void);

// The sound-memory allocator over a list of count + 1 entries of two words
// (address with flags, size) that the caller owns.
int32_t SpuInitMalloc(int32_t count, uint32_t *list);
int32_t SpuMalloc(int32_t size);
void SpuFree(uint32_t address);
void _spu_gcSPU(void);

// Reverb.
int32_t SpuSetReverb(int32_t on);
int32_t SpuSetReverbModeParam(const SpuReverbSettings *settings);
int32_t _SpuIsInAllocateArea_(uint32_t address8);
int32_t _SpuIsInAllocateArea(uint32_t address);
// 1 reserves the reverb work area against SpuMalloc.
int32_t SpuReserveReverbWorkArea(int32_t on);

void SpuSetCommonAttr(const SpuMixAttributes *attributes);
int32_t SpuGetKeyStatus(uint32_t voiceMask);

// Not emulated: they log once and change nothing.
void SpuSetNoiseVoice(int32_t on, uint32_t voiceMask);
void _SpuSetAnyVoice(int32_t on, uint32_t bits, int32_t low, int32_t high);
void SpuSetVoiceAttr(const void *attributes);
void SpuNGetVoiceAttr(int32_t voice, void *attributes);

// The register words of reverb preset mode (0..9) for 0x1C0..0x1FE, and the
// start of its work area in units of 8 bytes; null / 0 outside 0..9.
const uint16_t *Tesk_SpuReverbPreset(int32_t mode);
uint32_t Tesk_SpuReverbWorkStart(int32_t mode);

// Test-only: the library as at process start (no list, event not opened).
void Tesk_SpuLibResetForTests(void);
