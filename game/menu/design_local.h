// What the design-mode screens share among their files and nothing outside
// reads: the drawing entry, sheet pictures and the numbers of their panels.
#pragma once

#include "game/data/design_mode_data.h"
#include "game/scene/frame_context.h"

#include <stdint.h>

enum {
    kDesignCueMove = 1,
    kDesignCueAccept = 2,
    kDesignCueBack = 3,
    kDesignCueEdit = 4,
    kDesignCueRefused = 5,
    kDesignConfirm = 0x0860, // START, CROSS or CIRCLE
    kDesignCancel = 0x0090,  // SQUARE or TRIANGLE
    kDesignAnyKey = 0x08F0,
    kDesignGreyLevel = 128,
};

// Entry 0 of ordering table 0, null without a draw buffer.
inline PacketTag *DesignEntry(void)
{
    return g_DrawBuffer != nullptr ? &g_DrawBuffer->ot0[0] : nullptr;
}

// value modulo count, 0..count - 1 for a negative value too.
inline int32_t DesignWrap(int32_t value, int32_t count)
{
    return (value % count + count) % count;
}

// Panel slides: a negative step moves the slide before the panel is drawn,
// a positive one after; within 0..maximum.
inline void DesignSlideBefore(int32_t *slide, int32_t step)
{
    if (step < 0) {
        *slide = *slide + step < 0 ? 0 : *slide + step;
    }
}
inline void DesignSlideAfter(int32_t *slide, int32_t step, int32_t maximum)
{
    if (step > 0) {
        *slide = *slide + step > maximum ? maximum : *slide + step;
    }
}

// A sheet picture at (x, y), modulated by the level (128 leaves it as is).
void DrawDesignPicture(const MenuSheetPicture &picture, int32_t x, int32_t y, int32_t level);
// The CLUT index of a 16 x 1 palette place from row 480 on.
int32_t DesignClutIndex(RECT place);
