// The sequencer's public side: the score table, tick modes and their
// root-counter set-up, opening songs, play, pause, stop and volume, and the
// tick that drives every open song.
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libetc.h"
#include "tesk/src/tesk/libsnd_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <string.h>

static const char kTeskModule[] = "tesk/src/tesk/libsnd_seq";

// The single sequencer state shared with the play code: the tick environment, tick rate, score
// table pointers, the open-slot bit set, the songs and the note and voice counters.
SndSequencer g_SndSeq;

// kTickManual is the flag bit SsSetTickMode strips from its argument. kTickNone, kTickChained and
// kTickDefault are the values _SsStart gives env.selector. kRcntModeTarget is the mode passed to
// SetRCnt.
enum : uint32_t {
    kTickManual = 0x1000,
    kTickNone = 127,
    kTickChained = 0,
    kTickDefault = 6,
    kRcntModeTarget = 0x1000,
};

// Zeroes everything, which closes every song and drops the score table, then sets the tick
// defaults: mode 60 with the manual flag on, SsSeqCalledTbyT as the tick, and a rate of 60.
void SndSequencerReset(void)
{
    memset(&g_SndSeq, 0, sizeof(g_SndSeq));
    g_SndSeq.env.mode = 60;
    g_SndSeq.env.manual = 1;
    g_SndSeq.env.tick = SsSeqCalledTbyT;
    g_SndSeq.env.selector = kTickDefault;
    g_SndSeq.rate = 60;
}

int32_t Tesk_SndTickRate(void)
{
    return g_SndSeq.rate;
}

// Returns one record of the table set by set_table, or nullptr when seq or track is outside sMax
// or tMax or the row is unset. Every score access here and in the play code goes through this
// check.
SndScore *SndScoreOf(int32_t seq, int32_t track)
{
    if (seq < 0 || seq >= g_SndSeq.sMax || track < 0 || track >= g_SndSeq.tMax || g_SndSeq.score[seq] == nullptr) {
        return nullptr;
    }
    return g_SndSeq.score[seq] + track;
}

// Full volume on both sides, program c, pan 64 and volume 127 for each channel c. _SsSndStop
// restores the same channel values.
static void score_reset(SndScore *record)
{
    memset(record, 0, sizeof(*record));
    record->volumeLeft = 127;
    record->volumeRight = 127;
    record->readLeft = 127;
    record->readRight = 127;
    for (int c = 0; c < kSndChannels; c++) {
        record->channelProgram[c] = (uint8_t)c;
        record->channelPan[c] = 64;
        record->channelVolume[c] = 127;
    }
}

static void set_table(void *table, int16_t sequences, int16_t tracks)
{
    // Both counts are clamped to 0..kSndSequenceCount, so a request of 40 becomes
    // kSndSequenceCount and -3 becomes 0.
    int32_t s = sequences < 0 ? 0 : sequences > kSndSequenceCount ? (int32_t)kSndSequenceCount : sequences;
    int32_t t = tracks < 0 ? 0 : tracks > kSndSequenceCount ? (int32_t)kSndSequenceCount : tracks;
    if (table == nullptr) {
        s = 0;
        t = 0;
    }
    // Songs in slots the new table does not cover are closed; no slot keeps
    // a pointer into an old table.
    for (int32_t i = 0; i < kSndSequenceCount; i++) {
        g_SndSeq.score[i] = nullptr;
        // Only slots at or above the new sequence count lose their song. Songs in lower slots stay
        // open but get freshly reset records.
        if (i >= s && (g_SndSeq.openFlags >> i) & 1) {
            SndSeqReleaseOwned(&g_SndSeq.sequences[i]);
            g_SndSeq.sequences[i] = SndSequence{};
            g_SndSeq.openFlags &= ~(1u << i);
        }
    }
    g_SndSeq.sMax = s;
    g_SndSeq.tMax = t;
    SndScore *records = (SndScore *)table;
    for (int32_t i = 0; i < s; i++) {
        // The table is row-major with t records per sequence. For example, with t = 3, score[1]
        // points at records + 3, and record (1,2) is records + 5.
        g_SndSeq.score[i] = records + (size_t)i * (size_t)t;
        for (int32_t j = 0; j < t; j++) {
            score_reset(g_SndSeq.score[i] + j);
        }
    }
}

void SsSetTableSize(void *table, int16_t sequences, int16_t tracks)
{
    set_table(table, sequences, tracks);
}

int Tesk_SsSetTableSizeSized(void *table, uint64_t size, int16_t sequences, int16_t tracks)
{
    // Unlike SsSetTableSize, bad counts are refused instead of clamped. The product is computed in
    // 64 bits, so it cannot overflow before the comparison with size.
    if (table == nullptr || sequences < 0 || tracks < 0 || sequences > kSndSequenceCount ||
        tracks > kSndSequenceCount ||
        (uint64_t)sequences * (uint64_t)tracks * kSndScoreRecordBytes > size) {
        return -1;
    }
    set_table(table, sequences, tracks);
    return 0;
}

void SsSetTickMode(int32_t mode)
{
    int pal = GetVideoMode() == kVideoModePal;
    // The manual bit is split from the mode. For example, 0x1000 | 60 gives mode 60 with manual
    // set and a rate of 60.
    int32_t m = mode & ~(int32_t)kTickManual;
    g_SndSeq.env.mode = m;
    g_SndSeq.env.manual = (mode & kTickManual) != 0;
    // Any mode above 5 is itself the rate in ticks per second.
    if (m > 5) {
        g_SndSeq.rate = m;
    } else if (m == 0 || m == 5) {
        g_SndSeq.rate = pal ? 50 : 60;
    } else if (m == 1) {
        g_SndSeq.rate = 60;
        // Mode 1 keeps a rate of 60 but becomes mode 60 on PAL and mode 5 otherwise, which changes
        // the path _SsStart takes.
        g_SndSeq.env.mode = pal ? 60 : 5;
    } else if (m == 2) {
        g_SndSeq.rate = 240;
    } else if (m == 3) {
        g_SndSeq.rate = 120;
    } else if (m == 4) {
        g_SndSeq.rate = 50;
        // Mode 4 is the mirror case: a rate of 50, with mode 5 on PAL and mode 50 otherwise.
        g_SndSeq.env.mode = pal ? 5 : 50;
    } else {
        g_SndSeq.rate = 60;
    }
}

// Installed on a counter by _SsStart in chained mode. It runs the callback that was there before,
// then the sequencer tick.
void _SsTrapIntrVSync(void)
{
    if (g_SndSeq.env.chained != nullptr) {
        g_SndSeq.env.chained();
    }
    if (g_SndSeq.env.tick != nullptr) {
        g_SndSeq.env.tick();
    }
}

void _SsSeqCalledTbyT_1per2(void)
{
    // The toggle flips on each interrupt, so the tick runs on every second call.
    g_SndSeq.env.halfToggle ^= 1;
    if (g_SndSeq.env.halfToggle == 0 && g_SndSeq.env.tick != nullptr) {
        g_SndSeq.env.tick();
    }
}

// Programs the tick source for env.mode. Flag 1 comes from SsStart and flag 0 from SsStart2.
// SsSetTickMode must run first, because the mode and the manual flag are read here.
void _SsStart(int32_t flag)
{
    SndTickEnv *env = &g_SndSeq.env;
    env->vsync = 0;
    env->selector = kTickDefault;
    env->chained = nullptr;
    env->halfRate = 0;
    int32_t mode = env->mode;
    uint32_t counter = kRootCounterSound;
    uint32_t target = 0;
    if (mode == 0) {
        // Mode 0 installs no tick source; only the selector records that.
        env->selector = kTickNone;
        return;
    }
    if (mode == 2) {
        target = 17640;
    } else if (mode == 3) {
        target = 35280;
    } else if (mode == 5) {
        // SsStart2 in mode 5 ticks from the vertical-sync callback instead of a root counter.
        if (flag == 0) {
            env->vsync = 1;
            VSyncCallback(env->tick);
            return;
        }
        // SsStart in mode 5 uses the frame counter with a target of 1 and chains onto the callback
        // already installed there.
        counter = kRootCounterFrame;
        target = 1;
        env->selector = kTickChained;
    } else if (env->manual) {
        return;
    } else if (mode >= 6 && mode < 70) {
        // For mode 60 the target is 2116800 / 60 = 35280, and halfRate makes only every second
        // interrupt tick. Mode 120 gives 4233600 / 120 = 35280 as well, ticking on each interrupt.
        target = (2116800u / (uint32_t)mode) & 0xFFFF;
        env->halfRate = 1;
    } else if (mode >= 70) {
        target = (4233600u / (uint32_t)mode) & 0xFFFF;
    } else {
        return;
    }
    // The counter reset, its target and its callback are changed together inside a critical
    // section.
    SysEnterCriticalSection();
    ResetRCnt(counter);
    SetRCnt(counter, (uint16_t)target, kRcntModeTarget);
    if (env->selector == kTickChained) {
        // Installing nullptr returns the previous callback, which is kept so that _SsTrapIntrVSync
        // can keep calling it.
        env->chained = InterruptCallback((int)counter, nullptr);
        InterruptCallback((int)counter, _SsTrapIntrVSync);
    } else {
        InterruptCallback((int)counter, env->halfRate ? _SsSeqCalledTbyT_1per2 : env->tick);
    }
    SysExitCriticalSection();
}

void SsStart(void)
{
    _SsStart(1);
}

void SsStart2(void)
{
    _SsStart(0);
}

static void log_header(const uint8_t *image, uint64_t size)
{
    uint8_t b[8] = {0};
    for (uint64_t i = 0; image != nullptr && i < 8 && i < size; i++) {
        b[i] = image[i];
    }
    TESK_LOG(kTeskLogError, "SsSeqOpen got invalid SEQ header %02x %02x %02x %02x %02x %02x %02x %02x", b[0], b[1],
             b[2], b[3], b[4], b[5], b[6], b[7]);
}

// Returns the slot number of the opened song, or -1 for a bad header, no table, no free slot or
// zero timing.
int16_t Tesk_SsSeqOpenSized(const uint8_t *image, uint64_t size, int16_t bank)
{
    SeqHeader header;
    if (!Tesk_SeqReadHeader(image, size, &header)) {
        log_header(image, size);
        return -1;
    }
    if (g_SndSeq.sMax <= 0) {
        return -1;
    }
    int32_t slot = -1;
    // The lowest closed slot below sMax is taken.
    for (int32_t i = 0; i < g_SndSeq.sMax && i < kSndSequenceCount; i++) {
        if (((g_SndSeq.openFlags >> i) & 1) == 0) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        return -1;
    }
    SndSequence *sequence = &g_SndSeq.sequences[slot];
    *sequence = SndSequence{};
    // The slot was already cleared but its open bit is still off, so a failed open leaves it free.
    if (header.resolution == 0 || header.tempo == 0) {
        TESK_LOG(kTeskLogError, "SsSeqOpen got invalid timing data");
        return -1;
    }
    sequence->image = image;
    sequence->size = size;
    sequence->resolution = header.resolution;
    sequence->tempo = header.tempo;
    sequence->bank = (uint8_t)bank;
    sequence->open = 1;
    SndSeqRestart(sequence);
    if (SndSeqTrace()) {
        TESK_LOG(kTeskLogDebug, "SEQ open slot=%d division=%u tempo=%u delta=%u first=%02x", slot,
                 sequence->resolution, sequence->tempo, sequence->delta,
                 sequence->reader.position < size ? image[sequence->reader.position] : 0);
    }
    // The open bit is set last, so SsSeqCalledTbyT only sees songs that are fully set up.
    g_SndSeq.openFlags |= 1u << slot;
    return (int16_t)slot;
}

int16_t SsSeqOpen(const uint8_t *image, int16_t bank)
{
    // The caller vouches for the image; its end-of-track event ends it.
    return Tesk_SsSeqOpenSized(image, image != nullptr ? UINT32_MAX : 0, bank);
}

// The low byte of seqAndTrack is the sequence and the high byte is the track, as the callers pack
// them with seq | track << 8.
void _SsVmSetSeqVol(int16_t seqAndTrack, int16_t left, int16_t right)
{
    SndScore *record = SndScoreOf(seqAndTrack & 0xFF, (seqAndTrack >> 8) & 0xFF);
    if (record == nullptr) {
        return;
    }
    // The uint16_t cast turns negative values into large ones, so -1 becomes 65535 and is clamped
    // to 127 like any value above 127.
    record->volumeLeft = (int16_t)((uint16_t)left > 127 ? 127 : left);
    record->volumeRight = (int16_t)((uint16_t)right > 127 ? 127 : right);
}

// The same packed owner, with full volume 127 reported when the record does not exist.
void SndSequenceVolume(int32_t owner, int32_t *left, int32_t *right)
{
    const SndScore *record = SndScoreOf(owner & 0xFF, (owner >> 8) & 0xFF);
    *left = record != nullptr ? record->volumeLeft : 127;
    *right = record != nullptr ? record->volumeRight : 127;
}

void Snd_SetPlayMode(int16_t seq, int16_t track, int8_t mode, int16_t loops)
{
    SndScore *record = SndScoreOf(seq, track);
    if (record == nullptr) {
        return;
    }
    // Loops are stored as a byte. SndSeqPlayStep copies them into loopsRemaining when a song
    // starts, and 0 there means endless.
    record->loopCount = (uint8_t)loops;
    record->flags &= ~(kSndScoreStop | kSndScoreClearedByPlay);
    // Mode 1 sets the play flag and applies the record's volume again through _SsVmSetSeqVol. Mode
    // 0 only sets the pause flag. Other modes just set the loops and clear the stop flags.
    if (mode == 1) {
        record->flags |= kSndScorePlay;
        record->playStatus = 1;
        _SsVmSetSeqVol((int16_t)(seq | track << 8), record->volumeLeft, record->volumeRight);
    } else if (mode == 0) {
        record->flags |= kSndScorePause;
    }
}

void SsSeqPlay(int16_t seq, int8_t mode, int16_t loops)
{
    Snd_SetPlayMode(seq, 0, mode, loops);
}

void SsSepPlay(int16_t sep, int16_t seq, int8_t mode, int16_t loops)
{
    Snd_SetPlayMode(sep, seq, mode, loops);
}

void SsSeqStop(int16_t seq)
{
    _SsSndStop(seq, 0);
}

void SsSepStop(int16_t sep, int16_t seq)
{
    _SsSndStop(sep, seq);
}

void SsSeqSetVol(int16_t seq, int16_t left, int16_t right)
{
    _SsVmSetSeqVol(seq, left, right);
}

void SsSepSetVol(int16_t sep, int16_t seq, int16_t left, int16_t right)
{
    _SsVmSetSeqVol((int16_t)(sep | seq << 8), left, right);
}

void _SsSndSetVol(int16_t seq, int16_t track, int16_t left, int16_t right)
{
    _SsVmSetSeqVol((int16_t)(seq | track << 8), left, right);
}

void SsSeqGetVol(int16_t seq, int16_t track, int16_t *left, int16_t *right)
{
    _SsVmGetSeqVol((int16_t)(seq | track << 8), left, right);
}

void _SsVmGetSeqVol(int16_t seqAndTrack, int16_t *left, int16_t *right)
{
    (void)seqAndTrack;
    (void)left;
    (void)right;
    TESK_NOT_IMPLEMENTED();
}

void _SsSndPlay(int16_t seq, int16_t track)
{
    (void)track;
    SndSeqPlayStep(seq);
}

// Clearing playing makes the next SndSeqPlayStep reload the loop count and restart from the first
// event.
void _SsVmSeqKeyOff(int16_t seq)
{
    if (seq < 0 || seq >= kSndSequenceCount) {
        return;
    }
    SndSeqReleaseOwned(&g_SndSeq.sequences[seq]);
    g_SndSeq.sequences[seq].playing = 0;
}

// Runs from the tick when the pause flag is set. It keys off the song's voices and clears the
// flag, so the pause is applied once.
void _SsSndPause(int16_t seq, int16_t track)
{
    _SsVmSeqKeyOff(seq);
    SndScore *record = SndScoreOf(seq, track);
    if (record != nullptr) {
        record->playStatus = 0;
        record->flags &= ~kSndScorePause;
    }
}

void _SsSndReplay(int16_t seq, int16_t track)
{
    SndScore *record = SndScoreOf(seq, track);
    if (record != nullptr) {
        record->flags &= ~kSndScoreReplay;
        record->playStatus = 1;
    }
}

// Sets kSndScoreStop itself. A call from SsSeqStop therefore runs again at the next tick, where
// SsSeqCalledTbyT then zeroes the flags.
void _SsSndStop(int16_t seq, int16_t track)
{
    SndScore *record = SndScoreOf(seq, track);
    if (record == nullptr) {
        return;
    }
    // The channel state goes back to the score_reset values, but volumeLeft and volumeRight are
    // kept.
    record->flags &= ~(kSndScorePlay | kSndScorePause | kSndScoreReplay | kSndScoreStopClears);
    record->flags |= kSndScoreStop;
    _SsVmSeqKeyOff(seq);
    _SsVmDamperOff();
    SsUtReverbOff();
    for (int c = 0; c < kSndChannels; c++) {
        record->channelProgram[c] = (uint8_t)c;
        record->channelPan[c] = 64;
        record->channelVolume[c] = 127;
    }
    record->readLeft = 127;
    record->readRight = 127;
    record->crescendo = 0;
    record->decrescendo = 0;
    record->tempoSteps = 0;
}

void SsSeqCalledTbyT(void)
{
    // g_Snd.busy guards against a tick starting while another one is still running.
    if (g_Snd.busy) {
        return;
    }
    g_Snd.busy = 1;
    _SsVmFlush();
    // Only songs with their open bit set are visited, each across every track row. Within one
    // record the order is play, pause, replay, then stop.
    for (int32_t s = 0; s < g_SndSeq.sMax; s++) {
        if (((g_SndSeq.openFlags >> s) & 1) == 0) {
            continue;
        }
        for (int32_t t = 0; t < g_SndSeq.tMax; t++) {
            SndScore *record = SndScoreOf(s, t);
            if (record == nullptr) {
                continue;
            }
            // Crescendo, decrescendo and tempo steps (flags 4..7) have no
            // setter that works here: nothing is done for them.
            if (record->flags & kSndScorePlay) {
                _SsSndPlay((int16_t)s, (int16_t)t);
            }
            if (record->flags & kSndScorePause) {
                _SsSndPause((int16_t)s, (int16_t)t);
            }
            if (record->flags & kSndScoreReplay) {
                _SsSndReplay((int16_t)s, (int16_t)t);
            }
            if (record->flags & kSndScoreStop) {
                _SsSndStop((int16_t)s, (int16_t)t);
                // All flags are zeroed after the stop, which also drops the stop flag that
                // _SsSndStop has just set again.
                record->flags = 0;
            }
        }
    }
    g_Snd.busy = 0;
}

// Both counters are raised only by note_on: voiceStarts once per voice keyed on, noteOns once per
// note that keyed at least one voice.
uint64_t Tesk_SeqNoteOnCount(void)
{
    return g_SndSeq.noteOns;
}

uint64_t Tesk_SeqVoiceStartCount(void)
{
    return g_SndSeq.voiceStarts;
}
