// Test sound banks and songs built in code: VAB headers and bodies (versions
// 4 and 5) from programs, tones and PCM samples, and SEQ songs event by
// event. Writers only: they write what they are told, malformed fields
// included, so tests can build hostile banks too.
#pragma once

#include <stdint.h>
#include <vector>

struct SoundTone {
    uint8_t priority = 0;
    uint8_t mode = 0; // bit 2: reverb send
    uint8_t volume = 127;
    uint8_t pan = 64;
    uint8_t centre = 60;
    uint8_t fine = 0;
    uint8_t low = 0;
    uint8_t high = 127;
    uint8_t bendDown = 2;
    uint8_t bendUp = 2;
    uint16_t adsr1 = 0x000F; // fastest attack, sustain level 15
    uint16_t adsr2 = 0x0000; // sustain held, release at once
    uint16_t sample = 1;     // 1-based; 0 = empty tone, 255 = noise
};

struct SoundProgram {
    uint8_t volume = 127;
    uint8_t priority = 0;
    uint8_t pan = 64;
    std::vector<SoundTone> tones; // at most 16
};

struct SoundBank {
    int32_t version = 5;
    uint8_t magic0 = 'p';
    uint8_t masterVolume = 127;
    std::vector<SoundProgram> programs;
    std::vector<std::vector<uint8_t>> samples; // ADPCM bytes of samples 1..n
    // Programs without tones take no tone block, and the header's program
    // count is the number of programs with tones (as the library reads
    // it); otherwise every program has a block.
    bool sparsePrograms = false;
    int32_t programCountOverride = -1;         // written instead of programs.size() when >= 0
    int32_t sampleCountOverride = -1;          // likewise for the sample count
};

// Program entries the header carries: 128 for 'p' banks of version 5 and
// up, else 64.
int SoundBankProgramEntries(const SoundBank &bank);
std::vector<uint8_t> SoundBuildVabHeader(const SoundBank &bank);
std::vector<uint8_t> SoundBuildVabBody(const SoundBank &bank);

// ADPCM blocks of the samples (padded with zeros to whole blocks of 28),
// with the end flag on the last block; loop makes the whole sample repeat.
std::vector<uint8_t> SoundEncodeSample(const std::vector<int16_t> &pcm, bool loop);
// A sine of the given period in samples (a whole number of periods fills
// count samples) and amplitude.
std::vector<int16_t> SoundSine(int count, double period, int amplitude);

// SEQ songs.
struct SoundSeq {
    std::vector<uint8_t> bytes;
};
// The 15-byte header: magic "pQES" (byte 0 given), version byte 7,
// resolution and 24-bit tempo big-endian, rhythm 4/4.
SoundSeq SoundSeqBegin(uint16_t resolution, uint32_t tempo, uint8_t magic0 = 'p', uint8_t version = 1);
void SoundSeqDelta(SoundSeq *seq, uint32_t delta); // variable-length
void SoundSeqBytes(SoundSeq *seq, std::initializer_list<uint8_t> bytes);
// delta, then the event.
void SoundSeqNoteOn(SoundSeq *seq, uint32_t delta, int channel, int note, int velocity);
void SoundSeqNoteOff(SoundSeq *seq, uint32_t delta, int channel, int note);
void SoundSeqControl(SoundSeq *seq, uint32_t delta, int channel, int controller, int value);
void SoundSeqProgram(SoundSeq *seq, uint32_t delta, int channel, int program);
void SoundSeqBend(SoundSeq *seq, uint32_t delta, int channel, int high);
void SoundSeqTempo(SoundSeq *seq, uint32_t delta, uint32_t tempo);
void SoundSeqEnd(SoundSeq *seq, uint32_t delta);
