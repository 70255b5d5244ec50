// The sound processor's own state, shared by its files and nothing else.
// Everything here is touched only under the recursive audio lock.
#pragma once

#include "tesk/src/tesk/tesk_spu.h"

#include <array>
#include <stdint.h>
#include <stdio.h>

enum {
    kSpuRamMask = kSpuRamBytes - 1,
    kSpuRegisterWords = kSpuRegisterBytes / 2,
    kSpuBlockBytes = 16,
    kSpuBlockSamples = 28,
    kSpuGaussEntries = 512,
    kSpuCdRingFrames = 4096,
    kSpuCdRefillBelow = 1024,
    kSpuKeyOnDelay = 6,
    kSpuPitchOne = 0x10000, // one source sample in 16.16
    kSpuCaptureMask = 0x3FF,
};

// Register offsets.
enum {
    kSpuVoiceVolumeLeft = 0x0,
    kSpuVoiceVolumeRight = 0x2,
    kSpuVoicePitch = 0x4,
    kSpuVoiceStart = 0x6,
    kSpuVoiceAdsr1 = 0x8,
    kSpuVoiceAdsr2 = 0xA,
    kSpuVoiceLevel = 0xC,
    kSpuVoiceRepeat = 0xE,

    kSpuMainVolumeLeft = 0x180,
    kSpuMainVolumeRight = 0x182,
    kSpuReverbVolumeLeft = 0x184,
    kSpuReverbVolumeRight = 0x186,
    kSpuKeyOnLow = 0x188,
    kSpuKeyOnHigh = 0x18A,
    kSpuKeyOffLow = 0x18C,
    kSpuKeyOffHigh = 0x18E,
    kSpuReverbSendLow = 0x198,
    kSpuReverbSendHigh = 0x19A,
    kSpuReverbBase = 0x1A2,
    kSpuTransferAddress = 0x1A6,
    kSpuTransferFifo = 0x1A8,
    kSpuControl = 0x1AA,
    kSpuStatus = 0x1AE,
    kSpuCdVolumeLeft = 0x1B0,
    kSpuCdVolumeRight = 0x1B2,

    kSpuRevApf1Delay = 0x1C0,
    kSpuRevApf2Delay = 0x1C2,
    kSpuRevIirVolume = 0x1C4,
    kSpuRevComb1Volume = 0x1C6,
    kSpuRevComb2Volume = 0x1C8,
    kSpuRevComb3Volume = 0x1CA,
    kSpuRevComb4Volume = 0x1CC,
    kSpuRevWallVolume = 0x1CE,
    kSpuRevApf1Volume = 0x1D0,
    kSpuRevApf2Volume = 0x1D2,
    kSpuRevSameLeft = 0x1D4,
    kSpuRevSameRight = 0x1D6,
    kSpuRevComb1Left = 0x1D8,
    kSpuRevComb1Right = 0x1DA,
    kSpuRevComb2Left = 0x1DC,
    kSpuRevComb2Right = 0x1DE,
    kSpuRevSameDelayLeft = 0x1E0,
    kSpuRevSameDelayRight = 0x1E2,
    kSpuRevCrossLeft = 0x1E4,
    kSpuRevCrossRight = 0x1E6,
    kSpuRevComb3Left = 0x1E8,
    kSpuRevComb3Right = 0x1EA,
    kSpuRevComb4Left = 0x1EC,
    kSpuRevComb4Right = 0x1EE,
    kSpuRevCrossDelayLeft = 0x1F0,
    kSpuRevCrossDelayRight = 0x1F2,
    kSpuRevApf1Left = 0x1F4,
    kSpuRevApf1Right = 0x1F6,
    kSpuRevApf2Left = 0x1F8,
    kSpuRevApf2Right = 0x1FA,
    kSpuRevInputLeft = 0x1FC,
    kSpuRevInputRight = 0x1FE,
};

// Control and status bits; ADPCM block flags.
enum {
    kSpuControlCdAudio = 0x0001,
    kSpuControlCdReverb = 0x0004,
    kSpuControlReverbWrite = 0x0080,
    kSpuControlUnmute = 0x4000,
    kSpuStatusCaptureHalf = 0x0800,
    kSpuBlockEnd = 0x01,
    kSpuBlockRepeat = 0x02,
    kSpuBlockLoopStart = 0x04,
};

enum {
    kSpuPhaseAttack = 0,
    kSpuPhaseDecay = 1,
    kSpuPhaseSustain = 2,
    kSpuPhaseRelease = 3,
    kSpuPhaseOff = 4,
};

struct SpuVoice {
    uint32_t current;  // byte address of the next block to decode
    uint32_t loop;     // where an end-and-repeat block continues
    int16_t history[2]; // newest, second-newest decoded sample
    // The last four samples of the previous block, then the current block's
    // 28: the four samples played last are always window[blockPosition..+3],
    // oldest first, so the interpolation reads them in a row.
    int16_t window[4 + kSpuBlockSamples];
    uint8_t blockFlags;
    uint8_t blockPosition; // samples of the block played; 28 = used up
    uint32_t counter;      // 16.16 position between source samples
    uint32_t step;
    int16_t ring[4];      // the four samples the last frame interpolated
    uint8_t ringPosition; // the slot holding the oldest of them
    uint8_t active;
    uint8_t needBlock;
    uint8_t stopAtEnd;
    uint8_t endReached;
    int32_t level; // 0..0x7FFF
    uint32_t envelopeCounter;
    int32_t phase;
    uint8_t keyOffPending;
    uint8_t keyOnDelay;
    uint16_t adsr[2];
};

struct SpuState {
    uint8_t ram[kSpuRamBytes];
    uint32_t transferAddress;
    uint16_t captureOffset;
    SpuVoice voices[kSpuVoiceCount];
    int16_t cdRing[kSpuCdRingFrames][2];
    uint32_t cdRead;
    uint32_t cdCount;
    uint32_t reverbAddress;
    int16_t reverbHeld[2];
    uint8_t reverbPhase;
    uint8_t initialised;
};

struct SpuStats {
    uint64_t reverbInputEnergy;
    uint64_t cdMixEnergy;
    uint64_t reverbOutputEnergy;
    uint64_t reverbTailFrames;
};

// Diagnostics switched by the environment and the key-on trace.
struct SpuTrace {
    FILE *keyOn;
    int32_t voice; // TESK_SPU_VOICE_TRACE, -1 off
    uint64_t voiceEnergy;
    uint64_t frames;
    FILE *dump; // TESK_SPU_VOICE_PCM_DUMP
    int32_t dumpVoice;
};

extern SpuState g_Spu;
extern uint16_t g_SpuRegisters[kSpuRegisterWords];
extern SpuStats g_SpuStats;
extern SpuTrace g_SpuTrace;
extern const std::array<int16_t, kSpuGaussEntries> kSpuGauss;
// The Gaussian table's four taps for each interpolation phase h, in the
// order of the samples they weigh (oldest first): g[255 - h], g[511 - h],
// g[256 + h], g[h].
struct SpuGaussTaps {
    int16_t tap[4];
};
extern const std::array<SpuGaussTaps, 256> kSpuGaussByPhase;

static inline uint16_t SpuReg(uint32_t offset)
{
    return g_SpuRegisters[offset >> 1];
}

static inline int16_t SpuRegSigned(uint32_t offset)
{
    return (int16_t)g_SpuRegisters[offset >> 1];
}

static inline int32_t SpuClamp16(int64_t value)
{
    return value < -0x8000 ? -0x8000 : value > 0x7FFF ? 0x7FFF : (int32_t)value;
}

// Sound-memory words, little-endian, at a byte address that wraps.
static inline int16_t SpuRamRead16(uint32_t addr)
{
    return (int16_t)(g_Spu.ram[addr & kSpuRamMask] | (g_Spu.ram[(addr + 1) & kSpuRamMask] << 8));
}

static inline void SpuRamWrite16(uint32_t addr, int32_t value)
{
    g_Spu.ram[addr & kSpuRamMask] = (uint8_t)value;
    g_Spu.ram[(addr + 1) & kSpuRamMask] = (uint8_t)((uint32_t)value >> 8);
}

// One 16-byte block: decodes 28 samples with the voice's prediction
// history (newest first) and returns the flags byte. An end marker (header
// 0, flags with bits 0..2 set, fourteen 0x77 bytes) decodes nothing and
// answers -1.
int SpuDecodeBlock(const uint8_t block[kSpuBlockBytes], int16_t history[2], int16_t out[kSpuBlockSamples]);

uint32_t SpuPitchStep(uint16_t pitch);
void SpuKeyOn(int voice);
// One output frame of an active voice: its sample after the envelope, and
// the interpolated sample before it.
int32_t SpuVoiceFrame(int index, SpuVoice *voice, int32_t *raw);
// One step of the envelope; the level is then the voice's gain.
void SpuEnvelopeStep(SpuVoice *voice);
// One frame of reverb from the clamped send sums; writes the held outputs.
void SpuReverbFrame(int32_t sendLeft, int32_t sendRight);

void SpuTraceOpenFromEnvironment(void);
