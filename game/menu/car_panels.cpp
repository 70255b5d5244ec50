#include "game/menu/car_panels.h"

#include "game/scene/scene_handlers.h"

void DrawCarSpecGraph(CarSpecGraphState *graph, int32_t compound)
{
    (void)graph;
    (void)compound;
}

int32_t AdvanceCarSpecPanel(int32_t *level, int32_t step)
{
    return AdvanceMenuFade(level, step);
}

void DrawCarNamePlate(struct MenuWidgetState *widgets)
{
    (void)widgets;
}
