// The title group: scenes 2 (front-end entry), 3 (title entry) and 4 (the
// title screen and main menu frame), the four steps of the title and main
// menu, and what they draw. Sprites, labels and the prompt go to entry 0 of
// ordering table 0 in call order.
#pragma once

#include <stdint.h>

struct PacketTag;

enum {
    kTitleIdleLimit = 900,
    kTitleAttractPrepare = 460,  // scene timer: the attract demo's selection
    kTitleAttractTextures = 461, // waiting for the course textures
    kTitleAttractRace = 462,     // waiting for the race start
    kTitleAttractReady = 463,
    kTitleDisplayOnTimer = 15,
    kTitleFlashStart = 255,
    kTitleCdPauseFrames = 400,
    kTitleCueDelayFrames = 30,
    kTitleCallCue = 26,
    kTitleMenuOpenFull = 64,
    kTitleMenuExitFrames = 128,
    kTitleLabelRowsMax = 16,
    kTitleFlagMovieNext = 1,
};

// Scene 2: the front end after the menus, the ending or the memory card.
void EnterFrontend(void);
// Scene 3: the title after the intro movie or the attract demo.
void EnterTitleScreen(void);
// Scene 4: one title or main menu frame.
void UpdateFrontend(void);

// The steps of g_FrontendDrawHandlers.
void UpdateTitleScreen(void);
void UpdateMainMenuOpen(void);
void UpdateMainMenuInput(void);
void UpdateMainMenuExit(void);

// The title logo, dimmed as the main menu opens.
void UpdateTitleAttract(void);
// The white flash over the title, then the pulsing "press start".
void DrawPressStartPrompt(void);
// The main menu's labels, unrolling one after another.
void DrawMainMenuRows(void);
// One label plate (entry 0..6) of rows 0..16 image rows as runs of 1-pixel
// tiles into the entry at the address given; returns the address past them.
uint8_t *DrawTitleMenuLabel(PacketTag *entry, uint8_t *at, int32_t label, int32_t x, int32_t y, int32_t rows,
                            int32_t highlighted);
// The entry after moving by direction (+1 down, -1 up, 0 none) with
// wrapping; entry 1 is skipped while the extra series is locked.
int32_t MoveTitleMenuSelection(int32_t entry, int32_t direction, int32_t extraUnlocked);
