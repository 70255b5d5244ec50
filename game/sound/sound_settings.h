// The game's two volume settings, saved with the game, and the call that
// puts them into effect.
#pragma once

#include <stdint.h>

// Music and effects volume, 0..15.
extern int32_t g_BgmVolumeSetting;
extern int32_t g_SfxVolumeSetting;

// Sets the music and effects volumes from the two settings.
void ApplyAudioSettings(void);
// Test-only: how many times ApplyAudioSettings ran.
int32_t ApplyAudioSettingsCountForTests(void);
