// The effect voices: two stereo ambience channels (voices 8 and 9), four
// pitched effect voices (10..13), the indexed effect voice (20) and the
// panned voice (21), all from the common effects bank (slot 0). The set
// calls store requests; the per-frame update carries them out.
#pragma once

#include <stdint.h>

// Ambience cue 0..3 at left and right 0..127; both 0 stop the group's cue.
void SetStereoSoundCue(int32_t cue, int32_t left, int32_t right);
// Pitched cue 0..2 at a pitch (note x 128 + fine); volume <= 0 stops it.
void SetPitchedSoundCue(int32_t cue, int32_t pitch, int32_t volume);
// Indexed effect 0..2 (negative: none) at a pitch and volume 0..127.
void SetIndexedEffectVoice(int32_t index, int32_t pitch, int32_t volume);
// The panned voice's volumes, 0..128 each.
void SetPanVoiceTargetVolume(int32_t left, int32_t right);

// Once a frame: the engine sound at an engine speed and tone variant, then
// the panned voice, the ambience channels, the indexed voice and the
// pitched effect voices.
void UpdateLoadedAudioVoices(int32_t speed, int32_t variant);
// 0 keys every effect voice and the engine off, keeping the requests, and
// holds the updates; 1 lets the next update key again what was sounding.
void ForceAllEffectVoicesEnabled(int32_t on);
