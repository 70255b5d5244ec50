// Recording doubles of PlaySoundCue, UpdateLoadedAudioVoices and
// SetIndexedEffectVoice: each keeps its last request and a count.
#pragma once

#include <stdint.h>

namespace zvtest {

struct SoundCueRequest {
    int32_t cue;
    int32_t count;
};
struct EngineSoundRequest {
    int32_t speed, variant;
    int32_t count;
};
struct EffectVoiceRequest {
    int32_t voice, pitch, volume;
    int32_t count;
};

extern SoundCueRequest g_LastSoundCueRequest;
extern EngineSoundRequest g_LastEngineSoundRequest;
extern EffectVoiceRequest g_LastEffectVoiceRequest;

// Every record back to zero.
void SoundRequestsReset(void);

} // namespace zvtest
