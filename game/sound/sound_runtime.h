// The game's sound runtime: start-up, the race's voice set-up and the
// per-frame tick of the menu music's fade and the sound library.
#pragma once

#include <stdint.h>

// Start-up: the sound library, the CD input, the score table, voices,
// reverb, volumes and the menu music's audio.
void InitSoundRuntime(void);
// The menus' voice set-up: 18 reserved voices, default reverb, the music
// volume from its setting. Keeps the opened banks.
void InitSequenceAudio(void);
// Race start: 8 reserved voices, the engine slot voices on, reverb type 2
// and the owned car's engine volume scale.
void InitEffectVoiceRuntime(void);
// Once a frame: the music fade outside races, then the damper step.
void TickSequenceAudio(void);
