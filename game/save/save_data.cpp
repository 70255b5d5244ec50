#include "game/save/save_data.h"

#include "game/scene/scene_state.h"

uint32_t g_SaveElapsedTicks;

// Stand-in until the save block lands: only the play time is kept.
void RestartMemoryCard(void)
{
    g_SaveElapsedTicks = 0;
}

// Stand-in: there is no save block yet to fill.
void InitSaveDefaults(void)
{
}

void AdvanceSaveHeaderCounter(void)
{
    g_SaveElapsedTicks += g_FrameSyncThreshold == kFrameSyncOnePerFrame ? 1u : 2u;
}
