// The captions drawn over the fade after a lost race: the lost-race caption
// while a grand prix with retries left fades to the lost-race screen, the
// race-end banner while any other loss fades to the race-end screen. Both
// draw nothing for now; the fade tiles under them still draw.
#pragma once

#include <stdint.h>

void DrawLostRaceCaption(int32_t level);
void DrawRaceEndBanner(int32_t level);
