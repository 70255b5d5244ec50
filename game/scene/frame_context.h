// The game's two per-frame drawing records, picked by frame parity.
#pragma once

#include "tesk/src/tesk/libgpu.h"

struct FrameContext {
    DrawEnv draw;
    DispEnv disp;
};

extern FrameContext g_FrameContexts[2];
