// The console's sound library above the low-level one: VAB sound banks, the
// voice manager with its utility calls (SsUt*), and the sequencer that plays
// SEQ songs through it.
//
// The voice manager keeps a shadow of the voices' registers and commits it in
// one step (_SsVmFlush). Everything runs on the main thread; a busy flag
// shared by key-ons, the flush step and the sequencer tick keeps them from
// interleaving. Banks and songs from outside are read through the sized entry
// points (Tesk_SsVabOpenHeadSized, Tesk_SsVabTransBodySized,
// Tesk_SsSeqOpenSized); the console's unsized calls trust their caller.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kSndVoiceCount = 24,
    kSndBankCount = 16,
    kSndSequenceCount = 32,
    kSndOwnerUtility = 33,  // voices keyed by utility calls and sequences
    kSndScoreRecordBytes = 192, // one score-table record
    kSndNoiseSample = 255,
    kSndPitchTableSize = 193,
};

// 4096 × 2^(k/192), rounded down: twelve semitones of 16 steps.
extern const uint16_t kSndPitchTable[kSndPitchTableSize];

// Library start.
void _SsInit(void);
void _SsVmInit(int32_t voices);
void _SsVmFlush(void);
void _SsVmDamperOff(void);
void SpuVmDamperStep(void);

// Banks. The header stays the caller's and must stay valid while the bank
// is open; the library writes its sample addresses into it.
int16_t SsVabOpenHead(uint8_t *header, int16_t id);
int16_t SsVabOpenHeadSticky(uint8_t *header, int16_t id, uint32_t address);
int16_t SsVabFakeHead(uint8_t *header, int16_t id, uint32_t address);
int16_t SsVabOpenHeadWithMode(uint8_t *header, int16_t id, int32_t fixed, uint32_t address);
int16_t SsVabTransBody(const uint8_t *body, int16_t id);
int16_t SsVabTransCompleted(int16_t flag);
void SsVabClose(int16_t id);
// The same with the size of the caller's bytes: a header or body shorter
// than its own tables say is refused (-1).
int16_t Tesk_SsVabOpenHeadSized(uint8_t *header, uint64_t size, int16_t id);
int16_t Tesk_SsVabOpenHeadStickySized(uint8_t *header, uint64_t size, int16_t id, uint32_t address);
int16_t Tesk_SsVabTransBodySized(const uint8_t *body, uint64_t size, int16_t id);

// What a VAB header says about itself, after the checks every opener shares.
struct VabHeaderInfo {
    int32_t version;
    int32_t programEntries; // 64 or 128
    int32_t programCount;
    int32_t sampleCount;    // samples 1..sampleCount
    int32_t sizeUnit;       // bytes per unit of the sample-size table: 4 or 8
    uint64_t headerBytes;   // the whole header with its tables
    uint64_t bodyBytes;     // the sum of the sample sizes
    uint8_t masterVolume;
};
// 1 when the header is a VAB header whose tables fit in size bytes; 0 with
// info untouched otherwise.
int Tesk_VabCheckHeader(const uint8_t *header, uint64_t size, VabHeaderInfo *info);

// Utility calls: voice 0..23, vab 0..15, volumes 0..127.
int16_t SsUtKeyOnV(int16_t voice, int16_t vab, int16_t prog, int16_t tone, int16_t note, int16_t fine, int16_t voll,
                   int16_t volr);
int16_t SsUtKeyOn(int16_t vab, int16_t prog, int16_t tone, int16_t note, int16_t fine, int16_t voll, int16_t volr);
int16_t SsUtKeyOff(int16_t voice, int16_t vab, int16_t prog, int16_t tone, int16_t note);
int16_t SsUtKeyOffV(int16_t voice);
int16_t SsUtChangePitch(int16_t voice, int16_t vab, int16_t prog, int16_t oldNote, int16_t newNote, int16_t fine);
int16_t SsUtPitchBend(int16_t voice, int16_t vab, int16_t prog, int16_t note, int16_t bend);
int16_t SsUtSetVVol(int16_t voice, int16_t left, int16_t right);
int16_t SsUtSetDetVVol(int16_t voice, int16_t left, int16_t right);
int16_t SsUtGetVVol(int16_t voice, int16_t *left, int16_t *right);
int16_t SsUtSetReverbType(int16_t type);
int16_t SsUtGetReverbType(void);
void SsUtReverbOn(void);
void SsUtReverbOff(void);
void SsUtSetReverbDepth(int16_t left, int16_t right);
void SsSetMVol(int16_t left, int16_t right);
void SsSetSerialVol(int16_t input, int16_t left, int16_t right);
void SsSetMono(void);
void SsSetStereo(void);
int16_t SsSetReservedVoice(int8_t voices);
// Not emulated: they log once and do nothing.
void SetAutoVol(int16_t voice, int16_t start, int16_t end, int16_t time);
void SeAutoPan(int16_t voice, int16_t start, int16_t end, int16_t time);
void vmNoiseOn(int16_t voice);
void vmNoiseOff(int16_t voice);
// Pitch from a note and fine tune (0..127) with the tone's centre note and
// fine tune; 0..0x3FFF.
uint16_t Tesk_SndNoteToPitch(int32_t note, int32_t fine, int32_t centre, int32_t centreFine);
uint64_t Tesk_SndPitchUpdateCount(void);

// The sequencer. The score table is the caller's memory of
// s × t × kSndScoreRecordBytes bytes.
void SsSetTableSize(void *table, int16_t sequences, int16_t tracks);
// The same, refused (nothing changes) when the table would need more than
// size bytes.
int Tesk_SsSetTableSizeSized(void *table, uint64_t size, int16_t sequences, int16_t tracks);
void SsSetTickMode(int32_t mode);
int16_t SsSeqOpen(const uint8_t *image, int16_t bank);
int16_t Tesk_SsSeqOpenSized(const uint8_t *image, uint64_t size, int16_t bank);
void SsSeqPlay(int16_t seq, int8_t mode, int16_t loops);
void SsSepPlay(int16_t sep, int16_t seq, int8_t mode, int16_t loops);
void Snd_SetPlayMode(int16_t seq, int16_t track, int8_t mode, int16_t loops);
void SsSeqStop(int16_t seq);
void SsSepStop(int16_t sep, int16_t seq);
void SsSeqSetVol(int16_t seq, int16_t left, int16_t right);
void SsSepSetVol(int16_t sep, int16_t seq, int16_t left, int16_t right);
void _SsSndSetVol(int16_t seq, int16_t track, int16_t left, int16_t right);
void _SsVmSetSeqVol(int16_t seqAndTrack, int16_t left, int16_t right);
void SsSeqGetVol(int16_t seq, int16_t track, int16_t *left, int16_t *right);
void _SsVmGetSeqVol(int16_t seqAndTrack, int16_t *left, int16_t *right);
void SsSeqCalledTbyT(void);
void _SsSndPlay(int16_t seq, int16_t track);
void _SsSndPause(int16_t seq, int16_t track);
void _SsSndReplay(int16_t seq, int16_t track);
void _SsSndStop(int16_t seq, int16_t track);
void _SsVmSeqKeyOff(int16_t seq);
void _SsStart(int32_t flag);
void SsStart(void);
void SsStart2(void);
void _SsTrapIntrVSync(void);
void _SsSeqCalledTbyT_1per2(void);
uint64_t Tesk_SeqNoteOnCount(void);
uint64_t Tesk_SeqVoiceStartCount(void);
// The tick rate the sequencer's timing uses, in ticks per second.
int32_t Tesk_SndTickRate(void);

// Not emulated: they log once and do nothing (_SsInitSoundSep returns -1).
void _SsSndTempo(int16_t seq, int16_t track, int32_t tempo);
void SsSetMarkCallback(int16_t seq, int16_t track, void (*callback)(int16_t, int16_t, int16_t));
void SsSeqSetDecrescendo(int16_t seq, int16_t volume, int32_t ticks);
int16_t _SsInitSoundSep(int16_t seq, int32_t track, int16_t bank, const uint8_t *image);
void _SsNoteOn(int16_t seq, int16_t track, uint8_t note, uint8_t velocity);
void _SsSetProgramChange(int16_t seq, int16_t track, uint8_t program);
void _SsGetMetaEvent(int16_t seq, int16_t track, uint8_t type);
void _SsSetPitchBend(int16_t seq, int16_t track);
void _SsSetControlChange(int16_t seq, int16_t track, uint8_t control);
void _SsContBankChange(int16_t seq, int16_t track);
void _SsContDataEntry(int16_t seq, int16_t track, uint8_t value);
void _SsContMainVol(int16_t seq, int16_t track, uint8_t value);
void _SsContPanpot(int16_t seq, int16_t track, uint8_t value);
void _SsContExpression(int16_t seq, int16_t track, uint8_t value);
void _SsContDamper(int16_t seq, int16_t track, uint8_t value);
void _SsContExternal(int16_t seq, int16_t track, uint8_t value);
void _SsContNrpn1(int16_t seq, int16_t track, uint8_t value);
void _SsContNrpn2(int16_t seq, int16_t track, uint8_t value);
void _SsContRpn1(int16_t seq, int16_t track, uint8_t value);
void _SsContRpn2(int16_t seq, int16_t track, uint8_t value);
void _SsContResetAll(int16_t seq, int16_t track);
// The 20 NRPN handlers that set a tone attribute of a bank.
void _SsSetNrpnVabAttr0(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr1(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr2(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr3(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr4(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr5(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr6(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr7(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr8(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr9(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr10(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr11(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr12(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr13(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr14(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr15(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr16(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr17(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr18(int16_t vab, int16_t prog, int16_t tone, int16_t value);
void _SsSetNrpnVabAttr19(int16_t vab, int16_t prog, int16_t tone, int16_t value);

// Test-only: banks, voices, sequences, traces and counters as at process
// start (the trace switches are read again).
void Tesk_SndResetForTests(void);
