// The music list's helpers, the shuffle bag's advance and the pure step
// functions of the scenes over the track world, against values worked by
// hand from the scenes' rules.
#include "game/math/game_math.h"
#include "game/menu/menu_text.h"
#include "game/scene/track_world_scenes.h"
#include "game/sound/bgm_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>
#include <vector>

namespace {

TEST(BgmList, EntriesPlayTheirCdTracks)
{
    struct Case {
        int32_t entry, track;
    };
    // Entries 0..8 play tracks 3..11, entry 9 track 17; anything else the
    // first entry's track.
    const Case cases[] = {{0, 3}, {1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 8}, {6, 9},
                          {7, 10}, {8, 11}, {9, 17}, {-1, 3}, {10, 3}};
    for (const Case &c : cases) {
        EXPECT_EQ(BgmCdTrack(c.entry), c.track) << c.entry;
    }
}

TEST(BgmList, IndexWrapsAndCountClamps)
{
    struct Wrap {
        int32_t index, count, wrapped;
    };
    for (const Wrap &c : {Wrap{8, 9, 8}, Wrap{9, 9, 0}, Wrap{-1, 9, 8}, Wrap{5, 0, 0}, Wrap{-7, 0, 0}}) {
        EXPECT_EQ(WrapBgmTrackIndex(c.index, c.count), c.wrapped) << c.index << " in " << c.count;
    }
    struct Clamp {
        int32_t count, clamped;
    };
    for (const Clamp &c : {Clamp{-3, 0}, Clamp{0, 0}, Clamp{10, 10}, Clamp{11, 10}}) {
        EXPECT_EQ(ClampBgmTrackCount(c.count), c.clamped) << c.count;
    }
}

TEST(BgmList, BagEntryAtAPosition)
{
    const uint8_t bag[10] = {4, 2, 7, 0, 9, 1, 3, 8, 6, 5};
    const uint8_t broken[3] = {1, 200, 2};
    struct Case {
        const uint8_t *bag;
        int32_t count, position, entry;
    };
    const Case cases[] = {
        {nullptr, 9, 0, 0},  // no bag
        {bag, 0, 3, 0},      // no tracks
        {bag, 11, 9, 5},     // the count capped at 10
        {bag, 11, 10, 4},    // position 10 of 10 wraps to 0
        {bag, 10, -1, 5},    // a negative position counts from the end
        {bag, 5, 4, 0},      // entry 9 is not below the count 5
        {broken, 3, 1, 0},   // an entry past the list
        {broken, 3, 2, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BgmShuffleTrackAt(c.bag, c.count, c.position), c.entry) << c.count << " at " << c.position;
    }
}

// Over many refills no entry plays twice in a row, every bag is a
// permutation, and a single track repeats.
TEST(BgmShuffleBag, NeverRepeatsAcrossARefill)
{
    const int32_t savedCount = g_BgmTrackCount;
    for (int32_t count = 1; count <= 10; count++) {
        for (uint32_t seed = 0; seed < 200; seed++) {
            g_RandomSeed = seed * 2654435761u;
            g_BgmTrackCount = count;
            ShuffleBgmOrder();
            int32_t previous = -1;
            for (int32_t step = 0; step < 100; step++) {
                if (g_BgmShuffleIndex == 0) {
                    std::vector<int32_t> bag(g_BgmShuffleOrder, g_BgmShuffleOrder + count);
                    std::sort(bag.begin(), bag.end());
                    for (int32_t i = 0; i < count; i++) {
                        ASSERT_EQ(bag[(size_t)i], i) << "count " << count << " seed " << seed;
                    }
                }
                const int32_t entry = BgmShuffleTrackAt(g_BgmShuffleOrder, g_BgmTrackCount, g_BgmShuffleIndex);
                if (count == 1) {
                    ASSERT_EQ(entry, 0);
                } else {
                    ASSERT_NE(entry, previous) << "count " << count << " seed " << seed << " step " << step;
                }
                AdvanceBgmShuffleBag(entry);
                ASSERT_GE(g_BgmShuffleIndex, 0);
                ASSERT_LT(g_BgmShuffleIndex, count);
                previous = entry;
            }
        }
    }
    g_BgmTrackCount = 0;
    g_BgmShuffleIndex = 4;
    AdvanceBgmShuffleBag(0);
    EXPECT_EQ(g_BgmShuffleIndex, 0) << "without tracks the position is 0";
    g_BgmTrackCount = savedCount;
    ShuffleBgmOrder();
}

TEST(PrologueRules, RowsAreLitInTheMiddleBand)
{
    struct Case {
        int32_t y, level;
    };
    // 127 on rows 96..144; 127 - (192 - 2y) above, 127 - (2y - 288) below,
    // never below 0.
    for (const Case &c : {Case{32, 0}, Case{95, 125}, Case{96, 127}, Case{144, 127}, Case{145, 125},
                          Case{208, 0}, Case{-500, 0}, Case{64, 63}}) {
        EXPECT_EQ(PrologueLineIntensity(c.y), c.level) << c.y;
    }
}

// The default rows stand where the scene places them, and each text ends
// inside the 320-pixel screen in the 8-pixel font.
TEST(PrologueRules, DefaultRowsAtTheirPlaces)
{
    struct Place {
        int32_t x, y;
    };
    const Place places[] = {{36, 6},   {36, 23},  {100, 40}, {24, 66},  {28, 83},  {12, 100}, {32, 116},
                            {32, 133}, {32, 150}, {112, 166}, {40, 193}, {24, 210}, {52, 226}, {116, 253}};
    ASSERT_EQ(g_PrologueLineCount, 14);
    for (int32_t row = 0; row < 14; row++) {
        SCOPED_TRACE(row);
        const PrologueLine &line = g_PrologueLines[row];
        EXPECT_EQ(line.position, places[row].y * 65536 + places[row].x);
        ASSERT_NE(line.text, nullptr);
        EXPECT_LE((int32_t)strlen(line.text), (320 - places[row].x) / 8);
    }
}

TEST(PrologueRules, CutsCarsAndWorldFrames)
{
    struct Case {
        int32_t value, car, cut;
    };
    for (const Case &c : {Case{-1, 0, 0}, Case{0, 0, 0}, Case{10, 10, 10}, Case{11, 0, 10}}) {
        EXPECT_EQ(PrologueCameraIndex(c.value), c.car) << c.value;
        EXPECT_EQ(PrologueCameraCutIndex(c.value), c.cut) << c.value;
    }
    for (int32_t timer : {15, 1055}) {
        EXPECT_EQ(IsPrologueWorldActive(timer), 0) << timer;
    }
    for (int32_t timer : {16, 1054}) {
        EXPECT_EQ(IsPrologueWorldActive(timer), 1) << timer;
    }
    EXPECT_EQ(NextPrologueTimer(1280), 1280);
    EXPECT_EQ(NextPrologueTimer(-5), 0);
}

TEST(AttractRules, WashesAndEnd)
{
    struct Case {
        int32_t timer, opening, closing;
    };
    // Opening 321 - 11t (tile at most 255), closing 5t - 8700 after 1740.
    for (const Case &c : {Case{0, 255, 0}, Case{29, 2, 0}, Case{30, 0, 0}, Case{1740, 0, 0}, Case{1741, 0, 5},
                          Case{1791, 0, 255}, Case{1800, 0, 255}}) {
        EXPECT_EQ(AttractOpeningWashLevel(c.timer), c.opening) << c.timer;
        EXPECT_EQ(AttractClosingWashLevel(c.timer), c.closing) << c.timer;
    }
    EXPECT_EQ(ShouldStartAttractExitFade(1739), 0);
    EXPECT_EQ(ShouldStartAttractExitFade(1740), 1);
    EXPECT_EQ(ShouldReturnFromAttractDemo(1799), 0);
    EXPECT_EQ(ShouldReturnFromAttractDemo(1800), 1);
    EXPECT_EQ(NextAttractRaceTimer(1800), 1800);
    EXPECT_EQ(NextAttractLoadTimer(10000), 10000);
    EXPECT_EQ(NextBgmSelectTimer(9999), 10000);
    struct Fade {
        int32_t step, timer, fade, delay, level;
    };
    // Loading: 4t - delay within 0..127; running: the fade level.
    for (const Fade &c : {Fade{0, 3, 0, 15, 0}, Fade{0, 4, 0, 15, 1}, Fade{0, 40, 0, 15, 127},
                          Fade{0, 70, 0, 256, 24}, Fade{1, 70, 200, 15, 127}, Fade{1, 9, -3, 256, 0},
                          Fade{1, 9, 64, 256, 64}}) {
        EXPECT_EQ(AttractTitleFadeLevel(c.step, c.timer, c.fade, c.delay), c.level) << c.step << " " << c.timer;
    }
}

} // namespace
