/*
 * Runs one menu-mode pass for tests in the main loop's order: the ordering tables are reset and
 * primitive writes rewound before the pad record is set, so UpdateMenuMode reads this frame's
 * buttons into an empty frame.
 */
#include "tests/game/frontend/menu_frame.h"

#include "game/menu/menu_mode.h"
#include "game/menu/pad_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"

namespace zvtest {

void RunMenuFrame(uint16_t held, uint16_t pressed, uint16_t repeat)
{
    ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
    ClearOTagR(g_DrawBuffer->ot1, kOrderingTableEntries);
    g_RenderState.primWrite = g_DrawBuffer->primitives;
    g_PadHeld = held;
    g_PadPressed = pressed;
    g_PadPressedRepeat = repeat;
    UpdateMenuMode();
}

} // namespace zvtest
