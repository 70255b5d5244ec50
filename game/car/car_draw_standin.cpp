// Stand-in for the player's car drawing until car drawing lands: it only
// records its calls.
#include "game/car/car_draw.h"
#include "game/car/car_draw_standin.h"
#include "game/render/render_state.h"

CarDrawStandinRecord g_CarDrawStandin;

void DrawRacePlayerCarModel(CarState *car)
{
    g_CarDrawStandin.calls++;
    g_CarDrawStandin.lastCar = car;
    g_CarDrawStandin.bankCount = g_ModelBankCount;
}
