// The whole program in a grand-prix race on the builder disc (course 0,
// class 0), booted directly and stopped at a logic frame with the frame
// written to a picture: the rivals are drawn in either presentation. The
// disc's grid puts the player twelfth, behind the eleven rivals, whose
// bodies are flat boxes in (31, 31, 4 b) (5-bit, body b 0..6): yellow to
// pale yellow, apart from every other colour of the race picture.
#include "tests/support/temp_dir.h"
#include "tests/window/window_test_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

constexpr long long kCountdownFrame = 150; // the intro camera ends at 90, the race starts after 210
constexpr long long kRacingFrame = 270;    // a second of racing: the rivals left the grid
// The grid fills thousands of pixels at 320 x 240, a second later the
// field a few hundred; a picture without rivals has a few dozen at most
// (the countdown board's dark frame).
constexpr int kFewestGridPixels = 1000;
constexpr int kFewestRacingPixels = 100;

// Yellow of any brightness: the classic presentation shows the bodies'
// flat colours as they are (255, 255, 0..198), the modern one lights them
// (a face turned from the light may come out as dark as (21, 21, 0), and a
// sunlit one takes the green of the day's sky and ground light, as green as
// (200, 244, 45) with shadows off). The player's orange, the grey-blue
// road, the green ground, the blue sky and the countdown board's red all
// fail it.
bool RivalColour(int r, int g, int b)
{
    return r >= 20 && g >= r - (8 + r / 10) && g <= r + 8 + r / 4 && b <= r - std::max(12, r / 5);
}

struct RivalPixels {
    int count = 0;
    long long sumX = 0, sumY = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

class RivalRaceProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zvwin::PrepareRaceProgram(m_dir.path(), &m_cue, &m_environment));
        zvtest::WriteFile(m_dir.sub("race.ini"),
                          "[boot]\ndirect = 1\n[race]\nmode = grand-prix\ncourse = 0\nclass = 0\n");
    }

    // The rival pixels of a picture.
    static RivalPixels Count(const zvwin::RacePicture &picture)
    {
        RivalPixels found;
        const unsigned char *p = picture.rgb.data();
        for (int y = 0; y < picture.height; y++) {
            for (int x = 0; x < picture.width; x++, p += 3) {
                if (!RivalColour(p[0], p[1], p[2])) {
                    continue;
                }
                found.count++;
                found.sumX += x, found.sumY += y;
                found.minX = std::min(found.minX, x), found.maxX = std::max(found.maxX, x);
                found.minY = std::min(found.minY, y), found.maxY = std::max(found.maxY, y);
            }
        }
        return found;
    }

    // The program stopped at this race frame in this presentation; the
    // rival pixels of the frame it wrote. Given an earlier race frame, the
    // same run also dumps the frame presented there, and *atEarlier gets
    // its rival pixels: one run shows both moments.
    RivalPixels Run(const char *renderer, long long frame, long long earlier = -1, RivalPixels *atEarlier = nullptr)
    {
        std::vector<std::string> dump;
        if (earlier >= 0) {
            dump = {"diagnostics.modern_dump=earlier.ppm", "diagnostics.modern_dump_scene_id=12",
                    "diagnostics.modern_dump_timer=" + std::to_string(earlier)};
            zvtest::RemoveTree(m_dir.sub("work") + "/earlier.ppm");
        }
        zvwin::RacePicture picture;
        const bool ran = zvwin::RunRaceToPicture(m_dir.path(), m_cue, m_environment, m_dir.sub("race.ini"), renderer,
                                                 frame, &picture, dump);
        if (earlier >= 0) {
            zvwin::RacePicture before;
            EXPECT_TRUE(zvwin::ReadRacePicture(m_dir.sub("work") + "/earlier.ppm", &before))
                << renderer << ": no dump of race frame " << earlier;
            *atEarlier = Count(before);
        }
        return ran ? Count(picture) : RivalPixels{};
    }

    zvtest::TempDir m_dir;
    std::string m_cue;
    std::vector<std::string> m_environment;
};

// At the countdown the field stands on the grid ahead of the player; a
// second into the race it has moved off: rivals are still in the picture,
// elsewhere. One run to the later frame dumps the countdown's on its way.
TEST_F(RivalRaceProgramTest, RivalsStandOnTheGridAndDriveOffInTheClassicPresentation)
{
    RivalPixels grid;
    const RivalPixels racing = Run("classic", kRacingFrame, kCountdownFrame, &grid);
    EXPECT_GE(grid.count, kFewestGridPixels) << "the field on the grid at the countdown";
    EXPECT_GE(racing.count, kFewestRacingPixels) << "rivals in the picture once the race runs";
    if (grid.count > 0 && racing.count > 0) {
        const bool moved = grid.minX != racing.minX || grid.maxX != racing.maxX || grid.minY != racing.minY ||
                           grid.maxY != racing.maxY;
        EXPECT_TRUE(moved) << "the rival pixels cover the same place at frames " << kCountdownFrame << " and "
                           << kRacingFrame;
    }
}

// The autopilot drives the player through the field on course 1 (chase
// view) and passes rivals close by the camera: from one race frame to the
// next a rival jumps from one side of the screen to the other, or from
// filling the lower screen to a few hundred pixels. The classic
// presentation's display-rate frame halfway between two race frames shows
// as many rival pixels as one of the two race frames or a number in
// between: a rival drawn in between across the screen showed thousands
// more (at the second pass: 4,268 against 1,697 and 458). One
// run at the game's rate dumps each race frame, one at display rate each
// frame halfway to the next.
TEST_F(RivalRaceProgramTest, ClassicDisplayFramesShowNoRivalInBetweenTheRaceFramesPictures)
{
    zvtest::WriteFile(m_dir.sub("pass.ini"), "[boot]\ndirect = 1\n[race]\nmode = grand-prix\ncourse = 1\nclass = 0\n"
                                             "[start]\ncamera = 1\n[autopilot]\nenabled = 1\nspeed = 10000\n");
    constexpr long long kFirst = 266, kStop = 282; // race frames around two passes
    // A smear differs by thousands; rivals moving on screen a hundred at most.
    constexpr int kMargin = 400;
    const struct {
        const char *prefix;
        const char *rate;
    } runs[] = {{"race", "video.fps=logic"}, {"halfway", "diagnostics.display_fraction_percent=50"}};
    for (const auto &run : runs) {
        zvwin::RacePicture last;
        ASSERT_TRUE(zvwin::RunRaceToPicture(m_dir.path(), m_cue, m_environment, m_dir.sub("pass.ini"), "classic", kStop,
                                            &last,
                                            {run.rate, std::string("diagnostics.modern_dump=") + run.prefix,
                                             "diagnostics.modern_dump_every=1", "diagnostics.modern_dump_scene_id=12",
                                             "diagnostics.modern_dump_timer=" + std::to_string(kFirst)}));
    }
    // The dumps are named by the main loop's frame, the same in both runs.
    const auto count = [this](const char *prefix, int frame, int *out) {
        char name[64];
        snprintf(name, sizeof(name), "/%s-%06d.ppm", prefix, frame);
        zvwin::RacePicture picture;
        if (!zvwin::ReadRacePicture(m_dir.sub("work") + name, &picture)) {
            return false;
        }
        *out = Count(picture).count;
        return true;
    };
    int checked = 0, passes = 0;
    for (int frame = 0; frame < 1000; frame++) {
        int before = 0, halfway = 0, after = 0;
        if (!count("race", frame, &before) || !count("race", frame + 1, &after) || !count("halfway", frame, &halfway)) {
            continue;
        }
        checked++;
        passes += abs(after - before) > 5000;
        EXPECT_GE(halfway, std::min(before, after) - kMargin) << "halfway from frame " << frame << " (" << before
                                                              << " and " << after << " rival pixels)";
        EXPECT_LE(halfway, std::max(before, after) + kMargin) << "halfway from frame " << frame << " (" << before
                                                              << " and " << after << " rival pixels)";
    }
    EXPECT_GE(checked, 12) << "race frames with their halfway frames";
    EXPECT_GE(passes, 2) << "rivals passing the camera";
}

TEST_F(RivalRaceProgramTest, RivalsStandOnTheGridInTheModernPresentation)
{
    const RivalPixels grid = Run("modern", kCountdownFrame);
    EXPECT_GE(grid.count, kFewestGridPixels) << "the field on the grid at the countdown";
}

} // namespace
