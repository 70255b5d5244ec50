// Host side of movie playback.
#pragma once

void HostFmvAudioTick(void);
// Nonzero while a movie soundtrack streams from the disc.
int FmvXaStreaming(void);
