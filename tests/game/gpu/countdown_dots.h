// The countdown board's 16 x 32 dots in video memory read back at 320
// pixels a row: each 2 x 1 dot at (205 - 3k, 90 + 2r) bright (255, 32, 0)
// where bit k of the glyph's row r is set, dim (64, 16, 0) where not, both
// exact in 5 bits. Reports the first eight wrong pixels; the count of all.
#pragma once

#include "game/data/game_data.h"
#include "tests/game/gpu/frame_draw.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <vector>

namespace zvgame {

inline int32_t WrongCountdownDots(const std::vector<uint16_t> &vram, int32_t glyph)
{
    constexpr size_t kStride = 320;
    const uint16_t bright = Pixel(31, 4, 0), dim = Pixel(8, 2, 0);
    int32_t wrong = 0;
    for (int32_t r = 0; r < 16; r++) {
        const uint32_t row = g_CountdownGlyphTable[glyph][r];
        for (int32_t k = 0; k < 32; k++) {
            const int32_t x = 205 - 3 * k, y = 90 + 2 * r;
            const uint16_t want = (row >> k & 1) != 0 ? bright : dim;
            for (int32_t dx = 0; dx < 2; dx++) {
                const uint16_t got = vram[(size_t)y * kStride + (size_t)(x + dx)];
                if (got != want && wrong++ < 8) {
                    ADD_FAILURE() << "dot row " << r << " column " << k << " at (" << x + dx << ", " << y
                                  << "): " << got << ", want " << want;
                }
            }
        }
    }
    return wrong;
}

} // namespace zvgame
