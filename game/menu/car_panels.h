// The car panels of the customise and shop screens.
// Stand-ins until the customise screens land: the car spec graph and the
// name plate draw nothing and the spec panel steps as the standard fade.
#pragma once

#include <stdint.h>

struct CarSpecGraphState;
struct MenuWidgetState;

// The car spec graph's bars and the tire compound 0..4 of the car shown.
void DrawCarSpecGraph(CarSpecGraphState *graph, int32_t compound);
// The transition of the screens that show the car spec panel.
int32_t AdvanceCarSpecPanel(int32_t *level, int32_t step);
// The name plate of the widget state's car, faded by its direction.
void DrawCarNamePlate(struct MenuWidgetState *widgets);
