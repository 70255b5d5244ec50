#include "game/render/render_state.h"

RenderState g_RenderState;
