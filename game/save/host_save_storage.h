// Where memory-card saves live on the host, and the console path mapping
// that sends the game's card files there.
#pragma once

int HostInitStorage(void);
int AdjustMemoryCardPath(char *dst, const char *src, int size);

// The save directory chosen by HostInitStorage ("" before it ran).
const char *HostSaveDirectory(void);
