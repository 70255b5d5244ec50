// The save data block: the new-game defaults, the memory card's start and
// the play time counted in the save header.
#pragma once

#include <stdint.h>

// Display fields played, one per field.
extern uint32_t g_SaveElapsedTicks;

// Game start: the card state and the play time counter.
void RestartMemoryCard(void);
// The new-game defaults of the save block.
void InitSaveDefaults(void);
// Once a frame: 1 tick at one logic frame per display frame, else 2.
void AdvanceSaveHeaderCounter(void);
