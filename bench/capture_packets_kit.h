// Captures of hand-made 2D packets for the replay benchmarks: a page word,
// a textured sprite, a flat quad and a shaded one in runs of four, spread
// over the screen.
#pragma once

#include "render/frame_capture.h"

#include <initializer_list>
#include <memory>
#include <stdint.h>

namespace zvbench {

inline uint32_t Xy(int32_t x, int32_t y)
{
    return (uint32_t)(uint16_t)y << 16 | (uint16_t)x;
}

inline void AddPacket(CaptureSnapshot *c, std::initializer_list<uint32_t> words)
{
    CapturePacket &p = c->packets[c->packetCount++];
    p = CapturePacket{};
    p.skyTile = -1;
    p.wordCount = (uint8_t)words.size();
    int32_t i = 0;
    for (uint32_t w : words) {
        p.words[i++] = w;
    }
}

inline std::unique_ptr<CaptureSnapshot> MixedPacketCapture(int32_t packets)
{
    auto c = std::make_unique<CaptureSnapshot>();
    for (int32_t i = 0; c->packetCount < packets; i++) {
        const int32_t x = (i * 37) % 300, y = (i * 13) % 220;
        switch (i % 4) {
        case 0:
            AddPacket(c.get(), {0xE100020A});
            break;
        case 1:
            AddPacket(c.get(), {0x64808080, Xy(x, y), 0x7FC00000 | Xy(8, 8), Xy(16, 8)});
            break;
        case 2:
            AddPacket(c.get(), {0x28204060, Xy(x, y), Xy(x + 12, y), Xy(x, y + 6), Xy(x + 12, y + 6)});
            break;
        default:
            AddPacket(c.get(), {0x38FF0000, Xy(x, y), 0x0000FF00, Xy(x + 20, y), 0x000000FF, Xy(x, y + 10),
                                0x00FFFFFF, Xy(x + 20, y + 10)});
            break;
        }
    }
    return c;
}

} // namespace zvbench
