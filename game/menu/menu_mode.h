// Menu mode: scene 6 sets it up and scene 8 runs one frame of the current
// screen with the entering and outgoing screens' transitions, the car spec
// graph and the hint bar.
#pragma once

#include <stdint.h>

enum {
    kMenuModeScene = 8,
    kMenuDisplayOnTimer = 2,
    kMenuViewAngleStart = 500000,
    kMenuHintGlyphY = 417,
    kMenuHintGlyphClut = 0x7F40,
    kMenuHintGlyphPage = 63,
};

// Scene 6.
void InitMenuMode(void);
// Scene 8.
void UpdateMenuMode(void);
// The menus' 3D lighting (also the option scene's): the menu colour and
// light matrices, back colour 32, a black far colour, fog from 20000.
void SetMenuLighting(void);
