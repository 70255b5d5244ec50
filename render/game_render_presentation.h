// The world the modern renderer shows between two logic frames.
#pragma once

#include "render/render_world.h"

// Null before the first publication; the published world itself while
// there is no previous one; otherwise the presentation world blended from
// the previous toward the published world at the fraction (0..1 of a logic
// frame), readable until the next call or the next logic frame's end.
//
// Its frame is a serial with bit 63 set, counting from 1, so it never
// equals a logic frame. When the instance lists cannot be combined it holds
// the published world's instances with droppedCount 1, and its cameras and
// mirror panel are blended all the same.
const RenderWorld *GameRenderWorldPresentation(float fraction);

enum : uint64_t { kRenderPresentationSerialBit = 1ull << 63 };
