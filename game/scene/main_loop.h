// The game's main loop and its one-time start.
#pragma once

void MainLoop(void);
