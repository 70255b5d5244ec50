#include "game/scene/frame_context.h"

FrameContext g_FrameContexts[2];
