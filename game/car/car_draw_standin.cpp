// Stand-in car drawer: draws nothing and records the render state it saw.
#include "game/car/car_draw.h"
#include "game/car/car_draw_standin.h"

int32_t g_DrawCarsStandInCalls;
RenderState g_DrawCarsStandInState;

void DrawCars(void)
{
    g_DrawCarsStandInCalls++;
    g_DrawCarsStandInState = g_RenderState;
}
