// Where memory-card saves live on the host, and the console path mapping
// that sends the game's card files there.
#pragma once

// Chooses and creates the save folder and its two card folders; 0 when the
// save folder fails, and HostStorageProblem then names it and the reason.
// A card folder that cannot be made, or a first card that takes no new
// file, is reported in one line, and start goes on: saves to it fail.
int HostInitStorage(void);
const char *HostStorageProblem(void);
int AdjustMemoryCardPath(char *dst, const char *src, int size);

// The save directory chosen by HostInitStorage ("" before it ran).
const char *HostSaveDirectory(void);
