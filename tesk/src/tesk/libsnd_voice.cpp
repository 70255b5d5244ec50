// The voice manager: allocation, key-on and key-off into a shadow of the
// voices' registers, pitch from notes, and the flush that commits the
// shadow to the sound processor in one step.
#include "tesk/src/tesk/libsnd_local.h"
#include "tesk/src/tesk/tesk_spu.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The voice manager's single shared state, also read and written by the utility calls; its busy
// flag serialises SndKeyOn against key-offs and flushes.
SndState g_Snd;

// One octave of pitch words, indexed in Tesk_SndNoteToPitch by semitone * 16 + fine / 8, so
// entries 0..191 are read.
const uint16_t kSndPitchTable[kSndPitchTableSize] = {
    0x1000, 0x100E, 0x101D, 0x102C, 0x103B, 0x104A, 0x1059, 0x1068, 0x1078, 0x1087, 0x1096, 0x10A5, 0x10B5, 0x10C4,
    0x10D4, 0x10E3, 0x10F3, 0x1103, 0x1113, 0x1122, 0x1132, 0x1142, 0x1152, 0x1162, 0x1172, 0x1182, 0x1193, 0x11A3,
    0x11B3, 0x11C4, 0x11D4, 0x11E5, 0x11F5, 0x1206, 0x1216, 0x1227, 0x1238, 0x1249, 0x125A, 0x126B, 0x127C, 0x128D,
    0x129E, 0x12AF, 0x12C1, 0x12D2, 0x12E3, 0x12F5, 0x1306, 0x1318, 0x132A, 0x133C, 0x134D, 0x135F, 0x1371, 0x1383,
    0x1395, 0x13A7, 0x13BA, 0x13CC, 0x13DE, 0x13F1, 0x1403, 0x1416, 0x1428, 0x143B, 0x144E, 0x1460, 0x1473, 0x1486,
    0x1499, 0x14AC, 0x14BF, 0x14D3, 0x14E6, 0x14F9, 0x150D, 0x1520, 0x1534, 0x1547, 0x155B, 0x156F, 0x1583, 0x1597,
    0x15AB, 0x15BF, 0x15D3, 0x15E7, 0x15FB, 0x1610, 0x1624, 0x1638, 0x164D, 0x1662, 0x1676, 0x168B, 0x16A0, 0x16B5,
    0x16CA, 0x16DF, 0x16F4, 0x170A, 0x171F, 0x1734, 0x174A, 0x175F, 0x1775, 0x178B, 0x17A1, 0x17B6, 0x17CC, 0x17E2,
    0x17F9, 0x180F, 0x1825, 0x183B, 0x1852, 0x1868, 0x187F, 0x1896, 0x18AC, 0x18C3, 0x18DA, 0x18F1, 0x1908, 0x191F,
    0x1937, 0x194E, 0x1965, 0x197D, 0x1995, 0x19AC, 0x19C4, 0x19DC, 0x19F4, 0x1A0C, 0x1A24, 0x1A3C, 0x1A55, 0x1A6D,
    0x1A85, 0x1A9E, 0x1AB7, 0x1ACF, 0x1AE8, 0x1B01, 0x1B1A, 0x1B33, 0x1B4C, 0x1B66, 0x1B7F, 0x1B98, 0x1BB2, 0x1BCC,
    0x1BE5, 0x1BFF, 0x1C19, 0x1C33, 0x1C4D, 0x1C67, 0x1C82, 0x1C9C, 0x1CB7, 0x1CD1, 0x1CEC, 0x1D07, 0x1D22, 0x1D3D,
    0x1D58, 0x1D73, 0x1D8E, 0x1DA9, 0x1DC5, 0x1DE0, 0x1DFC, 0x1E18, 0x1E34, 0x1E50, 0x1E6C, 0x1E88, 0x1EA4, 0x1EC1,
    0x1EDD, 0x1EFA, 0x1F16, 0x1F33, 0x1F50, 0x1F6D, 0x1F8A, 0x1FA7, 0x1FC5, 0x1FE2, 0x2000,
};

// Trace switches: -1 until read.
static int s_keyTrace = -1;
static int s_pitchTrace = -1;
static int s_seqTrace = -1;

// Reads the environment variable on first use only: any non-empty value other than "0" turns
// tracing on. The answer is cached until SndTraceReset.
static int trace_switch(int *cached, const char *name)
{
    if (*cached < 0) {
        const char *value = getenv(name);
        *cached = value != nullptr && *value != '\0' && strcmp(value, "0") != 0;
    }
    return *cached;
}

int SndKeyTrace(void)
{
    return trace_switch(&s_keyTrace, "TESK_SND_KEY_TRACE");
}

int SndPitchTrace(void)
{
    return trace_switch(&s_pitchTrace, "TESK_SND_PITCH_TRACE");
}

int SndSeqTrace(void)
{
    return trace_switch(&s_seqTrace, "TESK_SEQ_TRACE");
}

// Forces the next query of each switch to read the environment again.
void SndTraceReset(void)
{
    s_keyTrace = -1;
    s_pitchTrace = -1;
    s_seqTrace = -1;
}

int32_t SndClampVolume(int32_t value)
{
    return value < 0 ? 0 : value > 127 ? 127 : value;
}

static int32_t floor_div(int32_t a, int32_t b)
{
    // Rounds toward minus infinity for b > 0: floor_div(-1, 128) is -1 and floor_div(-129, 128) is
    // -2, where plain division would give 0 and -1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// With fine and centreFine 0, a note equal to centre maps to 60, octave 5, shift 0 and 0x1000; an
// octave up gives 0x2000 and an octave down 0x800. With fine -8, f becomes 120 and n 59, so the
// entry is semitone 11, step 15, shifted right once.
uint16_t Tesk_SndNoteToPitch(int32_t note, int32_t fine, int32_t centre, int32_t centreFine)
{
    // Fine tune in 1/128 semitones; whole semitones carry into the note.
    int32_t f = centreFine + fine;
    // Floor division keeps f in 0..127 after the carry, even for negative fine offsets.
    int32_t n = note - centre + 60 + floor_div(f, 128);
    f -= floor_div(f, 128) * 128;
    int32_t octave = floor_div(n, 12);
    int32_t semitone = n - octave * 12;
    // Each semitone holds 16 entries, so fine tuning is resolved in steps of 8/128 semitone.
    uint32_t value = kSndPitchTable[semitone * 16 + f / 8];
    int32_t shift = octave - 5;
    // Results are capped at 0x3FFF; at shift 3 or more the cap applies without shifting. A shift
    // of -16 or lower returns 0 outright.
    if (shift > 0) {
        // 0x1000 << 2 already passes the largest pitch.
        return shift >= 3 ? 0x3FFF : (uint16_t)((value << shift) > 0x3FFF ? 0x3FFF : value << shift);
    }
    return shift <= -16 ? 0 : (uint16_t)(value >> -shift);
}

// Voices 0..15 use word 0 and 16..31 word 1, with bit voice & 15: voice 18 is bit 0x0004 of word
// 1.
static void voice_bit(int32_t voice, uint16_t *mask, uint16_t **word, uint16_t *bit)
{
    *word = &mask[voice < 16 ? 0 : 1];
    *bit = (uint16_t)(1u << (voice & 15));
}

static void mask_set(uint16_t *mask, int32_t voice, int on)
{
    uint16_t *word;
    uint16_t bit;
    voice_bit(voice, mask, &word, &bit);
    *word = on ? (uint16_t)(*word | bit) : (uint16_t)(*word & ~bit);
}

// A free voice with a silent envelope wins first, lowest index first. Otherwise one is stolen
// among voices whose priority does not exceed the request: lowest priority, then lowest envelope,
// then greatest age. Returns -1 when maxVoice is 0 or every voice outranks the request.
int32_t SndVoiceAllocate(uint16_t priority)
{
    int32_t chosen = -1;
    for (int32_t v = 0; v < g_Snd.maxVoice; v++) {
        if (g_Snd.voices[v].keyState == kSndKeyFree && g_Snd.voices[v].envelope == 0) {
            chosen = v;
            break;
        }
    }
    if (chosen < 0) {
        for (int32_t v = 0; v < g_Snd.maxVoice; v++) {
            const SndVoice *c = &g_Snd.voices[v];
            // Voices with a higher priority than the request are never stolen.
            if (c->priority > priority) {
                continue;
            }
            if (chosen < 0) {
                chosen = v;
                continue;
            }
            const SndVoice *best = &g_Snd.voices[chosen];
            if (c->priority != best->priority) {
                if (c->priority < best->priority) {
                    chosen = v;
                }
            } else if (c->envelope != best->envelope) {
                if (c->envelope < best->envelope) {
                    chosen = v;
                }
            } else if (c->age > best->age) {
                chosen = v;
            }
        }
    }
    if (chosen < 0) {
        return -1;
    }
    // Every allocation ages all managed voices, so age counts allocations since a voice was last
    // chosen.
    for (int32_t v = 0; v < g_Snd.maxVoice; v++) {
        g_Snd.voices[v].age++;
    }
    g_Snd.voices[chosen].age = 0;
    g_Snd.voices[chosen].priority = priority;
    g_Snd.generation[chosen]++;
    return chosen;
}

// Key-off takes effect at the next flush, but the record is freed at once.
void SndVoiceKeyOffNow(int32_t voice)
{
    mask_set(g_Snd.keyOff, voice, 1);
    // Cancels any key-on queued for the same flush, so a voice keyed on and then off before it
    // stays off.
    g_Snd.keyOn[0] &= (uint16_t)~g_Snd.keyOff[0];
    g_Snd.keyOn[1] &= (uint16_t)~g_Snd.keyOff[1];
    SndVoice *v = &g_Snd.voices[voice];
    v->keyState = kSndKeyFree;
    v->pitch = 0;
    v->vag = 0;
}

// The pan stages: a pan up to 63 quietens the right side, a larger one the
// left.
static void apply_pan(int32_t pan, int32_t *left, int32_t *right)
{
    // Pan 63 and 64 both leave the levels unchanged; pan 0 silences the right side and 127 the
    // left. Pan 32 scales the right side by 32/63.
    pan = SndClampVolume(pan);
    if (pan <= 63) {
        *right = *right * pan / 63;
    } else {
        *left = *left * (127 - pan) / 63;
    }
}

static void key_on_now(int32_t voice, const SndTone *tone, const SndProgram *program, int32_t volume, int32_t notePan,
                       uint16_t pitch)
{
    const SndVoice *record = &g_Snd.voices[voice];
    const SndBank *bank = &g_Snd.banks[record->vab];
    // 16129 is 127 * 127, so bank master and the volume at 127 give 0x3FFF.
    int64_t v = (int64_t)volume * SndClampVolume(bank->info.masterVolume) * 0x3FFF / 16129;
    v = v * SndClampVolume(program->volume) * SndClampVolume(tone->volume) / 16129;
    int32_t left = (int32_t)v;
    int32_t right = (int32_t)v;
    // SndKeyOn sets the owner to utility before calling, so its key-ons skip this sequence
    // scaling.
    if (record->owner != kSndOwnerUtility) {
        int32_t seqLeft;
        int32_t seqRight;
        SndSequenceVolume(record->owner, &seqLeft, &seqRight);
        left = left * seqLeft / 127;
        right = right * seqRight / 127;
    }
    // The three pan stages compound, so two half pans to one side leave that side at about a
    // quarter.
    apply_pan(tone->pan, &left, &right);
    apply_pan(program->pan, &left, &right);
    apply_pan(notePan, &left, &right);
    // Mono plays both sides at the louder level.
    if (g_Snd.mono) {
        left = right = left > right ? left : right;
    }
    g_Snd.shadow[voice][kSndRegPitch] = pitch;
    // Levels are squared against 0x3FFF: 0x3FFF stays 0x3FFF, while 0x1FFF becomes 8191 * 8191 /
    // 16383 = 4095.
    g_Snd.shadow[voice][kSndRegVolumeLeft] = (uint16_t)((int64_t)left * left / 0x3FFF);
    g_Snd.shadow[voice][kSndRegVolumeRight] = (uint16_t)((int64_t)right * right / 0x3FFF);
    g_Snd.dirty[voice] |= kSndDirtyVolume | kSndDirtyVolume2 | kSndDirtyPitch;
    g_Snd.voices[voice].pitch = (int16_t)pitch;
    // The tone's mode bit 0x04 puts the voice in the reverb send mask.
    mask_set(g_Snd.reverb, voice, (tone->mode & 0x04) != 0);
    mask_set(g_Snd.keyOn, voice, 1);
    // A key-on cancels a key-off queued for the same flush; the later request wins.
    g_Snd.keyOff[0] &= (uint16_t)~g_Snd.keyOn[0];
    g_Snd.keyOff[1] &= (uint16_t)~g_Snd.keyOn[1];
}

int16_t SndKeyOn(int32_t voice, int32_t vab, int32_t prog, int32_t tone, int32_t note, int32_t fine, int32_t voll,
                 int32_t volr, int trace)
{
    // Traces print only when the caller asks for them and TESK_SND_KEY_TRACE is set.
    trace = trace && SndKeyTrace();
    if (g_Snd.busy) {
        if (trace) {
            fprintf(stderr, "SsUtKeyOnV busy voice=%d vab=%d prog=%d tone=%d\n", voice, vab, prog, tone);
        }
        return -1;
    }
    // Every return below clears busy again, so a failed key-on does not block later calls.
    g_Snd.busy = 1;
    SndProgram program;
    if (!SndProgramOf(vab, prog, &program)) {
        if (trace) {
            fprintf(stderr, "SsUtKeyOnV setup-failed voice=%d vab=%d used=%d prog=%d max=%d\n", voice, vab,
                    vab >= 0 && vab < kSndBankCount ? g_Snd.banks[vab].used : -1, prog, g_Snd.maxPrograms);
        }
        g_Snd.busy = 0;
        return -1;
    }
    voll = SndClampVolume(voll);
    volr = SndClampVolume(volr);
    int32_t volume;
    int32_t pan;
    // The louder side becomes the volume and the ratio becomes a pan: voll 100 and volr 50 give
    // pan 32; voll 50 and volr 100 give 127 - 32 = 95. A zero side is never a divisor.
    if (voll == volr) {
        volume = voll;
        pan = 64;
    } else if (volr < voll) {
        volume = voll;
        pan = volr * 64 / voll;
    } else {
        volume = volr;
        pan = 127 - voll * 64 / volr;
    }
    SndTone record;
    int found = SndToneOf(vab, prog, tone, &record);
    // The tone's index within the bank, used only in traces.
    int32_t actual = found ? (int32_t)program.toneBlock * 16 + tone : -1;
    // Empty tones, and samples the bank does not hold, play nothing.
    if (!found || record.sample == 0 ||
        (record.sample != kSndNoiseSample && SndSampleSlot(vab, record.sample) == 0)) {
        if (trace) {
            fprintf(stderr, "SsUtKeyOnV empty-tone voice=%d vab=%d prog=%d actual=%d tone=%d\n", voice, vab, prog,
                    actual, tone);
        }
        g_Snd.busy = 0;
        return -1;
    }
    // An explicit voice skips SndVoiceAllocate, so its priority and generation stay as they were.
    if (voice < 0) {
        voice = SndVoiceAllocate(record.priority);
        if (voice < 0) {
            g_Snd.busy = 0;
            return -1;
        }
    }
    SndVoice *v = &g_Snd.voices[voice];
    v->vag = (int16_t)record.sample;
    v->note = (int16_t)note;
    v->owner = kSndOwnerUtility;
    v->toneBlock = (int16_t)program.toneBlock;
    v->program = (int16_t)prog;
    v->tone = (int16_t)tone;
    v->vab = (int16_t)vab;
    v->keyState = kSndKeyOn;
    v->age = 0;
    // The allocation step: envelope and start of the new sample.
    v->envelope = 0x7FFF;
    // Clears the voice's silent-envelope history, so the flush does not free it on the strength of
    // older silent readings.
    for (uint32_t &mask : g_Snd.envelopeHistory) {
        mask &= ~(1u << voice);
    }
    if (record.sample != kSndNoiseSample) {
        g_Snd.shadow[voice][kSndRegStart] = SndSampleSlot(vab, record.sample);
    }
    g_Snd.shadow[voice][kSndRegAdsr1] = record.adsr1;
    // The damper value is added to the tone's second envelope word.
    g_Snd.shadow[voice][kSndRegAdsr2] = (uint16_t)(record.adsr2 + g_Snd.damper);
    g_Snd.dirty[voice] |= kSndDirtyStart | kSndDirtyAdsr | kSndDirtyAllocated;
    // Noise tones go to vmNoiseOn instead of key_on_now, so no pitch, volume or key-on bit is set
    // for them here.
    if (record.sample == kSndNoiseSample) {
        vmNoiseOn((int16_t)voice);
    } else {
        uint16_t pitch = Tesk_SndNoteToPitch(note, fine, record.centre, record.fine);
        key_on_now(voice, &record, &program, volume, pan, pitch);
    }
    if (trace) {
        fprintf(stderr, "SsUtKeyOnV key-on voice=%d vab=%d prog=%d actual=%d tone=%d vag=%d vol=%d,%d\n", voice, vab,
                prog, actual, tone, v->vag, voll, volr);
    }
    g_Snd.busy = 0;
    return (int16_t)voice;
}

// The voice index is not range-checked here; SsUtChangePitch and SsUtPitchBend check it before
// calling. The tone is the one stored in the voice.
int32_t SndSetVoicePitch(int32_t voice, int32_t vab, int32_t prog, int32_t note, int32_t fine)
{
    SndVoice *v = &g_Snd.voices[voice];
    SndTone tone;
    if (v->vab != vab || v->program != prog || !SndToneOf(vab, prog, v->tone, &tone)) {
        if (SndPitchTrace()) {
            fprintf(stderr, "set_voice_pitch reject voice=%d vab=%d(cur %d) prog=%d(cur %d)\n", voice, vab, v->vab,
                    prog, v->program);
        }
        return -1;
    }
    uint16_t pitch = Tesk_SndNoteToPitch(note, fine, tone.centre, tone.fine);
    v->pitch = (int16_t)pitch;
    g_Snd.shadow[voice][kSndRegPitch] = pitch;
    g_Snd.dirty[voice] |= kSndDirtyPitch;
    // Counts successful pitch changes; read through Tesk_SndPitchUpdateCount.
    g_Snd.pitchUpdates++;
    return 0;
}

// Runs in a fixed order: record envelopes, free voices that stayed silent, write dirty shadow
// registers, then send key-off and key-on once and the reverb mask.
void _SsVmFlush(void)
{
    if (SndKeyTrace() && (g_Snd.keyOn[0] | g_Snd.keyOn[1] | g_Snd.keyOff[0] | g_Snd.keyOff[1]) != 0) {
        fprintf(stderr, "_SsVmFlush max=%d kon=%04x,%04x koff=%04x,%04x\n", g_Snd.maxVoice, g_Snd.keyOn[0],
                g_Snd.keyOn[1], g_Snd.keyOff[0], g_Snd.keyOff[1]);
    }
    // The history is a ring of kSndHistoryDepth masks; each flush overwrites the oldest.
    g_Snd.historyPointer = (g_Snd.historyPointer + 1) % kSndHistoryDepth;
    uint32_t *current = &g_Snd.envelopeHistory[g_Snd.historyPointer];
    *current = 0;
    for (int32_t v = 0; v < g_Snd.maxVoice; v++) {
        g_Snd.voices[v].envelope = Tesk_SpuRead((uint32_t)v * 16 + 0xC);
        if (g_Snd.voices[v].envelope == 0) {
            *current |= 1u << v;
        }
    }
    // When auto key-off is off, a voice is freed only if its envelope read zero in every slot of
    // the history.
    if (!g_Snd.autoKeyOffMode) {
        for (int32_t v = 0; v < g_Snd.maxVoice; v++) {
            uint32_t all = 1u << v;
            // The AND over all slots keeps the bit only when each recorded flush saw silence.
            for (uint32_t mask : g_Snd.envelopeHistory) {
                all &= mask;
            }
            if (all != 0) {
                if (g_Snd.voices[v].keyState == kSndKeyNoise) {
                    SpuSetNoiseVoice(0, 1u << v);
                }
                g_Snd.voices[v].keyState = kSndKeyFree;
            }
        }
    }
    // Drops key-ons for voices also queued for key-off.
    g_Snd.keyOn[0] &= (uint16_t)~g_Snd.keyOff[0];
    g_Snd.keyOn[1] &= (uint16_t)~g_Snd.keyOff[1];
    // Covers all kSndVoiceCount voices, not only the managed ones; a voice with no dirty bits has
    // nothing written.
    for (int32_t v = 0; v < kSndVoiceCount; v++) {
        uint32_t base = (uint32_t)v * 16;
        const uint16_t *shadow = g_Snd.shadow[v];
        uint8_t dirty = g_Snd.dirty[v];
        if (dirty & kSndDirtyVolume) {
            Tesk_SpuWrite(base + 0x0, shadow[kSndRegVolumeLeft]);
            Tesk_SpuWrite(base + 0x2, shadow[kSndRegVolumeRight]);
        }
        if (dirty & kSndDirtyPitch) {
            Tesk_SpuWrite(base + 0x4, shadow[kSndRegPitch]);
        }
        if (dirty & kSndDirtyStart) {
            Tesk_SpuWrite(base + 0x6, shadow[kSndRegStart]);
        }
        if (dirty & kSndDirtyAdsr) {
            Tesk_SpuWrite(base + 0x8, shadow[kSndRegAdsr1]);
            Tesk_SpuWrite(base + 0xA, shadow[kSndRegAdsr2]);
        }
        g_Snd.dirty[v] = 0;
    }
    // The key masks are cleared after writing, so each key event reaches the processor only once.
    Tesk_SpuWrite(0x18C, g_Snd.keyOff[0]);
    Tesk_SpuWrite(0x18E, g_Snd.keyOff[1]);
    Tesk_SpuWrite(0x188, g_Snd.keyOn[0]);
    Tesk_SpuWrite(0x18A, g_Snd.keyOn[1]);
    g_Snd.keyOn[0] = g_Snd.keyOn[1] = 0;
    g_Snd.keyOff[0] = g_Snd.keyOff[1] = 0;
    // The reverb mask is not cleared and is rewritten at every flush.
    Tesk_SpuWrite(0x198, g_Snd.reverb[0]);
    Tesk_SpuWrite(0x19A, g_Snd.reverb[1]);
}

// Zero-initialises the record, then sets the defaults that differ from zero, including owner -1,
// which matches no owner.
static void voice_record_reset(SndVoice *v)
{
    *v = SndVoice{};
    v->vag = -1;
    v->age = 23;
    v->owner = -1;
    v->tone = 255;
    v->reservedByte = 64;
}

// A voice count of 0 keeps the banks and sets maxVoice to 0; any other count clears the banks and
// is clamped to 0..kSndVoiceCount.
void _SsVmInit(int32_t voices)
{
    if (SndKeyTrace()) {
        fprintf(stderr, "_SsVmInit voices=%d oldmax=%d kon=%04x,%04x koff=%04x,%04x\n", voices, g_Snd.maxVoice,
                g_Snd.keyOn[0], g_Snd.keyOn[1], g_Snd.keyOff[0], g_Snd.keyOff[1]);
    }
    // Per the library's state, 1 marks the transfer as idle.
    _spu_setInTransfer(1);
    g_Snd.damper = 0;
    SpuInitMalloc(kSndAllocBlocks, g_Snd.allocList);
    memset(g_Snd.shadow, 0, sizeof(g_Snd.shadow));
    memset(g_Snd.dirty, 0, sizeof(g_Snd.dirty));
    g_Snd.keyOff[0] = g_Snd.keyOff[1] = 0;
    // Shadow and dirty flags were zeroed above, so voices beyond the new maximum have nothing
    // written at the flush.
    if (voices != 0) {
        for (SndBank &bank : g_Snd.banks) {
            bank = SndBank{};
        }
        g_Snd.bankCount = 0;
        g_Snd.maxVoice = voices < 0 ? 0 : voices > kSndVoiceCount ? kSndVoiceCount : voices;
        // Every managed voice goes silent on the silent block and is keyed
        // off at the flush below.
        for (int32_t v = 0; v < g_Snd.maxVoice; v++) {
            voice_record_reset(&g_Snd.voices[v]);
            g_Snd.shadow[v][kSndRegPitch] = 0x1000;
            g_Snd.shadow[v][kSndRegStart] = 0x200;
            g_Snd.shadow[v][kSndRegAdsr1] = 0x80FF;
            g_Snd.shadow[v][kSndRegAdsr2] = 0x4000;
            g_Snd.dirty[v] = kSndDirtyVolume | kSndDirtyPitch | kSndDirtyStart | kSndDirtyAdsr;
            mask_set(g_Snd.keyOff, v, 1);
        }
    } else {
        g_Snd.maxVoice = 0;
    }
    g_Snd.keyOn[0] = g_Snd.keyOn[1] = 0;
    g_Snd.reverb[0] = g_Snd.reverb[1] = 0;
    g_Snd.reverbAttr = SpuReverbSettings{0, 0, 0x3FFF, 0x3FFF};
    g_Snd.autoKeyOffMode = 0;
    g_Snd.mono = 0;
    g_Snd.maxPrograms = 128;
    // Commits the queued key-offs and default registers at once.
    _SsVmFlush();
}

void _SsInit(void)
{
    // Writes default words to every voice except the kSndRegLevel register.
    for (uint32_t v = 0; v < kSndVoiceCount; v++) {
        static const uint16_t kDefaultVoice[8] = {0, 0, 0x1000, 0x3000, 0x00BF, 0x0000, 0, 0};
        for (uint32_t i = 0; i < 8; i++) {
            if (i != kSndRegLevel) {
                Tesk_SpuWrite(v * 16 + i * 2, kDefaultVoice[i]);
            }
        }
    }
    // Covers the common registers 0x180..0x19E; 0x180 and 0x182 are the main volumes.
    for (uint32_t offset = 0x180; offset <= 0x19E; offset += 2) {
        // Writing 0 to the key registers keys nothing.
        Tesk_SpuWrite(offset, offset == 0x180 || offset == 0x182 ? 0x3FFF : 0);
    }
    // Initialises with the full voice count, clearing banks, then resets the sequencer and the
    // busy flag.
    _SsVmInit(kSndVoiceCount);
    SndSequencerReset();
    g_Snd.busy = 0;
}

void _SsVmDamperOff(void)
{
    // With the damper at 0, later key-ons use the tone's second envelope word unchanged.
    g_Snd.damper = 0;
}

// Skipped while SndKeyOn holds busy; pending shadow changes stay queued for the next flush.
void SpuVmDamperStep(void)
{
    if (g_Snd.busy) {
        return;
    }
    g_Snd.busy = 1;
    _SsVmFlush();
    g_Snd.busy = 0;
}

uint64_t Tesk_SndPitchUpdateCount(void)
{
    return g_Snd.pitchUpdates;
}

// Zeroes everything, so maxVoice is 0 and nothing can be allocated until _SsVmInit runs.
void Tesk_SndResetForTests(void)
{
    memset(&g_Snd, 0, sizeof(g_Snd));
    g_Snd.maxPrograms = 128;
    for (SndVoice &v : g_Snd.voices) {
        voice_record_reset(&v);
    }
    SndTraceReset();
    SndSequencerReset();
}
