// The game's sound runtime: sound tables, voices and sequenced music.
#pragma once

// Start-up: sound table, tick mode, voices, reverb, volumes.
void InitSoundRuntime(void);
// Once a frame: steps the sequenced music.
void TickSequenceAudio(void);
