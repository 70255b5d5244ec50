// The static scenery object drawn end to end on the GPU backend: the
// builder's oval installed, a camera on its terrain in cell (21, 6) looking
// toward the object's place (40594, 6002, 11940) with yaw 3008, which turns
// the object's yaw 1088 to face it. The visible cells come from the scan,
// so the object's cell (20, 6) must be one of them.
//
// The object's centre worked by hand: the camera matrix is Y(3008) = [[c,
// 0, -s], [0, 1, 0], [s, 0, c]] with c = rcos 3008, s = rsin 3008; the
// offset (-3552, 0, -348) from the camera goes to view (c dx - s dz, 0, s dx
// + c dz) >> 12, times 4 in geometry units; RotTransPers puts it at (160 +
// 320 x / z, 120). Course model 57's square (2048 a side) covers it in its
// colour (204, 52, 204), 58's in mode 4 (212, 44, 204); their 5-bit stores
// are (25, 6, 25) and (26, 5, 25). The far colour is set to the colour
// drawn, so the depth cue of model 57 leaves it as it is.
#include "data/model_assets.h"
#include "data/track_pack.h"
#include "game/camera/game_camera.h"
#include "game/draw/draw_world.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scenery/scenery.h"
#include "game/track/environment.h"
#include "game/track/track_model.h"
#include "game/track/track_world.h"
#include "game/track/visible_cells.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tools/asset_builder/track_oval_builder.h"
#include "tools/asset_builder/track_oval_scenery.h"

#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr int16_t kWidth = 320, kHeight = 240;
constexpr int32_t kObjectX = 40594, kObjectY = 6002, kObjectZ = 11940;
constexpr int32_t kCameraX = kObjectX + 3552, kCameraZ = kObjectZ + 348, kCameraYaw = 3008;

std::vector<uint16_t> DrawStaticFrame(int32_t mode4)
{
    FrameContext &context = BeginFrame(0);
    SetCameraRotMatrix(&g_RenderState, &g_Camera);
    g_IsEnvironmentMode4 = mode4;
    uint8_t rgb[3];
    TrackOvalCourseModelColour(57, rgb);
    SetFarColor(rgb[0], rgb[1], rgb[2]);
    DrawTerrainCells(&g_Camera);
    EXPECT_EQ(TrackCellVisible(kObjectX, kObjectZ), 1);
    DrawStaticScenery(0);
    return DrawFrameAndRead(context, kWidth, kHeight);
}

TEST_F(GpuTest, TheStaticObjectDrawsItsCourseModelWhereTheCameraSeesIt)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    RECT everything = {0, 0, 1024, 512};
    ClearImage(&everything, 8, 8, 8);
    InitGeom();
    ASSERT_EQ(SetupDisplay240(kBackgroundR, kBackgroundG, kBackgroundB), 240);
    InitRenderState(kModelDepthShiftWorld);
    static const TrackOvalBuilt s_oval = TrackOvalBuild(TrackOvalSpec{});
    ASSERT_EQ(InstallTrackRuntimeAssetPack(s_oval.pack.bytes.data(), s_oval.pack.bytes.size(), 120, 1), 1);
    g_RenderState.courseModels = g_NativeCourseModels;
    g_RenderState.objectFlags = 0;
    g_Camera = GameCamera{};
    g_Camera.x = kCameraX, g_Camera.y = kObjectY, g_Camera.z = kCameraZ;
    g_Camera.yaw = kCameraYaw;

    const int64_t c = rcos(kCameraYaw), s = rsin(kCameraYaw), dx = kObjectX - kCameraX, dz = kObjectZ - kCameraZ;
    const int64_t viewX = ((c * dx - s * dz) >> 12) * 4, viewZ = ((s * dx + c * dz) >> 12) * 4;
    ASSERT_GT(viewZ, 0);
    const int32_t sx = (int32_t)(160 + 320 * viewX / viewZ), sy = 120;
    // Half the square's side on screen, and a point well beyond it.
    const int32_t half = (int32_t)(320 * kOvalSquareHalf / viewZ);
    ASSERT_GT(half, 8);
    const auto at = [](const std::vector<uint16_t> &pixels, int32_t x, int32_t y) {
        return pixels[(size_t)y * kWidth + (size_t)x];
    };
    struct Row {
        int32_t mode4;
        uint16_t colour, other;
    };
    const Row rows[] = {{0, Pixel(25, 6, 25), Pixel(26, 5, 25)}, {1, Pixel(26, 5, 25), Pixel(25, 6, 25)}};
    for (const Row &row : rows) {
        const std::vector<uint16_t> pixels = DrawStaticFrame(row.mode4);
        EXPECT_EQ(at(pixels, sx, sy), row.colour) << row.mode4;
        EXPECT_EQ(at(pixels, sx - half + 3, sy - half + 3), row.colour) << row.mode4;
        EXPECT_EQ(at(pixels, sx + half - 3, sy + half - 3), row.colour) << row.mode4;
        EXPECT_NE(at(pixels, sx + half + 4, sy), row.colour) << row.mode4;
        EXPECT_NE(at(pixels, sx, sy - half - 4), row.colour) << row.mode4;
        int32_t other = 0;
        for (uint16_t pixel : pixels) {
            other += pixel == row.other;
        }
        EXPECT_EQ(other, 0) << row.mode4;
    }

    EndFrame();
    UninstallTrackData();
    g_RenderState.courseModels = nullptr;
    g_IsEnvironmentMode4 = 0;
    ClearModelBank(1);
    ClearModelBank(2);
}

} // namespace
