// Stand-in until the render world's car instances land: each submission is
// recorded, the rest of the frame's cars dropped.
#include "game/car/car_state.h"
#include "render/game_render_world.h"

RenderWorldCarRecord g_RenderWorldCarRecords[kRenderWorldCarRecordMax];
int32_t g_RenderWorldCarRecordCount;

void RenderWorldCarRecordsClear(void)
{
    g_RenderWorldCarRecordCount = 0;
}

static void RenderWorldRecordCar(const CarState *car, int32_t player, int32_t pass, int32_t flag)
{
    if (car == nullptr || g_RenderWorldCarRecordCount >= kRenderWorldCarRecordMax) {
        return;
    }
    g_RenderWorldCarRecords[g_RenderWorldCarRecordCount++] = {car, player, pass, flag, car->y, car->previousY};
}

void GameRenderWorldSubmitCar(const CarState *car, int32_t pass, int32_t far)
{
    RenderWorldRecordCar(car, 0, pass, far);
}

void GameRenderWorldSubmitPlayerCar(const CarState *car, int32_t pass, int32_t hidden)
{
    RenderWorldRecordCar(car, 1, pass, hidden);
}
