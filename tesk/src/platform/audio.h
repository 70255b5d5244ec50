// The audio device and the PCM music player.
#pragma once

void Tesk_AudioDestroy(void);
void Tesk_PcmMusicUnload(void);
