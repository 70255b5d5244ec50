// The emulated sound processor: its register file (addressed by byte
// offset), 512 KB of sound memory, 24 ADPCM voices, the CD input, reverb and
// capture, mixed in software into 44,100 Hz stereo frames.
//
// Every call takes the recursive audio lock itself, so the game thread's
// register writes and transfers never meet a half-mixed frame on the audio
// thread. The register image and sound memory handed out are read-only
// views; read them under Tesk_AudioLock while the audio thread runs.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kSpuRamBytes = 0x80000,
    kSpuRegisterBytes = 0x200,
    kSpuVoiceCount = 24,
    kSpuSampleRate = 44100,
};

// Once per process; later calls do nothing. Registers written before it
// keep their values.
void Tesk_SpuInit(void);
// hot = 0 also clears sound memory; both keep the processor initialised.
void Tesk_SpuReset(int hot);

void Tesk_SpuWrite(uint32_t offset, uint16_t value);
int16_t Tesk_SpuRead(uint32_t offset);

// -1 outside 0..23; 0 off or ended, 1 sounding, 2 releasing, 3 keyed on
// with a level of 0.
int Tesk_SpuVoiceKeyStatus(int voice);

void Tesk_SpuSetTransferAddr(uint32_t addr);
uint32_t Tesk_SpuGetTransferAddr(void);
void Tesk_SpuFifoWrite(uint16_t value);
// Copies at the transfer address and advances it; lengths are clamped to
// the size of sound memory, and addresses wrap at its end.
void Tesk_SpuFifoWriteBulk(const void *src, size_t len);
void Tesk_SpuMemRead(uint32_t addr, void *dst, size_t len);
void Tesk_SpuMemWrite(uint32_t addr, const void *src, size_t len);

const uint8_t *Tesk_SpuGetRam(void);
const uint16_t *Tesk_SpuRegisterBase(void);

// Renders frames stereo frames (left, right interleaved) into out; silence
// before Tesk_SpuInit. Runs the root counters, pulls CD audio and adds the
// PCM music.
void Tesk_SpuPullSamples(int16_t *out, int frames);

// Writes one line per key-on (and a line per key-off) to path; null or
// empty closes the trace. 0, or -1 when the file cannot be opened.
int Tesk_SpuSetKeyOnTracePath(const char *path);

// Running sums for diagnostics; the movie player reads the CD mix energy.
uint64_t Tesk_SpuReverbInputEnergy(void);
uint64_t Tesk_SpuCdMixEnergy(void);
uint64_t Tesk_SpuReverbOutputEnergy(void);
uint64_t Tesk_SpuReverbTailFrames(void);

// Test-only: the processor as at process start (registers zero, not
// initialised, traces closed).
void Tesk_SpuResetForTests(void);
