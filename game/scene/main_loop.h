// The game's main loop: its one-time start, then one logic frame per pass
// until the port says stop.
#pragma once

#include <stdint.h>

void MainLoop(void);
// The game's one-time initialisation (sound, graphics, pads, records,
// render state, save defaults, camera).
void InitSubsystems(void);
// The loop's start and one pass of it; a pass returns 1 when the loop ends.
void MainLoopStart(void);
int MainLoopPass(void);
int InitNativeGameData(void);
