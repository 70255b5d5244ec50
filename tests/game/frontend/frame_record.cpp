/*
 * Turns the packets of a frame's two ordering tables into DecodedPrim records that tests can
 * search. RecordFrame walks table 0 and then table 1 with WalkOrderingTable and hands each packet
 * to DecodePacket, tagged with the index of its table. DecodePacket takes the colour from the low
 * 24 bits of the first word and semi-transparency from code bit 1, then chooses by command code:
 * 0xE1 becomes a Mode record that holds only its page word, codes 0x60 to 0x7F go to
 * DecodeRectangle, and codes that give 0x28 under mask 0xE8 go to DecodeQuad. Any other code stays
 * Other, with only its colour, code and entry set.
 */
#include "tests/game/frontend/frame_record.h"

namespace zvtest {

namespace {

// Sign-extends the low half, so a word of 0x0000FFFF gives -1; negative screen coordinates stay
// negative.
int32_t Low(uint32_t word)
{
    return (int16_t)(word & 0xFFFF);
}

int32_t High(uint32_t word)
{
    return (int16_t)(word >> 16);
}

void Place(DecodedPrim *prim, uint32_t xy)
{
    prim->x = Low(xy);
    prim->y = High(xy);
}

// Bits 0 to 7 hold u, bits 8 to 15 hold v and the top 16 bits hold the palette word, which is kept
// as it stands.
void Texture(DecodedPrim *prim, uint32_t uvClut)
{
    prim->u = (int32_t)(uvClut & 0xFF);
    prim->v = (int32_t)((uvClut >> 8) & 0xFF);
    prim->clut = (int32_t)(uvClut >> 16);
}

// Rectangles: code bits 3..4 give the size (0 variable, 1 one pixel, 2 8 x 8,
// 3 16 x 16), bit 2 a texture.
void DecodeRectangle(DecodedPrim *prim, const std::vector<uint32_t> &w)
{
    const bool textured = (prim->code & 4) != 0;
    prim->kind = textured ? PrimKind::Sprite : PrimKind::Tile;
    // Word 0 is the colour, so the fields start at word 1; each read checks the word count, so a
    // short packet leaves its fields at their defaults.
    size_t at = 1;
    if (w.size() > at) {
        Place(prim, w[at++]);
    }
    if (textured && w.size() > at) {
        Texture(prim, w[at++]);
    }
    static const int32_t kSizes[4] = {0, 1, 8, 16};
    const int32_t size = kSizes[(prim->code >> 3) & 3];
    // Only a variable-size rectangle reads a size word; if that word is missing, w and h become 0.
    if (size == 0 && w.size() > at) {
        prim->w = Low(w[at]);
        prim->h = High(w[at]);
    } else {
        prim->w = prim->h = size;
    }
}

// Four-point polygons: the first corner and the bounding box; a textured
// one carries its palette with the first corner and its page with the
// second.
void DecodeQuad(DecodedPrim *prim, const std::vector<uint32_t> &w)
{
    prim->kind = PrimKind::Quad;
    const bool textured = (prim->code & 4) != 0;
    const bool shaded = (prim->code & 0x10) != 0;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    size_t at = 1;
    for (int corner = 0; corner < 4; corner++) {
        if (corner > 0 && shaded) {
            at++; // the corner's colour
        }
        // A truncated packet returns with only the corners it has read; w and h stay 0.
        if (at >= w.size()) {
            return;
        }
        const int32_t x = Low(w[at]), y = High(w[at]);
        at++;
        if (textured && at < w.size()) {
            if (corner == 0) {
                Texture(prim, w[at]);
            } else if (corner == 1) {
                prim->page = (int32_t)(w[at] >> 16);
            }
            at++;
        }
        // The first corner seeds all four bounds. For example, corners (10,20), (50,20), (10,60)
        // and (50,60) give w 40 and h 40.
        minX = corner == 0 || x < minX ? x : minX;
        maxX = corner == 0 || x > maxX ? x : maxX;
        minY = corner == 0 || y < minY ? y : minY;
        maxY = corner == 0 || y > maxY ? y : maxY;
        if (corner == 0) {
            prim->x = x;
            prim->y = y;
        }
    }
    prim->w = maxX - minX;
    prim->h = maxY - minY;
}

} // namespace

DecodedPrim DecodePacket(const OtPacket &packet, int32_t table)
{
    DecodedPrim prim;
    prim.table = table;
    prim.entry = packet.entry;
    prim.code = packet.code;
    const std::vector<uint32_t> &w = packet.words;
    // An empty packet keeps kind Other and every default except table, entry and code.
    if (w.empty()) {
        return prim;
    }
    prim.colour = w[0] & 0xFFFFFF;
    prim.semiTransparent = (packet.code & 2) != 0;
    if (packet.code == 0xE1) {
        prim.kind = PrimKind::Mode;
        // Only the page bits under mask 0x9FF are kept; the colour and the transparency flag are
        // cleared because this packet draws nothing.
        prim.page = (int32_t)(w[0] & 0x9FF);
        prim.colour = 0;
        prim.semiTransparent = false;
    } else if ((packet.code & 0xE0) == 0x60) {
        DecodeRectangle(&prim, w);
    } else if ((packet.code & 0xE8) == 0x28) {
        DecodeQuad(&prim, w);
    }
    return prim;
}

std::vector<DecodedPrim> RecordFrame(const void *ot0, const void *ot1, int32_t entries)
{
    std::vector<DecodedPrim> prims;
    int32_t table = 0;
    // Table 0 is read before table 1, so indices into the result follow drawing order.
    for (const void *ot : {ot0, ot1}) {
        const OtWalk walk = WalkOrderingTable(ot, entries);
        for (const OtPacket &packet : walk.packets) {
            prims.push_back(DecodePacket(packet, table));
        }
        table++;
    }
    return prims;
}

} // namespace zvtest
