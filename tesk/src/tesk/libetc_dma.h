// DMA completion callbacks of the console's system library.
#pragma once

typedef void (*DmaCallbackFunction)(void);

// Installs nothing; returns no previous callback.
DmaCallbackFunction DMACallback(int channel, DmaCallbackFunction func);
