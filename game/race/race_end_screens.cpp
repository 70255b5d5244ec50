#include "game/race/race_end_screens.h"

void DrawLostRaceCaption(int32_t)
{
}

void DrawRaceEndBanner(int32_t)
{
}
