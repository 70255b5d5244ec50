#include "game/menu/menu_runtime.h"

static MenuRuntime s_menuRuntime = {0, {kFrontendTitle, 0, 0}, {-1, 0}};

MenuRuntime *MenuRuntimeCurrent(void)
{
    return &s_menuRuntime;
}

FrontendMenuState *MenuFrontend(void)
{
    return &s_menuRuntime.frontend;
}

TeamLogoEditorState *MenuTeamLogo(void)
{
    return &s_menuRuntime.teamLogo;
}
