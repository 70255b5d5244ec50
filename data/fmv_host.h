// Host side of movie playback.
#pragma once

void HostFmvAudioTick(void);
