// The game's CD music state.
#pragma once

#include <stdint.h>

// Fade the CD music mix over n ticks of the CD tick (-4095..4095; positive
// fades towards silence); returns the stored value.
int32_t StartCdVolumeFade(int32_t n);
extern int32_t g_CdVolumeFade;

// Clears pending CD music requests and makes track 2 the current one.
void ResetCdAudioState(void);
extern int32_t g_CdMusicTrack;
extern int32_t g_CdMusicRequest; // pending request, 0 = none

// Set when a CD track ends while the BGM select runs; zeroed on every scene
// change.
extern int32_t g_CdTrackEnded;

// Start-up: CD input volume, drive mode, track table, mixer.
void InitCdAudio(void);
// Once a frame: play requests, track ends and the volume fade.
void TickCdAudio(void);

// The CD music's volume setting, 0..15. Stand-in until the CD music lands:
// only stored.
void SetCdVolumeSetting(int32_t setting);
extern int32_t g_CdVolumeSetting;
