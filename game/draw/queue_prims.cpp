#include "game/draw/draw_2d.h"

#include "game/render/prim_buffer.h"
#include "game/render/render_state.h"
#include "tesk/src/tesk/libgpu.h"

static const RECT kDrawModeWindow = {0, 0, 256, 256};

// Room for one packet at `at`: the room check runs as if the write pointer
// stood there; the render state's own pointer is left as it was.
template <typename Packet>
static Packet *RoomAt(uint8_t *at)
{
    uint8_t *const saved = g_RenderState.primWrite;
    g_RenderState.primWrite = at;
    Packet *packet = RenderStateNew<Packet>();
    g_RenderState.primWrite = saved;
    return packet;
}

uint8_t *GameQueueShadedSprite(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                               int32_t v, int32_t clut, int32_t level)
{
    SpritePacket *sprite = RoomAt<SpritePacket>(at);
    if (sprite == nullptr) {
        return at;
    }
    SetSprt(sprite);
    SetSemiTrans(sprite, 0);
    SetShadeTex(sprite, 0);
    sprite->r0 = sprite->g0 = sprite->b0 = (uint8_t)level;
    sprite->x0 = (int16_t)x;
    sprite->y0 = (int16_t)y;
    sprite->w = (int16_t)w;
    sprite->h = (int16_t)h;
    sprite->u0 = (uint8_t)u;
    sprite->v0 = (uint8_t)v;
    sprite->clut = (uint16_t)clut;
    AddPrim(entry, sprite);
    return (uint8_t *)(sprite + 1);
}

uint8_t *QueueDrawModePrim(PacketTag *entry, uint8_t *at, int32_t page)
{
    DrawModePacket *mode = RoomAt<DrawModePacket>(at);
    if (mode == nullptr) {
        return at;
    }
    SetDrawMode(mode, 0, 1, page, &kDrawModeWindow);
    AddPrim(entry, mode);
    return (uint8_t *)(mode + 1);
}
