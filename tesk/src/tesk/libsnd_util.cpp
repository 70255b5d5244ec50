// The utility calls with which the game plays its sound effects: key-on and
// key-off of single tones, retuning, bends, voice volumes, reverb, master
// and input volumes and the number of voices the manager may allocate.
#include "tesk/src/tesk/libsnd_local.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"

#include <stdio.h>

static const char kTeskModule[] = "tesk/src/tesk/libsnd";

// Checks against the full kSndVoiceCount, not g_Snd.maxVoice, so a voice above the managed range
// still passes here.
static int valid_voice(int32_t voice)
{
    return voice >= 0 && voice < kSndVoiceCount;
}

int16_t SsUtKeyOnV(int16_t voice, int16_t vab, int16_t prog, int16_t tone, int16_t note, int16_t fine, int16_t voll,
                   int16_t volr)
{
    // The voice given is used as is: SndKeyOn allocates only for a negative voice, and the final 1
    // lets it print key traces.
    if (!valid_voice(voice)) {
        return -1;
    }
    return SndKeyOn(voice, vab, prog, tone, note, fine, voll, volr, 1);
}

int16_t SsUtKeyOn(int16_t vab, int16_t prog, int16_t tone, int16_t note, int16_t fine, int16_t voll, int16_t volr)
{
    // A voice of -1 makes SndKeyOn pick one through SndVoiceAllocate by the tone's priority; trace
    // 0 keeps this path silent even with TESK_SND_KEY_TRACE set.
    return SndKeyOn(-1, vab, prog, tone, note, fine, voll, volr, 0);
}

int16_t SsUtKeyOff(int16_t voice, int16_t vab, int16_t prog, int16_t tone, int16_t note)
{
    // Refused while SndKeyOn holds the busy flag, so a key-off cannot land between its steps.
    if (g_Snd.busy || !valid_voice(voice)) {
        return -1;
    }
    const SndVoice *v = &g_Snd.voices[voice];
    // A noise voice is released only when vab, program, tone and note all match what it was keyed
    // with; any other voice is keyed off whatever those arguments are.
    if (v->keyState == kSndKeyNoise) {
        if (v->vab == vab && v->program == prog && v->tone == tone && v->note == note) {
            vmNoiseOff(voice);
        }
    } else {
        SndVoiceKeyOffNow(voice);
    }
    return 0;
}

// Unlike SsUtKeyOff, this ignores the busy flag and the voice's key state.
int16_t SsUtKeyOffV(int16_t voice)
{
    if (!valid_voice(voice)) {
        return -1;
    }
    SndVoiceKeyOffNow(voice);
    return 0;
}

int16_t SsUtChangePitch(int16_t voice, int16_t vab, int16_t prog, int16_t oldNote, int16_t newNote, int16_t fine)
{
    // The voice must still hold oldNote from its key-on or last retune; SndSetVoicePitch then
    // checks vab and program again and looks up the tone. An out-of-range voice prints -99 as its
    // current note.
    if (!valid_voice(voice) || g_Snd.voices[voice].note != oldNote || g_Snd.voices[voice].vab != vab ||
        g_Snd.voices[voice].program != prog) {
        if (SndPitchTrace()) {
            fprintf(stderr, "SsUtChangePitch reject voice=%d old_note=%d(cur %d)\n", voice, oldNote,
                    valid_voice(voice) ? g_Snd.voices[voice].note : -99);
        }
        return -1;
    }
    return (int16_t)SndSetVoicePitch(voice, vab, prog, newNote, fine);
}

int16_t SsUtPitchBend(int16_t voice, int16_t vab, int16_t prog, int16_t note, int16_t bend)
{
    (void)note;
    if (!valid_voice(voice)) {
        return -1;
    }
    const SndVoice *v = &g_Snd.voices[voice];
    SndTone tone;
    // Only voices keyed through the utility calls can be bent, and the note argument is ignored:
    // the bend is taken from the voice's stored note.
    if (v->owner != kSndOwnerUtility || v->vab != vab || v->program != prog || !SndToneOf(vab, prog, v->tone, &tone)) {
        if (SndPitchTrace()) {
            fprintf(stderr, "set_voice_pitch reject voice=%d vab=%d(cur %d) prog=%d(cur %d)\n", voice, vab, v->vab,
                    prog, v->program);
        }
        return -1;
    }
    // Bend 0..127 around 64, scaled by the tone's ranges: whole notes and
    // fine steps of 1/128 semitone.
    int32_t d = SndClampVolume(bend) - 64;
    int32_t target = v->note;
    int32_t fine = 0;
    // Upward: bend 96 with bendUp 2 gives d 32 and x 64, so the note rises by 64 / 63 = 1 with
    // fine (64 % 63) * 2 = 2.
    if (d > 0) {
        int32_t x = d * tone.bendUp;
        target += x / 63;
        fine = (x % 63) * 2;
    } else if (d < 0) {
        // Downward with bendDown 0: x is 0, so the note drops by 1 with fine 127, ending 1/128
        // semitone below the stored note.
        int32_t x = d * tone.bendDown;
        if (x == 0) {
            target -= 1;
            fine = 127;
        } else {
            // Bend 0 with bendDown 2: d -64, x -128, g = 191 / 64 = 2, so the note drops by 3 with
            // fine (-128 + 128) * 2 + 127 = 127.
            int32_t g = (-x + 63) / 64;
            target -= g + 1;
            fine = (x + 64 * g) * 2 + 127;
        }
    }
    return (int16_t)SndSetVoicePitch(voice, vab, prog, target, fine);
}

// Only the shadow registers change; the processor sees the new volumes at the next _SsVmFlush. The
// busy flag is not consulted.
static int16_t set_voice_volume(int16_t voice, uint16_t left, uint16_t right)
{
    if (!valid_voice(voice)) {
        return -1;
    }
    g_Snd.shadow[voice][kSndRegVolumeLeft] = left;
    g_Snd.shadow[voice][kSndRegVolumeRight] = right;
    g_Snd.dirty[voice] |= kSndDirtyVolume;
    return 0;
}

int16_t SsUtSetVVol(int16_t voice, int16_t left, int16_t right)
{
    // 0..127 times 129 spans 0..16383, so 127 gives 0x3FFF.
    return set_voice_volume(voice, (uint16_t)(SndClampVolume(left) * 129), (uint16_t)(SndClampVolume(right) * 129));
}

int16_t SsUtSetDetVVol(int16_t voice, int16_t left, int16_t right)
{
    // Raw register values, passed without clamping or scaling.
    return set_voice_volume(voice, (uint16_t)left, (uint16_t)right);
}

int16_t SsUtGetVVol(int16_t voice, int16_t *left, int16_t *right)
{
    // Reads the processor's volume registers at voice base + 0 and + 2 and divides by 129 to undo
    // SsUtSetVVol, so volumes set since the last flush are not reflected yet.
    if (!valid_voice(voice) || left == nullptr || right == nullptr) {
        return -1;
    }
    *left = (int16_t)((uint16_t)Tesk_SpuRead((uint32_t)voice * 16) / 129);
    *right = (int16_t)((uint16_t)Tesk_SpuRead((uint32_t)voice * 16 + 2) / 129);
    return 0;
}

int16_t SsUtSetReverbType(int16_t type)
{
    // Accepts -9..9; a negative type selects preset -type with kSpuReverbModeClear added, and the
    // type is returned as given, sign included.
    if (type > 9 || type < -9) {
        return -1;
    }
    // Type 0 also switches reverb off before the mode is set.
    if (type == 0) {
        SpuSetReverb(0);
    }
    g_Snd.reverbAttr.mask = kSpuReverbMaskMode;
    g_Snd.reverbAttr.mode = type >= 0 ? type : (-type) | kSpuReverbModeClear;
    SpuSetReverbModeParam(&g_Snd.reverbAttr);
    return type;
}

int16_t SsUtGetReverbType(void)
{
    // Masks out kSpuReverbModeClear, so a type set as -3 reads back as 3.
    return (int16_t)(g_Snd.reverbAttr.mode & ~(int64_t)kSpuReverbModeClear);
}

void SsUtReverbOn(void)
{
    SpuSetReverb(1);
}

void SsUtReverbOff(void)
{
    SpuSetReverb(0);
}

void SsUtSetReverbDepth(int16_t left, int16_t right)
{
    g_Snd.reverbAttr.mask = kSpuReverbMaskDepthLeft | kSpuReverbMaskDepthRight;
    // Depth 0..127 is scaled to 0..0x7FFF: 127 gives 0x7FFF, and 64 gives 64 * 32767 / 127 =
    // 16512.
    g_Snd.reverbAttr.depthLeft = (int16_t)(SndClampVolume(left) * 0x7FFF / 127);
    g_Snd.reverbAttr.depthRight = (int16_t)(SndClampVolume(right) * 0x7FFF / 127);
    SpuSetReverbModeParam(&g_Snd.reverbAttr);
}

void SsSetMVol(int16_t left, int16_t right)
{
    SpuMixAttributes a = {};
    // Only the two main-volume fields are applied; the zero-initialised rest is masked out.
    a.mask = kSpuMixMainLeft | kSpuMixMainRight;
    a.mainLeft = (int16_t)(SndClampVolume(left) * 129);
    a.mainRight = (int16_t)(SndClampVolume(right) * 129);
    SpuSetCommonAttr(&a);
}

void SsSetSerialVol(int16_t input, int16_t left, int16_t right)
{
    SpuMixAttributes a = {};
    // 258 is twice the voice scale: 127 gives 32766, just inside int16_t.
    int16_t l = (int16_t)(SndClampVolume(left) * 258);
    int16_t r = (int16_t)(SndClampVolume(right) * 258);
    // Input 0 sets the CD volume and 1 the external input; any other value returns without
    // touching the processor.
    if (input == 0) {
        a.mask = kSpuMixCdLeft | kSpuMixCdRight;
        a.cdLeft = l;
        a.cdRight = r;
    } else if (input == 1) {
        a.mask = kSpuMixExtLeft | kSpuMixExtRight;
        a.extLeft = l;
        a.extRight = r;
    } else {
        return;
    }
    SpuSetCommonAttr(&a);
}

void SsSetMono(void)
{
    // Read by key_on_now at each key-on, so voices already sounding keep their left/right balance.
    g_Snd.mono = 1;
}

void SsSetStereo(void)
{
    g_Snd.mono = 0;
}

int16_t SsSetReservedVoice(int8_t voices)
{
    // 0 or more than kSndVoiceCount is rejected with -1; a negative count sets maxVoice to 0 yet
    // is returned unchanged.
    if (voices == 0 || voices > kSndVoiceCount) {
        return -1;
    }
    g_Snd.maxVoice = voices < 0 ? 0 : voices;
    return voices;
}

void SetAutoVol(int16_t voice, int16_t start, int16_t end, int16_t time)
{
    (void)voice;
    (void)start;
    (void)end;
    (void)time;
    TESK_NOT_IMPLEMENTED();
}

void SeAutoPan(int16_t voice, int16_t start, int16_t end, int16_t time)
{
    (void)voice;
    (void)start;
    (void)end;
    (void)time;
    TESK_NOT_IMPLEMENTED();
}

void vmNoiseOn(int16_t voice)
{
    (void)voice;
    TESK_NOT_IMPLEMENTED();
}

void vmNoiseOff(int16_t voice)
{
    if (!valid_voice(voice)) {
        return;
    }
    // Frees the record and clears its sample, then zeroes both noise-enable words, which clears
    // noise mode for every voice, not only this one; no key-off is sent.
    g_Snd.voices[voice].keyState = kSndKeyFree;
    g_Snd.voices[voice].vag = 0;
    Tesk_SpuWrite(0x194, 0);
    Tesk_SpuWrite(0x196, 0);
}
