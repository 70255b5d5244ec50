// The menu runtime's records that outside callers reach: the current menu
// screen, the frontend (title and main menu) and the team-logo editor.
// Stand-ins until the front end lands: plain records nothing moves yet.
#pragma once

#include <stdint.h>

enum {
    kFrontendTitle = 0,
    kFrontendMainMenuOpening = 1,
    kFrontendMainMenuInput = 2,
    kFrontendMainMenuExit = 3,
};

struct FrontendMenuState {
    uint32_t step;         // kFrontend*
    int32_t idleFrames;    // the attract sequence starts past its limits
    int32_t selectedEntry; // the main menu's highlighted entry
};

struct TeamLogoEditorState {
    int32_t sample;       // the sample logo last composed, -1 none
    int32_t colourSample; // its colour set
};

struct MenuRuntime {
    int32_t currentScreen;
    FrontendMenuState frontend;
    TeamLogoEditorState teamLogo;
};

MenuRuntime *MenuRuntimeCurrent(void);
FrontendMenuState *MenuFrontend(void);
TeamLogoEditorState *MenuTeamLogo(void);
