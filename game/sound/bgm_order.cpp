#include "game/sound/bgm_order.h"

#include "game/math/game_math.h"

int32_t g_BgmSelection;
int32_t g_BgmTrackCount = kBgmTrackCountStart;
uint8_t g_BgmShuffleOrder[kBgmTrackMax];
int32_t g_BgmShuffleIndex;

void ShuffleBgmOrder(void)
{
    int32_t count = g_BgmTrackCount < 0 ? 0 : (g_BgmTrackCount > kBgmTrackMax ? kBgmTrackMax : g_BgmTrackCount);
    g_BgmTrackCount = count;
    for (int32_t i = 0; i < count; i++) {
        g_BgmShuffleOrder[i] = kBgmShuffleFree;
    }
    // Track i goes to the drawn one among the positions still free.
    for (int32_t i = 0; i < count; i++) {
        int32_t skip = RandomIndex(count - i);
        for (int32_t position = 0; position < count; position++) {
            if (g_BgmShuffleOrder[position] != kBgmShuffleFree) {
                continue;
            }
            if (skip-- == 0) {
                g_BgmShuffleOrder[position] = (uint8_t)i;
                break;
            }
        }
    }
    g_BgmShuffleIndex = 0;
}
