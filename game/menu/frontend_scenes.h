// The scenes the title group leads to beside menu mode: the option scene
// (22, 23) and the memory-card menu (24, 25, 26); the attract demo (29) and
// the prologue (31) are in game/scene/track_world_scenes.h.
#pragma once

#include <stdint.h>

// The option scene's page.
extern int32_t g_GameMode;

// Scene 22 waits for the option-screen assets, scene 23 runs the pages.
void EnterAttractScene(void);
void UpdateOptionScene(void);
void EnterMemoryCardMenu(void);
void EnterMemoryCardMenuFromLoad(void);
void UpdateMemoryCardMenu(void);
