/*
 * Drives the effect voices from request records. The Set calls only write voice records or fields
 * of g_Audio. UpdateLoadedAudioVoices turns them into key-on, volume, pitch and key-off calls once
 * a frame, then marks each ambience and pitched record idle so it acts only once.
 * ForceAllEffectVoicesEnabled silences everything and holds those updates, keeping the records,
 * and on release marks what was sounding to key again. ResetAudioVoiceState clears the records.
 */
#include "game/sound/effect_voices.h"

#include "game/math/int_wrap.h"
#include "game/sound/engine_sound.h"
#include "game/sound/sound_state.h"
#include "tesk/src/tesk/libsnd.h"

enum { kEffectBankSlot = 0, kEffectProgramLimit = 0x7FFF };

// Set while voices are forced off. UpdateLoadedAudioVoices then only records its arguments.
static int32_t s_forcedOff;
// Set when any engine slot was on at the moment voices were forced off. It decides whether the
// engine keys again on release.
static int32_t s_engineOnBeforeForce;

static int32_t EffectScaled(int32_t volume)
{
    // The volume is scaled by the effect scale out of 128. For example, 100 at scale 64 gives 50,
    // and 128 at 128 is held at 127.
    return IntClamp(IntClamp(volume, 0, 128) * IntClamp(g_SoundScale.effectScale, 0, 128) / 128, 0, 127);
}

static void SetVoiceVolume(int32_t voice, int32_t left, int32_t right)
{
    SsUtSetVVol((int16_t)voice, (int16_t)IntClamp(left, 0, 127), (int16_t)IntClamp(right, 0, 127));
}

// Pitch as note x 128 + fine, from the note 60 the voice was keyed at.
static void SetVoicePitch(int32_t voice, int32_t program, int32_t pitch)
{
    const int32_t bank = SoundBankOfSlot(kEffectBankSlot);
    if (bank >= 0) {
        // For example, a pitch of 7808 is note 61, fine 0.
        SsUtChangePitch((int16_t)voice, (int16_t)bank, (int16_t)program, kSoundNoteCentre, (int16_t)(pitch / 128),
                        (int16_t)(pitch % 128));
    }
}

void SetStereoSoundCue(int32_t cue, int32_t left, int32_t right)
{
    cue = IntClamp(cue, 0, 3);
    left = IntClamp(left, 0, 127);
    right = IntClamp(right, 0, 127);
    const SoundEffectCue *row = &g_SoundModes[cue];
    // Cues pair as 0 with 1 and 2 with 3, so a stop also ends the partner cue when that is
    // playing.
    const SoundEffectCue *other = &g_SoundModes[cue ^ 1];
    SoundVoiceRecord *a = &g_MusicChannels[0];
    SoundVoiceRecord *b = &g_MusicChannels[1];
    const int two = row->count >= 2;
    if (left == 0 && right == 0) {
        const int playsRow = a->program == row->program1 && b->program == row->program2;
        const int playsOther = a->program == other->program1 && b->program == other->program2;
        if (playsRow || playsOther) {
            a->program = -1;
            a->state = kSoundVoiceKeyOff;
            a->volumeLeft = a->volumeRight = 0;
            // The second channel is cleared only when the given row uses two programs.
            if (two) {
                b->program = -1;
                b->state = kSoundVoiceKeyOff;
                b->volumeLeft = b->volumeRight = 0;
            }
        }
        return;
    }
    const int plays = a->program == row->program1 && (!two || b->program == row->program2);
    // A cue already playing only has its volume updated; anything else keys on again.
    const int32_t state = plays ? kSoundVoiceUpdate : kSoundVoiceKeyOn;
    // For example, left 100 on a row of volume 64 gives 50.
    const int32_t volumeLeft = IntClamp(left * row->volume / 128, 0, 127);
    const int32_t volumeRight = IntClamp(right * row->volume / 128, 0, 127);
    *a = {row->program1, row->tone1, state, kSoundPitchCentre, volumeLeft, volumeRight};
    if (two) {
        *b = {row->program2, row->tone2, state, kSoundPitchCentre, volumeLeft, volumeRight};
    }
}

static void UpdateBasicEffectVoices(void)
{
    for (int32_t i = 0; i < 2; i++) {
        SoundVoiceRecord *channel = &g_MusicChannels[i];
        const int32_t voice = kSoundVoiceAmbienceA + i;
        const int32_t left = EffectScaled(channel->volumeLeft);
        const int32_t right = EffectScaled(channel->volumeRight);
        if (channel->state == kSoundVoiceKeyOn) {
            SoundKeyOnVoice(voice, kEffectBankSlot, channel->program, channel->tone, kSoundNoteCentre, 0, left, right);
            // The volume is set again right after the key-on.
            SetVoiceVolume(voice, left, right);
        } else if (channel->state == kSoundVoiceUpdate) {
            SetVoiceVolume(voice, left, right);
        } else if (channel->state == kSoundVoiceKeyOff) {
            SoundKeyOffVoice(voice);
        }
        // Each request is consumed. A record left in Update sets volume only once, not every
        // frame.
        channel->state = kSoundVoiceIdle;
    }
}

static void StopEffectVoice(SoundVoiceRecord *voice)
{
    *voice = {-1, -1, kSoundVoiceKeyOff, kSoundPitchCentre, 0, 0};
}

void SetPitchedSoundCue(int32_t cue, int32_t pitch, int32_t volume)
{
    cue = IntClamp(cue, 0, 2);
    const SoundEffectCue *row = &g_EffectCueTable[cue];
    // Cue 0 uses records 0 and 1; cues 1 and 2 share records 2 and 3.
    SoundVoiceRecord *first = &g_EffectVoices[cue == 0 ? 0 : 2];
    SoundVoiceRecord *second = first + 1;
    const int two = row->count >= 2;
    if (volume >= 1) {
        volume = volume > 127 ? 127 : volume;
        const int plays = first->program == row->program1 && (!two || second->program == row->program2);
        const int32_t state = plays ? kSoundVoiceUpdate : kSoundVoiceKeyOn;
        // Only volumeLeft carries the level. UpdateEffectVoiceStates uses it for both sides.
        const int32_t scaled = row->volume * volume / 128;
        *first = {row->program1, row->tone1, state, pitch, scaled, 0};
        if (two) {
            *second = {row->program2, row->tone2, state, pitch, scaled, 0};
        }
        return;
    }
    // Cue 0 stops whatever its records hold. Cues 1 and 2 stop only when their own programs are in
    // both records, so stopping one leaves the other cue sharing those records alone.
    const int stop = cue == 0 ? first->program >= 0 || second->program >= 0
                              : first->program == row->program1 && second->program == row->program2;
    if (stop) {
        StopEffectVoice(first);
        StopEffectVoice(second);
    }
}

static void UpdateEffectVoiceStates(void)
{
    for (int32_t i = 0; i < kSoundEffectVoiceCount; i++) {
        SoundVoiceRecord *record = &g_EffectVoices[i];
        const int32_t voice = kSoundVoicePitchedFirst + i;
        const int32_t volume = EffectScaled(record->volumeLeft);
        if (record->state == kSoundVoiceKeyOn) {
            // A program or tone outside 0..0x7FFF, such as the -1 of a stopped record, is keyed
            // off instead.
            if (record->program >= 0 && record->program <= kEffectProgramLimit && record->tone >= 0 &&
                record->tone <= kEffectProgramLimit) {
                SoundKeyOnVoice(voice, kEffectBankSlot, record->program, record->tone, kSoundNoteCentre, 0, volume,
                                volume);
                SetVoiceVolume(voice, volume, volume);
                SetVoicePitch(voice, record->program, record->pitch);
            } else {
                SoundKeyOffVoice(voice);
            }
        } else if (record->state == kSoundVoiceUpdate) {
            SetVoiceVolume(voice, volume, volume);
            SetVoicePitch(voice, record->program, record->pitch);
        } else if (record->state == kSoundVoiceKeyOff) {
            SoundKeyOffVoice(voice);
        }
        record->state = kSoundVoiceIdle;
    }
}

void SetIndexedEffectVoice(int32_t index, int32_t pitch, int32_t volume)
{
    // An index above 2 is held at 2 and still stores its pitch and volume. A negative index keeps
    // the previous pitch and volume.
    g_Audio.indexedRequest = index < 0 ? -1 : index > 2 ? 2 : index;
    if (index >= 0) {
        g_Audio.indexedPitch = pitch;
        g_Audio.indexedVolume = IntClamp(volume, 0, 127);
    }
}

static void UpdateIndexedEffectVoice(void)
{
    const int32_t request = g_Audio.indexedRequest;
    if (request < 0) {
        if (g_Audio.indexedPlaying >= 0) {
            SoundKeyOffVoice(kSoundVoiceIndexed);
        }
        g_Audio.indexedRequest = -1;
        g_Audio.indexedPlaying = -1;
        return;
    }
    const SoundIndexedEffect *effect = &g_IndexedEffects[request];
    // The requested volume is scaled first by the effect's own volume out of 128, then by the
    // effect scale.
    const int32_t volume = EffectScaled(g_Audio.indexedVolume * effect->volume / 128);
    // The voice keys on only when the effect changes; otherwise volume and pitch are updated in
    // place.
    if (request != g_Audio.indexedPlaying) {
        SoundKeyOnVoice(kSoundVoiceIndexed, kEffectBankSlot, effect->program, 0, kSoundNoteCentre, 0, volume, volume);
    }
    SetVoiceVolume(kSoundVoiceIndexed, volume, volume);
    SetVoicePitch(kSoundVoiceIndexed, effect->program, g_Audio.indexedPitch);
    g_Audio.indexedPlaying = request;
}

void SetPanVoiceTargetVolume(int32_t left, int32_t right)
{
    g_Audio.panTargetLeft = IntClamp(left, 0, 128);
    g_Audio.panTargetRight = IntClamp(right, 0, 128);
}

static void ApplyPanVoiceVolume(void)
{
    int32_t left = g_Audio.panTargetLeft;
    int32_t right = g_Audio.panTargetRight;
    // Both thresholds are the same: a side of 0 or 1 counts as silent. For example, left 1 and
    // right 50 plays at left 0.
    if (left < 2 && right <= 1) {
        if (g_Audio.panPlaying) {
            SoundKeyOffVoice(kSoundVoicePanned);
        }
        g_Audio.panPlaying = 0;
        return;
    }
    left = EffectScaled(left < 2 ? 0 : left);
    right = EffectScaled(right <= 1 ? 0 : right);
    if (!g_Audio.panPlaying) {
        SoundKeyOnVoice(kSoundVoicePanned, kEffectBankSlot, kSoundPannedProgram, 0, kSoundNoteCentre, 0, left, right);
        g_Audio.panPlaying = 1;
    }
    SetVoiceVolume(kSoundVoicePanned, left, right);
}

// Counts every update call and records its arguments, including calls made while voices are forced
// off.
EngineVoiceRequest g_LastEngineVoiceRequest;

void UpdateLoadedAudioVoices(int32_t speed, int32_t variant)
{
    g_LastEngineVoiceRequest.speed = speed;
    g_LastEngineVoiceRequest.variant = variant;
    g_LastEngineVoiceRequest.count++;
    if (s_forcedOff) {
        return;
    }
    // The engine goes first, then each group drains its requests in a fixed order.
    UpdateEngineSound(speed, variant);
    ApplyPanVoiceVolume();
    UpdateBasicEffectVoices();
    UpdateIndexedEffectVoice();
    UpdateEffectVoiceStates();
}

void ForceAllEffectVoicesEnabled(int32_t on)
{
    if (!on) {
        // Repeated calls with 0 do nothing, so the engine state saved by the first call is not
        // overwritten.
        if (s_forcedOff) {
            return;
        }
        s_forcedOff = 1;
        if (g_Audio.panPlaying) {
            SoundKeyOffVoice(kSoundVoicePanned);
        }
        g_Audio.panPlaying = 0;
        for (int32_t i = 0; i < 2; i++) {
            SoundKeyOffVoice(kSoundVoiceAmbienceA + i);
        }
        if (g_Audio.indexedPlaying >= 0) {
            SoundKeyOffVoice(kSoundVoiceIndexed);
        }
        g_Audio.indexedPlaying = -1;
        for (int32_t i = 0; i < kSoundEffectVoiceCount; i++) {
            SoundKeyOffVoice(kSoundVoicePitchedFirst + i);
        }
        s_engineOnBeforeForce = 0;
        for (int32_t slot = 0; slot < kSoundEngineSlotCount; slot++) {
            // Looks at every engine slot, while ForceSoundSlotVoicePlayback switches only the
            // first kSoundEngineSlotsSwitched.
            s_engineOnBeforeForce |= g_EngineSoundState.slotOn[slot];
        }
        ForceSoundSlotVoicePlayback(0);
        return;
    }
    if (!s_forcedOff) {
        return;
    }
    s_forcedOff = 0;
    // What was sounding keys again at the next update; the panned and the
    // indexed voice key again because they are marked silent.
    for (SoundVoiceRecord &channel : g_MusicChannels) {
        // Records in KeyOff stay that way, so a stop requested during the hold is still carried
        // out.
        if (channel.program >= 0 && channel.state != kSoundVoiceKeyOff) {
            channel.state = kSoundVoiceKeyOn;
        }
    }
    for (SoundVoiceRecord &voice : g_EffectVoices) {
        if (voice.program >= 0 && voice.state != kSoundVoiceKeyOff) {
            voice.state = kSoundVoiceKeyOn;
        }
    }
    if (s_engineOnBeforeForce) {
        ForceSoundSlotVoicePlayback(1);
    }
}

void ResetAudioVoiceState(void)
{
    for (SoundVoiceRecord &channel : g_MusicChannels) {
        // Idle records are not keyed on or off by the next update. Voices already sounding are not
        // keyed off here.
        channel = {-1, -1, kSoundVoiceIdle, kSoundPitchCentre, 0, 0};
    }
    for (SoundVoiceRecord &voice : g_EffectVoices) {
        voice = {-1, -1, kSoundVoiceIdle, kSoundPitchCentre, 0, 0};
    }
    g_Audio.panTargetLeft = 0;
    g_Audio.panTargetRight = 0;
    g_Audio.panPlaying = 0;
    g_Audio.indexedRequest = -1;
    g_Audio.indexedPlaying = -1;
    g_Audio.indexedPitch = kSoundPitchCentre;
    g_Audio.indexedVolume = 0;
    g_Audio.sharedCueRow = -1;
    g_Audio.lastSharedRow = -1;
    // This lifts a hold without re-keying the engine.
    s_forcedOff = 0;
}
