// The queue-at builders: each fills one primitive (two for the shadowed
// tile) at the caller's address, links it and returns the address past it.
#include "game/draw/draw_2d_local.h"

// Only its texture window is read.
const DrawEnv g_DrawModeEnv = {
    .clip = {0, 0, 0, 0}, .ofs = {0, 0}, .tw = {0, 0, 256, 256}, .tpage = 0, .dtd = 0, .dfe = 0, .isbg = 0,
    .r0 = 0, .g0 = 0, .b0 = 0, .dr_env = {},
};

// The row goes in bits 6 and up and the column in the low bits; index kDraw2dClutsPerRow + 2 gives
// row kDraw2dClutFirstRow + 1, column 2.
uint16_t Draw2dClutWord(int32_t index)
{
    return (uint16_t)((index / kDraw2dClutsPerRow + kDraw2dClutFirstRow) * 64 + index % kDraw2dClutsPerRow);
}

// Colours and coordinates are truncated to 8 and 16 bits without clamping.
void Draw2dFillTile(TilePacket *p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                    bool semiTrans)
{
    SetTile(p);
    p->r0 = (uint8_t)r, p->g0 = (uint8_t)g, p->b0 = (uint8_t)b;
    p->x0 = (int16_t)x, p->y0 = (int16_t)y;
    p->w = (int16_t)w, p->h = (int16_t)h;
    SetSemiTrans(p, semiTrans);
}

void Draw2dFillSprite(SpritePacket *p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                      int32_t clut, int32_t r, int32_t g, int32_t b, bool shadeOff, bool semiTrans)
{
    SetSprt(p);
    p->r0 = (uint8_t)r, p->g0 = (uint8_t)g, p->b0 = (uint8_t)b;
    p->x0 = (int16_t)x, p->y0 = (int16_t)y;
    p->u0 = (uint8_t)u, p->v0 = (uint8_t)v;
    p->clut = (uint16_t)clut;
    p->w = (int16_t)w, p->h = (int16_t)h;
    // A true shadeOff draws the texture unlit, so the colour goes unused.
    SetShadeTex(p, shadeOff);
    SetSemiTrans(p, semiTrans);
}

void Draw2dFillLine(LineF2Packet *p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t g,
                    int32_t b, bool semiTrans)
{
    SetLineF2(p);
    p->r0 = (uint8_t)r, p->g0 = (uint8_t)g, p->b0 = (uint8_t)b;
    p->x0 = (int16_t)x0, p->y0 = (int16_t)y0;
    p->x1 = (int16_t)x1, p->y1 = (int16_t)y1;
    SetSemiTrans(p, semiTrans);
}

// Fills and links one packet at the address when it fits there; the
// address past it, or the address itself.
template <typename Packet, typename Fill>
static uint8_t *QueueAt(PacketTag *entry, uint8_t *at, Fill fill)
{
    // next starts at at, so when Draw2dAt gives no packet nothing is linked and the caller's write
    // address comes back unchanged.
    uint8_t *next = at;
    Packet *packet = Draw2dAt<Packet>(at, &next);
    if (packet != nullptr) {
        fill(packet);
        AddPrim(entry, packet);
    }
    return next;
}

static uint8_t *QueueTile(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r,
                          int32_t g, int32_t b, bool semiTrans)
{
    return QueueAt<TilePacket>(entry, at, [&](TilePacket *tile) {
        Draw2dFillTile(tile, x, y, w, h, r, g, b, semiTrans);
    });
}

uint8_t *AddTilePrim(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r,
                     int32_t g, int32_t b)
{
    // Opaque tile; GameQueueTileTrans is the same with semi-transparency on.
    return QueueTile(entry, at, x, y, w, h, r, g, b, false);
}

uint8_t *GameQueueTileTrans(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r,
                            int32_t g, int32_t b)
{
    return QueueTile(entry, at, x, y, w, h, r, g, b, true);
}

static uint8_t *QueueSprite(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                            int32_t v, int32_t clut, int32_t level, bool shadeOff, bool semiTrans)
{
    return QueueAt<SpritePacket>(entry, at, [&](SpritePacket *sprite) {
        // One level fills all three colour channels.
        Draw2dFillSprite(sprite, x, y, w, h, u, v, clut, level, level, level, shadeOff, semiTrans);
    });
}

uint8_t *GameQueueSprite(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                         int32_t v, int32_t clut)
{
    // Level 0 with shading off draws the texture's own colours, opaque; GameQueueSpriteTrans
    // differs only in semi-transparency.
    return QueueSprite(entry, at, x, y, w, h, u, v, clut, 0, true, false);
}

uint8_t *GameQueueSpriteTrans(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                              int32_t v, int32_t clut)
{
    return QueueSprite(entry, at, x, y, w, h, u, v, clut, 0, true, true);
}

uint8_t *GameQueueShadedSprite(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                               int32_t v, int32_t clut, int32_t level)
{
    // Shading on, so level tints the texture as an equal r, g, b colour.
    return QueueSprite(entry, at, x, y, w, h, u, v, clut, level, false, false);
}

uint8_t *GameQueueLine(PacketTag *entry, uint8_t *at, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r,
                       int32_t g, int32_t b)
{
    return QueueAt<LineF2Packet>(entry, at, [&](LineF2Packet *line) {
        Draw2dFillLine(line, x0, y0, x1, y1, r, g, b, false);
    });
}

uint8_t *QueueDrawModePrim(PacketTag *entry, uint8_t *at, int32_t pageWord)
{
    return QueueAt<DrawModePacket>(entry, at, [&](DrawModePacket *mode) {
        // Dithering on and the texture window of g_DrawModeEnv, 256 x 256 at the origin; pageWord
        // is the texture page.
        SetDrawMode(mode, 0, 1, pageWord, &g_DrawModeEnv.tw);
    });
}

void Draw2dCloseMode(PacketTag *entry, int32_t pageWord)
{
    // Writes at the shared write pointer and moves it past the packet, or leaves it where it was
    // when there is no room.
    g_RenderState.primWrite = QueueDrawModePrim(entry, g_RenderState.primWrite, pageWord);
}

uint8_t *QueueDrawAreaPrim(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h)
{
    return QueueAt<DrawAreaPacket>(entry, at, [&](DrawAreaPacket *area) {
        // The area moves down 240 lines on odd frame parity, so y = 10 becomes 250 when
        // g_FrameParity is 1.
        const RECT rect = {(int16_t)x, (int16_t)(y + kScreenHeight240 * g_FrameParity), (int16_t)w, (int16_t)h};
        SetDrawArea(area, &rect);
    });
}

// One axis of a mirrored rectangle: the far screen edge and the texture
// coordinates at the near and far edges. A negative size flips the texture
// and spans one pixel less.
static void MirrorAxis(int32_t pos, int32_t size, int32_t tex, int32_t *far, int32_t *texNear, int32_t *texFar)
{
    // Size is read as a signed 16-bit value: size 16 at pos 10 with tex 32 gives far 26 and
    // texture 32..48, while size -16 gives far 25 and texture 47 back to 32.
    const int32_t s = (int16_t)size;
    if (s >= 0) {
        *far = pos + s;
        *texNear = tex;
        *texFar = (tex + s) & 0xFF;
    } else {
        *far = pos - s - 1;
        *texNear = (tex - s - 1) & 0xFF;
        *texFar = tex;
    }
}

uint8_t *GameQueueShadedTexturedRect(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h,
                                     int32_t u, int32_t v, int32_t clut, int32_t pageWord, int32_t level)
{
    uint8_t *next = at;
    // Same no-room rule as QueueAt: the address comes back and nothing is linked.
    PolyFT4Packet *poly = Draw2dAt<PolyFT4Packet>(at, &next);
    if (poly == nullptr) {
        return next;
    }
    int32_t right, uLeft, uRight, bottom, vTop, vBottom;
    MirrorAxis(x, w, u, &right, &uLeft, &uRight);
    MirrorAxis(y, h, v, &bottom, &vTop, &vBottom);
    SetPolyFT4(poly);
    // One level for all three colour channels, as in the shaded sprite.
    poly->r0 = poly->g0 = poly->b0 = (uint8_t)level;
    // Top left, top right, bottom left, bottom right.
    poly->x0 = (int16_t)x, poly->y0 = (int16_t)y, poly->u0 = (uint8_t)uLeft, poly->v0 = (uint8_t)vTop;
    poly->x1 = (int16_t)right, poly->y1 = (int16_t)y, poly->u1 = (uint8_t)uRight, poly->v1 = (uint8_t)vTop;
    poly->x2 = (int16_t)x, poly->y2 = (int16_t)bottom, poly->u2 = (uint8_t)uLeft, poly->v2 = (uint8_t)vBottom;
    poly->x3 = (int16_t)right, poly->y3 = (int16_t)bottom, poly->u3 = (uint8_t)uRight, poly->v3 = (uint8_t)vBottom;
    poly->clut = (uint16_t)clut;
    poly->tpage = (uint16_t)pageWord;
    poly->pad1 = 0, poly->pad2 = 0;
    AddPrim(entry, poly);
    return next;
}

uint8_t *DrawShadowedTile(PacketTag *entry, uint8_t *at, int32_t x, int32_t y)
{
    // Room for both tiles is checked first, so either both are queued or neither, and at comes
    // back unchanged.
    if (RenderStateRoomAt(at, 2 * sizeof(TilePacket), 0) == nullptr) {
        return at;
    }
    // The black face first, so that it lies over the white one.
    uint8_t *next = QueueTile(entry, at, x + 1, y + 2, 194, 28, 0, 0, 0, false);
    return QueueTile(entry, next, x, y, 196, 32, 255, 255, 255, false);
}

void BuildSpriteFromDesc(SpritePacket *sprite, const HudSpriteDesc *desc)
{
    // Neutral colour with shading off; only a nonzero semiTrans in the descriptor turns on
    // semi-transparency.
    Draw2dFillSprite(sprite, desc->x, desc->y, desc->w, desc->h, desc->u, desc->v, desc->clut,
                     kDraw2dNeutralColour, kDraw2dNeutralColour, kDraw2dNeutralColour, true, desc->semiTrans != 0);
}
