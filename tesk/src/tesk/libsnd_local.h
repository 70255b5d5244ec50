// The sound library's voice manager, banks and sequencer state, shared by
// its files and nothing else.
#pragma once

#include "tesk/src/tesk/libsnd.h"
#include "tesk/src/tesk/libsnd_seq_reader.h"
#include "tesk/src/tesk/libspu.h"

#include <stdint.h>

enum {
    kSndVabHeaderFixed = 32,
    kSndProgramBytes = 16,
    kSndToneBytes = 32,
    kSndTonesPerProgram = 16,
    kSndSampleSlots = 256,
    kSndHistoryDepth = 16,
    kSndAllocBlocks = 32,
    kSndChannels = 16,

    // Shadow register words of a voice.
    kSndRegVolumeLeft = 0,
    kSndRegVolumeRight = 1,
    kSndRegPitch = 2,
    kSndRegStart = 3,
    kSndRegAdsr1 = 4,
    kSndRegAdsr2 = 5,
    kSndRegLevel = 6,
    kSndRegRepeat = 7,

    // Dirty bits.
    kSndDirtyVolume = 0x01,
    kSndDirtyVolume2 = 0x02,
    kSndDirtyPitch = 0x04,
    kSndDirtyStart = 0x08,
    kSndDirtyAdsr = 0x10,
    kSndDirtyAllocated = 0x20,

    // Bank slot states.
    kSndBankFree = 0,
    kSndBankReady = 1,
    kSndBankHeaderOnly = 2,

    kSndKeyFree = 0,
    kSndKeyOn = 1,
    kSndKeyNoise = 2,
};

struct SndVoice {
    int16_t vag; // 1-based sample, 0 after key-off, -1 after start
    uint16_t age;
    int16_t pitch;
    int16_t envelope; // level read at the last flush
    int16_t note;
    int16_t owner;
    int16_t toneBlock;
    int16_t program;
    int16_t tone;
    int16_t vab;
    uint16_t priority;
    uint8_t keyState;
    uint8_t reservedByte;
};

struct SndBank {
    uint8_t used;
    uint8_t *header;
    VabHeaderInfo info;
    uint32_t start; // body address in sound memory
    uint32_t total; // body bytes
};

// What a key-on needs of one tone, read from the bank's header.
struct SndTone {
    uint8_t priority;
    uint8_t mode;
    uint8_t volume;
    uint8_t pan;
    uint8_t centre;
    uint8_t fine;
    uint8_t low;
    uint8_t high;
    uint8_t bendDown;
    uint8_t bendUp;
    uint16_t adsr1;
    uint16_t adsr2;
    uint16_t sample;
};

struct SndProgram {
    uint8_t tones;
    uint8_t volume;
    uint8_t pan;
    uint16_t toneBlock;
};

struct SndState {
    SndVoice voices[kSndVoiceCount];
    uint16_t shadow[kSndVoiceCount][8];
    uint8_t dirty[kSndVoiceCount];
    uint16_t keyOn[2];   // voices 0..15, 16..23
    uint16_t keyOff[2];
    uint16_t reverb[2];
    uint32_t envelopeHistory[kSndHistoryDepth];
    int32_t historyPointer;
    int32_t maxVoice;
    int32_t damper;
    int32_t mono;
    int32_t autoKeyOffMode;
    int32_t maxPrograms;
    uint32_t generation[kSndVoiceCount];
    SndBank banks[kSndBankCount];
    int32_t bankCount;
    uint32_t allocList[(kSndAllocBlocks + 1) * 2];
    SpuReverbSettings reverbAttr;
    int32_t busy; // shared by key-ons, the flush step and the sequencer tick
    uint64_t pitchUpdates;
};

extern SndState g_Snd;

// Trace switches, read once.
int SndKeyTrace(void);
int SndPitchTrace(void);
int SndSeqTrace(void);
void SndTraceReset(void);

// Voice manager steps shared by the utility calls and the sequencer.
int SndBankReady(int32_t vab);
// 1 with the program's record when the bank is ready and the program is in
// its tables.
int SndProgramOf(int32_t vab, int32_t prog, SndProgram *out);
// 1 with the tone's record when it lies inside the bank's tone table.
int SndToneOf(int32_t vab, int32_t prog, int32_t tone, SndTone *out);
int32_t SndVoiceAllocate(uint16_t priority);
void SndVoiceKeyOffNow(int32_t voice);
int16_t SndKeyOn(int32_t voice, int32_t vab, int32_t prog, int32_t tone, int32_t note, int32_t fine, int32_t voll,
                 int32_t volr, int trace);
int32_t SndSetVoicePitch(int32_t voice, int32_t vab, int32_t prog, int32_t note, int32_t fine);
int32_t SndClampVolume(int32_t value);
void SndSequencerReset(void);
// Left and right volume (0..127) of the sequence owning a voice.
void SndSequenceVolume(int32_t owner, int32_t *left, int32_t *right);
uint16_t SndSampleSlot(int32_t vab, int32_t sample);

// Score-table flags.
enum {
    kSndScorePlay = 0x001,
    kSndScorePause = 0x002,
    kSndScoreStop = 0x004,
    kSndScoreReplay = 0x008,
    kSndScoreCrescendo = 0x010,
    kSndScoreDecrescendo = 0x020,
    kSndScoreTempoUp = 0x040,
    kSndScoreTempoDown = 0x080,
    kSndScoreClearedByPlay = 0x200,
    kSndScoreStopClears = 0x400,
};

// One record of the caller's score table (sequence × track).
struct SndScore {
    int32_t flags;
    uint8_t loopCount;
    uint8_t playStatus;
    int16_t volumeLeft;
    int16_t volumeRight;
    int16_t readLeft;
    int16_t readRight;
    uint8_t channelPan[kSndChannels];
    uint8_t channelProgram[kSndChannels];
    uint8_t channelVolume[kSndChannels];
    int16_t crescendo;
    int16_t decrescendo;
    int32_t tempoSteps;
    uint8_t reserved[120];
};
static_assert(sizeof(SndScore) == kSndScoreRecordBytes, "score records keep the console library's size");

struct SndChannel {
    uint8_t program;
    uint8_t volume;
    uint8_t pan;
    uint8_t bend;
};

struct SndSequence {
    const uint8_t *image;
    uint64_t size;
    SeqReader reader;
    uint32_t resolution;
    uint32_t tempo;
    uint32_t delta;
    uint64_t accumulator; // in units of tempo × tick rate per MIDI tick
    uint8_t bank;
    uint8_t open;
    uint8_t playing;
    int16_t loopsRemaining;
    int8_t voiceChannel[kSndVoiceCount];
    int8_t voiceNote[kSndVoiceCount];
    uint8_t voiceVelocity[kSndVoiceCount];
    uint32_t voiceGeneration[kSndVoiceCount];
    SndChannel channels[kSndChannels];
};

struct SndTickEnv {
    int32_t mode;
    int32_t manual;
    void (*tick)(void);
    void (*chained)(void);
    uint8_t vsync;
    uint8_t halfRate;
    uint8_t selector;
    int32_t halfToggle;
};

struct SndSequencer {
    SndSequence sequences[kSndSequenceCount];
    SndScore *score[kSndSequenceCount];
    int32_t sMax;
    int32_t tMax;
    uint32_t openFlags;
    SndTickEnv env;
    int32_t rate; // ticks per second (the console library's VBLANK_MINUS)
    uint64_t noteOns;
    uint64_t voiceStarts;
};

extern SndSequencer g_SndSeq;

SndScore *SndScoreOf(int32_t seq, int32_t track);
void SndSeqPlayStep(int32_t seq);
void SndSeqRestart(SndSequence *sequence);
void SndSeqReleaseOwned(SndSequence *sequence);
