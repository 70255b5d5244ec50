// The music select's control bar: the previous, leave and next buttons
// (the cursor's in the highlighted palette), the title of the entry playing
// or the shuffle banner, a frame round the title and a dark panel behind it
// all, drawn in entry 0 of ordering table 0.
#include "game/scene/track_world_scenes.h"

#include "game/data/track_world_data.h"
#include "game/draw/draw_2d.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_runtime.h"

enum {
    kBarButtons = 3,
    kBarButtonW = 20,
    kBarButtonH = 16,
    kBarButtonY = 193,
    kBarTitleX = 100,
    kBarTitleY = 194,
    kBarTitleW = 186,
    kBarTitleH = 12,
    kBarBannerV = 16,
    kBarTitleRowStep = 12,
    kBarTitleFirstV = 28,
    kBarFrameX = 98,
    kBarFrameY = 192,
    kBarFrameW = 190,
    kBarFrameH = 16,
    kBarFrameGrey = 160,
    kBarTileX = 20,
    kBarTileY = 184,
    kBarTileW = 280,
    kBarTileH = 32,
    kBarLastEntry = 9,
};

static const int32_t kBarButtonX[kBarButtons] = {32, 54, 76};

static int32_t BarClutWord(int32_t highlighted)
{
    return ((kBgmBarPaletteY + highlighted) << 6) | (kBgmBarPaletteX >> 4);
}

// The title row of a list entry, the entry brought into 0..9.
static int32_t BarTitleV(int32_t entry)
{
    entry = entry < 0 || entry > kBarLastEntry ? 0 : entry;
    return kBarTitleRowStep * entry + kBarTitleFirstV;
}

void UpdateBgmSelectBar(BgmSelectSceneState *state)
{
    if (state->bannerCountdown > 0) {
        state->bannerCountdown--;
    } else {
        state->bannerCountdown = 0;
    }
}

void DrawBgmSelectBar(const BgmSelectSceneState *state)
{
    if (g_DrawBuffer == nullptr || g_RenderState.primWrite == nullptr) {
        return;
    }
    PacketTag *entry = &g_DrawBuffer->ot0[0];
    uint8_t *at = g_RenderState.primWrite;
    for (int32_t button = 0; button < kBarButtons; button++) {
        at = GameQueueSprite(entry, at, kBarButtonX[button], kBarButtonY, kBarButtonW, kBarButtonH,
                             kBarButtonW * button, kBgmBarButtonV, BarClutWord(button == state->cursor));
    }
    const int32_t titleV = state->bannerCountdown > 0 ? kBarBannerV : BarTitleV(state->listIndex);
    at = GameQueueSprite(entry, at, kBarTitleX, kBarTitleY, kBarTitleW, kBarTitleH, 0, titleV, BarClutWord(0));
    at = QueueDrawModePrim(entry, at, kBgmBarPageWord);
    g_RenderState.primWrite = at;
    // Under the sprites: the frame, then the panel at the back.
    DrawRectOutline(entry, kBarFrameX, kBarFrameY, kBarFrameW, kBarFrameH, kBarFrameGrey, kBarFrameGrey,
                    kBarFrameGrey, -1);
    at = g_RenderState.primWrite;
    at = GameQueueTileTrans(entry, at, kBarTileX, kBarTileY, kBarTileW, kBarTileH, kBgmBarTileGrey, kBgmBarTileGrey,
                            kBgmBarTileGrey);
    at = QueueDrawModePrim(entry, at, kBgmBarTilePageWord);
    g_RenderState.primWrite = at;
}
