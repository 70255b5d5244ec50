// The audio device, the lock around everything the audio thread touches, and
// the PCM music player.
#pragma once

// The recursive audio lock; before the device exists both calls do nothing.
void Tesk_AudioLock(void);
void Tesk_AudioUnlock(void);

void Tesk_AudioDestroy(void);
void Tesk_PcmMusicUnload(void);

// Opens the audio device the first time; 0, or -1 when it cannot open.
int Tesk_AudioInit(void);
