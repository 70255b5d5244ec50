// GP0 word streams for the seeds of the targets that decode or draw them,
// built with the SDK layer's own packet setters: every drawing primitive
// kind (flat and shaded, textured and not, polygons, sprites, tiles, lines,
// one semi-transparent) and the drawing-environment words before them.
#pragma once

#include "tesk/src/tesk/libgpu.h"

#include <stdint.h>
#include <string.h>

#include <vector>

// The GP0 words of a packet: the 32-bit words after its tag (a drawing
// primitive) or the low halves of its 64-bit words (an environment packet).
template <typename Packet>
inline void GpuSeedAppend(std::vector<uint32_t> *words, const Packet &packet, bool wideWords = false)
{
    const uint8_t *body = (const uint8_t *)&packet + sizeof(PacketTag);
    const size_t step = wideWords ? 8 : 4;
    for (size_t i = 0; i < (size_t)(packet.tag.count & 0xFF); i++) {
        uint32_t word;
        memcpy(&word, body + i * step, sizeof(word));
        words->push_back(word);
    }
}

// Drawing primitives only (GP0 0x20..0x7F).
inline std::vector<uint32_t> GpuSeedPrimitives(void)
{
    std::vector<uint32_t> words;
    const uint16_t tpage = GetTPage(0, 0, 640, 0);
    const uint16_t clut = GetClut(0, 480);

    PolyF3Packet f3 = {};
    SetPolyF3(&f3);
    f3.r0 = 200, f3.g0 = 40, f3.b0 = 10;
    f3.x0 = 10, f3.y0 = 10, f3.x1 = 100, f3.y1 = 20, f3.x2 = 50, f3.y2 = 90;
    GpuSeedAppend(&words, f3);

    PolyG3Packet g3 = {};
    SetPolyG3(&g3);
    SetSemiTrans(&g3, 1);
    g3.r0 = 255, g3.g1 = 255, g3.b2 = 255;
    g3.x0 = 120, g3.y0 = 30, g3.x1 = 220, g3.y1 = 60, g3.x2 = 160, g3.y2 = 140;
    GpuSeedAppend(&words, g3);

    PolyFT4Packet ft4 = {};
    SetPolyFT4(&ft4);
    ft4.r0 = ft4.g0 = ft4.b0 = 128;
    ft4.x0 = 20, ft4.y0 = 120, ft4.x1 = 84, ft4.y1 = 120, ft4.x2 = 20, ft4.y2 = 184, ft4.x3 = 84, ft4.y3 = 184;
    ft4.u1 = 63, ft4.v2 = 63, ft4.u3 = 63, ft4.v3 = 63;
    ft4.tpage = tpage, ft4.clut = clut;
    GpuSeedAppend(&words, ft4);

    PolyGT4Packet gt4 = {};
    SetPolyGT4(&gt4);
    gt4.r0 = 255, gt4.g1 = 255, gt4.b2 = 255, gt4.r3 = gt4.g3 = gt4.b3 = 90;
    gt4.x0 = 200, gt4.y0 = 150, gt4.x1 = 300, gt4.y1 = 160, gt4.x2 = 190, gt4.y2 = 230, gt4.x3 = 310, gt4.y3 = 225;
    gt4.u1 = 31, gt4.v2 = 31, gt4.u3 = 31, gt4.v3 = 31;
    gt4.tpage = tpage, gt4.clut = clut;
    GpuSeedAppend(&words, gt4);

    SpritePacket sprite = {};
    SetSprt(&sprite);
    sprite.r0 = sprite.g0 = sprite.b0 = 128;
    sprite.x0 = 260, sprite.y0 = 10, sprite.u0 = 8, sprite.v0 = 8, sprite.w = 16, sprite.h = 24;
    sprite.clut = clut;
    GpuSeedAppend(&words, sprite);

    TilePacket tile = {};
    SetTile(&tile);
    tile.g0 = 90;
    tile.x0 = 0, tile.y0 = 200, tile.w = 40, tile.h = 40;
    GpuSeedAppend(&words, tile);

    LineF2Packet line = {};
    SetLineF2(&line);
    line.r0 = line.g0 = line.b0 = 255;
    line.x0 = 5, line.y0 = 235, line.x1 = 315, line.y1 = 5;
    GpuSeedAppend(&words, line);
    return words;
}

// The drawing environment (mode, area 320 x 240, offset), a fill, a 4 x 2
// image load, then the primitives.
inline std::vector<uint32_t> GpuSeedCommands(void)
{
    std::vector<uint32_t> words;
    const RECT window = {0, 0, 0, 0};
    DrawModePacket mode = {};
    SetDrawMode(&mode, 1, 1, GetTPage(0, 0, 640, 0), &window);
    GpuSeedAppend(&words, mode, true);
    const RECT area = {0, 0, 320, 240};
    DrawAreaPacket clip = {};
    SetDrawArea(&clip, &area);
    GpuSeedAppend(&words, clip, true);
    const int16_t origin[2] = {0, 0};
    DrawOffsetPacket offset = {};
    SetDrawOffset(&offset, origin);
    GpuSeedAppend(&words, offset, true);
    // Fill (0x02: colour, top left, size) and image load (0xA0: top left,
    // size, two pixels a word).
    words.insert(words.end(), {0x02102030u, 0x00000000u, 0x00100010u});
    words.insert(words.end(), {0xA0000000u, 0x01E00000u, 0x00020004u, 0x7FFF001Fu, 0x03E07C00u, 0x80000421u,
                               0x00001234u});
    const std::vector<uint32_t> primitives = GpuSeedPrimitives();
    words.insert(words.end(), primitives.begin(), primitives.end());
    return words;
}
