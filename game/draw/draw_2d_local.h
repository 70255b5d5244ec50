// Shared by the 2D toolkit's files only: the packet fillers and the room
// rules every builder and drawer goes through.
#pragma once

#include "game/draw/draw_2d.h"
#include "game/render/prim_buffer.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"

#include <stdint.h>

// Room for one packet at a caller's address: the packet, with *next moved
// past it, or null (nothing written, *next left alone).
template <typename Packet>
inline Packet *Draw2dAt(uint8_t *at, uint8_t **next)
{
    uint8_t *const past = RenderStateRoomAt(at, sizeof(Packet), 0);
    if (past == nullptr) {
        return nullptr;
    }
    *next = past;
    return (Packet *)at;
}

// A drawer's packet at the write pointer, reserved only when a closing
// draw-mode primitive still fits after it when one is wanted.
template <typename Packet>
inline Packet *Draw2dNew(bool keepModeRoom)
{
    return (Packet *)RenderStateReserveKeeping(sizeof(Packet), keepModeRoom ? sizeof(DrawModePacket) : 0);
}

// Flags of the drawers: bit 7 means opaque and no draw-mode primitive.
inline bool Draw2dFlagsWantMode(int32_t flags)
{
    return (flags & kDraw2dNoModeBit) == 0;
}
inline bool Draw2dBlendWantsMode(int32_t blend)
{
    return blend != kDraw2dBlendNone;
}

// Queues the draw-mode primitive at the write pointer and advances it.
void Draw2dCloseMode(PacketTag *entry, int32_t pageWord);

void Draw2dFillTile(TilePacket *p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                    bool semiTrans);
void Draw2dFillSprite(SpritePacket *p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                      int32_t clut, int32_t r, int32_t g, int32_t b, bool shadeOff, bool semiTrans);
void Draw2dFillLine(LineF2Packet *p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t g,
                    int32_t b, bool semiTrans);

// One glyph sprite of a text at the write pointer, keeping room for the
// text's closing draw-mode primitive; false when it does not fit.
bool Draw2dGlyph(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v, int32_t clut,
                 int32_t r, int32_t g, int32_t b, bool shadeOff, bool semiTrans);
