// The widgets and 3D views the menu screens share: the turntable car, the
// button pulse, the light burst and the time-attack plate.
// Stand-ins until the widgets land: nothing is drawn or moved.
#pragma once

#include "tesk/src/tesk/libgte.h"

#include <stdint.h>

// The scale every menu 3D view applies to the render matrix.
extern const GteVector g_MenuViewScale;

void ResetMenuCar(void);
void ResetMenuButtonAnimation(void);
// Steps the light burst's level by step and draws it.
void DrawMenuLightBurst(int32_t step);
// Steps the time-attack plate by its direction and draws it.
void DrawTimeAttackPlate(void);
