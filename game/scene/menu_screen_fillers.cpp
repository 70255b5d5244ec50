// Fillers of the menu screen tables.
#include "game/scene/scene_handlers.h"

enum { kMenuFadeMax = 508 };

int32_t DrawMenuScreenNoOp(int32_t *level, int32_t step)
{
    (void)level;
    (void)step;
    return 0;
}

void UpdateMenuScreenNoOp(void)
{
}

int32_t AdvanceMenuFade(int32_t *level, int32_t step)
{
    int32_t next = 0;
    if (step != 0) {
        // In 64 bits: a level near the limits of 32 bits must not overflow.
        const int64_t sum = (int64_t)*level + step;
        next = sum <= 0 ? 0 : sum > kMenuFadeMax ? kMenuFadeMax : (int32_t)sum;
    }
    *level = next;
    return next;
}
