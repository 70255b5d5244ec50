// The scenes the title group leads to beside menu mode: the option scene
// (22) and the memory-card menu (24, 25, 26); the attract demo (29) and the
// prologue (31) are in game/scene/track_world_scenes.h.
// Stand-in until the option scene lands, so the title never strands the
// player: it goes back to the front end (2).
#pragma once

#include <stdint.h>

// The option scene's page.
extern int32_t g_GameMode;

void EnterAttractScene(void);
void EnterMemoryCardMenu(void);
void EnterMemoryCardMenuFromLoad(void);
void UpdateMemoryCardMenu(void);
