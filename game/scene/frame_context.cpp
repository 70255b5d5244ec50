#include "game/scene/frame_context.h"

FrameContext g_FrameContexts[2];
FrameContext *g_DrawBuffer;
int32_t g_FrameParity;
