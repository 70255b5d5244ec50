// The recursive audio lock: the audio callback holds it for each render, and
// the game thread takes it around everything the render reads (CD drive,
// sound processor, PCM music).
#include "tesk/src/platform/audio.h"

#include <mutex>

// Created on first use and never destroyed, so a lock taken while the
// device opens or closes, or by an exit handler after static destructors
// have begun, always meets the same live mutex.
static std::recursive_mutex &audio_mutex(void)
{
    static std::recursive_mutex *const s_mutex = new std::recursive_mutex;
    return *s_mutex;
}

void Tesk_AudioLock(void)
{
    audio_mutex().lock();
}

void Tesk_AudioUnlock(void)
{
    audio_mutex().unlock();
}
