// What the CPU read cache still knows after rectangles are marked changed
// and written: hand-worked cases, then a long sequence checked pixel by
// pixel against the plain model of one flag per pixel (a mark clears the
// flags of its rectangle, a write sets them). No GPU device is needed.
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <vector>

namespace {

void KnowEverything(void)
{
    memset(g_vramReadCache.valid, 1, sizeof(g_vramReadCache.valid));
    memset(g_vramReadCache.staleTiles, 0, sizeof(g_vramReadCache.staleTiles));
    memset(g_vramReadCache.knownTiles, 0xFF, sizeof(g_vramReadCache.knownTiles));
}

void Write(const VramRect &rect, uint16_t value)
{
    std::vector<uint16_t> pixels((size_t)rect.w * (size_t)rect.h, value);
    VramReadCacheWrite(rect, pixels.data());
}

TEST(GpuReadCache, MarksForgetTheirRectanglesAndWritesTeachOnlyTheirs)
{
    struct Probe {
        VramRect rect;
        bool known;
    };
    struct Case {
        const char *what;
        VramRect mark;
        VramRect write; // w 0: none
        Probe probes[6];
    };
    const Case cases[] = {
        {"whole tiles, then a small write inside one", {64, 32, 96, 64}, {70, 40, 4, 2},
         {{{70, 40, 4, 2}, true},
          {{74, 40, 1, 1}, false},     // beside the write, in its tile
          {{64, 32, 32, 32}, false},   // the rest of that tile
          {{96, 32, 32, 32}, false},   // the next marked tile
          {{32, 32, 32, 64}, true},    // the tiles left of the mark
          {{160, 32, 32, 64}, true}}}, // and right of it
        {"no whole tile: the rectangle only", {40, 40, 60, 30}, {0, 0, 0, 0},
         {{{39, 40, 1, 30}, true},
          {{40, 40, 1, 1}, false},
          {{99, 69, 1, 1}, false},
          {{100, 40, 1, 30}, true},
          {{40, 70, 60, 1}, true},
          {{40, 39, 60, 1}, true}}},
        // Columns 32..95 whole in tile rows 0 and 1, edges 10..31 and 96..109.
        {"whole tiles between edges", {10, 0, 100, 64}, {40, 10, 8, 8},
         {{{40, 10, 8, 8}, true},
          {{32, 0, 8, 10}, false},
          {{64, 0, 32, 32}, false},
          {{10, 0, 22, 64}, false},
          {{110, 0, 1, 64}, true},
          {{0, 0, 10, 64}, true}}},
        {"a write across a marked tile and a known one", {0, 0, 32, 32}, {16, 16, 32, 4},
         {{{16, 16, 32, 4}, true},
          {{0, 0, 16, 16}, false},
          {{0, 0, 32, 32}, false},
          {{32, 0, 32, 32}, true},
          {{0, 32, 64, 1}, true},
          {{15, 16, 1, 1}, false}}},
        {"a mark reaching past video memory", {1000, 500, 100, 100}, {0, 0, 0, 0},
         {{{999, 500, 1, 12}, true},
          {{1000, 500, 24, 12}, false},
          {{1000, 499, 24, 1}, true},
          {{1023, 511, 1, 1}, false},
          {{992, 480, 8, 20}, true},
          {{0, 500, 1000, 12}, true}}},
        {"all of video memory, then a CLUT", {0, 0, 1024, 512}, {0, 480, 16, 1},
         {{{0, 480, 16, 1}, true},
          {{16, 480, 1, 1}, false},
          {{0, 481, 16, 1}, false},
          {{0, 0, 1024, 512}, false},
          {{1023, 0, 1, 1}, false},
          {{0, 479, 16, 1}, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KnowEverything();
        MarkVramDirty(c.mark.x, c.mark.y, c.mark.w, c.mark.h);
        if (c.write.w > 0) {
            Write(c.write, 0x1234);
        }
        for (const Probe &probe : c.probes) {
            EXPECT_EQ(VramReadCacheCovers(probe.rect), probe.known)
                << probe.rect.x << "," << probe.rect.y << " " << probe.rect.w << "x" << probe.rect.h;
        }
    }
}

TEST(GpuReadCache, ForgettingAllLeavesOnlyLaterWritesKnownUntilTheyChange)
{
    KnowEverything();
    MarkVramDirty(0, 0, 64, 64);
    VramReadCacheForgetAll();
    EXPECT_FALSE(VramReadCacheCovers({512, 256, 1, 1}));
    Write({0, 0, 8, 8}, 7);
    EXPECT_TRUE(VramReadCacheCovers({0, 0, 8, 8}));
    EXPECT_FALSE(VramReadCacheCovers({8, 0, 1, 1}));
    EXPECT_FALSE(VramReadCacheCovers({0, 8, 1, 1}));
    // A change over part of the written pixels forgets that part only.
    MarkVramDirty(4, 4, 8, 8);
    EXPECT_TRUE(VramReadCacheCovers({0, 0, 8, 4}));
    EXPECT_TRUE(VramReadCacheCovers({0, 4, 4, 4}));
    EXPECT_FALSE(VramReadCacheCovers({4, 4, 1, 1}));
    EXPECT_FALSE(VramReadCacheCovers({7, 7, 1, 1}));
}

// Marks of every size and place (some reaching outside video memory) and
// writes between them; every so often each pixel's answer, and the value a
// known pixel reads, is compared with the model.
TEST(GpuReadCache, AnswersAsIfEveryPixelHadItsOwnFlag)
{
    VramReadCacheForgetAll();
    std::vector<uint8_t> known(kVramPixels, 0);
    std::vector<uint16_t> value(kVramPixels, 0);
    uint32_t seed = 12345;
    const auto next = [&seed](int32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (int32_t)((seed >> 8) % (uint32_t)n);
    };
    for (int32_t step = 1; step <= 240; step++) {
        if (step % 3 == 0) {
            const int32_t x = next(kVramWidth);
            const int32_t y = next(kVramHeight);
            const VramRect rect = {x, y, 1 + next(std::min(96, kVramWidth - x)), 1 + next(std::min(64, kVramHeight - y))};
            Write(rect, (uint16_t)step);
            for (int32_t row = rect.y; row < rect.y + rect.h; row++) {
                for (int32_t column = rect.x; column < rect.x + rect.w; column++) {
                    known[(size_t)row * kVramWidth + column] = 1;
                    value[(size_t)row * kVramWidth + column] = (uint16_t)step;
                }
            }
        } else {
            const int32_t x = next(kVramWidth + 100) - 50;
            const int32_t y = next(kVramHeight + 100) - 50;
            const int32_t w = 1 + next(step % 2 ? 400 : 40);
            const int32_t h = 1 + next(step % 2 ? 300 : 40);
            MarkVramDirty(x, y, w, h);
            for (int32_t row = std::max(y, 0); row < std::min(y + h, (int32_t)kVramHeight); row++) {
                for (int32_t column = std::max(x, 0); column < std::min(x + w, (int32_t)kVramWidth); column++) {
                    known[(size_t)row * kVramWidth + column] = 0;
                }
            }
        }
        if (step % 40 != 0) {
            continue;
        }
        size_t wrong = 0;
        for (int32_t row = 0; row < kVramHeight; row++) {
            for (int32_t column = 0; column < kVramWidth; column++) {
                const size_t at = (size_t)row * kVramWidth + column;
                const VramRect pixel = {column, row, 1, 1};
                const bool covered = VramReadCacheCovers(pixel);
                uint16_t read = 0;
                if (covered) {
                    VramReadCacheRead(pixel, &read);
                }
                if (covered != (known[at] != 0) || (covered && read != value[at])) {
                    if (wrong++ < 8) {
                        ADD_FAILURE() << "step " << step << ": pixel " << column << "," << row;
                    }
                }
            }
        }
        ASSERT_EQ(wrong, 0u) << "step " << step;
    }
}

} // namespace
