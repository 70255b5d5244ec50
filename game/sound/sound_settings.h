// The game's two volume settings, saved with the game, and the call that
// puts them into effect.
#pragma once

#include <stdint.h>

// Music and effects volume, 0..15.
extern int32_t g_BgmVolumeSetting;
extern int32_t g_SfxVolumeSetting;

// Effect volume scale = setting (limited to 0..15) x 128 / 15.
void SetEffectVolumeSetting(int32_t setting);
// Sets the music and effects volumes from the two settings, stereo output.
void ApplyAudioSettings(void);
// Test-only: how many times ApplyAudioSettings ran.
int32_t ApplyAudioSettingsCountForTests(void);
