// The whole program in a race on the builder disc (course 0, class 0),
// booted directly and stopped at one logic frame of the countdown with the
// frame written to a picture at scale 1 and 4:3, once in each presentation:
// both show the same world. In every band of 24 rows the pixels of the
// road, the ground, the sky and the player's car number the same in both
// pictures within a small margin.
//
// The colour classes come from the builder's palette: the terrain's road
// texels are (17, 17, 19) and its ground (0, 18, 0) in 5-bit levels, lit
// by 132; the classic presentation shows them as grey with a touch of blue
// and as mid green, the modern one lights them (the road no darker than
// grey 60 and at most 64 bluer than red, the ground no brighter than green
// 215). The sky is the environment's blue, brightest in blue, then green.
// The player's car (both boxes, the body and the cabin above it) is flat
// (252, 164, 4), stored as (31, 20, 0): the classic presentation shows
// (255, 164, 0), the modern one lights it (about (213, 157, 0)); orange,
// green between half the red and the red less 40, next to no blue, apart
// from the countdown board's red digits. The rivals are yellow, in none of
// the classes. The HUD is the same 2D layer in both; its greens are
// brighter than the ground.
#include "tests/support/temp_dir.h"
#include "tests/window/window_test_kit.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr long long kCountdownFrame = 150; // the intro camera ends at 90, the race starts after 210
constexpr int kWidth = 320, kHeight = 240, kBandRows = 24;
// Three rows' worth: where the ground meets the sky the two pictures stand
// up to three rows apart in the chase view (a few hundred pixels); a
// missing road differs by thousands.
constexpr int kMargin = 3 * kWidth;

enum Class { kRoad, kGround, kSky, kCar, kClassCount };
const char *const kClassNames[kClassCount] = {"road", "ground", "sky", "car"};

int Classify(int r, int g, int b)
{
    if (b >= 180 && b > g && g > r) {
        return kSky;
    }
    if (r >= 60 && abs(r - g) <= 16 && b >= r - 8 && b <= r + 64) {
        return kRoad;
    }
    if (r <= 40 && b <= 40 && g >= 60 && g <= 215) {
        return kGround;
    }
    if (r >= 120 && 2 * g >= r && g <= r - 40 && b <= 40) {
        return kCar;
    }
    return kClassCount;
}

struct Row {
    const char *testName;
    const char *mode;
    int camera; // the scenario's start camera: 0 in-car, 1 chase
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.testName;
}

const Row kRows[] = {
    {"TimeAttackChase", "time-attack", 1},
    {"TimeAttackInCar", "time-attack", 0},
    {"GrandPrixChase", "grand-prix", 1},
    // From the back of the grid the in-car view looks over the rivals:
    // without their cabins the modern picture showed some 1,100 more sky
    // pixels in rows 96..119.
    {"GrandPrixInCar", "grand-prix", 0},
};

class RaceFramePresentationsTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zvwin::PrepareRaceProgram(m_dir.path(), &m_cue, &m_environment));
    }

    // The program stopped at the countdown frame in this presentation; the
    // class of each pixel of the picture it wrote (empty on failure).
    std::vector<uint8_t> Run(const Row &row, const char *renderer)
    {
        zvtest::WriteFile(m_dir.sub("race.ini"), std::string("[boot]\ndirect = 1\n[race]\nmode = ") + row.mode +
                                                     "\ncourse = 0\nclass = 0\n[start]\ncamera = " +
                                                     std::to_string(row.camera) + "\n");
        zvwin::RacePicture picture;
        if (!zvwin::RunRaceToPicture(m_dir.path(), m_cue, m_environment, m_dir.sub("race.ini"), renderer,
                                     kCountdownFrame, &picture)) {
            return {};
        }
        if (picture.width != kWidth || picture.height != kHeight) {
            ADD_FAILURE() << renderer << ": the picture is " << picture.width << " x " << picture.height;
            return {};
        }
        std::vector<uint8_t> classes((size_t)kWidth * kHeight);
        for (size_t i = 0; i < classes.size(); i++) {
            classes[i] = (uint8_t)Classify(picture.rgb[3 * i], picture.rgb[3 * i + 1], picture.rgb[3 * i + 2]);
        }
        return classes;
    }

    zvtest::TempDir m_dir;
    std::string m_cue;
    std::vector<std::string> m_environment;
};

// A car drawn without its cabin shows sky or road where the other
// picture shows the cabin.
TEST_P(RaceFramePresentationsTest, BothPresentationsShowTheSameWorld)
{
    const Row &row = GetParam();
    const std::vector<uint8_t> classic = Run(row, "classic");
    const std::vector<uint8_t> modern = Run(row, "modern");
    ASSERT_FALSE(classic.empty() || modern.empty());
    constexpr int kBands = kHeight / kBandRows;
    int counts[2][kBands][kClassCount] = {}, cars[2] = {};
    for (size_t i = 0; i < classic.size(); i++) {
        const int band = (int)(i / kWidth) / kBandRows;
        for (int p = 0; p < 2; p++) {
            const uint8_t c = p == 0 ? classic[i] : modern[i];
            if (c < kClassCount) {
                counts[p][band][c]++;
            }
            cars[p] += c == kCar;
        }
    }
    int road = 0, sky = 0;
    for (int band = 0; band < kBands; band++) {
        for (int c = 0; c < kClassCount; c++) {
            EXPECT_NEAR(counts[1][band][c], counts[0][band][c], kMargin)
                << kClassNames[c] << " pixels in rows " << band * kBandRows << ".." << band * kBandRows + kBandRows - 1;
        }
        road += counts[0][band][kRoad];
        sky += counts[0][band][kSky];
    }
    // The classes find what the frame shows: a picture without road or sky
    // would agree trivially.
    EXPECT_GT(road, kWidth * kHeight / 16) << "the classic picture's road";
    EXPECT_GT(sky, kWidth * kHeight / 8) << "the classic picture's sky";
    const int bottom = kBands - 1;
    EXPECT_GT(counts[0][bottom][kRoad] + counts[1][bottom][kRoad], kWidth * kBandRows / 4)
        << "the road at the bottom of the pictures";
    // The chase view shows the car in both, the in-car view in neither.
    const int fewest = row.camera == 1 ? kWidth * kHeight / 16 : 0;
    const int most = row.camera == 1 ? kWidth * kHeight : kWidth * kBandRows / 16;
    EXPECT_GE(cars[0], fewest) << "the classic picture's car";
    EXPECT_LE(cars[0], most) << "the classic picture's car";
    EXPECT_GE(cars[1], fewest) << "the modern picture's car";
    EXPECT_LE(cars[1], most) << "the modern picture's car";
}

std::string RowName(const ::testing::TestParamInfo<Row> &info)
{
    return info.param.testName;
}

INSTANTIATE_TEST_SUITE_P(Races, RaceFramePresentationsTest, ::testing::ValuesIn(kRows), RowName);

} // namespace
