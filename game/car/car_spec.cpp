/*
 * Holds the runtime car specification record and the pointer that readers use.
 */
#include "game/car/car_spec.h"

uint8_t g_CarSpecRuntime[kCarSpecBytes];
const uint8_t *g_CarSpec;
