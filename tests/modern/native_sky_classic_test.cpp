// The native sky against the classic one: the game's sky drawing queues its
// tile rows for a camera, its grid reaches the render camera, and the native
// sky drawn from that camera's grid at twice the console's 240 lines must
// change cloud rows where the classic tile rows meet, each band showing the
// atlas row the classic row uses (even rows the atlas's upper half).
#include "game/camera/game_camera.h"
#include "game/draw/draw_world.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/track/env_script.h"
#include "render/game_render_world.h"
#include "render/render_world.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/modern/native_shader_kit.h"
#include "tests/support/ordering_table_walk.h"

#include <string.h>

#include <set>

namespace zvnative {
namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr uint32_t kTileQuadCode = 0x2C;

int QuietPrintf(const char *, ...)
{
    return 0;
}

struct ClassicSky {
    RenderCamera camera;
    std::set<int32_t> rowTops; // console lines where a tile row begins
};

// The classic drawing for a camera, with the sky rows from map row base 1.
// The game state it sets is put back afterwards.
ClassicSky DrawClassic(int32_t y, int32_t pitch, int32_t yaw)
{
    const GameCamera savedCamera = g_Camera;
    const RenderState savedState = g_RenderState;
    const int32_t saved[3] = {g_SkyRowBase, g_CourseIndex, g_MirrorMode};
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    GameRenderWorldResetForTests();
    GameRenderWorldBeginFrame(1);
    FrameContextBegin(1);
    g_Camera = GameCamera{};
    g_Camera.y = y;
    g_Camera.pitch = pitch;
    g_Camera.yaw = yaw;
    g_SkyRowBase = 1;
    g_CourseIndex = 0;
    g_MirrorMode = 0;
    g_RenderState.mirrorFlag = 0;
    g_RenderState.screen = {0, 0, 320, 240};
    DrawSkyBackground(&g_Camera);
    ClassicSky sky = {};
    zvtest::OtWalk walk = zvtest::WalkOrderingTable(g_DrawBuffer->ot0, kOrderingTableEntries);
    EXPECT_TRUE(walk.complete);
    for (const zvtest::OtPacket &packet : walk.packets) {
        if (packet.entry == 703 && packet.code == kTileQuadCode) {
            sky.rowTops.insert((int16_t)(packet.words[1] >> 16)); // the top-left corner's y
        }
    }
    GameRenderWorldBuildCamera(&sky.camera, 0, y, 0, pitch, yaw, 60.0f, 0, 0);
    g_DrawBuffer = nullptr;
    Tesk_GpuResetForTests();
    GameRenderWorldResetForTests();
    g_Camera = savedCamera;
    g_RenderState = savedState;
    g_SkyRowBase = saved[0];
    g_CourseIndex = saved[1];
    g_MirrorMode = saved[2];
    return sky;
}

class NativeSkyClassicTest : public NativeShaderTest {};

TEST_F(NativeSkyClassicTest, CloudRowsLieOnTheClassicTileRows)
{
    // Pitch -200 as 12 bits puts two row boundaries on screen, 128 lines apart.
    ClassicSky classic = DrawClassic(6000, 4096 - 200, 300);
    ASSERT_EQ(classic.rowTops.size(), 4u);

    // The native sky from the camera's grid as the renderer fills it, looking
    // straight up so that every pixel is above the horizon.
    const float *g = classic.camera.skyGrid;
    NativeSkyColors sky = {};
    sky.bottom[3] = 1.0f;
    const float origin[4] = {g[0], g[1], g[5], 240.0f * kWidth / kHeight};
    const float basis[4] = {g[3], g[4], g[6], g[7]};
    const float params[4] = {g[2], g[8], 4.0f, (float)kHeight};
    memcpy(sky.gridOrigin, origin, sizeof origin);
    memcpy(sky.gridBasis, basis, sizeof basis);
    memcpy(sky.gridParams, params, sizeof params);
    const float eye[3] = {0, 0, 0};
    NativeCamera camera = StraightCamera(eye, 100.0f, 100.0f, 1.0f, 1000.0f);
    camera.viewRow1[1] = 0.0f;
    camera.viewRow1[2] = 1.0f;
    camera.viewRow2[1] = -1.0f;
    camera.viewRow2[2] = 0.0f;

    // Panorama rows 0..127 (the base map row's tiles) green, 128..255 red.
    std::vector<uint8_t> texels(4 * 256 * 4);
    for (uint32_t i = 0; i < 4 * 256; i++) {
        texels[i * 4 + (i < 4 * 128 ? 1 : 0)] = 255;
        texels[i * 4 + 3] = 255;
    }
    SDL_GPUTexture *panorama = Texture(4, 256, texels);
    SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, kWidth, kHeight);
    DrawSky(target, SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, camera, sky, panorama);
    std::vector<uint8_t> image = ReadRgba8(target, kWidth, kHeight);

    // The classic rows from the bottom one (row 0) up, each 128 lines high.
    std::vector<int32_t> tops(classic.rowTops.rbegin(), classic.rowTops.rend());
    const uint32_t x = kWidth / 2;
    int checked = 0;
    for (size_t i = 0; i < tops.size(); i++) {
        const bool green = (i % 2) == 0;
        for (int32_t line = tops[i]; line < tops[i] + 128; line++) {
            // Target rows of this console line, less one row at either edge.
            int32_t first = line * 2, last = line * 2 + 1;
            if (line == tops[i]) {
                first++;
            }
            if (line == tops[i] + 127) {
                last--;
            }
            for (int32_t row = first; row <= last; row++) {
                if (row < 0 || row >= (int32_t)kHeight) {
                    continue;
                }
                const uint8_t *pixel = &image[((size_t)row * kWidth + x) * 4];
                ASSERT_EQ(pixel[green ? 1 : 0], 255) << "classic row " << i << ", target row " << row;
                ASSERT_EQ(pixel[green ? 0 : 1], 0) << "classic row " << i << ", target row " << row;
                checked++;
            }
        }
    }
    // Most of the 480 rows lie inside the classic rows on screen.
    EXPECT_GT(checked, 400);
}

} // namespace
} // namespace zvnative
