// A time-attack race on the disc builder's art (car 3 on course 1), run in
// process through scenes 11 and 12 and drawn on the GPU backend as the main
// loop draws it. The builder's art is flat areas of one palette index each,
// so every colour below is worked by hand from the palette entry it authors
// (5-bit channels; on screen each k is (255k + 15) / 31), and every place
// from where the race draws it:
// - the road, palette entry (17, 17, 19) (screen (140, 140, 156)), and the
//   ground round it, (0, 18, 0) (screen (0, 148, 0)), only below the horizon;
//   the terrain is lit by 132, at which every channel of both (0, 16..19,
//   31) comes out whole through the console's dither;
// - the car's flat faces, (252, 164, 4) stored as (31, 20, 0) (screen
//   (255, 165, 0)), in the lower middle of the chase view;
// - the speed digits "000" at the tachometer's centre plus its speed
//   offset: digit 0 is index 1 of the white palette 30924 (tint 31), so
//   (2 + 1, 31 - 2, 31) = (3, 29, 31) (screen (25, 239, 255)); the
//   time-attack labels (244, 12) 72 x 16 and (8, 12) 80 x 16, index 1 of
//   palettes 30729 (tint 1) and 30723 (tint 2): (3, 29, 1) and (3, 29, 2);
// - paused, the time-attack pause rows (136, 106) 48 x 8, (133, 114) 56 x 8
//   and (144, 122) 40 x 8, indices 4, 7 and 8 of palette 30867 (tint 6):
//   (9, 23, 6), (15, 17, 6) and (17, 15, 6).
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/menu/pad_state.h"
#include "game/race/race_hud.h"
#include "game/race/race_state.h"
#include "game/scene/frame_context.h"
#include "tests/game/gpu/disc_race.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/gpu/gpu_test_kit.h"

#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr int16_t kWidth = 320, kHeight = 240;
constexpr int32_t kCar = 3, kCourse = 1;
constexpr int32_t kChaseView = 1;
constexpr uint16_t kPadStartButton = 0x0800;

const uint16_t kRoad = Pixel(17, 17, 19);
const uint16_t kGround = Pixel(0, 18, 0);
const uint16_t kCarBody = Pixel(31, 20, 0);
const uint16_t kDigitZero = Pixel(3, 29, 31);

class RaceArtGpuTest : public GpuTest {
protected:
    void TearDown() override
    {
        g_PadPressed = 0;
        LeaveBuilderDiscRace();
        GpuTest::TearDown();
    }

    // Runs race frames up to scene frame last - 1 with the pad's presses of
    // the frames given, then frame last into context 0 (the one drawn at
    // the top of video memory), read back.
    std::vector<uint16_t> RunTo(int32_t last, int32_t startFrame = -1)
    {
        for (int32_t frame = 1; frame < last; frame++) {
            g_PadPressed = frame == startFrame ? kPadStartButton : 0;
            BeginFrame(frame & 1);
            UpdateRaceScene();
        }
        g_PadPressed = 0;
        FrameContext &context = BeginFrame(0);
        UpdateRaceScene();
        return DrawFrameAndRead(context, kWidth, kHeight);
    }
};

int32_t CountIn(const std::vector<uint16_t> &vram, uint16_t value, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int32_t count = 0;
    for (int32_t y = y0; y < y1; y++) {
        for (int32_t x = x0; x < x1; x++) {
            count += vram[(size_t)y * kWidth + (size_t)x] == value;
        }
    }
    return count;
}

struct FlatArea {
    const char *name;
    int32_t x, y, w, h;
    uint16_t value;
};

// Every pixel of the area has its value and no pixel of the ring round it.
void ExpectFlatArea(const std::vector<uint16_t> &vram, const FlatArea &a)
{
    EXPECT_EQ(CountIn(vram, a.value, a.x, a.y, a.x + a.w, a.y + a.h), a.w * a.h) << a.name;
    EXPECT_EQ(CountIn(vram, a.value, a.x - 1, a.y - 1, a.x + a.w + 1, a.y + a.h + 1), a.w * a.h)
        << a.name << ": its colour spills out of its place";
}

TEST_F(RaceArtGpuTest, RaceFrameShowsTheRoadTheCarAndTheHud)
{
    ASSERT_TRUE(EnterBuilderDiscRace(kCar, kCourse));
    g_Camera.view = kChaseView; // TRIANGLE's first press
    // Frame 300: racing, the countdown board gone, nobody on the throttle.
    const std::vector<uint16_t> vram = RunTo(300);
    ASSERT_EQ(g_RacePhase, kRacePhaseRacing);
    ASSERT_EQ(g_PlayerCar.speed, 0);

    // The chase camera looks along the road from a little above it: sky
    // over the top rows, the road and the ground below the horizon.
    const int32_t skyRows = 100, groundTop = 150;
    EXPECT_EQ(CountIn(vram, kRoad, 0, 0, kWidth, skyRows), 0);
    EXPECT_EQ(CountIn(vram, kGround, 0, 0, kWidth, skyRows), 0);
    EXPECT_GE(CountIn(vram, kRoad, 0, groundTop, kWidth, kHeight), 4000);
    EXPECT_GE(CountIn(vram, kGround, 0, groundTop, kWidth, kHeight), 1000);

    // The car: a solid shape in the lower middle, nowhere else.
    const int32_t body = CountIn(vram, kCarBody, 0, 0, kWidth, kHeight);
    EXPECT_GE(body, 3000);
    EXPECT_EQ(CountIn(vram, kCarBody, 80, 120, 240, kHeight), body);
    EXPECT_EQ(vram[(size_t)200 * kWidth + 160], kCarBody) << "the picture's lower middle";

    // The speed "000" and the two time-attack labels.
    const int32_t speedX = g_TachoLayout.centreX + g_TachoLayout.speedX;
    const int32_t speedY = g_TachoLayout.centreY + g_TachoLayout.speedY;
    const FlatArea areas[] = {
        {"speed digits", speedX, speedY, 24, 8, kDigitZero},
        {"label (244, 12)", 244, 12, 72, 16, Pixel(3, 29, 1)},
        {"label (8, 12)", 8, 12, 80, 16, Pixel(3, 29, 2)},
    };
    for (const FlatArea &area : areas) {
        ExpectFlatArea(vram, area);
    }
}

TEST_F(RaceArtGpuTest, PausedFrameShowsThePauseRows)
{
    ASSERT_TRUE(EnterBuilderDiscRace(kCar, kCourse));
    // START in the countdown opens the pause menu; two frames later.
    const std::vector<uint16_t> vram = RunTo(152, 150);
    ASSERT_NE(g_RacePaused, 0);
    const FlatArea rows[] = {
        {"resume", 136, 106, 48, 8, Pixel(9, 23, 6)},
        {"restart", 133, 114, 56, 8, Pixel(15, 17, 6)},
        {"quit", 144, 122, 40, 8, Pixel(17, 15, 6)},
    };
    for (const FlatArea &row : rows) {
        ExpectFlatArea(vram, row);
    }
}

} // namespace
