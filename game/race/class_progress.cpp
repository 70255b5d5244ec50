#include "game/race/class_progress.h"

#include "game/draw/draw_2d.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"

enum {
    kStillClut = 16347,
    kStillLeftWidth = 256,
    kStillRightWidth = 64,
    kStillHeight = 240,
    kStillLeftPage = 6,
    kStillRightPage = 7,
    kUnmodulatedLevel = 128, // modulating by 128 leaves the texture as it is
};

// Each half is queued just before the draw-mode packet that selects its
// page, so the page is set when the sprite is drawn.
void DrawEndingStill(void)
{
    if (g_DrawBuffer == nullptr || g_RenderState.primWrite == nullptr) {
        return;
    }
    PacketTag *entry = &g_DrawBuffer->ot0[0];
    uint8_t *at = g_RenderState.primWrite;
    at = GameQueueShadedSprite(entry, at, 0, 0, kStillLeftWidth, kStillHeight, 0, 0, kStillClut, kUnmodulatedLevel);
    at = QueueDrawModePrim(entry, at, kStillLeftPage);
    at = GameQueueShadedSprite(entry, at, kStillLeftWidth, 0, kStillRightWidth, kStillHeight, 0, 0, kStillClut,
                               kUnmodulatedLevel);
    at = QueueDrawModePrim(entry, at, kStillRightPage);
    g_RenderState.primWrite = at;
}
