// The drawers: one primitive each at the render state's write pointer,
// followed where the flags or blend ask by a draw-mode primitive in the
// same entry (so it is drawn first). A primitive and its draw-mode
// primitive are queued together or not at all.
#include "game/draw/draw_2d_local.h"

// Reserves the packet (with room for its draw mode when one is wanted),
// fills and links it, then queues the draw mode after it.
template <typename Packet, typename Fill>
static void DrawWithMode(PacketTag *entry, bool mode, int32_t pageWord, Fill fill)
{
    // Passing mode reserves room for the draw-mode primitive too. On null nothing is queued at
    // all, which keeps the primitive and its draw mode together.
    Packet *packet = Draw2dNew<Packet>(mode);
    if (packet == nullptr) {
        return;
    }
    fill(packet);
    AddPrim(entry, packet);
    if (mode) {
        Draw2dCloseMode(entry, pageWord);
    }
}

void DrawSprite(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v, int32_t r,
                int32_t g, int32_t b, int32_t clutIndex, int32_t shadeOff, int32_t semiTrans, int32_t flags)
{
    // flags both decides whether a draw mode is queued and serves as its page word.
    const bool mode = Draw2dFlagsWantMode(flags);
    DrawWithMode<SpritePacket>(entry, mode, flags, [&](SpritePacket *sprite) {
        // Semi-transparency is set only when a draw mode is queued.
        Draw2dFillSprite(sprite, x, y, w, h, u, v, Draw2dClutWord(clutIndex), r, g, b, shadeOff != 0,
                         mode && semiTrans != 0);
    });
}

void DrawFlatTriangle(PacketTag *entry, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t r, int32_t g, int32_t b, int32_t semiTrans, int32_t flags)
{
    const bool mode = Draw2dFlagsWantMode(flags);
    DrawWithMode<PolyF3Packet>(entry, mode, flags, [&](PolyF3Packet *poly) {
        SetPolyF3(poly);
        // Values are narrowed without clamping. Example: r = 300 stores 44, and x = 70000 stores
        // 4464.
        poly->r0 = (uint8_t)r, poly->g0 = (uint8_t)g, poly->b0 = (uint8_t)b;
        poly->x0 = (int16_t)x0, poly->y0 = (int16_t)y0;
        poly->x1 = (int16_t)x1, poly->y1 = (int16_t)y1;
        poly->x2 = (int16_t)x2, poly->y2 = (int16_t)y2;
        SetSemiTrans(poly, mode && semiTrans != 0);
    });
}

void DrawFlatQuad(PacketTag *entry, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  int32_t x3, int32_t y3, int32_t r, int32_t g, int32_t b, int32_t semiTrans, int32_t flags)
{
    const bool mode = Draw2dFlagsWantMode(flags);
    DrawWithMode<PolyF4Packet>(entry, mode, flags, [&](PolyF4Packet *poly) {
        SetPolyF4(poly);
        poly->r0 = (uint8_t)r, poly->g0 = (uint8_t)g, poly->b0 = (uint8_t)b;
        poly->x0 = (int16_t)x0, poly->y0 = (int16_t)y0;
        poly->x1 = (int16_t)x1, poly->y1 = (int16_t)y1;
        poly->x2 = (int16_t)x2, poly->y2 = (int16_t)y2;
        poly->x3 = (int16_t)x3, poly->y3 = (int16_t)y3;
        SetSemiTrans(poly, mode && semiTrans != 0);
    });
}

void GameDrawTexturedQuad(PacketTag *entry, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          int32_t x3, int32_t y3, int32_t u0, int32_t v0, int32_t u1, int32_t v1, int32_t u2,
                          int32_t v2, int32_t u3, int32_t v3, int32_t r, int32_t g, int32_t b, int32_t clutIndex,
                          int32_t shadeOff, int32_t semiTrans, int32_t pageWord)
{
    // This drawer never queues a draw mode. pageWord goes straight into the tpage field, and
    // semi-transparency follows semiTrans alone.
    DrawWithMode<PolyFT4Packet>(entry, false, 0, [&](PolyFT4Packet *poly) {
        SetPolyFT4(poly);
        poly->r0 = (uint8_t)r, poly->g0 = (uint8_t)g, poly->b0 = (uint8_t)b;
        poly->x0 = (int16_t)x0, poly->y0 = (int16_t)y0, poly->u0 = (uint8_t)u0, poly->v0 = (uint8_t)v0;
        poly->x1 = (int16_t)x1, poly->y1 = (int16_t)y1, poly->u1 = (uint8_t)u1, poly->v1 = (uint8_t)v1;
        poly->x2 = (int16_t)x2, poly->y2 = (int16_t)y2, poly->u2 = (uint8_t)u2, poly->v2 = (uint8_t)v2;
        poly->x3 = (int16_t)x3, poly->y3 = (int16_t)y3, poly->u3 = (uint8_t)u3, poly->v3 = (uint8_t)v3;
        poly->clut = Draw2dClutWord(clutIndex);
        poly->tpage = (uint16_t)pageWord;
        poly->pad1 = 0, poly->pad2 = 0;
        SetShadeTex(poly, shadeOff != 0);
        SetSemiTrans(poly, semiTrans != 0);
    });
}

void DrawSolidRect(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                   int32_t blend)
{
    // The same blend value chooses the mode and becomes its page word.
    const bool mode = Draw2dBlendWantsMode(blend);
    DrawWithMode<TilePacket>(entry, mode, blend, [&](TilePacket *tile) {
        Draw2dFillTile(tile, x, y, w, h, r, g, b, mode);
    });
}

void DrawLine(PacketTag *entry, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t g, int32_t b,
              int32_t blend)
{
    const bool mode = Draw2dBlendWantsMode(blend);
    DrawWithMode<LineF2Packet>(entry, mode, blend, [&](LineF2Packet *line) {
        Draw2dFillLine(line, x0, y0, x1, y1, r, g, b, mode);
    });
}

void DrawPolyLine3(PacketTag *entry, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   int32_t r, int32_t g, int32_t b, int32_t blend)
{
    const bool mode = Draw2dBlendWantsMode(blend);
    DrawWithMode<LineF3Packet>(entry, mode, blend, [&](LineF3Packet *line) {
        SetLineF3(line);
        line->r0 = (uint8_t)r, line->g0 = (uint8_t)g, line->b0 = (uint8_t)b;
        line->x0 = (int16_t)x0, line->y0 = (int16_t)y0;
        line->x1 = (int16_t)x1, line->y1 = (int16_t)y1;
        line->x2 = (int16_t)x2, line->y2 = (int16_t)y2;
        // Three-point lines are semi-transparent exactly when a draw mode is queued.
        SetSemiTrans(line, mode);
    });
}

void DrawGradientLine(PacketTag *entry, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r0, int32_t g0,
                      int32_t b0, int32_t r1, int32_t g1, int32_t b1, int32_t blend)
{
    const bool mode = Draw2dBlendWantsMode(blend);
    DrawWithMode<LineG2Packet>(entry, mode, blend, [&](LineG2Packet *line) {
        SetLineG2(line);
        line->r0 = (uint8_t)r0, line->g0 = (uint8_t)g0, line->b0 = (uint8_t)b0;
        line->x0 = (int16_t)x0, line->y0 = (int16_t)y0;
        // p1 is zeroed by hand, since nothing else clears the packet in this filler.
        line->r1 = (uint8_t)r1, line->g1 = (uint8_t)g1, line->b1 = (uint8_t)b1, line->p1 = 0;
        line->x1 = (int16_t)x1, line->y1 = (int16_t)y1;
        SetSemiTrans(line, mode);
    });
}

void DrawRectOutline(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                     int32_t blend)
{
    const int32_t right = x + w - 1, bottom = y + h - 1;
    // Example: x 10, y 20, w 30, h 40 give right 39 and bottom 59, with side lines from y 22 to
    // 57. Each line is its own packet with its own draw mode.
    const int32_t lines[6][4] = {
        {x, y, right, y},                // top, two rows
        {x, y + 1, right, y + 1},
        {x, y + 2, x, bottom - 2},       // left
        {right, y + 2, right, bottom - 2}, // right
        {x, bottom, right, bottom},      // bottom, two rows
        {x, bottom - 1, right, bottom - 1},
    };
    for (const int32_t *line : lines) {
        DrawLine(entry, line[0], line[1], line[2], line[3], r, g, b, blend);
    }
}

void SetDrawClipRect(RenderState *state, PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Empty and fully off-screen rectangles queue nothing.
    if (w <= 0 || h <= 0 || x + w <= 0 || y + h <= 0 || x >= kScreenWidth || y >= kScreenHeight480) {
        return;
    }
    const int32_t left = x > 0 ? x : 0, top = y > 0 ? y : 0;
    // Clamped to the screen. Example: x -10 and w 50 give left 0, right 40 and width 40.
    const int32_t right = x + w < kScreenWidth ? x + w : kScreenWidth;
    const int32_t bottom = y + h < kScreenHeight480 ? y + h : kScreenHeight480;
    uint8_t *next = state->primWrite;
    DrawAreaPacket *area = Draw2dAt<DrawAreaPacket>(state->primWrite, &next);
    if (area == nullptr) {
        return;
    }
    const RECT rect = {(int16_t)left, (int16_t)top, (int16_t)(right - left), (int16_t)(bottom - top)};
    SetDrawArea(area, &rect);
    AddPrim(entry, area);
    // The write pointer advances only after a packet was placed. This uses the passed state, not
    // g_RenderState.
    state->primWrite = next;
}

static void FadeTile(int32_t level, int32_t pageWord, int32_t height)
{
    if (g_DrawBuffer == nullptr) {
        return;
    }
    // Levels outside 0..255 are clamped, so -5 becomes 0 and 300 becomes 255.
    const int32_t c = level < 0 ? 0 : level > 255 ? 255 : level;
    // Fades always queue a draw mode and go into the first entry of the draw buffer's ot0.
    DrawWithMode<TilePacket>(&g_DrawBuffer->ot0[0], true, pageWord, [&](TilePacket *tile) {
        Draw2dFillTile(tile, 0, 0, kScreenWidth, height, c, c, c, true);
    });
}

void DrawFullscreenFadeTile(int32_t level, int32_t pageWord)
{
    FadeTile(level, pageWord, kScreenHeight240);
}

void DrawFullscreenFadeTile480(int32_t level, int32_t pageWord)
{
    FadeTile(level, pageWord, kScreenHeight480);
}
