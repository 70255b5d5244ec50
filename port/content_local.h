// Shared by the content option files only; the rest of the program includes
// chase_camera.h, hud_config.h, speed_display.h and content_options.h.
#pragma once

#include "game/menu/menu_text.h"

#include <stdint.h>

enum { kContentJapaneseCarNameCount = 5 };

struct ContentCarName {
    int32_t car; // 0..kNativeCarCount-1
    const char *name;
};

// Replacement texts for the Japanese-release choices (content_text.cpp).
extern const ContentCarName kContentJapaneseCarNames[kContentJapaneseCarNameCount];
extern const PrologueLine kContentJapanesePrologue[kPrologueLineCapacity];

// Drop the loaded options so the next call reads the settings again.
void ChaseCameraForgetOptions(void);
void HudForgetOptions(void);
