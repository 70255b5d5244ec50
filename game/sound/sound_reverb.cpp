/*
 * Keeps the reverb depths and the menu PCM music volume in g_Audio and pushes them to the library.
 * The 0..15 setting maps to a stored volume. Ducking and restoring change only the applied volume,
 * not the stored one. StartSequenceFadeOut arms negative steps, and each UpdateSequenceFadeOut
 * call applies them until the reverb reaches 0 and the music stops.
 */
#include "game/sound/sound_reverb.h"

#include "game/math/int_wrap.h"
#include "game/cd/cd_audio.h"
#include "game/sound/sound_state.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libsnd.h"

enum { kSoundMusicSettingMax = 15, kSoundDuckedReverbDepth = 60 };

void SetReverbDepth(int32_t left, int32_t right)
{
    g_Audio.reverbDepthLeft = IntClamp(left, 0, 127);
    g_Audio.reverbDepthRight = IntClamp(right, 0, 127);
    SsUtSetReverbDepth((int16_t)g_Audio.reverbDepthLeft, (int16_t)g_Audio.reverbDepthRight);
}

void SetDefaultReverbDepth(void)
{
    SetReverbDepth(kSoundDefaultReverbDepth, kSoundDefaultReverbDepth);
}

void SetReverbPreset(int32_t type, int32_t left, int32_t right)
{
    // Reverb is switched off first, so a new type is set while it is off.
    SsUtReverbOff();
    if (type >= 1 && type <= 9) {
        SsUtSetReverbType((int16_t)type);
        SsUtReverbOn();
        SetReverbDepth(left, right);
    } else {
        g_Audio.reverbDepthLeft = 0;
        g_Audio.reverbDepthRight = 0;
    }
}

// The PCM music takes 0..127.
static void ApplyMusicVolume(int32_t volume)
{
    Tesk_PcmMusicSetVolume(IntClamp(volume, 0, 127));
}

void PlaySequence(void)
{
    RefreshSequenceVolumeScale();
    Tesk_PcmMusicPlay(1);
}

void SetSequenceVolume(int32_t volume)
{
    g_Audio.musicVolume = IntClamp(volume, 0, 128);
    ApplyMusicVolume(g_Audio.musicVolume);
}

void RefreshSequenceVolumeScale(void)
{
    // Setting 15 gives 15 * 114 / 15 = 114; setting 7 gives 798 / 15 = 53.
    SetSequenceVolume(g_Audio.musicVolumeSetting * kSoundMusicFullVolume / kSoundMusicSettingMax);
}

void SetSequenceVolumeSetting(int32_t setting)
{
    g_Audio.musicVolumeSetting = IntClamp(setting, 0, kSoundMusicSettingMax);
    SetCdVolumeSetting(g_Audio.musicVolumeSetting);
    RefreshSequenceVolumeScale();
}

void StartSequenceFadeOut(void)
{
    g_Audio.musicFadeStep = kSoundMusicFadeStep;
    g_Audio.reverbFadeStep = kSoundReverbFadeStep;
}

void ApplyDuckedSequenceAudio(void)
{
    // Three quarters of the stored volume, so 114 becomes 85; the stored volume is untouched, so
    // ApplyCurrentSequenceAudio restores it.
    ApplyMusicVolume(g_Audio.musicVolume * 3 / 4);
    SetReverbDepth(kSoundDuckedReverbDepth, kSoundDuckedReverbDepth);
}

void ApplyCurrentSequenceAudio(void)
{
    ApplyMusicVolume(g_Audio.musicVolume);
    SetDefaultReverbDepth();
}

void UpdateSequenceFadeOut(void)
{
    // Only a negative step fades; a positive step is cleared.
    if (g_Audio.musicFadeStep > 0) {
        g_Audio.musicFadeStep = 0;
    }
    if (g_Audio.reverbFadeStep < 0) {
        const int32_t left = g_Audio.reverbDepthLeft + g_Audio.reverbFadeStep;
        const int32_t right = g_Audio.reverbDepthRight + g_Audio.reverbFadeStep;
        // From depth 40 at step -3 the depths go through 1 and then -2, which ends the fade;
        // SetReverbDepth clamps -2 to 0.
        if (left <= 0 && right <= 0) {
            g_Audio.reverbFadeStep = 0;
        }
        SetReverbDepth(left, right);
    }
    if (g_Audio.musicFadeStep == 0) {
        ApplyMusicVolume(g_Audio.musicVolume);
        return;
    }
    g_Audio.musicVolume += g_Audio.musicFadeStep;
    // From 114 at step -4 the volume reaches 2 and then -2. It is held at 0, the music stops and
    // the reverb returns to its default depth.
    if (g_Audio.musicVolume <= 0) {
        g_Audio.musicVolume = 0;
        g_Audio.musicFadeStep = 0;
        Tesk_PcmMusicStop();
        SetDefaultReverbDepth();
    }
    ApplyMusicVolume(g_Audio.musicVolume);
}
