// The scene table and the handlers of this module: the boot logo and the
// fillers of the menu screen tables.
#pragma once

#include <stdint.h>

typedef void (*SceneHandler)(void);

// Indexed by scene id; empty slots are null. Writable so that a test or a
// benchmark can run a scene of its own from an empty slot.
extern SceneHandler g_SceneHandlers[40];

// Runs the handler of g_SceneId once; an id without one is traced.
void DispatchCurrentScene(void);

// Scene 1: the boot still, the logo fading in and out, then the intro movie.
void UpdateBootLogoScene(void);
void DrawBootLogo(void);

// Menu screen table fillers: a screen that draws or updates nothing, and the
// standard transition step (level kept in 0..508; step 0 resets it).
int32_t DrawMenuScreenNoOp(int32_t *level, int32_t step);
void UpdateMenuScreenNoOp(void);
int32_t AdvanceMenuFade(int32_t *level, int32_t step);
