#include "game/car/car_state.h"

CarState g_PlayerCar;
int16_t g_GripLossTimer;
