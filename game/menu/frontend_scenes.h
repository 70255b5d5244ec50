// The scenes the title group leads to beside menu mode: the option scene
// (22), the memory-card menu (24, 25), the attract demo (29) and the
// prologue (31).
// Stand-ins until those scenes land, so the title never strands the player:
// the option scene and the memory-card menu go back to the front end (2);
// the attract demo ends at once as its own cancel does (scene 3); the
// prologue loads the music-select assets and ends as it does (scene 6).
#pragma once

#include <stdint.h>

// The option scene's page.
extern int32_t g_GameMode;

void EnterAttractScene(void);
void EnterMemoryCardMenu(void);
void EnterMemoryCardMenuFromLoad(void);
void UpdateMemoryCardMenu(void);
void EnterAttractDemo(void);
void EnterPrologue(void);
