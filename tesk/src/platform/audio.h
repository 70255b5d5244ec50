// The audio device, the lock around everything the audio thread touches, and
// the PCM music player.
#pragma once

// The recursive audio lock; before the device exists both calls do nothing.
void Tesk_AudioLock(void);
void Tesk_AudioUnlock(void);

void Tesk_AudioDestroy(void);
void Tesk_PcmMusicUnload(void);
