// What the 2D replay's files share.
#pragma once

#include "modern/modern_overlay.h"

// A logical point into the vertex's clip-space position.
void OverlayPlace(const OverlayReplay *replay, OverlayVertex *v, float x, float y);
// The game's PAUSE label: a textured 40 x 8 rectangle from (216, 56) of
// the 0x7893 palette, drawn in the classic presentation by a label of our
// own at the target's resolution.
bool OverlayPauseLabelMatches(bool textured, uint32_t u, uint32_t v, uint32_t palette, float width, float height);
void OverlayEmitPauseLabel(const OverlayReplay *replay, const OverlayState &state, const OverlayRect *scissor,
                           float x, float y, uint8_t red);
