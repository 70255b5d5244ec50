#include "game/car/player_car.h"

int32_t g_PlayerAutoSteer;
int32_t g_EngineRpm;
