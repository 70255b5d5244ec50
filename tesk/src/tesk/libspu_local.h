// The sound library's own state, shared by its files and nothing else.
#pragma once

#include "tesk/src/tesk/libspu.h"

#include <stdint.h>

// Register offsets the library writes (the processor's register map).
enum : uint32_t {
    kSpuLibMainVolumeLeft = 0x180,
    kSpuLibMainVolumeRight = 0x182,
    kSpuLibReverbDepthLeft = 0x184,
    kSpuLibReverbDepthRight = 0x186,
    kSpuLibKeyOnLow = 0x188,
    kSpuLibKeyOnHigh = 0x18A,
    kSpuLibKeyOffLow = 0x18C,
    kSpuLibKeyOffHigh = 0x18E,
    kSpuLibPitchModLow = 0x190,
    kSpuLibPitchModHigh = 0x192,
    kSpuLibNoiseLow = 0x194,
    kSpuLibNoiseHigh = 0x196,
    kSpuLibReverbSendLow = 0x198,
    kSpuLibReverbSendHigh = 0x19A,
    kSpuLibReverbStart = 0x1A2,
    kSpuLibTransferAddress = 0x1A6,
    kSpuLibTransferFifo = 0x1A8,
    kSpuLibControl = 0x1AA,
    kSpuLibTransferControl = 0x1AC,
    kSpuLibStatus = 0x1AE,
    kSpuLibCdVolumeLeft = 0x1B0,
    kSpuLibCdVolumeRight = 0x1B2,
    kSpuLibExtVolumeLeft = 0x1B4,
    kSpuLibExtVolumeRight = 0x1B6,
    kSpuLibReverbWords = 0x1C0,

    kSpuLibControlCdMix = 0x0001,
    kSpuLibControlExtMix = 0x0002,
    kSpuLibControlCdReverb = 0x0004,
    kSpuLibControlExtReverb = 0x0008,
    kSpuLibControlTransfer = 0x0030,
    kSpuLibControlManualWrite = 0x0010,
    kSpuLibControlReverb = 0x0080,
    kSpuLibControlOn = 0xC000,

    kSpuLibRamBytes = 0x80000,
    kSpuLibSilentBlock = 0x1000,
    kSpuLibWriteMax = 0x7EFF0,
    kSpuLibPollTries = 3841,
    kSpuLibFifoChunk = 64,

    // Allocator entry flags.
    kSpuListFree = 0x80000000u,
    kSpuListTail = 0x40000000u,
    kSpuListEmpty = 0x2FFFFFFFu,
    kSpuListAddress = 0x0FFFFFFFu,
};

struct SpuLibState {
    uint8_t eventOpened;
    int32_t dmaEvent;
    uint32_t transferStart; // units of 8 bytes
    int32_t transferMode;   // kSpuTransferByDma or kSpuTransferByIo
    int32_t inTransfer;     // 1 idle, 0 started
    SpuTransferCallback transferCallback;
    int32_t reverbOn;
    int32_t reverbReserve;
    uint32_t reverbOffset; // work-area start / 8
    uint16_t centreNote[24];
    uint32_t *list;
    int32_t listCount; // entries usable besides the spare one
    int32_t listLast;  // index of the tail
};

extern SpuLibState g_SpuLib;

void SpuLibWrite(uint32_t offset, uint16_t value);
uint16_t SpuLibRead(uint32_t offset);
void SpuLibMallocClear(void);
