// A time-attack race on the builder's rival oval run in process through its
// own scenes, 11 then 12, and its frame at scene frame 140 drawn on the GPU
// backend as the main loop draws it: over the intro camera's world and the
// HUD, the countdown board shows the digit 3 (glyph row 1 of the table,
// the same dots the countdown's own test works out), each dot bright
// (255, 32, 0) where the glyph's bit is set and dim (64, 16, 0) where not,
// and the tachometer's shift light is an unlit tile.
#include "game/data/game_data.h"
#include "game/race/race_hud.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "game/track/track_model.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/game/gpu/countdown_dots.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/game/gpu/oval_race.h"
#include "tests/gpu/gpu_test_kit.h"

#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr int16_t kWidth = 320, kHeight = 240;

TEST_F(GpuTest, RaceSceneFrame140ShowsTheCountdownAndTheUnlitShiftLight)
{
    ASSERT_TRUE(EnterBuilderOvalRace());
    for (int32_t frame = 1; frame < 140; frame++) {
        BeginFrame(frame & 1);
        UpdateRaceScene();
    }
    FrameContext &context = BeginFrame(0);
    UpdateRaceScene();
    ASSERT_EQ(g_SceneTimer, 140);
    ASSERT_EQ(g_RacePhase, kRacePhaseCountdown);
    const std::vector<uint16_t> vram = DrawFrameAndRead(context, kWidth, kHeight);

    const int32_t wrong = WrongCountdownDots(vram, 1);
    EXPECT_EQ(wrong, 0);

    // The shift light, unlit while nobody presses the throttle: a 16 x 16
    // tile of (32, 32, 32) at the builder car's tachometer centre (268, 196)
    // plus its shift-light offset (26, -38), and not a pixel beyond it.
    constexpr int32_t kShiftX = 268 + 26, kShiftY = 196 - 38;
    const uint16_t unlit = Pixel(4, 4, 4);
    int32_t inside = 0, outside = 0;
    for (int32_t y = kShiftY - 1; y <= kShiftY + 16; y++) {
        for (int32_t x = kShiftX - 1; x <= kShiftX + 16; x++) {
            const bool in = x >= kShiftX && x < kShiftX + 16 && y >= kShiftY && y < kShiftY + 16;
            const bool lamp = vram[(size_t)y * kWidth + (size_t)x] == unlit;
            inside += in && lamp;
            outside += !in && lamp;
        }
    }
    EXPECT_EQ(inside, 256);
    EXPECT_EQ(outside, 0);
    UninstallTrackData();
}

} // namespace
