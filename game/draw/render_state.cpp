/*
 * Defines the one shared drawing state and the selected model bank's count.
 */
#include "game/draw/render_state.h"

RenderState g_RenderState;
int32_t g_ModelBankCount;
