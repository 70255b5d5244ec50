// Stand-in car drawers: they draw nothing and record what they saw.
#include "game/car/car_draw.h"
#include "game/car/car_draw_standin.h"

int32_t g_DrawCarsStandInCalls;
RenderState g_DrawCarsStandInState;
CarDrawStandinRecord g_CarDrawStandin;

void DrawCars(void)
{
    g_DrawCarsStandInCalls++;
    g_DrawCarsStandInState = g_RenderState;
}

void DrawRacePlayerCarModel(CarState *car)
{
    g_CarDrawStandin.calls++;
    g_CarDrawStandin.lastCar = car;
    g_CarDrawStandin.bankCount = g_ModelBankCount;
}
