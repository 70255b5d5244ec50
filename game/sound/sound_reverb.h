// Reverb and the menu music's volume and fade (the PCM music stream).
#pragma once

#include <stdint.h>

enum {
    kSoundDefaultReverbDepth = 40,
    kSoundMusicFullVolume = 114, // the volume of setting 15
    kSoundMusicFadeStep = -4,
    kSoundReverbFadeStep = -3,
};

// Both depths limited to 0..127, stored and set.
void SetReverbDepth(int32_t left, int32_t right);
void SetDefaultReverbDepth(void);
// Reverb off; types 1..9 are set, switched on and given the depths; any
// other type leaves reverb off with the stored depths 0.
void SetReverbPreset(int32_t type, int32_t left, int32_t right);

// The menu music: started looping at the volume of its setting.
void PlaySequence(void);
void SetSequenceVolume(int32_t volume); // 0..128
void RefreshSequenceVolumeScale(void);
void SetSequenceVolumeSetting(int32_t setting); // 0..15, also the CD music's
void StartSequenceFadeOut(void);
void ApplyDuckedSequenceAudio(void);
void ApplyCurrentSequenceAudio(void);
// One step of the fade: reverb toward 0, the music down by its step until
// it stops.
void UpdateSequenceFadeOut(void);
