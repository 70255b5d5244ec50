// Stand-in until the environment runtime lands: the colours and the mode
// flag stay zero unless something sets them.
#include "game/track/environment.h"

EnvironmentColors g_EnvironmentColors;
int32_t g_IsEnvironmentMode4;
