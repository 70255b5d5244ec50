// The packets of a frame as the front-end tests read them: each packet of
// both ordering tables, in drawing order, decoded into what it draws (kind,
// place, size, texture place, palette, page word, colour) by the console's
// packet rules, so a test asserts a few positions and never a whole frame.
#pragma once

#include "tests/support/ordering_table_walk.h"

#include <stdint.h>
#include <vector>

namespace zvtest {

enum class PrimKind {
    Tile,   // flat rectangle
    Sprite, // textured rectangle
    Quad,   // four-point polygon, flat or textured
    Mode,   // draw-mode packet (page word)
    Other,
};

struct DecodedPrim {
    int32_t table = 0; // ordering table 0 or 1
    int32_t entry = 0;
    PrimKind kind = PrimKind::Other;
    int32_t x = 0, y = 0, w = 0, h = 0;
    int32_t u = 0, v = 0;
    int32_t clut = 0;
    int32_t page = -1;  // the draw-mode's or a textured polygon's page word
    uint32_t colour = 0; // 0xBBGGRR as the packet holds it
    bool semiTransparent = false;
    uint32_t code = 0;
};

DecodedPrim DecodePacket(const OtPacket &packet, int32_t table);
// Both ordering tables of the frame context, table 0 first (drawing order).
std::vector<DecodedPrim> RecordFrame(const void *ot0, const void *ot1, int32_t entries);

} // namespace zvtest
