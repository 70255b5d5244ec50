// The recursive audio lock: the audio callback holds it for each render, and
// the game thread takes it around everything the render reads (CD drive,
// sound processor, PCM music).
#include "tesk/src/platform/audio.h"

#include <mutex>

// Created on first use and kept for the process, so a lock taken while the
// device opens or closes always meets the same mutex.
static std::recursive_mutex &audio_mutex(void)
{
    static std::recursive_mutex s_mutex;
    return s_mutex;
}

void Tesk_AudioLock(void)
{
    audio_mutex().lock();
}

void Tesk_AudioUnlock(void)
{
    audio_mutex().unlock();
}
