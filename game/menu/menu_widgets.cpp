#include "game/menu/menu_widgets.h"

const GteVector g_MenuViewScale = {4096, 8192, 4096, 0};

void ResetMenuCar(void) {}

void ResetMenuButtonAnimation(void) {}

void DrawMenuLightBurst(int32_t step)
{
    (void)step;
}

void DrawTimeAttackPlate(void) {}
