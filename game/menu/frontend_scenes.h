// The scenes the title group leads to beside menu mode: the option scene
// (22), the memory-card menu (24, 25), the attract demo (29) and the
// prologue (31).
// Stand-ins until those scenes land, so the title never strands the player:
// the memory-card menu goes back to the front end (2);
// the attract demo ends at once as its own cancel does (scene 3); the
// prologue loads the music-select assets and ends as it does (scene 6).
#pragma once

#include <stdint.h>

// The option scene's page.
extern int32_t g_GameMode;

// Scene 22 waits for the option-screen assets, scene 23 runs the pages.
void EnterAttractScene(void);
void UpdateOptionScene(void);
void EnterMemoryCardMenu(void);
void EnterMemoryCardMenuFromLoad(void);
void EnterAttractDemo(void);
void EnterPrologue(void);
