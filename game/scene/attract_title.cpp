// The attract demo's title over the loading screen and the opening of the
// race: the logo, its caption and the strip naming the course, cut from the
// grand-prix image. While loading they brighten with the timer; once the
// race runs they follow the fade level, which drops by one before each of
// its two uses, so the title dims two steps a frame.
#include "game/scene/track_world_scenes.h"

#include "game/data/track_world_data.h"
#include "game/draw/draw_2d.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"

enum {
    kTitleLogoDelay = 15,
    kTitleStripDelay = 256,
    kTitleStripRowStep = 12,
    kTitleStripRowBase = -100,
    kTitleRowMask = 255,
};

struct TitleSprite {
    int32_t x, y, w, h, u, v;
};
// The logo and its caption.
static const TitleSprite kTitleLogo[2] = {{116, 52, 88, 56, 168, 168}, {68, 112, 184, 20, 72, 232}};
static const TitleSprite kTitleStrip = {94, 144, 132, 12, 0, 0};

void DrawAttractTitle(int32_t step, int32_t timer)
{
    if (g_DrawBuffer == nullptr || g_RenderState.primWrite == nullptr) {
        return;
    }
    const int32_t running = step != 0;
    g_FadeLevel -= running;
    const int32_t logo = AttractTitleFadeLevel(step, timer, g_FadeLevel, kTitleLogoDelay);
    g_FadeLevel -= running;
    const int32_t strip = AttractTitleFadeLevel(step, timer, g_FadeLevel, kTitleStripDelay);
    const int32_t stripV = (kTitleStripRowStep * g_CourseIndex + kTitleStripRowBase) & kTitleRowMask;
    PacketTag *entry = &g_DrawBuffer->ot0[0];
    uint8_t *at = g_RenderState.primWrite;
    for (const TitleSprite &s : kTitleLogo) {
        at = GameQueueShadedSprite(entry, at, s.x, s.y, s.w, s.h, s.u, s.v, kAttractTitleClut, logo);
    }
    at = GameQueueShadedSprite(entry, at, kTitleStrip.x, kTitleStrip.y, kTitleStrip.w, kTitleStrip.h, kTitleStrip.u,
                               stripV, kAttractTitleClut, strip);
    at = QueueDrawModePrim(entry, at, kAttractTitlePageWord);
    g_RenderState.primWrite = at;
}
