// The port's hooks around the game's scene dispatch, called by the main loop
// at fixed points of every logic frame.
#pragma once

#include <stdint.h>

void PortHoldWhilePaused(void);
void PortBeforeSceneHandler(void);
void PortAfterSceneHandler(void);
void PortAfterFrameTransfers(void);
void PortDuringFrameWait(int32_t threshold);
int PortShouldExit(void);

// Called at the end of the before-scene hook's own work; empty unless a test
// build links a definition of its own.
void PortSmokeBeforeSceneHandler(void);

// Test-only: forgets the exit test's settings and the published mod generation.
void PortFrameHooksResetForTests(void);

int SpuTransferStatus(void);
